#include "tests/gis/sources/web/WebTilesTestSupport.h"
#include "tests/support/MapServerEnvironment.h"

#include "gis/core/GisHttpFetch.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/storage/GisLayerSHP.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Web tiles from MapServer's tile mode behind lighttpd on 127.0.0.1 (Google-style numbers and
// quadkeys), and from two folders of the same tiles (rows counted from the top, and from the
// bottom) served as static files and read as local paths; GDAL's WMS driver (TMS service) reads
// the same tiles as the independent reference.

namespace {

[[maybe_unused]] const bool kWebTilesMapServerRegistered = (TMapServerEnvironment::Get(), true);

constexpr double kMercatorHalf = 20037508.342789244;
constexpr int kFolderLevels = 4;  // the finest level GDAL is told of
// MapServer draws a tile in a good part of a second on a loaded machine: the folder holds levels 0
// to 2 whole and of level 4 the block around the view drawn there (columns 6 to 11, rows 3 to 8).
constexpr int kFolderWholeLevels = 2;

const QString kGmapTemplate = QStringLiteral("/wms?mode=tile&tilemode=gmap&tile={col}+{row}+{level}&layers=all");
const QString kQuadTemplate = QStringLiteral("/wms?mode=tile&tilemode=ve&tile={quads}&layers=all");

QByteArray WebTilesFetchBytes(const QString &_url)
{
  TGIS_MemoryStream stream;
  const TGIS_HttpResponse response = GisHttpFetch(_url, &stream, true, TGIS_BusyEvent(), 30000, QString(), QString(),
                                                  QString());
  if (response.Status != 200)
    return QByteArray();
  return QByteArray(stream.Memory(), qsizetype(stream.Size()));
}

// The tile folders, filled once per run from the server: "tiles/<level>/<col>/<row>.png" with rows
// from the top and "tiles-up/..." with rows from the bottom, under the servers' document folder,
// fetched by six threads side by side.
QString FillWebTileFolders()
{
  static const QString error = [] {
    TMapServerEnvironment &env = TMapServerEnvironment::Get();
    struct TJob
    {
      int Level, X, Y;
    };
    std::vector<TJob> jobs;
    for (int level = 0; level <= kFolderWholeLevels; ++level)
      for (int x = 0; x < (1 << level); ++x)
        for (int y = 0; y < (1 << level); ++y)
          jobs.push_back({level, x, y});
    for (int x = 6; x <= 11; ++x)
      for (int y = 3; y <= 8; ++y)
        jobs.push_back({kFolderLevels, x, y});
    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
      threads.emplace_back([&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
          const TJob &job = jobs[i];
          const QString url = env.PlainUrl(QString(kGmapTemplate)
                                               .replace(QStringLiteral("{col}"), QString::number(job.X))
                                               .replace(QStringLiteral("{row}"), QString::number(job.Y))
                                               .replace(QStringLiteral("{level}"), QString::number(job.Level)));
          const QByteArray png = WebTilesFetchBytes(url);
          if (png.isEmpty()) {
            ++failures;
            continue;
          }
          const QString name = QStringLiteral("%1/%2/").arg(job.Level).arg(job.X);
          env.WriteDocument(QStringLiteral("tiles/") + name + QString::number(job.Y) + QStringLiteral(".png"), png);
          env.WriteDocument(QStringLiteral("tiles-up/") + name + QString::number((1 << job.Level) - 1 - job.Y) +
                                QStringLiteral(".png"),
                            png);
        }
      });
    for (std::thread &thread : threads)
      thread.join();
    return failures > 0 ? QStringLiteral("%1 tiles did not come").arg(failures.load()) : QString();
  }();
  return error;
}

// An extent of whole tiles of a level: columns _c0.._c1, rows _r0.._r1 counted from the top.
TGIS_Extent WebTilesOnEdges(int _level, int _c0, int _r0, int _c1, int _r1)
{
  const double tile = 2 * kMercatorHalf / (1 << _level);
  return {-kMercatorHalf + _c0 * tile, kMercatorHalf - (_r1 + 1) * tile, -kMercatorHalf + (_c1 + 1) * tile,
          kMercatorHalf - _r0 * tile};
}

// What GDAL's WMS driver reads of the tile folder served over HTTP for the extent and size.
QImage GdalReadsWebTiles(const QString &_serverUrl, const TGIS_Extent &_extent, int _width, int _height)
{
  QTemporaryDir dir;
  const QString description = dir.filePath(QStringLiteral("tiles.xml"));
  QFile file(description);
  file.open(QIODevice::WriteOnly);
  file.write("<GDAL_WMS><Service name=\"TMS\"><ServerUrl>" + _serverUrl.toUtf8() +
             "/tiles/${z}/${x}/${y}.png</ServerUrl></Service>"
             "<DataWindow><UpperLeftX>-20037508.342789244</UpperLeftX><UpperLeftY>20037508.342789244</UpperLeftY>"
             "<LowerRightX>20037508.342789244</LowerRightX><LowerRightY>-20037508.342789244</LowerRightY>"
             "<TileLevel>" + QByteArray::number(kFolderLevels) + "</TileLevel><TileCountX>1</TileCountX>"
             "<TileCountY>1</TileCountY><YOrigin>top</YOrigin></DataWindow><Projection>EPSG:3857</Projection>"
             "<BlockSizeX>256</BlockSizeX><BlockSizeY>256</BlockSizeY><BandsCount>3</BandsCount></GDAL_WMS>");
  file.close();
  const QString program = QStandardPaths::findExecutable(QStringLiteral("gdal_translate"));
  if (program.isEmpty()) {
    ADD_FAILURE() << "gdal_translate is missing: install the package gdal-bin (scripts/deps.sh)";
    return QImage();
  }
  const QString output = dir.filePath(QStringLiteral("gdal.png"));
  const QString log = dir.filePath(QStringLiteral("gdal.log"));
  const int status = GisTestRun(program,
                                {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("PNG"),
                                 QStringLiteral("-projwin"), QString::number(_extent.XMin, 'f', 6),
                                 QString::number(_extent.YMax, 'f', 6), QString::number(_extent.XMax, 'f', 6),
                                 QString::number(_extent.YMin, 'f', 6), QStringLiteral("-outsize"),
                                 QString::number(_width), QString::number(_height), description, output},
                                log, 120000);
  if (status != 0) {
    QFile text(log);
    text.open(QIODevice::ReadOnly);
    ADD_FAILURE() << "gdal_translate: " << text.readAll().toStdString();
  }
  return QImage(output).convertToFormat(QImage::Format_RGB32);
}

// Pixels that differ beyond the drawing pipeline's one liberty: a channel at level 0 is shown at 1,
// the level kept free for transparency.
int WebTilesDifferingPixels(const QImage &_ours, const QImage &_reference)
{
  if (_ours.size() != _reference.size())
    return -1;
  int count = 0;
  for (int y = 0; y < _ours.height(); ++y)
    for (int x = 0; x < _ours.width(); ++x) {
      const QRgb a = _ours.pixel(x, y);
      const QRgb b = _reference.pixel(x, y);
      const auto same = [](int _ours, int _theirs) { return _ours == _theirs || (_theirs == 0 && _ours == 1); };
      if (!same(qRed(a), qRed(b)) || !same(qGreen(a), qGreen(b)) || !same(qBlue(a), qBlue(b)))
        ++count;
    }
  return count;
}

class WebTilesMapServer : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const QString error = Env().Start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  static TMapServerEnvironment &Env() { return TMapServerEnvironment::Get(); }

  // MapServer draws the tiles asked for at once side by side, each in a good part of a second on an
  // idle machine and many seconds on a loaded one: a minute before a tile is given up.
  static QStringList Mercator(const QString &_url, const QStringList &_more = {})
  {
    return QStringList{QStringLiteral("Url1=") + _url, QStringLiteral("Format=png"), QStringLiteral("EPSG=3857"),
                       QStringLiteral("EndLevel=18"), QStringLiteral("TimeOut=60000")} +
           _more;
  }
};

TEST_F(WebTilesMapServer, QuadkeyAndColumnRowAddressesFetchTheSameTile)
{
  const QByteArray quads = WebTilesFetchBytes(Env().PlainUrl(QStringLiteral("/wms?mode=tile&tilemode=ve&tile=031&layers=all")));
  const QByteArray gmap = WebTilesFetchBytes(Env().PlainUrl(QStringLiteral("/wms?mode=tile&tilemode=gmap&tile=3+2+3&layers=all")));
  ASSERT_FALSE(quads.isEmpty());
  EXPECT_TRUE(quads.startsWith("\x89PNG"));
  EXPECT_EQ(quads, gmap);
  EXPECT_EQ(QImage::fromData(quads).size(), QSize(256, 256));

  auto byNumbers = WebTilesLayer(Mercator(Env().PlainUrl(kGmapTemplate)));
  auto byQuads = WebTilesLayer(Mercator(Env().PlainUrl(kQuadTemplate), {QStringLiteral("TilesOrder=UPRIGHT")}));
  byNumbers->Open();
  byQuads->Open();
  const TGIS_LayerWebTileLod &lod = byNumbers->Levels()[3];
  const TGIS_Extent extent = GisWebTileExtent(lod, 3, 2);
  EXPECT_EQ(WebTilesFetchBytes(byNumbers->TileUrl(3, 3, 2, extent, lod.TileSize)), gmap);
  // Row 2 from the top is row 5 from the bottom.
  EXPECT_EQ(WebTilesFetchBytes(byQuads->TileUrl(3, 3, 5, extent, lod.TileSize)), gmap);
}

TEST_F(WebTilesMapServer, EverySourceDrawsWhatGdalReads)
{
  const QString folderError = FillWebTileFolders();
  ASSERT_TRUE(folderError.isEmpty()) << folderError.toStdString();
  const QString docs = Env().Folder() + QStringLiteral("/docs");
  const struct
  {
    const char *Name;
    QStringList Entries;
  } sources[] = {
      {"MapServer by numbers", Mercator(Env().PlainUrl(kGmapTemplate))},
      {"MapServer by quadkeys", Mercator(Env().PlainUrl(kQuadTemplate), {QStringLiteral("TilesOrder=UPRIGHT")})},
      {"folder over http", Mercator(Env().PlainUrl(QStringLiteral("/tiles/{level}/{col}/{row}.png")))},
      {"local folder", Mercator(docs + QStringLiteral("/tiles/{level}/{col}/{row}.png"))},
      {"local folder counted from the bottom",
       Mercator(docs + QStringLiteral("/tiles-up/{level}/{col}/{row}.{ext}"), {QStringLiteral("TilesOrder=UPRIGHT")})},
  };
  const struct
  {
    int Level;
    TGIS_Extent Extent;
    int Width, Height;
  } views[] = {
      {2, WebTilesOnEdges(2, 0, 0, 3, 3), 1024, 1024},
      {4, WebTilesOnEdges(4, 7, 4, 10, 6), 1024, 768},
  };
  for (const auto &view : views) {
    const QImage reference = GdalReadsWebTiles(Env().PlainUrl(QString()), view.Extent, view.Width, view.Height);
    ASSERT_FALSE(reference.isNull());
    for (const auto &source : sources) {
      TWebTilesView map(view.Width, view.Height, WebTilesLayer(source.Entries), 3857);
      const QImage drawn = map.Draw(view.Extent);
      EXPECT_EQ(map.Layer->LastLevel(), view.Level) << source.Name;
      EXPECT_EQ(WebTilesDifferingPixels(drawn, reference), 0) << source.Name << " at level " << view.Level;
      // Something was drawn: land shows beside the white sea.
      int land = 0;
      for (int y = 0; y < drawn.height(); y += 8)
        for (int x = 0; x < drawn.width(); x += 8)
          land += drawn.pixel(x, y) != qRgb(255, 255, 255);
      EXPECT_GT(land, 100) << source.Name;
    }
  }
}

TEST_F(WebTilesMapServer, CountriesOfTheShapefileLieOnTheTilesCoastlines)
{
  const QString folderError = FillWebTileFolders();
  ASSERT_TRUE(folderError.isEmpty()) << folderError.toStdString();
  TWebTilesView map(1024, 1024,
                    WebTilesLayer(Mercator(Env().Folder() + QStringLiteral("/docs/tiles/{level}/{col}/{row}.png"))),
                    3857);
  const TGIS_Extent world = WebTilesOnEdges(2, 0, 0, 3, 3);
  const QImage tiles = map.Draw(world);
  auto countries = std::make_unique<TGIS_LayerSHP>();
  countries->SetPath(QStringLiteral(CARTEVA_SOURCE_DIR "/data/naturalearth/countries.shp"));
  TGIS_ParamsSectionVector *style = countries->Params();
  style->Area()->SetPattern(bsClear);
  style->Area()->SetOutlineColor(TColor(0x0000FF));
  map.Viewer->Add(std::move(countries));
  const QImage both = map.Draw(world);
  if (const QByteArray folder = qgetenv("CARTEVA_RENDER_DIR"); !folder.isEmpty())
    both.save(QString::fromLocal8Bit(folder) + QStringLiteral("/web-tiles-under-countries.png"));

  // Each outline pixel of ours has an outline pixel of MapServer's tiles (gray, antialiased over
  // land or sea) within two pixels.
  const auto isTileOutline = [&](int _x, int _y) {
    const QRgb p = tiles.pixel(_x, _y);
    return qRed(p) < 180 && std::abs(qRed(p) - qGreen(p)) < 20 && std::abs(qGreen(p) - qBlue(p)) < 20;
  };
  int outline = 0;
  int matched = 0;
  for (int y = 2; y < both.height() - 2; ++y)
    for (int x = 2; x < both.width() - 2; ++x) {
      if (both.pixel(x, y) != qRgb(255, 0, 0))
        continue;
      ++outline;
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2 && !near; ++dx)
          near = isTileOutline(x + dx, y + dy);
      matched += near;
    }
  EXPECT_GT(outline, 5000);
  EXPECT_GT(double(matched), 0.9 * outline) << matched << " of " << outline;
}

TEST_F(WebTilesMapServer, MissingFolderLeavesTheMapEmpty)
{
  TWebTilesView map(256, 256,
                    WebTilesLayer(Mercator(Env().Folder() + QStringLiteral("/no-such-folder/{level}/{col}/{row}.png"))),
                    3857);
  const QImage drawn = map.Draw(WebTilesOnEdges(0, 0, 0, 0, 0));
  EXPECT_EQ(drawn.pixel(128, 128), qRgb(255, 255, 255));
  const T_subLayer *tile = WebTileOf(map.Cache(), 0, 0, 0);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->State(), webTileDone);
  EXPECT_EQ(tile->oLayer, nullptr);
}

} // namespace
