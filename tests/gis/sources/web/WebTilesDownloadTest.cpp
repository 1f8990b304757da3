#include "tests/gis/sources/web/WebTilesTestSupport.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/TestKeepAliveServer.h"

#include <gtest/gtest.h>

#include <chrono>

// Downloads of web tiles on worker threads against canned answers on 127.0.0.1: tile states,
// retries, the proxy prefix, the order of the downloads, the download budget, destruction while
// downloads hang, and the level drawn before staying visible until finer tiles cover it.

namespace {

const QRgb kTileRed = qRgb(220, 40, 40);
const QRgb kTileBlue = qRgb(40, 60, 220);

QByteArray WebTilePath(int _level, int _x, int _y)
{
  return "/t/" + QByteArray::number(_level) + "/" + QByteArray::number(_x) + "/" + QByteArray::number(_y) + ".png";
}

// Every tile of the level answered with a picture of the colour.
void AnswerWebTileLevel(TTestHttpServer &_server, int _level, QRgb _color, const QByteArray &_prefix = "/t/")
{
  const QByteArray png = WebTilePng(_color);
  for (int x = 0; x < (1 << _level); ++x)
    for (int y = 0; y < (1 << _level); ++y)
      _server.Answer(_prefix + QByteArray::number(_level) + "/" + QByteArray::number(x) + "/" + QByteArray::number(y) +
                         ".png",
                     HttpAnswer(200, png, "image/png"));
}

QString WebTileTemplate(const TTestHttpServer &_server, const char *_prefix = "/t/")
{
  return _server.Url(QLatin1String(_prefix) + QStringLiteral("{level}/{col}/{row}.png"));
}

TEST(WebTilesDownload, AnswersBecomeTileStates)
{
  TTestHttpServer server;
  QByteArray truncated = WebTilePng(kTileRed);
  truncated.truncate(truncated.size() / 2);
  const struct
  {
    const char *Name;
    TTestHttpAnswer Answer;
    int32_t State;
    bool Picture;
  } cases[] = {
      {"a picture", HttpAnswer(200, WebTilePng(kTileRed), "image/png"), webTileDone, true},
      {"a page with status 200", HttpAnswer(200, "<html><body>busy</body></html>", "text/html"), webTileFailed, false},
      {"an empty body", HttpAnswer(200, QByteArray(), "image/png"), webTileFailed, false},
      {"a truncated picture", HttpAnswer(200, truncated, "image/png"), webTileRetry, false},
      {"a GIF picture", HttpAnswer(200, "GIF89a....", "image/gif"), webTileFailed, false},
      {"not found", HttpAnswer(404, "missing"), webTileDone, false},
      {"busy", HttpAnswer(503, "later"), webTileRetry, false},
      {"a gateway time-out", HttpAnswer(504, "later"), webTileRetry, false},
      {"a redirect to a file", HttpRedirect("file:///etc/passwd"), webTileDone, false},
  };
  // Level 2 shows 16 tiles; each case is one of them.
  int n = 0;
  for (const auto &c : cases) {
    server.Answer(WebTilePath(2, n % 4, n / 4), c.Answer);
    ++n;
  }
  TWebTilesView view(1024, 1024, WebTilesLayer(WebTilesSquare(WebTileTemplate(server))));
  view.Draw({0, 0, 1024, 1024});
  n = 0;
  for (const auto &c : cases) {
    const T_subLayer *tile = WebTileOf(view.Cache(), 2, n % 4, n / 4);
    ++n;
    ASSERT_NE(tile, nullptr) << c.Name;
    EXPECT_EQ(tile->State(), c.State) << c.Name;
    EXPECT_EQ(tile->oLayer != nullptr, c.Picture) << c.Name;
  }
}

TEST(WebTilesDownload, BodiesOver16MegabytesAreRefused)
{
  TTestHttpServer server;
  server.Answer(WebTilePath(0, 0, 0), HttpAnswer(200, QByteArray(17 * 1024 * 1024, 'x'), "image/png"));
  TWebTilesView view(256, 256, WebTilesLayer(WebTilesSquare(WebTileTemplate(server))));
  view.Draw({0, 0, 1024, 1024});
  const T_subLayer *tile = WebTileOf(view.Cache(), 0, 0, 0);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->State(), webTileFailed);
  EXPECT_EQ(tile->oLayer, nullptr);
  EXPECT_LE(tile->oStream->Size(), T_cache::MaxTileBody);
}

// A tile can need no more pixels than its pyramid's tile size: a picture that declares more is
// refused from its header, before it is decoded, and not asked for again; a PNG whose chunk claims
// more bytes than the answer holds does not become a picture.
TEST(WebTilesDownload, PicturesLargerThanTheTileOrDamagedAreRefusedUndecoded)
{
  TTestHttpServer server;
  const struct
  {
    const char *Name;
    TTestHttpAnswer Answer;
    int32_t State;
    const char *Refusal;
  } cases[] = {
      {"a PNG declaring 15000 x 15000", HttpAnswer(200, PngDeclaringSize(HostileSmallPng(), 15000, 15000), "image/png"),
       webTileFailed, "The server's picture is 15000 x 15000 pixels, larger than the 256 x 256 asked for"},
      {"a JPEG declaring 257 x 256", HttpAnswer(200, JpegDeclaringSize(257, 256), "image/jpeg"), webTileFailed,
       "257 x 256 pixels"},
      {"a PNG with a text chunk claiming 1.2 GB", HttpAnswer(200, PngWithLongTextChunk(HostileSmallPng(), 0x48000000u),
                                                            "image/png"),
       webTileRetry, ""},
      {"a small real PNG", HttpAnswer(200, HostileSmallPng(), "image/png"), webTileDone, ""},
  };
  int n = 0;
  for (const auto &c : cases) {
    server.Answer(WebTilePath(2, n % 4, n / 4), c.Answer);
    ++n;
  }
  TWebTilesView view(1024, 1024, WebTilesLayer(WebTilesSquare(WebTileTemplate(server))));
  view.Draw({0, 0, 1024, 1024});
  n = 0;
  for (const auto &c : cases) {
    const T_subLayer *tile = WebTileOf(view.Cache(), 2, n % 4, n / 4);
    ++n;
    ASSERT_NE(tile, nullptr) << c.Name;
    EXPECT_EQ(tile->State(), c.State) << c.Name;
    EXPECT_EQ(tile->oLayer != nullptr, c.State == webTileDone) << c.Name;
    EXPECT_TRUE(tile->sRefusal.contains(QLatin1String(c.Refusal))) << c.Name << ": " << tile->sRefusal.toStdString();
    EXPECT_EQ(tile->sRefusal.isEmpty(), *c.Refusal == '\0') << c.Name;
  }
}

TEST(WebTilesDownload, NotFoundStaysEmptyAndBusyIsAskedAgain)
{
  TTestHttpServer server;
  AnswerWebTileLevel(server, 1, kTileRed);
  server.Answer(WebTilePath(1, 0, 0), HttpAnswer(404, "missing"));
  server.Answer(WebTilePath(1, 1, 0), HttpAnswer(503, "later"));
  TWebTilesView view(512, 512, WebTilesLayer(WebTilesSquare(WebTileTemplate(server))));
  QImage image = view.Draw({0, 0, 1024, 1024});
  EXPECT_EQ(image.pixel(128, 128), qRgb(255, 255, 255));  // 404: empty
  EXPECT_EQ(image.pixel(384, 128), qRgb(255, 255, 255));  // 503: empty for now
  EXPECT_EQ(image.pixel(128 + 256, 128 + 256), kTileRed);

  server.Answer(WebTilePath(1, 1, 0), HttpAnswer(200, WebTilePng(kTileRed), "image/png"));
  image = view.Draw({0, 0, 1024, 1024});
  EXPECT_EQ(image.pixel(128, 128), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(384, 128), kTileRed);
  EXPECT_EQ(server.RequestsFor(WebTilePath(1, 0, 0)), 1);
  EXPECT_EQ(server.RequestsFor(WebTilePath(1, 1, 0)), 2);
  EXPECT_EQ(server.RequestsFor(WebTilePath(1, 1, 1)), 1);

  // The colour under a point comes from the current level's tile there; none where a tile is empty.
  uint32_t color = 0;
  bool transparent = true;
  ASSERT_TRUE(view.Layer->Locate({700, 300}, color, transparent));
  EXPECT_EQ(color, uint32_t(kTileRed & 0xFFFFFF));
  EXPECT_FALSE(transparent);
  EXPECT_FALSE(view.Layer->Locate({100, 900}, color, transparent));

  // The current level's tiles sampled into a bitmap: the red quarter, and the empty one untouched.
  TBitmap bitmap(64, 64);
  QImage marked(64, 64, QImage::Format_RGB888);
  marked.fill(qRgb(1, 2, 3));
  bitmap.Assign(marked);
  ASSERT_TRUE(view.Layer->GetBitmapInternal({512, 0, 1024, 512}, bitmap));
  EXPECT_EQ(bitmap.Image().pixel(40, 40) & 0xFFFFFF, kTileRed & 0xFFFFFF);
  TBitmap untouched(64, 64);
  untouched.Assign(marked);
  ASSERT_TRUE(view.Layer->GetBitmapInternal({0, 512, 512, 1024}, untouched));
  EXPECT_EQ(untouched.Image().pixel(40, 40) & 0xFFFFFF, qRgb(1, 2, 3) & 0xFFFFFF);
}

TEST(WebTilesDownload, RowsCountedFromTheBottomAndTheProxyPrefix)
{
  TTestHttpServer server;
  TWebTilesView view(512, 512,
                     WebTilesLayer(WebTilesSquare(QStringLiteral("http://tiles.example/{level}/{col}/{row}.png"),
                                                  {QStringLiteral("TilesOrder=UPRIGHT"),
                                                   QStringLiteral("ProxyUrl=") + server.Url(QStringLiteral("/relay"))})));
  // The top-left quarter is row 1 counted from the bottom.
  server.Answer("/relay?http://tiles.example/1/0/1.png", HttpAnswer(200, WebTilePng(kTileBlue), "image/png"));
  const QImage image = view.Draw({0, 0, 1024, 1024});
  EXPECT_EQ(image.pixel(200, 200), kTileBlue);
  EXPECT_EQ(image.pixel(200, 400), qRgb(255, 255, 255));
  EXPECT_EQ(server.RequestsFor("/relay?http://tiles.example/1/0/1.png"), 1);
  EXPECT_EQ(server.RequestsFor("/relay?http://tiles.example/1/0/0.png"), 1);
  EXPECT_EQ(server.Requests().size(), 4u);
}

TEST(WebTilesDownload, ViewOutsideTheLayerAsksNothing)
{
  TTestHttpServer server;
  AnswerWebTileLevel(server, 0, kTileRed);
  TWebTilesView view(256, 256, WebTilesLayer(WebTilesSquare(WebTileTemplate(server))));
  view.Draw({5000, 5000, 6024, 6024});
  // The viewer may not even ask the layer to draw; when it does, no tile is prepared.
  EXPECT_TRUE(!view.Layer->Cache() || view.Cache().Tiles().empty());
  view.Layer->PrepareTiles();
  EXPECT_TRUE(view.Cache().Tiles().empty());
  EXPECT_TRUE(server.Requests().empty());
  view.Draw({0, 0, 1024, 1024});
  EXPECT_EQ(server.Requests().size(), 1u);
}

// A level's range reaches past a view that starts on tile edges (a column and a row beyond its
// far edges, a column and a row touching them): the tiles the view shows are asked for first, and
// the others only after every shown one, so that they never hold up the draw.
TEST(WebTilesDownload, TilesTheViewShowsAreAskedForFirst)
{
  TTestHttpServer server;
  const QByteArray png = WebTilePng(kTileBlue);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      server.Answer(WebTilePath(3, x, y), HttpDelayed(HttpAnswer(200, png, "image/png"), 50));
  // Level 3 at 2 pixels a unit: columns 0 to 3 and rows 0 to 2 (from the top) fill the view.
  TWebTilesView view(1024, 768, WebTilesLayer(WebTilesSquare(WebTileTemplate(server))));
  const QImage image = view.Draw({0, 1024 - 384, 512, 1024});
  EXPECT_EQ(view.Layer->LastLevel(), 3);
  EXPECT_EQ(image.pixel(1020, 760), kTileBlue);
  ASSERT_TRUE(WebTilesWaitFor([&] { return view.Cache().RunningCount() == 0; }, 10000));
  const std::vector<QByteArray> requests = server.Requests();
  ASSERT_GE(requests.size(), 12u);
  std::size_t shownSeen = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    bool shown = false;
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 3; ++y)
        shown = shown || requests[i].startsWith("GET " + WebTilePath(3, x, y) + " ");
    if (shown) {
      EXPECT_EQ(i, shownSeen++) << requests[i].left(40).toStdString();
    }
  }
  EXPECT_EQ(shownSeen, 12u);
  // The range's other tiles still come, after the draw.
  EXPECT_EQ(requests.size(), 30u);
}

TEST(WebTilesDownload, AtMostTenDownloadsATemplate)
{
  for (const bool twoTemplates : {false, true}) {
    TTestHttpServer server;
    const QByteArray png = WebTilePng(kTileRed);
    for (const char *prefix : {"/t/", "/u/"})
      for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
          server.Answer(prefix + QByteArray::number(3) + "/" + QByteArray::number(x) + "/" + QByteArray::number(y) +
                            ".png",
                        HttpDelayed(HttpAnswer(200, png, "image/png"), 300));
    QStringList entries = WebTilesSquare(WebTileTemplate(server));
    if (twoTemplates)
      entries << QStringLiteral("Url2=") + WebTileTemplate(server, "/u/");
    TWebTilesView view(2048, 2048, WebTilesLayer(entries));
    const QImage image = view.Draw({0, 0, 1024, 1024});
    const int limit = twoTemplates ? 20 : 10;
    EXPECT_LE(server.MaxSimultaneous(), limit) << twoTemplates;
    EXPECT_GT(server.MaxSimultaneous(), limit / 2) << "downloads run side by side";
    EXPECT_EQ(server.Requests().size(), 64u);
    EXPECT_EQ(image.pixel(1000, 1000), kTileRed);
    EXPECT_EQ(image.pixel(2040, 2040), kTileRed);
  }
}

// The download threads take one tile after another and keep their connections open between them:
// the 64 tiles of a view come over no more connections than the downloads allowed at once.
TEST(WebTilesDownload, DownloadsReuseThreadsAndConnections)
{
  TTestKeepAliveServer server;
  const QByteArray png = WebTilePng(kTileBlue);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      server.Answer(WebTilePath(3, x, y), png, "image/png");
  TWebTilesView view(2048, 2048,
                     WebTilesLayer(WebTilesSquare(server.Url(QStringLiteral("/t/{level}/{col}/{row}.png")))));
  const QImage image = view.Draw({0, 0, 1024, 1024});
  EXPECT_EQ(server.Requests(), 64);
  EXPECT_LE(server.Connections(), 10);
  EXPECT_EQ(image.pixel(1000, 1000), kTileBlue);
  EXPECT_EQ(image.pixel(2040, 2040), kTileBlue);
}

TEST(WebTilesDownload, DestructionEndsHangingDownloadsWithinAboutASecond)
{
  TTestHttpServer server;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y)
      server.Answer(WebTilePath(2, x, y), TTestHttpAnswer{QByteArray(), true});
  auto view = std::make_unique<TWebTilesView>(
      1024, 1024, WebTilesLayer(WebTilesSquare(WebTileTemplate(server), {QStringLiteral("TimeOut=60000")})));
  view->Viewer->SetVisibleExtent({0, 0, 1024, 1024});
  // What an incremental pass does: the tiles are asked for and their downloads start, nothing waits.
  const int32_t level = view->Layer->PrepareTiles();
  ASSERT_EQ(level, 2);
  view->Layer->Cache()->Run(level);
  ASSERT_TRUE(WebTilesWaitFor([&] { return server.OpenNow() == 10; }, 10000)) << server.OpenNow();
  EXPECT_EQ(view->Cache().RunningCount(), 10);

  const auto start = std::chrono::steady_clock::now();
  view.reset();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LT(took.count(), 2500);
  // The clients hung up: the connections close.
  EXPECT_TRUE(WebTilesWaitFor([&] { return server.OpenNow() == 0; }, 5000)) << server.OpenNow();
}

TEST(WebTilesDownload, EscEndsTheWaitForTilesThatDoNotCome)
{
  TTestHttpServer server;
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y)
      server.Answer(WebTilePath(1, x, y), TTestHttpAnswer{QByteArray(), true});
  TWebTilesView view(512, 512, WebTilesLayer(WebTilesSquare(WebTileTemplate(server), {QStringLiteral("TimeOut=60000")})));
  // Esc during the paint: the hourglass reports the interruption the user asked for.
  view.Layer->OnPaintLayer = [&](TGIS_Object *, TGIS_LayerAbstract *_layer) {
    view.Viewer->HourglassPrepare();
    view.Viewer->Interrupt();
    _layer->Draw();
    view.Viewer->HourglassRelease();
  };
  const auto start = std::chrono::steady_clock::now();
  view.Draw({0, 0, 1024, 1024});
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LT(took.count(), 5000);
  EXPECT_EQ(view.Cache().RunningCount(), 4);
}

TEST(WebTilesDownload, CoarserTilesStayUntilFinerOnesCoverThem)
{
  TTestHttpServer server;
  AnswerWebTileLevel(server, 2, kTileRed);
  // Level 3 is held back: the downloads run out of time.
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      server.Answer(WebTilePath(3, x, y), TTestHttpAnswer{QByteArray(), true});
  TWebTilesView view(1024, 1024, WebTilesLayer(WebTilesSquare(WebTileTemplate(server), {QStringLiteral("TimeOut=800")})));
  const QImage level2 = view.Draw({0, 0, 1024, 1024});
  EXPECT_EQ(view.Layer->LastLevel(), 2);
  EXPECT_EQ(level2.pixel(700, 700), kTileRed);

  // Zoomed in to level 3: the level-2 tiles are shown in place while level 3 does not come.
  const TGIS_Extent quarter{0, 512, 512, 1024};
  const QImage waiting = view.Draw(quarter);
  EXPECT_EQ(view.Layer->LastLevel(), 3);
  for (const auto &[x, y] : {std::pair{100, 100}, std::pair{900, 100}, std::pair{500, 600}, std::pair{1000, 1000}})
    EXPECT_EQ(waiting.pixel(x, y), kTileRed) << x << " " << y;
  const T_subLayer *held = WebTileOf(view.Cache(), 3, 0, 0);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->State(), webTileRetry);

  // Level 3 comes: it is asked again and covers the view.
  AnswerWebTileLevel(server, 3, kTileBlue);
  const QImage arrived = view.Draw(quarter);
  EXPECT_EQ(arrived.pixel(100, 100), kTileBlue);
  EXPECT_EQ(arrived.pixel(1000, 1000), kTileBlue);
  EXPECT_EQ(held->State(), webTileDone);

  // With four finer tiles over each of them, the level-2 tiles are no longer drawn.
  const QImage covered = view.Draw(quarter);
  EXPECT_EQ(covered.pixel(500, 600), kTileBlue);
  int coarseInView = 0;
  for (const auto &tile : view.Cache().Tiles())
    if (tile->iLevel == 2 && tile->oExtent.XMin < 512 && tile->oExtent.YMax > 512) {
      ++coarseInView;
      EXPECT_FALSE(tile->bDrawn) << tile->iX << " " << tile->iY;
    }
  EXPECT_EQ(coarseInView, 4);
}

} // namespace
