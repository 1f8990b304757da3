// The native SQL layer on each of its targets: written through the SQLite, ADO and dbExpress
// bindings, read, searched and saved, with the results of the SQLite engine on an SQLite file.

#include "tests/gis/sources/sqllayer/SqlTargetsFixture.h"

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>

namespace {

// What a target shows after the same steps, compared with the reference target.
struct TSqlTargetResult
{
  // One set of uids for each search, in the order the searches were made, so that equal positions
  // can be compared between targets.
  std::vector<std::set<int32_t>> Found;
  // By uid, the two parts of ShapeContent: the bytes first, then the text, which is the NAME of
  // the shape.
  std::map<int32_t, std::pair<QByteArray, QString>> Shapes;
  std::vector<QString> Values;
  // Stays null in the tests that draw nothing. Two null images have the same size, 0 by 0, and so
  // count as equal.
  QImage Drawn;
};

// Counts the places where the two colours are not identical. The size of the difference does not
// matter: a slightly shifted shade counts as much as a missing shape.
int SqlTargetDifferingPixels(const QImage &a, const QImage &b)
{
  if (a.size() != b.size())
    return a.width() * a.height() + 1;
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      differing += a.pixel(x, y) != b.pixel(x, y);
  return differing;
}

// The layer drawn alone over its full extent.
QImage SqlTargetDrawn(std::unique_ptr<TGIS_LayerSqlAbstract> layer)
{
  // At this size a view of the whole world has about one pixel a degree, which is why the reading
  // test looks for longitude 10, latitude 22 at (180 + 10, 90 - 22), that is (190, 68).
  TGIS_ViewerBmp viewer(360, 180);
  // The colours are set before Add, because moving the layer into the viewer leaves this pointer
  // null. Fixed colours keep the pictures of the targets comparable.
  layer->Params()->Area()->SetColor(TColor(0x0000FF));
  layer->Params()->Area()->SetOutlineColor(TColor(0x00FF00));
  viewer.Add(std::move(layer));
  viewer.SetRestrictedDrag(false);
  viewer.RecalcExtent();
  viewer.FullExtent();
  viewer.Draw();
  // One format for every picture, with an opaque alpha, so that the comparison depends on colour
  // alone.
  return viewer.Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
}

using LayerSqlTargets = SqlTargetsFixture;

// Takes one result for each target, in the order of kSqlTargets. Entry 0 is the reference and is
// not compared with itself, so each test has to check its contents separately.
void ExpectSameAsReference(const std::vector<TSqlTargetResult> &results)
{
  // The results are matched with the targets by index, so a missing one would put the wrong name
  // and pixel allowance on those after it.
  ASSERT_EQ(results.size(), std::size(kSqlTargets));
  for (std::size_t t = 1; t < results.size(); ++t) {
    SCOPED_TRACE(kSqlTargets[t].Name);
    EXPECT_EQ(results[t].Found, results[0].Found);
    EXPECT_EQ(results[t].Values, results[0].Values);
    // The SQLite ODBC driver hands doubles over as texts of fewer digits, which may move an
    // outline pixel; every other pixel is the same.
    const int allowed = kSqlTargets[t].Postgres ? 0 : 2;
    EXPECT_LE(SqlTargetDifferingPixels(results[t].Drawn, results[0].Drawn), allowed);
    for (const auto &[uid, content] : results[0].Shapes) {
      SCOPED_TRACE(uid);
      const auto found = results[t].Shapes.find(uid);
      // An ASSERT, since the iterator is dereferenced next.
      ASSERT_NE(found, results[t].Shapes.end());
      EXPECT_EQ(found->second.first, content.first);
      EXPECT_EQ(found->second.second, content.second);
    }
  }
}

} // namespace

TEST_F(LayerSqlTargets, ReadingAndSearchingGiveTheSameShapesEverywhere)
{
  struct TSearchCase
  {
    TGIS_Extent Extent;
    const char *Query;
  };
  const TSearchCase searches[] = {
      {GisWholeWorldExtent(), ""},
      {TGIS_Extent{0, 40, 20, 60}, ""},
      {GisWholeWorldExtent(), "NAME LIKE 'B%'"},
      {TGIS_Extent{-20, -40, 60, 40}, "NAME <> 'Chad' AND NAME > 'C'"},
  };
  std::vector<TSqlTargetResult> results;
  for (const TSqlTarget &target : kSqlTargets) {
    SCOPED_TRACE(target.Name);
    ASSERT_TRUE(Reach(target));
    const QString path = TargetConnector(target, TargetTable(target));
    FillTarget(path);
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(path);
    ASSERT_NE(layer, nullptr);
    TSqlTargetResult result;
    for (const TSearchCase &search : searches)
      result.Found.push_back(SqlReadUids(*layer, search.Extent, QString::fromLatin1(search.Query)));
    // 1 and 240 are the first and the last uid of the filled layer; the others lie between them.
    for (int32_t uid : {1, 12, 100, 177, 240})
      result.Shapes[uid] = ShapeContent(*layer, uid);
    // Drawing comes last because it takes the layer over; after the move nothing more can be read
    // from it.
    result.Drawn = SqlTargetDrawn(std::move(layer));
    results.push_back(std::move(result));
  }
  // The reference is checked by itself, since the comparison at the end would also pass if all
  // targets failed in the same way.
  EXPECT_EQ(results[0].Found[0].size(), 240u);
  // Land is drawn.
  EXPECT_NE(results[0].Drawn.pixel(180 + 10, 90 - 22) & 0xFFFFFF, 0xFFFFFFu);
  // Two empty sets are equal, so a query that matched nothing would prove nothing about the
  // targets.
  EXPECT_FALSE(results[0].Found[2].empty());
  EXPECT_FALSE(results[0].Found[3].empty());
  EXPECT_LT(results[0].Found[3].size(), results[0].Found[1].size() + 240u);
  ExpectSameAsReference(results);
}

TEST_F(LayerSqlTargets, SavedEditsReadBackTheSameEverywhere)
{
  const QString awkward = QStringLiteral("O'Brien C:\\temp\\x27 \\\\ end");
  std::vector<TSqlTargetResult> results;
  for (const TSqlTarget &target : kSqlTargets) {
    SCOPED_TRACE(target.Name);
    ASSERT_TRUE(Reach(target));
    const QString path = TargetConnector(target, TargetTable(target));
    FillTarget(path);
    int32_t added = -1;
    {
      std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(path);
      ASSERT_NE(layer, nullptr);
      layer->GetShape(12, 0)->MakeEditable()->SetField(QStringLiteral("NAME"), Variant(awkward));
      // One shape goes and one is added below, so the layer still has 240 shapes afterwards; only
      // the search for uid 7 shows that the deletion was saved.
      layer->GetShape(7, 0)->MakeEditable()->Delete();
      layer->AddField(QStringLiteral("MixedCase"), gisFieldTypeNumber, 10, 0);
      layer->AddField(QStringLiteral("Note"), gisFieldTypeString, 40, 0);
      TGIS_Shape *shape = layer->CreateShape(gisShapeTypePolygon);
      shape->AddPart();
      // The first point is repeated at the end to close the ring of this triangle.
      for (const TGIS_Point &point : {TGIS_Point{10, 10}, TGIS_Point{12, 10}, TGIS_Point{12, 13}, TGIS_Point{10, 10}})
        shape->AddPoint(point);
      shape->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("New land")));
      shape->SetField(QStringLiteral("MixedCase"), Variant(5));
      // Read before the save and used on the reopened layer, so the uid given to the new shape
      // must be the one its rows are stored under.
      added = shape->Uid();
      layer->GetShape(3, 0)->MakeEditable()->SetField(QStringLiteral("MixedCase"), Variant(77));
      layer->GetShape(3, 0)->MakeEditable()->SetField(QStringLiteral("Note"), Variant(awkward));
      layer->SaveData();
    }
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(path);
    ASSERT_NE(layer, nullptr);
    TSqlTargetResult result;
    result.Found.push_back(SqlReadUids(*layer, GisWholeWorldExtent(), QString()));
    // This small extent lies within the new triangle, whose slanted edge passes X 11 at Y 11.5, so
    // the search can meet the added shape through its stored extent.
    result.Found.push_back(SqlReadUids(*layer, TGIS_Extent{11, 11, 11.5, 11.5}, QString()));
    for (int32_t uid : {3, 12, added})
      result.Shapes[uid] = ShapeContent(*layer, uid);
    // The values are laid out as the added uid at 0, then MixedCase and Note for each shape: 1 and
    // 2 belong to shape 3, 3 and 4 to shape 12, 5 and 6 to the added one. The checks after the
    // loop use these positions.
    result.Values.push_back(QString::number(added));
    for (int32_t uid : {3, 12, added}) {
      TGIS_Shape *shape = layer->GetShape(uid, 0);
      ASSERT_NE(shape, nullptr) << uid;
      result.Values.push_back(shape->GetField(QStringLiteral("MixedCase")).AsString());
      result.Values.push_back(shape->GetField(QStringLiteral("Note")).AsString());
    }
    results.push_back(std::move(result));
  }
  EXPECT_EQ(results[0].Found[0].size(), 240u);
  EXPECT_EQ(results[0].Found[0].count(7), 0u);
  EXPECT_EQ(results[0].Shapes[12].second, awkward);
  EXPECT_EQ(results[0].Values[1], QStringLiteral("77"));
  EXPECT_EQ(results[0].Values[2], awkward);
  ExpectSameAsReference(results);
}

TEST_F(LayerSqlTargets, PostgreSqlKeepsLowerCaseColumnsAndGeometryBytes)
{
  for (const TSqlTarget &target : kSqlTargets) {
    if (!target.Postgres)
      continue;
    SCOPED_TRACE(target.Name);
    ASSERT_TRUE(Reach(target));
    const QString table = TargetTable(target);
    const QString path = TargetConnector(target, table);
    FillTarget(path);
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(path);
    ASSERT_NE(layer, nullptr);
    // PostgreSQL folds unquoted names to lower case but not the text compared with table_name, so
    // the row is found only if the table is stored in lower case. Sorting by position fixes the
    // order of the joined columns.
    EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT string_agg(column_name || ' ' || data_type, ', ' ORDER BY "
                                             "ordinal_position) FROM information_schema.columns WHERE "
                                             "table_name = '%1_geo'")
                                  .arg(table)),
              QStringLiteral("uid integer, _xmin double precision, _xmax double precision, _ymin double precision, "
                             "_ymax double precision, shapetype smallint, geometry bytea"));
    QByteArray bytes;
    // The lengths agree only if the column holds the raw bytes; a hexadecimal text of them, for
    // example, would be twice as long.
    layer->GetShape(12, 0)->ExportToVAR(bytes);
    EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT length(geometry) FROM %1_geo WHERE uid = 12").arg(table)),
              QString::number(bytes.size()));
    layer->AddField(QStringLiteral("MixedCase"), gisFieldTypeNumber, 10, 0);
    layer->GetShape(4, 0)->MakeEditable()->SetField(QStringLiteral("MixedCase"), Variant(41));
    layer->SaveData();
    // The column keeps the upper-case export name only in quotes: unquoted, the server would fold it.
    EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT \"MIXEDCASE\" FROM %1_fea WHERE uid = 4").arg(table)),
              QStringLiteral("41"));
    // The reopened layer has to find the column MIXEDCASE again when asked for the field
    // MixedCase.
    std::unique_ptr<TGIS_LayerSqlAbstract> reopened = OpenTarget(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetShape(4, 0)->GetField(QStringLiteral("MixedCase")).AsString(), QStringLiteral("41"));
  }
}

TEST_F(LayerSqlTargets, ImportAndMergeGiveTheSameLayerEverywhere)
{
  std::vector<TSqlTargetResult> results;
  for (const TSqlTarget &target : kSqlTargets) {
    SCOPED_TRACE(target.Name);
    ASSERT_TRUE(Reach(target));
    const QString path = TargetConnector(target, TargetTable(target, QStringLiteral("imported")));
    {
      auto shp = SqlReadOpenShapefile();
      std::unique_ptr<TGIS_LayerSqlAbstract> layer = TargetLayer(path);
      ASSERT_NE(layer, nullptr);
      layer->SetCS(shp->CS());
      layer->ImportLayer(shp.get(), GisWholeWorldExtent(), gisShapeTypePolygon, QString(), false);
      auto more = std::make_unique<TGIS_LayerVector>();
      more->AddField(QStringLiteral("LABEL"), gisFieldTypeString, 20, 0);
      TGIS_Shape *shape = more->CreateShape(gisShapeTypePolygon);
      shape->AddPart();
      for (const TGIS_Point &point : {TGIS_Point{-3, -2}, TGIS_Point{-1, -2}, TGIS_Point{-1, -1}, TGIS_Point{-3, -2}})
        shape->AddPoint(point);
      shape->SetField(QStringLiteral("LABEL"), Variant(QStringLiteral("O'merged")));
      // The shapes were added one by one, so the extent is worked out before the merge, which
      // selects from the source by extent.
      more->RecalcExtent();
      layer->MergeLayer(more.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false, false);
    }
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(path);
    ASSERT_NE(layer, nullptr);
    TSqlTargetResult result;
    result.Found.push_back(SqlReadUids(*layer, GisWholeWorldExtent(), QString()));
    // The import fills uids 1 to 240, so the single merged shape is expected under 241.
    for (int32_t uid : {1, 100, 241})
      result.Shapes[uid] = ShapeContent(*layer, uid);
    TGIS_Shape *merged = layer->GetShape(241, 0);
    ASSERT_NE(merged, nullptr);
    result.Values.push_back(merged->GetField(QStringLiteral("LABEL")).AsString());
    results.push_back(std::move(result));
  }
  EXPECT_EQ(results[0].Found[0].size(), 241u);
  EXPECT_EQ(results[0].Values[0], QStringLiteral("O'merged"));
  ExpectSameAsReference(results);
}
