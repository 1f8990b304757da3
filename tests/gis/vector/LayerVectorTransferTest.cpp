#include "gis/core/GisException.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "tests/support/LayerVectorTestDoubles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
    target.MergeStructure(&source, false);
    EXPECT_EQ(target.FieldInfo(0)->NewWidth(), 20);
    ASSERT_EQ(target.Fields().size(), 2u);
    EXPECT_EQ(target.FieldInfo(1)->NewName(), QStringLiteral("EXTRA"));
  }
  {
    TGIS_LayerVector target;
    target.AddField(QStringLiteral("NAME"), gisFieldTypeString, 10, 0);
    try {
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
  source.FieldInfo(0)->SetIsUID(true);
  source.FieldInfo(0)->SetFileFormat(true);
  source.AddField(QStringLiteral("TEMP"), gisFieldTypeString, 5, 0);
  source.FieldInfo(1)->SetTemporary(true);
  source.AddField(QStringLiteral("NAME"), gisFieldTypeString, 5, 0);
  TGIS_LayerVector target;
  target.ImportStructure(&source);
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
  scoped.ImportLayer(&source, GisWholeWorldExtent(), gisShapeTypeUnknown, QStringLiteral("GIS_UID <> 2"), false);
  EXPECT_EQ(kindsForTransferTest(scoped),
            (std::vector<TGIS_ShapeType>{gisShapeTypePolygon, gisShapeTypePoint, gisShapeTypePolygon}))
      << "the source's own scope is set aside during the transfer";
  EXPECT_EQ(source.Scope(), QStringLiteral("GIS_UID = 3"));

  TGIS_LayerVector clipped;
  clipped.ImportLayer(&source, GisMakeExtent(0, 0, 2, 2), gisShapeTypeUnknown, QString(), true);
  ASSERT_EQ(clipped.Items().size(), 2u) << "the polygon and the line reach into the extent";
  for (const auto &shape : clipped.Items())
    EXPECT_TRUE(GisExtentContainsExtent(GisMakeExtent(0, 0, 2, 2), shape->Extent()));
}

TEST(LayerVectorTransfer, MergeLayerAppendsToWhatIsThere)
{
  TGIS_LayerVector source;
  fillMixedLayerForTransferTest(source);
  TGIS_LayerVector target;
  addShapeForTransferTest(target, gisShapeTypePoint, {{1, 1}});
  target.MergeLayer(&source, GisWholeWorldExtent(), gisShapeTypeArc, QString(), false, false);
  EXPECT_EQ(kindsForTransferTest(target), (std::vector<TGIS_ShapeType>{gisShapeTypePoint, gisShapeTypeArc}));
  EXPECT_EQ(target.FindField(QStringLiteral("NAME")), 0);
}
