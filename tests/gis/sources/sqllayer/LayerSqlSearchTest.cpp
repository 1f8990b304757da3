#include "tests/gis/sources/sqllayer/SqlCountriesFixture.h"

#include "gis/core/GisUtilsNumbers.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisPaintException.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/viewer/GisViewerBmp.h"
#include "tests/support/CapturedMessages.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

// Searches of the SQL layer while drawing and with joins, and window searches against the
// features GDAL's ogrinfo lists for the shapefile.

namespace {

// The windows of tests/fixtures/sql/countries_spat.txt with the uids ogrinfo listed in each.
struct TSqlSpatWindow
{
  TGIS_Extent extent;
  std::set<int32_t> uids;
};

std::vector<TSqlSpatWindow> ReadSqlSpatWindows()
{
  std::vector<TSqlSpatWindow> windows;
  QFile file(QStringLiteral(CARTEVA_SOURCE_DIR "/tests/fixtures/sql/countries_spat.txt"));
  if (!file.open(QIODevice::ReadOnly))
    return windows;
  for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1Char('#')))
      continue;
    const QStringList halves = line.split(QLatin1Char(':'));
    const QStringList box = halves[0].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    TSqlSpatWindow window{{box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble()}, {}};
    for (const QString &fid : halves[1].split(QLatin1Char(' '), Qt::SkipEmptyParts))
      window.uids.insert(fid.toInt() + 1);
    windows.push_back(window);
  }
  return windows;
}

// A viewer of the whole world, 360 by 180 pixels, drawing the layer.
struct TSqlPaintScene
{
  explicit TSqlPaintScene(std::unique_ptr<TGIS_LayerSqlSqlite> made) : viewer(360, 180), layer(made.get())
  {
    viewer.OnPaintException = [this](TGIS_Object *, const EGIS_PaintException &e) {
      failures << e.Layer + QStringLiteral(": ") + e.ExceptionMessage;
    };
    viewer.Add(std::move(made));
    viewer.SetRestrictedDrag(false);
    viewer.RecalcExtent();
    viewer.FullExtent();
  }
  TGIS_ViewerBmp viewer;
  TGIS_LayerSqlSqlite *layer;
  QStringList failures;
};

} // namespace

TEST_F(LayerSqlRead, WindowSearchesFindTheFeaturesOgrinfoLists)
{
  CopyCountries(QStringLiteral("countries"));
  auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries")));
  ASSERT_NE(layer, nullptr);
  auto shp = SqlReadOpenShapefile();
  const std::vector<TSqlSpatWindow> windows = ReadSqlSpatWindows();
  ASSERT_EQ(windows.size(), 5u);
  for (const TSqlSpatWindow &window : windows) {
    SCOPED_TRACE(window.extent.XMin);
    // A box that touches the window is found by one side and not by the other: none does.
    for (TGIS_Shape *shape : shp->Loop()) {
      const TGIS_Extent box = shape->Extent();
      for (const double edge : {box.XMin, box.XMax})
        ASSERT_TRUE(edge != window.extent.XMin && edge != window.extent.XMax) << shape->Uid();
      for (const double edge : {box.YMin, box.YMax})
        ASSERT_TRUE(edge != window.extent.YMin && edge != window.extent.YMax) << shape->Uid();
    }
    // A window search finds the boxes that overlap it, as the shapefile layer does; ogrinfo
    // tests the geometries themselves and lists a part of them.
    const std::set<int32_t> boxes = SqlReadUids(*layer, window.extent, QString());
    EXPECT_EQ(boxes, SqlReadUids(*shp, window.extent, QString()));
    EXPECT_TRUE(std::includes(boxes.begin(), boxes.end(), window.uids.begin(), window.uids.end()));
    // With the window as relation shape (interiors meet), exactly ogrinfo's features.
    TGIS_ShapePolygon frame;
    frame.AddPart();
    const TGIS_Extent &w = window.extent;
    for (const TGIS_Point &corner : {TGIS_Point{w.XMin, w.YMin}, TGIS_Point{w.XMin, w.YMax}, TGIS_Point{w.XMax, w.YMax},
                                     TGIS_Point{w.XMax, w.YMin}, TGIS_Point{w.XMin, w.YMin}})
      frame.AddPoint(corner);
    std::set<int32_t> related;
    for (TGIS_Shape *shape : layer->Loop(window.extent, QString(), &frame, QStringLiteral("T********")))
      related.insert(shape->Uid());
    EXPECT_EQ(related, window.uids);
  }
}

TEST_F(LayerSqlRead, JoinsOrderTheRowsByTheirPrimaryField)
{
  CopyCountries(QStringLiteral("countries"));
  // CODE runs against the uids: ordered by CODE, the rows come last uid first.
  Sqlite3(Database(), QStringLiteral("ALTER TABLE countries_FEA ADD CODE INTEGER; UPDATE countries_FEA SET CODE=1000-UID;"));
  struct TSqlJoinCase
  {
    const char *primary;
    const char *order;
    bool descending;
  };
  const TSqlJoinCase cases[] = {
      {"CODE", " ORDER BY CODE", true},
      {"GIS_UID", " ORDER BY FEA.UID", false},
      {"", " ORDER BY FEA.UID", false},
  };
  for (const TSqlJoinCase &c : cases) {
    SCOPED_TRACE(c.primary);
    QStringList executed;
    auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries")), &executed);
    ASSERT_NE(layer, nullptr);
    layer->SetJoinPrimary(QString::fromLatin1(c.primary));
    executed.clear();
    std::vector<int32_t> uids;
    for (TGIS_Shape *shape : layer->Loop(GisWholeWorldExtent(), QString()))
      uids.push_back(shape->Uid());
    ASSERT_EQ(uids.size(), 240u);
    ASSERT_EQ(executed.size(), 1);
    EXPECT_TRUE(executed[0].endsWith(QString::fromLatin1(c.order))) << executed[0].toStdString();
    EXPECT_EQ(uids.front(), c.descending ? 240 : 1);
    EXPECT_EQ(uids.back(), c.descending ? 1 : 240);
  }
}

TEST_F(LayerSqlRead, PaintingLeavesOutShapesBelowTheSmartSizeInSql)
{
  CopyCountries(QStringLiteral("countries"));
  struct TSqlSmartSizeCase
  {
    int line;  // twips
    int area;
    bool filtered;
  };
  // 150 twips are 10 pixels at 96 pixels per inch; one pixel is about one degree here. The
  // smaller size of the two counts; a size of 0 draws everything.
  const TSqlSmartSizeCase cases[] = {{150, 300, true}, {600, 300, true}, {0, 150, false}};
  for (const TSqlSmartSizeCase &c : cases) {
    SCOPED_TRACE(c.line);
    QStringList executed;
    TSqlPaintScene scene(OpenSqlite(Connector(Database(), QStringLiteral("countries")), &executed));
    ASSERT_NE(scene.layer, nullptr);
    scene.layer->Params()->Line()->SetSmartSize(c.line);
    scene.layer->Params()->Area()->SetSmartSize(c.area);
    executed.clear();
    scene.viewer.Draw();
    ASSERT_FALSE(executed.isEmpty());
    EXPECT_TRUE(scene.failures.isEmpty()) << scene.failures.join(QLatin1Char('\n')).toStdString();
    // No order while painting a layer without a join.
    EXPECT_FALSE(executed[0].contains(QStringLiteral("ORDER BY"))) << executed[0].toStdString();
    if (!c.filtered) {
      EXPECT_FALSE(executed[0].contains(QStringLiteral("XMAX-XMIN"))) << executed[0].toStdString();
      continue;
    }
    const double limit = scene.viewer.TwipsToPixels(std::min(c.line, c.area)) / scene.viewer.Zoom();
    const QRegularExpression sizeFilter(QStringLiteral("\\(\\(XMAX-XMIN\\)\\+\\(YMAX-YMIN\\)\\)>([0-9.]+) AND"));
    const QRegularExpressionMatch match = sizeFilter.match(executed[0]);
    ASSERT_TRUE(match.hasMatch()) << executed[0].toStdString();
    EXPECT_NEAR(match.captured(1).toDouble(), limit, limit * 1e-8);
    EXPECT_LT(match.captured(1).toDouble(), limit);
    // The condition keeps the shapes drawing keeps: more than a few, fewer than all.
    const int kept = Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM countries_GEO WHERE %1")
                                             .arg(match.captured(0).chopped(4)))
                         .toInt();
    EXPECT_GT(kept, 20);
    EXPECT_LT(kept, 240);

    // A search outside painting has no size filter.
    executed.clear();
    SqlReadUids(*scene.layer, GisWholeWorldExtent(), QString());
    ASSERT_EQ(executed.size(), 1);
    EXPECT_FALSE(executed[0].contains(QStringLiteral("XMAX-XMIN")));
  }
}

TEST_F(LayerSqlRead, AFailingStatementWhilePaintingIsReportedOncePerPaintAndLoggedOnce)
{
  CopyCountries(QStringLiteral("countries"));
  TSqlPaintScene scene(OpenSqlite(Connector(Database(), QStringLiteral("countries"))));
  ASSERT_NE(scene.layer, nullptr);
  scene.viewer.Draw();
  ASSERT_TRUE(scene.failures.isEmpty()) << scene.failures.join(QLatin1Char('\n')).toStdString();

  // Another program takes the attribute table away.
  Sqlite3(Database(), QStringLiteral("ALTER TABLE countries_FEA RENAME TO gone;"));
  CapturedMessages log("carteva.gis");
  for (int paint = 0; paint < 2; ++paint) {
    scene.viewer.InvalidateWholeMap();
    scene.viewer.Draw();
  }
  ASSERT_EQ(scene.failures.size(), 2) << scene.failures.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(scene.failures[0].contains(QStringLiteral("countries_FEA"))) << scene.failures[0].toStdString();
  EXPECT_EQ(scene.failures[0], scene.failures[1]);
  EXPECT_EQ(log.Messages().filter(QStringLiteral("countries_FEA")).size(), 1) << log.Messages().join('\n').toStdString();
  EXPECT_TRUE(SqlReadUids(*scene.layer, GisWholeWorldExtent(), QString()).empty());

  // Back again: the next paint draws and reports nothing.
  Sqlite3(Database(), QStringLiteral("ALTER TABLE gone RENAME TO countries_FEA;"));
  scene.failures.clear();
  scene.viewer.InvalidateWholeMap();
  scene.viewer.Draw();
  EXPECT_TRUE(scene.failures.isEmpty()) << scene.failures.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(scene.layer->LastCursorError().isEmpty());
}
