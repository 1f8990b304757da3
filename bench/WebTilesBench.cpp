// A 1600 x 1200 map at level 4 of a web-tile pyramid (whole 256-pixel tiles: 8 x 6 of them asked
// for, the 7 x 5 the view shows drawn) read from a static tile folder that lighttpd serves on
// 127.0.0.1, with an empty tile cache every iteration, against GDAL's WMS driver (TMS service, no
// cache) reading the same extent and size from the same server. lighttpd is started here and
// ended by its process id.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "bench/BenchRuns.h"
#include "gis/sources/web/GisLayerWebTiles.h"
#include "gis/sources/web/GisWebTileCache.h"
#include "gis/viewer/GisViewerBmp.h"
#include "tests/support/TestServerProcess.h"

#include <QDir>
#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gdal.h>

#include <cmath>
#include <csignal>
#include <memory>
#include <vector>

namespace {

constexpr double kBenchMercatorHalf = 20037508.342789244;
constexpr int kBenchTileLevel = 4;

// The folder of tiles (levels 0 to 4, rows from the top: a painted pattern that compresses as map
// tiles do) and lighttpd serving it.
class TWebTilesBenchServer
{
public:
  TWebTilesBenchServer()
  {
    for (int level = 0; level <= kBenchTileLevel; ++level)
      for (int x = 0; x < (1 << level); ++x)
        for (int y = 0; y < (1 << level); ++y) {
          QImage tile(256, 256, QImage::Format_RGB32);
          tile.fill(qRgb(250, 250, 245));
          QPainter painter(&tile);
          painter.setPen(QColor(80, 80, 80));
          painter.setBrush(QColor(200, 200, 150));
          for (int k = 0; k < 12; ++k)
            painter.drawEllipse(QPoint((x * 37 + k * 53) % 256, (y * 29 + k * 71) % 256), 10 + k * 3, 8 + k * 2);
          painter.end();
          const QString folder = Folder.filePath(QStringLiteral("docs/tiles/%1/%2").arg(level).arg(x));
          QDir().mkpath(folder);
          tile.save(folder + QStringLiteral("/%1.png").arg(y));
        }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    Port = probe.serverPort();
    probe.close();
    QFile config(Folder.filePath(QStringLiteral("lighttpd.conf")));
    config.open(QIODevice::WriteOnly);
    config.write("server.bind = \"127.0.0.1\"\nserver.port = " + QByteArray::number(Port) +
                 "\nserver.document-root = \"" + QFile::encodeName(Folder.filePath(QStringLiteral("docs"))) +
                 "\"\nmimetype.assign = (\".png\" => \"image/png\")\n");
    config.close();
    const QString lighttpd = QStandardPaths::findExecutable(QStringLiteral("lighttpd"), {QStringLiteral("/usr/sbin")});
    if (lighttpd.isEmpty())
      return;
    Pid = GisTestSpawn(lighttpd, {QStringLiteral("-D"), QStringLiteral("-f"), config.fileName()},
                       Folder.filePath(QStringLiteral("lighttpd.log")), SIGTERM);
    for (int attempt = 0; attempt < 100; ++attempt) {
      QTcpSocket socket;
      socket.connectToHost(QHostAddress::LocalHost, Port);
      if (socket.waitForConnected(50)) {
        Ready = true;
        return;
      }
      QThread::msleep(50);
    }
  }
  ~TWebTilesBenchServer() { GisTestStopProcess(Pid, SIGTERM, 2000); }

  QString Url(const QString &_path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(Port).arg(_path); }

  QTemporaryDir Folder;
  quint16 Port = 0;
  pid_t Pid = -1;
  bool Ready = false;
};

void BM_WebTilesLevelFour(benchmark::State &state)
{
  EnsureApplication();
  TWebTilesBenchServer server;
  if (!server.Ready) {
    state.SkipWithError("lighttpd did not start (scripts/deps.sh installs it)");
    return;
  }
  constexpr int width = 1600;
  constexpr int height = 1200;
  const double tile = 2 * kBenchMercatorHalf / (1 << kBenchTileLevel);
  // From the corner of column 4, row 5, on tile edges.
  const double xmin = -kBenchMercatorHalf + 4 * tile;
  const double ymax = kBenchMercatorHalf - 5 * tile;
  const TGIS_Extent extent{xmin, ymax - height * tile / 256, xmin + width * tile / 256, ymax};
  const QString connector = QStringLiteral("Storage=WEBTILES\\nUrl1=") +
                            server.Url(QStringLiteral("/tiles/{level}/{col}/{row}.png")) +
                            QStringLiteral("\\nFormat=png\\nEPSG=3857\\nEndLevel=18");

  const QByteArray description =
      "<GDAL_WMS><Service name=\"TMS\"><ServerUrl>" + server.Url(QStringLiteral("/tiles/${z}/${x}/${y}.png")).toUtf8() +
      "</ServerUrl></Service><DataWindow><UpperLeftX>-20037508.342789244</UpperLeftX>"
      "<UpperLeftY>20037508.342789244</UpperLeftY><LowerRightX>20037508.342789244</LowerRightX>"
      "<LowerRightY>-20037508.342789244</LowerRightY><TileLevel>4</TileLevel><TileCountX>1</TileCountX>"
      "<TileCountY>1</TileCountY><YOrigin>top</YOrigin></DataWindow><Projection>EPSG:3857</Projection>"
      "<BlockSizeX>256</BlockSizeX><BlockSizeY>256</BlockSizeY><BandsCount>3</BandsCount></GDAL_WMS>";
  GDALAllRegister();
  std::vector<uint8_t> pixels(std::size_t(width) * height * 3);
  int64_t tiles = 0;

  // One viewer for every iteration, as the reference reads into one buffer: what is measured is the
  // layer, made anew (its tile cache empty) and drawn, and its end, which waits for its downloads.
  TGIS_ViewerBmp viewer(width, height);
  viewer.SetCSByEPSG(3857);
  viewer.SetRestrictedDrag(false);
  AgainstReference(
      state, 1,
      [&] {
        auto layer = std::make_unique<TGIS_LayerWebTiles>();
        layer->SetPath(connector);
        TGIS_LayerWebTiles *raw = layer.get();
        viewer.Add(std::move(layer));
        viewer.SetVisibleExtent(extent);
        viewer.Draw();
        // The tiles drawn: the range's tiles beyond the view are asked for after them and may
        // still be on their way when the layer ends.
        tiles = 0;
        if (raw->Cache())
          for (const std::shared_ptr<T_subLayer> &tile : raw->Cache()->Tiles())
            tiles += tile->State() == webTileDone && tile->oLayer && tile->bDrawn;
        viewer.Detach(raw);
        return tiles;
      },
      [&] {
        GDALDatasetH dataset = GDALOpen(description.constData(), GA_ReadOnly);
        if (!dataset)
          return 0;
        const int offsetX = 4 * 256;
        const int offsetY = 5 * 256;
        const CPLErr error = GDALDatasetRasterIO(dataset, GF_Read, offsetX, offsetY, width, height, pixels.data(), width,
                                                 height, GDT_Byte, 3, nullptr, 3, width * 3, 1);
        GDALClose(dataset);
        return error == CE_None ? 1 : 0;
      });
  state.counters["tiles"] = double(tiles);
  state.counters["tiles_per_second"] =
      benchmark::Counter(double(tiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WebTilesLevelFour)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<5>);

} // namespace
