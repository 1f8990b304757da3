/*
 * Checks that a multipatch keeps its part types, open parts and attached data through copying,
 * rebuilding from a polygon, clipping and a round trip through bytes. The tests build their patch
 * from one shared, constant list of three parts, each getting a fresh object, so changes in one
 * test do not reach another. Small helpers flatten a shape into lists of part types and points,
 * which the tests then compare as a whole. Attached data has two sides, the container and a flag
 * that says whether it counts, and the tests look at both.
 */
#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "gis/vector/GisShapePolygon.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

namespace {

// One part to build: its type and its points, each given as X, Y, Z, M.
struct PatchPartForTest
{
  TGIS_PartType type;
  std::vector<TGIS_Point3D> points;
};

// Parts are added under a lock: unlocked, the polygon's editing rule would close each part.
std::unique_ptr<TGIS_ShapeMultiPatch> patchForMultiPatchTest(TGIS_DimensionType dim,
                                                             const std::vector<PatchPartForTest> &parts)
{
  auto patch = std::make_unique<TGIS_ShapeMultiPatch>(dim);
  patch->Lock(gisLockExtent);
  for (const PatchPartForTest &part : parts) {
    patch->AddPart();
    // The part just added is the last one, so its index is the count less one; adding to an empty
    // patch sets the type of part 0.
    patch->SetPartType(patch->GetNumParts() - 1, part.type);
    for (const TGIS_Point3D &p : part.points)
      patch->AddPoint3D(p);
  }
  patch->Unlock();
  return patch;
}

// A fan inside (0, 0)-(3, 3), a strip far away and a ring across the corner (3, 3).
const std::vector<PatchPartForTest> threePatchParts{
    {gisPartTypeTriangleFan, {{0, 0, 1, 0}, {2, 0, 1, 0}, {1, 2, 1, 0}, {0, 1, 1, 0}}},
    {gisPartTypeTriangleStrip, {{10, 10, 2, 0}, {12, 10, 2, 0}, {10, 12, 2, 0}, {12, 12, 2, 0}}},
    {gisPartTypeOuterRing, {{2, 2, 3, 0}, {4, 2, 3, 0}, {4, 4, 3, 0}, {2, 4, 3, 0}, {2, 2, 3, 0}}},
};

// Lists the types in part order, so comparing two lists also compares the number of parts.
std::vector<TGIS_PartType> partTypesOf(const TGIS_Shape &shape)
{
  std::vector<TGIS_PartType> types;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part)
    types.push_back(shape.GetPartType(part));
  return types;
}

// Runs the points of all parts together. Part borders are lost, so a point moved from the end of
// one part to the start of the next would not show here.
std::vector<TGIS_Point3D> pointsOfPatch(const TGIS_Shape &shape)
{
  std::vector<TGIS_Point3D> points;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part)
    for (std::int32_t i = 0; i < shape.GetPartSize(part); ++i)
      points.push_back(shape.GetPoint3D(part, i));
  return points;
}

// Compares exactly, with no tolerance, because a copy or a byte round trip must not alter a
// coordinate. The sizes come first so that the loop never reads past the end of b.
bool samePatchPoints(const std::vector<TGIS_Point3D> &a, const std::vector<TGIS_Point3D> &b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].X != b[i].X || a[i].Y != b[i].Y || a[i].Z != b[i].Z || a[i].M != b[i].M)
      return false;
  return true;
}

// The normals need room before they are set. X is the index, giving 0, 1 and 2, so a copy that
// mixed up their order would be noticed. The flag is set separately once the data is there.
void attachNormalsForMultiPatchTest(TGIS_ShapeMultiPatch &patch)
{
  patch.Normals()->Resize(3);
  for (std::int32_t i = 0; i < 3; ++i)
    patch.Normals()->SetNormal(i, GisMakeSingleVector(float(i), 0.5f, -1));
  patch.SetHasNormals(true);
}

} // namespace

TEST(ShapeMultiPatch, AMultipatchKeepsItsPartsOpenAndTheirTypes)
{
  auto patch = patchForMultiPatchTest(gisDimensionXYZM, threePatchParts);
  EXPECT_EQ(patch->ShapeType(), gisShapeTypeMultiPatch);
  EXPECT_EQ(patch->Dimension(), gisDimensionXYZM);
  ASSERT_EQ(patch->GetNumParts(), 3);
  // The fan is not closed as a polygon ring would be.
  EXPECT_EQ(patch->GetPartSize(0), 4);
  EXPECT_EQ(partTypesOf(*patch),
            (std::vector<TGIS_PartType>{gisPartTypeTriangleFan, gisPartTypeTriangleStrip, gisPartTypeOuterRing}));
  // The containers exist even when they hold nothing, so a null check cannot tell whether data is
  // attached; the flags do that. The casts give four unrelated pointer types one common type for
  // the list.
  for (const auto *data : {static_cast<const void *>(patch->Normals()), static_cast<const void *>(patch->Textures()),
                           static_cast<const void *>(patch->Materials()),
                           static_cast<const void *>(patch->PartDescriptors())})
    EXPECT_NE(data, nullptr);
  EXPECT_FALSE(patch->HasNormals() || patch->HasTextures() || patch->HasMaterials() || patch->HasPartDescriptors());
}

TEST(ShapeMultiPatch, ACopyCarriesExactlyTheAttachedDataItHas)
{
  auto patch = patchForMultiPatchTest(gisDimensionXYZM, threePatchParts);
  attachNormalsForMultiPatchTest(*patch);
  auto copied = patch->CreateCopy();
  // The cast proves that the copy is a multipatch and not just a shape. The pointer is borrowed
  // from copied, which must stay alive while it is used.
  auto *copy = dynamic_cast<TGIS_ShapeMultiPatch *>(copied.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->HasNormals());
  EXPECT_FALSE(copy->HasTextures());
  EXPECT_FALSE(copy->HasMaterials());
  EXPECT_FALSE(copy->HasPartDescriptors());
  // The copy must have a container of its own; with a shared one the value checks below would pass
  // trivially.
  ASSERT_NE(copy->Normals(), patch->Normals());
  ASSERT_EQ(copy->Normals()->NumNormals(), 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    const TGIS_SingleVector a = copy->Normals()->GetNormal(i);
    const TGIS_SingleVector b = patch->Normals()->GetNormal(i);
    EXPECT_TRUE(a.X == b.X && a.Y == b.Y && a.Z == b.Z) << i;
  }
  EXPECT_EQ(partTypesOf(*copy), partTypesOf(*patch));
  EXPECT_TRUE(samePatchPoints(pointsOfPatch(*copy), pointsOfPatch(*patch)));
}

TEST(ShapeMultiPatch, MadeFromAPolygonItHasRingsAndNoAttachedData)
{
  TGIS_ShapePolygon polygon;
  polygon.AddPart();
  for (const TGIS_Point &p : {TGIS_Point{0, 0}, TGIS_Point{0, 2}, TGIS_Point{2, 2}})
    polygon.AddPoint(p);
  // The geometry comes from the polygon, as the block is empty. The 5 is the Uid.
  TGIS_ShapeMultiPatch fromPolygon(&polygon, TGIS_GeometryBlock{}, false, 5, nullptr);
  EXPECT_EQ(fromPolygon.ShapeType(), gisShapeTypeMultiPatch);
  EXPECT_EQ(fromPolygon.Uid(), 5);
  EXPECT_TRUE(samePatchPoints(pointsOfPatch(fromPolygon), pointsOfPatch(polygon)));
  EXPECT_EQ(partTypesOf(fromPolygon), std::vector<TGIS_PartType>{gisPartTypeRing});
  EXPECT_FALSE(fromPolygon.HasNormals() || fromPolygon.HasTextures() || fromPolygon.HasMaterials() ||
               fromPolygon.HasPartDescriptors());

  // A multipatch that had data and is made again from a polygon keeps none of it.
  auto patch = patchForMultiPatchTest(gisDimensionXY, threePatchParts);
  attachNormalsForMultiPatchTest(*patch);
  // Textures get only the flag and normals get both flag and data, so Recreate has to clear either
  // kind.
  patch->SetHasTextures(true);
  patch->Recreate(&polygon, TGIS_GeometryBlock{}, false, 0, nullptr);
  EXPECT_EQ(patch->ShapeType(), gisShapeTypeMultiPatch);
  EXPECT_EQ(patch->GetNumParts(), 1);
  EXPECT_FALSE(patch->HasNormals() || patch->HasTextures() || patch->HasMaterials() || patch->HasPartDescriptors());
  // The triangle (0, 0), (0, 2), (2, 2) is half of a 2 by 2 square, hence an area of 2.
  EXPECT_DOUBLE_EQ(patch->Area(), 2);
}

TEST(ShapeMultiPatch, ClippingKeepsThePartTypesAndTheAttachedData)
{
  auto patch = patchForMultiPatchTest(gisDimensionXYZM, threePatchParts);
  attachNormalsForMultiPatchTest(*patch);

  // Across: the fan inside and the ring cut survive, the strip outside does not.
  for (const bool with3D : {false, true}) {
    // The fan spans 0 to 2 and stays whole, the ring spans 2 to 4 and is cut at 3, and the strip
    // starts at 10. What is left reaches from (0, 0) to (3, 3).
    std::unique_ptr<TGIS_Shape> clipped =
        with3D ? patch->ClipToExtent3D(TGIS_Extent3D{-1, -1, -10, -10, 3, 3, 10, 10}, false)
               : patch->ClipToExtent(TGIS_Extent{-1, -1, 3, 3}, false);
    auto *clip = dynamic_cast<TGIS_ShapeMultiPatch *>(clipped.get());
    ASSERT_NE(clip, nullptr) << with3D;
    // The ring moves from part 2 to part 1 when the strip goes, and its type has to move with it.
    EXPECT_EQ(partTypesOf(*clip), (std::vector<TGIS_PartType>{gisPartTypeTriangleFan, gisPartTypeOuterRing}))
        << with3D;
    EXPECT_TRUE(clip->HasNormals()) << with3D;
    // The normals are carried over whole: there are still three although a part was dropped.
    EXPECT_EQ(clip->Normals()->NumNormals(), 3) << with3D;
    // A flat clip gives a flat shape, while the 3D clip keeps Z and M.
    EXPECT_EQ(clip->Dimension(), with3D ? gisDimensionXYZM : gisDimensionXY);
    EXPECT_TRUE(GisIsSameExtent(clip->Extent(), TGIS_Extent{0, 0, 3, 3})) << with3D;
  }

  // Wholly inside: every point of every part, not a ring's points less its last.
  auto clipped = patch->ClipToExtent(TGIS_Extent{-100, -100, 100, 100}, false);
  ASSERT_NE(clipped, nullptr);
  EXPECT_EQ(partTypesOf(*clipped), partTypesOf(*patch));
  ASSERT_EQ(clipped->GetNumParts(), 3);
  for (std::int32_t part = 0; part < 3; ++part)
    EXPECT_EQ(clipped->GetPartSize(part), patch->GetPartSize(part)) << part;

  // Nothing inside.
  EXPECT_EQ(patch->ClipToExtent(TGIS_Extent{50, 50, 60, 60}, false), nullptr);
}

TEST(ShapeMultiPatch, TheByteArrayCarriesThePartTypesBackUnchanged)
{
  auto patch = patchForMultiPatchTest(gisDimensionXYZM, threePatchParts);
  // Retypes the strip, so the bytes must carry a type that was changed after the part was built.
  patch->SetPartType(1, gisPartTypeTriangle);
  QByteArray bytes;
  patch->ExportToVAR(bytes);
  ASSERT_FALSE(bytes.isEmpty());

  // Created with the exported shape's dimension, as the point comparison below includes Z and M.
  TGIS_ShapeMultiPatch back(gisDimensionXYZM);
  back.ImportFromVAR(bytes);
  EXPECT_EQ(back.ShapeType(), gisShapeTypeMultiPatch);
  EXPECT_EQ(partTypesOf(back), partTypesOf(*patch));
  EXPECT_TRUE(samePatchPoints(pointsOfPatch(back), pointsOfPatch(*patch)));
  // A second export must give the same bytes, which also covers whatever the type and point lists
  // do not show.
  QByteArray again;
  back.ExportToVAR(again);
  EXPECT_EQ(again, bytes);

  // Read in place from a block, as a shapefile record is.
  const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                           std::size_t(bytes.size()));
  // The span owns nothing, so bytes must outlive this shape and stay unchanged while it is in use.
  TGIS_ShapeMultiPatch mapped(nullptr, TGIS_GeometryBlock{view, QString()}, true, 3, nullptr, gisDimensionXYZM);
  EXPECT_TRUE(mapped.IsMapped());
  EXPECT_EQ(partTypesOf(mapped), partTypesOf(*patch));
}
