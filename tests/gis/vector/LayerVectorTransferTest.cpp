/*
 * Carries field structures and shapes from one vector layer to another and checks what arrives.
 * The helpers fill a source layer, a transfer call filters by extent, kind or query, and the
 * target is read back by uid or through Loop, with its shapes numbered afresh in the order they
 * arrive. The later tests add coordinate systems: geographic points from a recorded table go in,
 * and the projected point of the same row is expected out. Row order and vertex order must
 * therefore stay the same.
 */
#include "gis/core/GisException.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisTransform.h"
#include "gis/viewer/GisViewer.h"
#include "tests/gis/vector/RecordedConversions.h"
#include "tests/support/LayerVectorTestDoubles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Opens the part explicitly for all kinds, points included, so that a single helper serves
// polygons, lines and points.
TGIS_Shape *addShapeForTransferTest(TGIS_LayerVector &layer, TGIS_ShapeType type, const std::vector<TGIS_Point> &points)
{
  TGIS_Shape *shape = layer.CreateShape(type);
  shape->Lock(gisLockExtent);
  shape->AddPart();
  for (const TGIS_Point &ptg : points)
    shape->AddPoint(ptg);
  shape->Unlock();
  return shape;
}

// The order is that of Loop, so the tests check which kinds arrived and also in what sequence.
std::vector<TGIS_ShapeType> kindsForTransferTest(TGIS_LayerVector &layer)
{
  std::vector<TGIS_ShapeType> kinds;
  for (TGIS_Shape *shape : layer.Loop(GisWholeWorldExtent()))
    kinds.push_back(shape->ShapeType());
  return kinds;
}

// Two polygons, a line and a point; field NAME holds "shape n".
void fillMixedLayerForTransferTest(TGIS_LayerVector &layer)
{
  layer.AddField(QStringLiteral("NAME"), gisFieldTypeString, 10, 0);
  addShapeForTransferTest(layer, gisShapeTypePolygon, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  addShapeForTransferTest(layer, gisShapeTypeArc, {{0, 0}, {10, 10}});
  addShapeForTransferTest(layer, gisShapeTypePoint, {{5, 5}});
  addShapeForTransferTest(layer, gisShapeTypePolygon, {{6, 6}, {9, 6}, {9, 9}});
  // Needs a layer that was empty and without fields: only then do the new shapes have uids 1 to 4,
  // and only then is NAME the field at index 0.
  for (std::int32_t uid = 1; uid <= 4; ++uid)
    ShapeChangedValuesForTests::Set(layer.GetShape(uid), 0, Variant(QStringLiteral("shape %1").arg(uid)));
}

} // namespace

TEST(LayerVectorTransfer, MergeStructureWidensOrRefuses)
{
  TGIS_LayerVector source;
  source.AddField(QStringLiteral("NAME"), gisFieldTypeString, 20, 0);
  source.AddField(QStringLiteral("EXTRA"), gisFieldTypeNumber, 6, 0);
  {
    TGIS_LayerVector target;
    target.AddField(QStringLiteral("NAME"), gisFieldTypeString, 10, 0);
    // Without restriction the narrower NAME grows from 10 to 20 and the unknown field EXTRA is
    // appended after it.
    target.MergeStructure(&source, false);
    EXPECT_EQ(target.FieldInfo(0)->NewWidth(), 20);
    ASSERT_EQ(target.Fields().size(), 2u);
    EXPECT_EQ(target.FieldInfo(1)->NewName(), QStringLiteral("EXTRA"));
  }
  {
    TGIS_LayerVector target;
    target.AddField(QStringLiteral("NAME"), gisFieldTypeString, 10, 0);
    try {
      // The structures are the same as above; only the restriction differs. It turns the merge
      // into an error, and the width must still be 10 afterwards.
      target.MergeStructure(&source, true);
      FAIL() << "no error raised";
    } catch (const EGIS_Exception &error) {
      EXPECT_EQ(error.Message(), QStringLiteral("0011 Wrong or incompatible field type"));
    }
    EXPECT_EQ(target.FieldInfo(0)->NewWidth(), 10);
  }
  {
    // A Boolean meets a number: incompatible even without restriction.
    TGIS_LayerVector flags;
    flags.AddField(QStringLiteral("NAME"), gisFieldTypeBoolean, 10, 0);
    TGIS_LayerVector target;
    target.AddField(QStringLiteral("NAME"), gisFieldTypeNumber, 10, 0);
    EXPECT_THROW(target.MergeStructure(&flags, false), EGIS_Exception);
  }
}

TEST(LayerVectorTransfer, ImportStructureNamesTheUidFieldOrigId)
{
  TGIS_LayerVector source;
  source.AddFieldInternal(QStringLiteral("FID"), gisFieldTypeNumber, 10, 0);
  // This flag makes the field the uid field, and the import goes by the flag: it arrives as
  // ORIG_ID and not as FID.
  source.FieldInfo(0)->SetIsUID(true);
  source.FieldInfo(0)->SetFileFormat(true);
  source.AddField(QStringLiteral("TEMP"), gisFieldTypeString, 5, 0);
  source.FieldInfo(1)->SetTemporary(true);
  source.AddField(QStringLiteral("NAME"), gisFieldTypeString, 5, 0);
  TGIS_LayerVector target;
  target.ImportStructure(&source);
  // Three source fields give two here, because the temporary one is left out. The uid field stays
  // in front, so NAME moves up to index 1.
  ASSERT_EQ(target.Fields().size(), 2u);
  EXPECT_EQ(target.FieldInfo(0)->NewName(), QStringLiteral("ORIG_ID"));
  EXPECT_TRUE(target.FieldInfo(0)->IsUID());
  EXPECT_EQ(target.FieldInfo(1)->NewName(), QStringLiteral("NAME"));
}

TEST(LayerVectorTransfer, ExportLayerFiltersByKindAndCopiesValues)
{
  TGIS_LayerVector source;
  fillMixedLayerForTransferTest(source);
  TGIS_LayerVector target;
  source.ExportLayer(&target, GisWholeWorldExtent(), gisShapeTypePolygon, QString(), false);
  EXPECT_EQ(kindsForTransferTest(target), (std::vector<TGIS_ShapeType>{gisShapeTypePolygon, gisShapeTypePolygon}));
  // The source polygons have uids 1 and 4 and arrive as 1 and 2. Uid 2 in the target must
  // therefore carry the value of the former uid 4, which shows that values travel with their
  // shapes and not by number.
  EXPECT_EQ(target.GetShape(2)->GetFieldEx(QStringLiteral("NAME")).AsString(), QStringLiteral("shape 4"));
  EXPECT_FALSE(target.IsModified);
  EXPECT_EQ(source.Items().size(), 4u);
}

TEST(LayerVectorTransfer, ImportLayerHonoursScopeAndTruncation)
{
  TGIS_LayerVector source;
  fillMixedLayerForTransferTest(source);
  source.SetScope(QStringLiteral("GIS_UID = 3"));
  TGIS_LayerVector scoped;
  // The query drops only the line with uid 2, leaving polygon, point and polygon. Had the source's
  // scope applied as well, only the point with uid 3 would have come through.
  scoped.ImportLayer(&source, GisWholeWorldExtent(), gisShapeTypeUnknown, QStringLiteral("GIS_UID <> 2"), false);
  EXPECT_EQ(kindsForTransferTest(scoped),
            (std::vector<TGIS_ShapeType>{gisShapeTypePolygon, gisShapeTypePoint, gisShapeTypePolygon}))
      << "the source's own scope is set aside during the transfer";
  // Setting the scope aside is temporary: the source has it back once the transfer is over.
  EXPECT_EQ(source.Scope(), QStringLiteral("GIS_UID = 3"));

  TGIS_LayerVector clipped;
  // The box from 0 to 2 cuts the first polygon and the line. The point at (5, 5) and the polygon
  // starting at (6, 6) lie wholly outside and do not arrive.
  clipped.ImportLayer(&source, GisMakeExtent(0, 0, 2, 2), gisShapeTypeUnknown, QString(), true);
  ASSERT_EQ(clipped.Items().size(), 2u) << "the polygon and the line reach into the extent";
  // Overlapping the box is not enough when truncating: what arrives must have been cut to lie
  // within it.
  for (const auto &shape : clipped.Items())
    EXPECT_TRUE(GisExtentContainsExtent(GisMakeExtent(0, 0, 2, 2), shape->Extent()));
}

TEST(LayerVectorTransfer, MergeLayerAppendsToWhatIsThere)
{
  TGIS_LayerVector source;
  fillMixedLayerForTransferTest(source);
  TGIS_LayerVector target;
  addShapeForTransferTest(target, gisShapeTypePoint, {{1, 1}});
  // The kind filter lets only the line through, and it follows the point that was already there.
  target.MergeLayer(&source, GisWholeWorldExtent(), gisShapeTypeArc, QString(), false, false);
  EXPECT_EQ(kindsForTransferTest(target), (std::vector<TGIS_ShapeType>{gisShapeTypePoint, gisShapeTypeArc}));
  // The target had no fields at all, so NAME can only have come with the merge and takes index 0.
  EXPECT_EQ(target.FindField(QStringLiteral("NAME")), 0);
}

namespace {

// A layer in EPSG 4326 holding a polygon through the recorded points and a line through the first two.
void fillGeographicLayerForTransferTest(TGIS_LayerVector &layer,
                                        const std::vector<RecordedConversionsForTests::Row> &rows)
{
  layer.SetCSByEPSG(4326);
  std::vector<TGIS_Point> points;
  for (const auto &row : rows)
    points.push_back(TGIS_Point{row.geographic.X, row.geographic.Y});
  addShapeForTransferTest(layer, gisShapeTypePolygon, points);
  // Reads the first two points without a check, so at least two rows are needed; the tests that
  // call this assert four beforehand.
  addShapeForTransferTest(layer, gisShapeTypeArc, {points[0], points[1]});
}

void expectProjectedForTransferTest(const TGIS_Shape &shape, std::int32_t pos, const TGIS_Point3D &expected)
{
  // The expected values are in the layer's own coordinate system, so the vertex is read while this
  // object holds the projection lock. With a viewer in another system attached, the plain reading
  // could differ.
  const TGIS_ShapeLockLevel stored(shape, gisLockProjection);
  const TGIS_Point ptg = shape.GetPoint(0, pos);
  // Within the kernel's datum step between WGS 84 and ETRS89 (see ShapeCopyToCSTest.cpp).
  EXPECT_NEAR(ptg.X, expected.X, 6e-3) << "vertex " << pos;
  EXPECT_NEAR(ptg.Y, expected.Y, 6e-3) << "vertex " << pos;
}

// Moves layer coordinates by (1, 1) degree on their way to the map.
class DegreeShiftForTransferTest : public TGIS_Transform
{
public:
  void Transform3D_Ref(TGIS_Point3D &ptg) override
  {
    ptg.X += 1;
    ptg.Y += 1;
  }
  // Must undo Transform3D_Ref exactly, so that a point sent through both comes back unchanged.
  void Untransform3D_Ref(TGIS_Point3D &ptg) override
  {
    ptg.X -= 1;
    ptg.Y -= 1;
  }
  void SaveToFile(const QString &) override {}
};

} // namespace

TEST(LayerVectorTransfer, ImportIntoAnotherSystemConvertsEveryVertex)
{
  const auto rows = RecordedConversionsForTests::Wgs84ToPoland1992();
  ASSERT_GE(rows.size(), 4u);
  TGIS_LayerVector source;
  fillGeographicLayerForTransferTest(source, rows);
  TGIS_LayerVector target;
  target.SetCSByEPSG(2180);
  target.ImportLayer(&source, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  ASSERT_EQ(target.Items().size(), 2u);
  // The polygon was built from the rows in order, so vertex i is compared with row i.
  for (std::size_t i = 0; i < rows.size(); ++i)
    expectProjectedForTransferTest(*target.GetShape(1), std::int32_t(i), rows[i].projected);
  // Shape 2 is the line through the first two rows; its end is row 1.
  expectProjectedForTransferTest(*target.GetShape(2), 1, rows[1].projected);
  // In degrees this value would be about 21, so the check tells a converted extent from one copied
  // over as it was.
  EXPECT_GT(target.Extent().XMin, 400000) << "the layer's extent is in metres";

  // Truncated: clipped in the source's degrees, then converted.
  TGIS_LayerVector clipped;
  clipped.SetCSByEPSG(2180);
  // The extent is given in the source's degrees although the target is projected: 0.1 degree to
  // each side of (21, 52).
  clipped.ImportLayer(&source, GisMakeExtent(20.9, 51.9, 21.1, 52.1), gisShapeTypeArc, QString(), true);
  ASSERT_EQ(clipped.Items().size(), 1u);
  const TGIS_Extent box = clipped.Items()[0]->Extent();
  EXPECT_NEAR(box.XMax, rows[0].projected.X, 6e-3) << "the line's end at (21 E, 52 N) lies inside";
  EXPECT_NEAR(box.YMax, rows[0].projected.Y, 6e-3);
  // The clip box is only 0.2 degrees wide, so a box left in degrees could not pass 1000, nor could
  // a line shrunk to its end point.
  EXPECT_GT(box.XMax - box.XMin, 1000) << "and it runs on to the extent's edge";
}

TEST(LayerVectorTransfer, ImportFromATransformedLayerKeepsEveryShape)
{
  const auto rows = RecordedConversionsForTests::Wgs84ToPoland1992();
  ASSERT_GE(rows.size(), 4u);
  TGIS_LayerVector source;
  source.SetCSByEPSG(4326);
  source.SetTransform(std::make_unique<DegreeShiftForTransferTest>());
  // Stored one degree too low on both axes. The layer's transform adds that degree, so the point
  // lands on row 0 and must give the projected values of row 0.
  addShapeForTransferTest(source, gisShapeTypePoint, {{rows[0].geographic.X - 1, rows[0].geographic.Y - 1}});
  TGIS_LayerVector target;
  target.SetCSByEPSG(2180);
  target.ImportLayer(&source, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  ASSERT_EQ(target.Items().size(), 1u) << "a shape of a transformed layer must not be dropped";
  expectProjectedForTransferTest(*target.GetShape(1), 0, rows[0].projected);
}

TEST(LayerVectorTransfer, AddShapeConvertsTheSameWithAndWithoutAViewer)
{
  const auto rows = RecordedConversionsForTests::Wgs84ToPoland1992();
  ASSERT_GE(rows.size(), 4u);
  TGIS_LayerVector source;
  fillGeographicLayerForTransferTest(source, rows);
  for (bool withViewer : {false, true}) {
    TGIS_Viewer viewer;
    TGIS_LayerVector target;
    target.SetCSByEPSG(2180);
    if (withViewer) {
      // The viewer uses a third system, different from both layers. The same expected values in
      // both runs show that it has no say in the conversion.
      viewer.SetCSByEPSG(3857);
      source.SetViewer(&viewer);
      target.SetViewer(&viewer);
    }
    TGIS_Shape *added = target.AddShape(source.GetShape(1));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->Layer(), &target);
    for (std::size_t i = 0; i < rows.size(); ++i)
      expectProjectedForTransferTest(*added, std::int32_t(i), rows[i].projected);
    // The viewer dies at the end of this pass while the source lives on into the next one, so both
    // layers have to be detached first or the source would keep a dangling pointer.
    source.SetViewer(nullptr);
    target.SetViewer(nullptr);
  }
}
