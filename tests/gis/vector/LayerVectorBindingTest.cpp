/*
 * Checks how a vector layer turns a field name into a binding number and that number back into a
 * value for a shape. The tests ask GetFieldBinding for the number and hand it to
 * GetBoundFieldValue, or run a query that needs both steps. Stored fields count from an offset
 * chosen by the store, joined columns from 10000 and computed fields from 100000, so the ranges
 * stay apart. Most tests share a small store of one-unit lines along the x axis.
 */
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapePoint.h"
#include "tests/support/LayerVectorTestDoubles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stored lines of the store layer: uid n runs from (n, 0) to (n + 1, 0) and has ID = n.
std::unique_ptr<ArrayStoreLayerForTests> storeOfLinesForBindingTest(std::int32_t count, std::int32_t bindingBase)
{
  // bindingBase is what BindOffset later reports: the binding of the store's first field. With
  // base 1, ID binds to 1 and NAME to 2.
  auto layer = std::make_unique<ArrayStoreLayerForTests>(bindingBase);
  layer->AddFieldInternal(QStringLiteral("ID"), gisFieldTypeNumber, 5, 0);
  layer->AddFieldInternal(QStringLiteral("NAME"), gisFieldTypeString, 10, 0);
  for (std::int32_t uid = 1; uid <= count; ++uid) {
    auto line = std::make_unique<TGIS_ShapeArc>(nullptr, TGIS_GeometryBlock{}, false, uid, layer.get(),
                                                gisDimensionXY);
    line->Lock(gisLockInternal);
    line->AddPart();
    line->AddPoint(TGIS_Point{double(uid), 0});
    line->AddPoint(TGIS_Point{double(uid + 1), 0});
    line->Unlock();
    layer->AddStored(std::move(line), {Variant(uid), Variant(QStringLiteral("n%1").arg(uid))});
  }
  // Line count ends at x = count + 1, hence the upper bound; the height is zero because all the
  // lines lie on the axis.
  layer->SetExtent(GisMakeExtent(1, 0, count + 1, 0));
  return layer;
}

// Collects uids in the order the search delivers them, so the expected vectors check order as well
// as content. FindNext continues the search FindFirst began on the same layer, so the loop body
// must not start another one with FindFirst.
std::vector<std::int32_t> uidsOfQueryForBindingTest(TGIS_LayerVector &layer, const QString &query)
{
  std::vector<std::int32_t> uids;
  for (TGIS_Shape *shape = layer.FindFirst(GisWholeWorldExtent(), query); shape; shape = layer.FindNext())
    uids.push_back(shape->Uid());
  return uids;
}

} // namespace

// The numbers are written out as literals, so renumbering a computed field fails here. The
// lower-case "gis_selected" shows that case is ignored, and an unknown name yields -1 instead of
// an error.
TEST(LayerVectorBinding, ComputedFieldsHaveFixedNumbers)
{
  TGIS_LayerVector layer;
  layer.AddField(QStringLiteral("NAME"), gisFieldTypeString, 10, 0);
  const std::vector<std::pair<const char *, std::int32_t>> cases{
      {"GIS_UID", 100000},     {"gis_selected", 100001}, {"GIS_HIDDEN", 100002}, {"GIS_AREA", 100003},
      {"GIS_LENGTH", 100004},  {"GIS_COORD_Z", 100005},  {"GIS_COORD_M", 100006}, {"GIS_NOW", 100007},
      {"NAME", 0},             {"missing", -1},
  };
  for (const auto &[name, binding] : cases)
    EXPECT_EQ(layer.GetFieldBinding(QString::fromUtf8(name), 0), binding) << name;
  // Without a shape even the uid binding gives an empty value, so callers may pass null.
  EXPECT_TRUE(layer.GetBoundFieldValue(nullptr, 100000, 0).IsEmpty());
}

TEST(LayerVectorBinding, LengthIsGeodesicInAGeographicLayerAndPlanarWithoutSystem)
{
  // geod +ellps=WGS84 -I <<< "0 0 0 1" gives 111319.491 m along the equator for one degree.
  const double oneDegreeOfEquator = 111319.491;
  // Code 0 stands for a layer on which no coordinate system is set. The same line from (1, 0) to
  // (2, 0) is then measured as 1 plain unit, while in 4326 it is one degree of the equator.
  for (const std::int32_t epsg : {4326, 0}) {
    auto layer = storeOfLinesForBindingTest(1, 0);
    if (epsg != 0)
      layer->SetCSByEPSG(epsg);
    TGIS_Shape *line = layer->GetShape(1);
    const Variant length = layer->GetBoundFieldValue(line, layer->GetFieldBinding(QStringLiteral("GIS_LENGTH"), 0), 0);
    // Exact comparison works because the measure is already rounded to a whole number: 111319.491
    // becomes 111319.
    if (epsg != 0)
      EXPECT_EQ(length.AsDouble(), std::round(oneDegreeOfEquator)) << "no decimals above 10,000";
    else
      EXPECT_EQ(length.AsDouble(), 1.0);
  }
}

TEST(LayerVectorBinding, MeasuresRoundByTheirSize)
{
  // From 0.1 upwards five significant digits remain, down to whole numbers from 10,000: 12.3456
  // keeps three decimals, 1234.5678 keeps one. Smaller values such as 0.0123456 pass unchanged.
  // The last two cases pin ties to the even neighbour: 12345.5 goes up and 12346.5 goes down, both
  // to 12346.
  const std::vector<std::pair<double, double>> cases{
      {0.0123456, 0.0123456}, {0.123456, 0.12346}, {1.234565, 1.2346}, {12.3456, 12.346},
      {123.456, 123.46},      {1234.5678, 1234.6},  {12345.5, 12346},   {12346.5, 12346},
  };
  for (const auto &[value, rounded] : cases)
    EXPECT_DOUBLE_EQ(GisRoundComputedMeasure(value), rounded) << value;
}

TEST(LayerVectorBinding, CoordinatesOfTheFirstPoint)
{
  TGIS_LayerVector layer;
  TGIS_Shape *empty = layer.CreateShape(gisShapeTypePoint, gisDimensionXYZM);
  // A shape with no points has no first vertex to read, so the result is the integer 0, neither an
  // empty value nor a double. The type is checked because AsInteger alone would not tell these
  // apart.
  const Variant none = layer.GetBoundFieldValue(empty, 100005, 0);
  EXPECT_EQ(none.VarType(), varInteger);
  EXPECT_EQ(none.AsInteger(), 0);
  TGIS_Shape *point = layer.CreateShape(gisShapeTypePoint, gisDimensionXYZM);
  point->AddPoint3D(TGIS_Point3D{1, 2, 3.5, 4.25});
  EXPECT_EQ(layer.GetBoundFieldValue(point, 100005, 0).AsDouble(), 3.5);
  EXPECT_EQ(layer.GetBoundFieldValue(point, 100006, 0).AsDouble(), 4.25);
  EXPECT_EQ(layer.GetBoundFieldValue(point, 100000, 0).AsInteger(), point->Uid());
}

TEST(LayerVectorBinding, StoreBindingsStartAtTheOffsetAndChangedValuesWin)
{
  for (const std::int32_t base : {0, 1}) {
    auto layer = storeOfLinesForBindingTest(3, base);
    EXPECT_EQ(uidsOfQueryForBindingTest(*layer, QStringLiteral("NAME = 'n2'")), std::vector<std::int32_t>{2}) << base;
    EXPECT_EQ(layer->BindOffset(), base);
    // NAME is the second stored field, index 1, so it binds to 1 with base 0 and to 2 with base 1.
    EXPECT_EQ(layer->GetFieldBinding(QStringLiteral("NAME"), 0), base + 1);
    TGIS_Shape *edited = layer->GetShape(3)->MakeEditable();
    // The index here is that of the field, not its binding, and so stays 1 for both bases. The
    // stored row of uid 3 still says "n3"; the query finds the shape only if the changed value is
    // read first.
    ShapeChangedValuesForTests::Set(edited, 1, Variant(QStringLiteral("n2")));
    EXPECT_EQ(uidsOfQueryForBindingTest(*layer, QStringLiteral("NAME = 'n2'")), (std::vector<std::int32_t>{2, 3}))
        << base;
  }
}

TEST(LayerVectorBinding, JoinedColumnsBindAfterTenThousandAndJoinByKey)
{
  auto layer = storeOfLinesForBindingTest(4, 0);
  // The keys ascend like the uids of the store, which lets one forward pass serve the whole query.
  // Key 2 has no row, so shape 2 gets an empty POP and fails "POP > 200".
  RowJoinTableForTests table({QStringLiteral("KEY"), QStringLiteral("POP")},
                             {{Variant(1), Variant(100)}, {Variant(3), Variant(300)}, {Variant(4), Variant(400)}});
  layer->SetJoinTable(&table);
  layer->SetJoinPrimary(QStringLiteral("ID"));
  layer->SetJoinForeign(QStringLiteral("KEY"));
  // A joined column binds to 10000 plus its position in the table: KEY is 10000, POP is 10001. The
  // next check shows that a "db." prefix and lower case reach the same column.
  EXPECT_EQ(layer->GetFieldBinding(QStringLiteral("POP"), 0), 10001);
  EXPECT_EQ(layer->GetFieldBinding(QStringLiteral("db.key"), 0), 10000);
  EXPECT_EQ(uidsOfQueryForBindingTest(*layer, QStringLiteral("POP > 200")), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(table.rewinds, 0) << "a table standing on its first record is read on in one pass";
  EXPECT_TRUE(layer->GetBoundFieldValue(layer->GetShape(2), 10001, 0).IsEmpty()) << "no record for key 2";
  // A fetch by uid restarts the scan: the table, standing past each key, is read again from its start.
  EXPECT_EQ(layer->GetBoundFieldValue(layer->GetShape(1), 10001, 0).AsInteger(), 100);
  // One rewind for each of the two fetches above, for uid 2 and then uid 1; the query before them
  // added none.
  EXPECT_EQ(table.rewinds, 2);
}
