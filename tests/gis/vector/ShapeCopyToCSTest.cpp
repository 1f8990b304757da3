/*
 * Checks copying of shapes from longitude and latitude into a projected system, and the choice an
 * export makes between the shape itself and a changed copy. Recorded pairs of geographic and
 * projected points supply both the vertices and the expected results, compared within a few
 * millimetres. Where a layer carries an active transform, it is applied to the vertices before the
 * conversion. The export test goes through the same steps on one square, first untouched, then
 * clipped, then converted and at last moved by a transform.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisShapeCopyToCS.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "gis/viewer/GisTransform.h"

#include "tests/gis/vector/RecordedConversions.h"
#include "tests/gis/vector/ShapeFromParts.h"

#include <gtest/gtest.h>

#include <limits>

// Copies of shapes into another coordinate system against PROJ's numbers, and the shape an export
// prepares.

namespace {

using ShapeFromPartsForTests::Make;

using RecordedConversion = RecordedConversionsForTests::Row;

std::vector<RecordedConversion> recordedConversionsForCopyTest()
{
  return RecordedConversionsForTests::Wgs84ToPoland1992();
}

// PROJ takes ETRS89 (the datum of EPSG 2180) for WGS 84 itself; the kernel goes through its null
// transformation (geocentric, GRS 80 against WGS 84), whose inverse step moves points by up to
// 5 mm, in height too.
constexpr double datumStepForCopyTest = 6e-3;

// M is not compared. The tolerance of 6 mm leaves a little room above the 5 mm step described
// above.
void expectProjectedForCopyTest(const TGIS_Point3D &actual, const TGIS_Point3D &expected)
{
  EXPECT_NEAR(actual.X, expected.X, datumStepForCopyTest);
  EXPECT_NEAR(actual.Y, expected.Y, datumStepForCopyTest);
  EXPECT_NEAR(actual.Z, expected.Z, datumStepForCopyTest);
}

// Moves layer coordinates by (1, 1) degree on their way to the map.
class DegreeShiftForCopyTest : public TGIS_Transform
{
public:
  // Changes the point in place and leaves Z and M as they are; the inverse below takes the same
  // degree off again.
  void Transform3D_Ref(TGIS_Point3D &ptg) override
  {
    ptg.X += 1;
    ptg.Y += 1;
  }
  void Untransform3D_Ref(TGIS_Point3D &ptg) override
  {
    ptg.X -= 1;
    ptg.Y -= 1;
  }
  void SaveToFile(const QString &) override {}
};

TGIS_CSCoordinateSystem *wgs84ForCopyTest() { return TGIS_CSFactory::ByEPSG(4326); }
TGIS_CSCoordinateSystem *poland1992ForCopyTest() { return TGIS_CSFactory::ByEPSG(2180); }

} // namespace

TEST(ShapeCopyToCS, PolygonsAndLinesMeetProjsNumbers)
{
  const std::vector<RecordedConversion> rows = recordedConversionsForCopyTest();
  ASSERT_GE(rows.size(), 4u);
  // Pins the axis order of the recorded rows before they are used: X is the longitude on one side
  // and the easting on the other. Swapped columns would fail here with a clear message and not as
  // a puzzling mismatch further down.
  EXPECT_EQ(rows[0].geographic.X, 21);
  EXPECT_NEAR(rows[0].projected.X, 637253.161, 1e-3) << "X is the easting";
  EXPECT_NEAR(rows[0].projected.Y, 461197.243, 1e-3);

  TGIS_LayerVector layer;
  layer.SetCSByEPSG(4326);
  // Starts with a single empty part, which the loop fills with one vertex for each row.
  ShapeFromPartsForTests::Parts parts{{}};
  for (const RecordedConversion &row : rows)
    parts[0].push_back(row.geographic);
  for (TGIS_ShapeType kind : {gisShapeTypePolygon, gisShapeTypeArc}) {
    const auto shape = Make(kind, parts, gisDimensionXYZ, &layer);
    const std::unique_ptr<TGIS_Shape> copy = GisShapeCopyToCS(shape.get(), wgs84ForCopyTest(), poland1992ForCopyTest());
    ASSERT_TRUE(copy) << int(kind);
    EXPECT_EQ(copy->ShapeType(), kind);
    EXPECT_EQ(copy->Dimension(), gisDimensionXYZ);
    EXPECT_EQ(copy->Uid(), shape->Uid());
    // The source has a layer, but its coordinates no longer fit that layer's system, and the copy
    // comes back without one.
    EXPECT_EQ(copy->Layer(), nullptr);
    ASSERT_EQ(copy->GetNumParts(), 1);
    // At least and not exactly, because a polygon also stores its closing point. The loop below
    // compares only the vertices that have a recorded row.
    ASSERT_GE(copy->GetPartSize(0), std::int32_t(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
      expectProjectedForCopyTest(copy->GetPoint3D(0, std::int32_t(i)), rows[i].projected);

    // CreateCopyCS takes the layer's system as the source.
    const std::unique_ptr<TGIS_Shape> member = shape->CreateCopyCS(poland1992ForCopyTest());
    ASSERT_TRUE(member);
    expectProjectedForCopyTest(member->GetPoint3D(0, 0), rows[0].projected);
  }
}

TEST(ShapeCopyToCS, ComplexShapesAreCopiedMemberByMember)
{
  const std::vector<RecordedConversion> rows = recordedConversionsForCopyTest();
  ASSERT_GE(rows.size(), 2u);
  // Made without a layer, so both systems must be passed in. The Uid of 7 is looked for again on
  // the copied collection.
  TGIS_ShapeComplex complex(nullptr, TGIS_GeometryBlock{}, false, 7, nullptr, gisDimensionXYZ);
  complex.AddShape(Make(gisShapeTypePoint, {{rows[0].geographic}}, gisDimensionXYZ));
  complex.AddShape(Make(gisShapeTypeArc, {{rows[0].geographic, rows[1].geographic}}, gisDimensionXYZ));
  const std::unique_ptr<TGIS_Shape> copy = GisShapeCopyToCS(&complex, wgs84ForCopyTest(), poland1992ForCopyTest());
  ASSERT_TRUE(copy);
  // Has to stop the test on another kind, since the static_cast below relies on it.
  ASSERT_EQ(copy->ShapeType(), gisShapeTypeComplex);
  EXPECT_EQ(copy->Uid(), 7);
  const auto &members = static_cast<const TGIS_ShapeComplex &>(*copy);
  ASSERT_EQ(members.ShapesCount(), 2);
  EXPECT_EQ(members.GetShape(0)->ShapeType(), gisShapeTypePoint);
  expectProjectedForCopyTest(members.GetShape(0)->GetPoint3D(0, 0), rows[0].projected);
  EXPECT_EQ(members.GetShape(1)->ShapeType(), gisShapeTypeArc);
  // Looks at the second vertex of the line, so a copy that converted only the first point of each
  // member would fail.
  expectProjectedForCopyTest(members.GetShape(1)->GetPoint3D(0, 1), rows[1].projected);
}

TEST(ShapeCopyToCS, MultipatchesAreCopiedWithTheirPartTypes)
{
  const std::vector<RecordedConversion> rows = recordedConversionsForCopyTest();
  ASSERT_GE(rows.size(), 4u);
  TGIS_ShapeMultiPatch patch(nullptr, TGIS_GeometryBlock{}, false, 3, nullptr, gisDimensionXYZM);
  patch.Lock(gisLockExtent);
  patch.AddPart();
  // SetPartType takes the index of a part, so each part is added before its type is set. The two
  // parts differ in type and in number of points, which makes a mix-up between them visible.
  patch.SetPartType(0, gisPartTypeTriangleStrip);
  for (std::size_t i = 0; i < 4; ++i)
    patch.AddPoint3D(rows[i].geographic);
  patch.AddPart();
  patch.SetPartType(1, gisPartTypeOuterRing);
  for (std::size_t i = 0; i < 3; ++i)
    patch.AddPoint3D(rows[i].geographic);
  patch.Unlock();

  const std::unique_ptr<TGIS_Shape> copy = GisShapeCopyToCS(&patch, wgs84ForCopyTest(), poland1992ForCopyTest());
  ASSERT_TRUE(copy) << "an export of multipatches must not lose them";
  ASSERT_EQ(copy->ShapeType(), gisShapeTypeMultiPatch);
  ASSERT_EQ(copy->GetNumParts(), patch.GetNumParts());
  // Compared with the source and not with the literal 4 and 3, so the test does not depend on how
  // the shape stores a ring.
  for (std::int32_t part = 0; part < patch.GetNumParts(); ++part) {
    EXPECT_EQ(copy->GetPartType(part), patch.GetPartType(part));
    EXPECT_EQ(copy->GetPartSize(part), patch.GetPartSize(part));
  }
  expectProjectedForCopyTest(copy->GetPoint3D(0, 3), rows[3].projected);
}

TEST(ShapeCopyToCS, AnActiveTransformRunsBeforeTheConversion)
{
  const std::vector<RecordedConversion> rows = recordedConversionsForCopyTest();
  ASSERT_FALSE(rows.empty());
  TGIS_LayerVector layer;
  layer.SetCSByEPSG(4326);
  layer.SetTransform(std::make_unique<DegreeShiftForCopyTest>());
  // One degree short of the recorded point both ways: longitude 20 is moved to 21 and then
  // projected. In the other order the shift would add 1 metre to the projection of a place a
  // degree away, and the result would miss by many kilometres.
  const TGIS_Point3D before{rows[0].geographic.X - 1, rows[0].geographic.Y - 1, rows[0].geographic.Z, 0};
  const auto shape = Make(gisShapeTypePoint, {{before}}, gisDimensionXYZ, &layer);
  std::unique_ptr<TGIS_Shape> copy = shape->CreateCopyCS(poland1992ForCopyTest());
  ASSERT_TRUE(copy);
  expectProjectedForCopyTest(copy->GetPoint3D(0, 0), rows[0].projected);

  // Into a system of the same code only the transform moves the point.
  copy = shape->CreateCopyCS(wgs84ForCopyTest());
  ASSERT_TRUE(copy);
  EXPECT_TRUE(GisIsSamePoint3D(copy->GetPoint3D(0, 0), rows[0].geographic));

  // With the transform switched off and equal codes on both sides nothing is left to do, so the
  // vertex comes back as it was stored, still a degree short.
  layer.Transform()->SetActive(false);
  copy = shape->CreateCopyCS(wgs84ForCopyTest());
  EXPECT_TRUE(GisIsSamePoint3D(copy->GetPoint3D(0, 0), before));
}

TEST(ShapeCopyToCS, UnconvertibleSystemsCopyTheVerticesUnchanged)
{
  // Z and M are given values of their own, so that a copy losing the height or the measure does
  // not pass for an unchanged one.
  const TGIS_Point3D ptg{21, 52, 5, 7};
  const auto shape = Make(gisShapeTypeArc, {{ptg, TGIS_Point3D{22, 53, 6, 8}}}, gisDimensionXYZM);
  struct Case
  {
    const char *name;
    TGIS_CSCoordinateSystem *source;
    TGIS_CSCoordinateSystem *target;
  };
  // Each row has a pair between which no conversion takes place: equal codes, or code 0 on one
  // side. A copy with the old vertices is expected, not a null result or an exception.
  const Case cases[] = {
      {"same code", wgs84ForCopyTest(), wgs84ForCopyTest()},
      {"source of code 0", TGIS_CSFactory::ByEPSG(0), poland1992ForCopyTest()},
      {"target of code 0", wgs84ForCopyTest(), TGIS_CSFactory::ByEPSG(0)},
  };
  for (const Case &c : cases) {
    // An earlier failure of the target must not be taken for one of this copy.
    c.target->SetError(100);
    const std::unique_ptr<TGIS_Shape> copy = GisShapeCopyToCS(shape.get(), c.source, c.target);
    ASSERT_TRUE(copy) << c.name;
    EXPECT_TRUE(GisIsSamePoint3D(copy->GetPoint3D(0, 0), ptg)) << c.name;
    // Takes back the error set above, so that it does not stay on the system for whoever uses it
    // next.
    c.target->SetError(0);
  }
}

TEST(ShapeCopyToCS, MissingArgumentsGiveNothingAndALayerlessShapeAPlainCopy)
{
  const auto shape = Make(gisShapeTypePoint, {{TGIS_Point3D{21, 52, 0, 0}}});
  // A missing argument gives an empty pointer and no exception; each of the three is left out in
  // turn.
  EXPECT_FALSE(GisShapeCopyToCS(nullptr, wgs84ForCopyTest(), poland1992ForCopyTest()));
  EXPECT_FALSE(GisShapeCopyToCS(shape.get(), nullptr, poland1992ForCopyTest()));
  EXPECT_FALSE(GisShapeCopyToCS(shape.get(), wgs84ForCopyTest(), nullptr));

  // Without a layer there is no system to convert from.
  const std::unique_ptr<TGIS_Shape> copy = shape->CreateCopyCS(poland1992ForCopyTest());
  ASSERT_TRUE(copy);
  EXPECT_TRUE(GisIsSamePoint(copy->GetPoint(0, 0), TGIS_Point{21, 52}));
}

TEST(ShapeCopyToCS, AVertexThatCannotBeConvertedRaises0207)
{
  // The projection fails a longitude of no value (a point it merely clamps is written as it gives it).
  const TGIS_Point3D bad{std::numeric_limits<double>::quiet_NaN(), 52, 0, 0};
  // The first vertex converts and the second fails, so the error comes up when the copy is already
  // under way.
  const auto shape = Make(gisShapeTypeArc, {{TGIS_Point3D{21, 52, 0, 0}, bad}});
  // Caught by hand because the message is compared as well. FAIL is reached only when the call
  // returns normally.
  try {
    GisShapeCopyToCS(shape.get(), wgs84ForCopyTest(), poland1992ForCopyTest());
    FAIL() << "no error raised";
  } catch (const EGIS_Exception &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("0207 Coordinate can not be converted between systems"));
  }
  // Runs after the exception was caught, so it covers the way out on which the copy did not
  // finish.
  EXPECT_EQ(shape->LockLevel(), gisLockNone) << "the source's lock level is put back";
}

TEST(ShapePrepareExport, TheShapeItselfUnlessClippedOrConverted)
{
  TGIS_LayerVector layer;
  layer.SetCSByEPSG(4326);
  layer.AddField(QStringLiteral("NAME"), gisFieldTypeString, 10, 0);
  TGIS_Shape *shape = layer.CreateShape(gisShapeTypePolygon);
  shape->Lock(gisLockExtent);
  shape->AddPart();
  for (const TGIS_Point &ptg : {TGIS_Point{20, 51}, TGIS_Point{22, 51}, TGIS_Point{22, 53}, TGIS_Point{20, 53}})
    shape->AddPoint(ptg);
  shape->Unlock();
  shape->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("square")));
  const TGIS_Extent whole = GisWholeWorldExtent();

  {
    // The result's deleter carries an Owned flag. Here it is false, since the result is the
    // layer's own shape and must not be destroyed when the result goes out of scope.
    const TGIS_ShapeResult same = shape->PrepareExportShape(wgs84ForCopyTest(), whole, false, true);
    EXPECT_EQ(same.get(), shape);
    EXPECT_FALSE(same.get_deleter().Owned);
    EXPECT_EQ(shape->PrepareExportShape(nullptr, whole, false, false).get(), shape) << "no target system";
  }
  {
    const TGIS_ShapeResult clipped = shape->PrepareExportShape(nullptr, GisMakeExtent(21, 50, 30, 60), true, true);
    ASSERT_TRUE(clipped);
    EXPECT_NE(clipped.get(), shape);
    // The square spans 20 to 22 by 51 to 53 and the box starts at 21 and 50, so what they share is
    // 21 to 22 by 51 to 53.
    EXPECT_TRUE(GisIsSameExtent(clipped->Extent(), GisMakeExtent(21, 51, 22, 53)));
    EXPECT_EQ(clipped->Layer(), &layer);
    EXPECT_EQ(clipped->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("square"));
    EXPECT_FALSE(shape->PrepareExportShape(nullptr, GisMakeExtent(40, 40, 50, 50), true, true))
        << "nothing of the shape lies inside";
  }
  {
    const TGIS_ShapeResult converted = shape->PrepareExportShape(poland1992ForCopyTest(), whole, false, true);
    ASSERT_TRUE(converted);
    EXPECT_TRUE(converted.get_deleter().Owned);
    EXPECT_EQ(converted->Layer(), &layer) << "the copy reads its values through the layer";
    EXPECT_EQ(converted->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("square"));
    // In degrees XMin would be 20, while eastings in the target system run to hundreds of
    // thousands, so the bound tells the two apart.
    EXPECT_GT(converted->Extent().XMin, 1000) << "the vertices are in metres";
    const TGIS_ShapeResult bare = shape->PrepareExportShape(poland1992ForCopyTest(), whole, false, false);
    // The last argument decides whether the copy stays tied to the layer: with false it has none
    // and so no way to the field values.
    EXPECT_EQ(bare->Layer(), nullptr);
  }
  {
    // An active transform converts even into the same system; without a target nothing happens
    // here, and an import converts on adding.
    layer.SetTransform(std::make_unique<DegreeShiftForCopyTest>());
    const TGIS_ShapeResult moved = shape->PrepareExportShape(wgs84ForCopyTest(), whole, false, false);
    ASSERT_TRUE(moved);
    // Each corner is moved by one degree: 20 to 22 becomes 21 to 23, and 51 to 53 becomes 52 to
    // 54.
    EXPECT_TRUE(GisIsSameExtent(moved->Extent(), GisMakeExtent(21, 52, 23, 54)));
    EXPECT_EQ(shape->PrepareExportShape(nullptr, whole, false, false).get(), shape);
  }
}
