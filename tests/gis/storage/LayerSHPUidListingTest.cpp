/*
 * Checks GisListUidsWithoutShapes, which lists the uids in a box without handing out shapes,
 * against the layer's own enumerator. The parameterized test prepares a copied shapefile, lists it
 * both ways and expects the same uids in the same order. The other tests cover when the listing
 * refuses by returning false and leaving the list untouched, so that the caller has to search
 * instead, and which queries count as true for every shape.
 */
#include "gis/storage/GisFileSHP.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisLayerUidListing.h"
#include "gis/vector/GisShape.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

const QString uidListingFixtureDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/shape/files/");

// With withIndex false the .shx is left out, which is the case the listing refuses.
QString copyShapefileForUidListing(const QString &name, const QTemporaryDir &dir, bool withIndex = true)
{
  for (const QString &extension : {QStringLiteral("shp"), QStringLiteral("shx"), QStringLiteral("dbf")}) {
    if (!withIndex && extension == u"shx")
      continue;
    QFile::copy(uidListingFixtureDir + name + QLatin1Char('.') + extension,
                dir.filePath(name + QLatin1Char('.') + extension));
  }
  return dir.filePath(name + QStringLiteral(".shp"));
}

// The uids the layer's own search finds, shape by shape.
std::vector<std::int32_t> uidsSearchedForUidListing(TGIS_LayerSHP &layer, const TGIS_Extent &extent, bool skipDeleted)
{
  std::vector<std::int32_t> uids;
  TGIS_LayerVectorEnumerator search(&layer, extent, QString(), nullptr, QString(), skipDeleted);
  while (search.MoveNext())
    uids.push_back(search.Current()->Uid());
  return uids;
}

// Sets the part and point counts of the polygon record of a uid to zero: an empty polygon.
void emptyPolygonRecordForUidListing(const QString &shp, std::int32_t uid)
{
  QFile index(QString(shp).replace(QStringLiteral(".shp"), QStringLiteral(".shx")));
  ASSERT_TRUE(index.open(QIODevice::ReadOnly));
  // Index entries of 8 bytes follow a 100-byte header, so the entry of uid 3 is at 116.
  index.seek(100 + 8 * (uid - 1));
  const QByteArray entry = index.read(4);
  // The offset is stored high byte first and in two-byte words, hence the shifts and the doubling:
  // an entry of 00 00 00 32 is 50 words, or byte 100. Going through quint8 keeps bytes above 127
  // from turning negative.
  const qint64 offset = 2 * ((qint64(quint8(entry[0])) << 24) | (quint8(entry[1]) << 16) | (quint8(entry[2]) << 8) |
                             quint8(entry[3]));
  QFile main(shp);
  ASSERT_TRUE(main.open(QIODevice::ReadWrite));
  // Record header, type code, box: then the two counts.
  main.seek(offset + 8 + 4 + 32);
  // Eight bytes cover both four-byte counts. The record keeps its length, so the records after it
  // stay where the index says.
  const char zeros[8] = {};
  main.write(zeros, sizeof zeros);
}

struct UidListingCase
{
  // A name beginning with empty_polygon also makes the test empty record 3 of the file, so
  // renaming such a case changes what it checks.
  const char *name;
  const char *fixture;
  // What happens to the layer before the listing (edits, new shapes).
  std::function<void(TGIS_LayerSHP &)> prepare;
  TGIS_Extent extent;
  // Passed alike to the listing and to the search, so a case compares them under one rule for
  // deleted shapes.
  bool skipDeleted;
};

class LayerSHPUidListing : public ::testing::TestWithParam<UidListingCase>
{
};

// The file is patched before the opening and the layer is edited after it, so a case can cover
// stored records, shapes changed in memory, or both.
TEST_P(LayerSHPUidListing, ListsWhatTheSearchFinds)
{
  const UidListingCase &param = GetParam();
  QTemporaryDir dir;
  const QString path = copyShapefileForUidListing(QString::fromLatin1(param.fixture), dir);
  if (QByteArray(param.name).startsWith("empty_polygon"))
    emptyPolygonRecordForUidListing(path, 3);
  TGIS_LayerSHP layer;
  layer.SetPath(path);
  layer.Open();
  if (param.prepare)
    param.prepare(layer);
  // The -7 stands for what a caller already has in its list; it must still be in front afterwards.
  std::vector<std::int32_t> listed{-7};
  // The query is true for every shape, so the listing still accepts it, and the search below can
  // run with no query at all.
  ASSERT_TRUE(GisListUidsWithoutShapes(layer, param.extent, QStringLiteral("1 = 1"), nullptr, param.skipDeleted, listed));
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front(), -7) << "the listing appends";
  listed.erase(listed.begin());
  EXPECT_EQ(listed, uidsSearchedForUidListing(layer, param.extent, param.skipDeleted));
}

// Puts the shape at 500, 500, outside the case's box of -10 to 10, while its record in the file
// still has the old point. The listing must go by the edited shape.
void moveShapeAwayForUidListing(TGIS_LayerSHP &layer, std::int32_t uid)
{
  TGIS_Shape *shape = layer.GetShape(uid)->MakeEditable();
  shape->Reset();
  shape->AddPart();
  shape->AddPoint(TGIS_Point{500, 500});
}

void addPointShapeForUidListing(TGIS_LayerSHP &layer, const TGIS_Point &at)
{
  TGIS_Shape *added = layer.CreateShape(gisShapeTypePoint);
  added->AddPart();
  added->AddPoint(at);
}

const TGIS_Extent uidListingWorld = GisWholeWorldExtent();

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerSHPUidListing,
    ::testing::Values(
        UidListingCase{"points_null_record_passed_over", "point_xy", {}, uidListingWorld, true},
        UidListingCase{"points_box_leaves_one_out", "point_xy", {}, {0, 0, 2, 3}, true},
        UidListingCase{"multipoints_z", "multipoint_z", {}, uidListingWorld, true},
        UidListingCase{"multipoints_box_meets_only_the_first", "multipoint_z", {}, {2, 2, 9, 9}, true},
        UidListingCase{"lines_with_null_record", "line_xy", {}, uidListingWorld, true},
        UidListingCase{"lines_m", "line_m", {}, uidListingWorld, true},
        UidListingCase{"polygons_zm", "polygon_zm", {}, uidListingWorld, true},
        UidListingCase{"polygons_box_touching_the_second", "polygon_xy", {}, {15, 15, 20, 20}, true},
        UidListingCase{"empty_polygon_left_out", "polygon_xy", {}, uidListingWorld, true},
        UidListingCase{"deleted_shape_skipped",
                       "point_xy",
                       [](TGIS_LayerSHP &layer) { layer.GetShape(1)->MakeEditable()->Delete(); },
                       uidListingWorld, true},
        UidListingCase{"deleted_shape_kept",
                       "point_xy",
                       [](TGIS_LayerSHP &layer) { layer.GetShape(1)->MakeEditable()->Delete(); },
                       uidListingWorld, false},
        UidListingCase{"edited_shape_moved_out_of_the_box",
                       "point_xy",
                       [](TGIS_LayerSHP &layer) { moveShapeAwayForUidListing(layer, 3); },
                       {-10, -10, 10, 10}, true},
        UidListingCase{"new_shapes_last_inside_the_box_only",
                       "point_xy",
                       [](TGIS_LayerSHP &layer) {
                         // point_xy has three records, so the new shapes get uids 4, 5 and 6. The
                         // second lies outside the box, which leaves 4 and 6 at the end of the
                         // list.
                         addPointShapeForUidListing(layer, {0, 0});
                         addPointShapeForUidListing(layer, {900, 900});
                         addPointShapeForUidListing(layer, {1, 1});
                       },
                       {-10, -10, 10, 10}, true}),
    [](const ::testing::TestParamInfo<UidListingCase> &info) { return std::string(info.param.name); });

// Each case needs something the listing cannot answer without shapes or cannot evaluate; it must
// return false and add nothing.
TEST(LayerSHPUidListingLimits, LeavesToTheSearchWhatNeedsTheShapes)
{
  QTemporaryDir dir;
  TGIS_LayerSHP layer;
  layer.SetPath(copyShapefileForUidListing(QStringLiteral("point_xy"), dir));
  layer.Open();
  TGIS_LayerSHP relation;
  relation.SetPath(copyShapefileForUidListing(QStringLiteral("polygon_xy"), dir));
  relation.Open();
  const struct
  {
    const char *why;
    QString query;
    // A polygon from the second layer, which has to stay open while the cases run.
    TGIS_Shape *shape;
  } cases[] = {
      {"a query naming a field", QStringLiteral("id > 0"), nullptr},
      {"a query false for all", QStringLiteral("1 = 0"), nullptr},
      {"a query that does not compile", QStringLiteral("1 = ("), nullptr},
      {"a relation shape", QString(), relation.GetShape(1)},
  };
  for (const auto &entry : cases) {
    std::vector<std::int32_t> uids;
    EXPECT_FALSE(GisListUidsWithoutShapes(layer, GisWholeWorldExtent(), entry.query, entry.shape, true, uids))
        << entry.why;
    EXPECT_TRUE(uids.empty()) << entry.why;
  }
  std::vector<std::int32_t> uids;
  // Even a scope that is true for every shape makes the listing refuse, though the same text is
  // accepted as a query.
  layer.SetScope(QStringLiteral("1 = 1"));
  EXPECT_FALSE(GisListUidsWithoutShapes(layer, GisWholeWorldExtent(), QString(), nullptr, true, uids)) << "a scope";
  // With the scope cleared the same call succeeds, so the scope alone was the reason for the
  // refusal.
  layer.SetScope(QString());
  EXPECT_TRUE(GisListUidsWithoutShapes(layer, GisWholeWorldExtent(), QString(), nullptr, true, uids));
  // The null record 2 is listed by a search of the whole layer, as the search itself finds it.
  EXPECT_EQ(uids, (std::vector<std::int32_t>{1, 2, 3}));
}

TEST(LayerSHPUidListingLimits, WithoutAnIndexFileTheSearchLists)
{
  QTemporaryDir dir;
  TGIS_LayerSHP layer;
  layer.SetPath(copyShapefileForUidListing(QStringLiteral("point_xy"), dir, false));
  layer.Open();
  std::vector<std::int32_t> uids;
  // The box, query and options are the ones accepted for the indexed copy above; only the .shx is
  // absent.
  EXPECT_FALSE(GisListUidsWithoutShapes(layer, GisWholeWorldExtent(), QString(), nullptr, true, uids));
  EXPECT_TRUE(uids.empty());
}

// Blank text counts as no query. GIS_UID differs from shape to shape and so counts like a field,
// and the constant 'a' names no field but is no true condition either.
TEST(QueryHoldsForEveryShape, OnlyFieldFreeTrueQueries)
{
  const struct
  {
    const char *query;
    bool holds;
  } cases[] = {
      {"", true},          {"  ", true},           {"1 = 1", true},     {"1=1", true},         {"2 > 1 AND 3 > 2", true},
      {"1 = 0", false},    {"NAME = 'x'", false},  {"GIS_UID > 0", false}, {"1 = (", false},   {"'a'", false},
  };
  for (const auto &entry : cases)
    EXPECT_EQ(GisQueryHoldsForEveryShape(QString::fromLatin1(entry.query)), entry.holds) << entry.query;
}

} // namespace
