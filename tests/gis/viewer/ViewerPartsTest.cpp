/*
 * Checks small pieces of the viewer one at a time: the text of a paint exception, the paint lock,
 * the selection pattern, the property setters and closing a map. Each test builds what it needs,
 * and nothing is painted. The lock is the one object reached through a shared accessor, and its
 * test is the only one that starts a second thread.
 */
#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/core/GisThreadClass.h"
#include "gis/viewer/GisPaintException.h"
#include "gis/viewer/GisSelectionPattern.h"
#include "gis/viewer/GisViewerPaintLock.h"

#include <QColor>

#include <atomic>
#include <thread>

TEST(GisViewerParts, PaintExceptionNamesTheLayerAndTheCause)
{
  const EGIS_PaintException e(QStringLiteral("roads"), Exception(QStringLiteral("disk gone")));
  EXPECT_EQ(e.Message(),
            QStringLiteral("0180 Unexpected error upon drawing \"roads\" layer. Exception message : disk gone"));
  EXPECT_EQ(e.Layer, QStringLiteral("roads"));
  EXPECT_EQ(e.ExceptionMessage, QStringLiteral("disk gone"));
}

TEST(GisViewerParts, PaintLockIsReentrantAndExcludesOtherThreads)
{
  TGIS_ThreadClass &lock = GisViewerPaintLock();
  EXPECT_EQ(&lock, &GisViewerPaintLock());
  std::atomic<bool> otherGotIt{false};
  // Declared outside the block so that it outlives the guards. Joining inside the block would
  // deadlock, because the thread cannot finish before both guards are released.
  std::thread other;
  {
    std::lock_guard outer(lock);
    std::lock_guard inner(lock);  // a paint inside a paint on the same thread
    other = std::thread([&] {
      std::lock_guard attempt(lock);
      otherGotIt = true;
    });
    // Gives the thread time to reach the lock; without the wait the flag could be false merely
    // because the thread had not run yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherGotIt);  // the other window waits while this one paints
  }
  other.join();
  EXPECT_TRUE(otherGotIt);
}

TEST(GisViewerParts, SelectionPatternIsRedAndYellowDotsOnWhite)
{
  const QImage pattern = GisSelectedFillPattern();
  ASSERT_EQ(pattern.size(), QSize(120, 120));
  EXPECT_EQ(pattern.colorCount(), 16);
  int red = 0, yellow = 0, white = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      const QRgb c = pattern.pixel(x, y);
      // Each comparison adds 1 or 0. A pixel of a fourth colour is counted nowhere, so the sum
      // checked below would fall short of 14400.
      red += c == qRgb(255, 0, 0);
      yellow += c == qRgb(255, 255, 0);
      white += c == qRgb(255, 255, 255);
      // The dots lie on diagonals, and the pattern tiles without a seam.
      EXPECT_EQ(c, pattern.pixel((x + 6) % 120, (y + 6) % 120)) << x << "," << y;
    }
  EXPECT_GT(red, 0);
  EXPECT_GT(yellow, 0);
  EXPECT_EQ(red + yellow + white, 120 * 120);
  EXPECT_GT(white, 120 * 120 / 2);

  TTestViewer viewer;
  EXPECT_EQ(viewer.SelectionPattern().size(), QSize(120, 120));
}

TEST(GisViewerParts, SettersClampAndCouple)
{
  TTestViewer viewer;
  // Values out of range are pulled to the nearest bound and not refused: 80 becomes 50, 10 becomes
  // 128.
  viewer.SetBigExtentMargin(80);
  EXPECT_EQ(viewer.BigExtentMargin(), 50);
  viewer.SetBigExtentMargin(-80);
  EXPECT_EQ(viewer.BigExtentMargin(), -50);
  viewer.SetSelectionTransparency(120);
  EXPECT_EQ(viewer.SelectionTransparency(), 100);
  viewer.SetPrinterTileSize(10);
  EXPECT_EQ(viewer.PrinterTileSize(), 128);
  viewer.SetPrinterTileSize(100000);
  EXPECT_EQ(viewer.PrinterTileSize(), 8192);
  // The coupling runs both ways: full paint off means incremental paint off, and incremental paint
  // on brings full paint back.
  viewer.SetFullPaint(false);
  EXPECT_FALSE(viewer.IncrementalPaint());
  viewer.SetIncrementalPaint(true);
  EXPECT_TRUE(viewer.FullPaint());
  EXPECT_EQ(viewer.ZoomEx(), viewer.Zoom() / 96 * 1440);
}

TEST(GisViewerParts, CloseEmptiesTheMap)
{
  TTestViewer viewer;
  std::vector<QString> deleted;
  // Set before Close, which reports the layers from last to first. The handler still reads the
  // name, so the layer must exist during the call.
  viewer.OnLayerDelete = [&](TGIS_Object *, TGIS_LayerAbstract *_layer) { deleted.push_back(_layer->Name()); };
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("a"), GisMakeExtent(10, 50, 20, 55), 4326));
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("b"), GisMakeExtent(10, 50, 20, 55)));
  viewer.MarkModified();
  viewer.Close();
  EXPECT_EQ(deleted, (std::vector<QString>{QStringLiteral("b"), QStringLiteral("a")}));
  EXPECT_TRUE(viewer.Items().empty());
  EXPECT_TRUE(viewer.IsEmpty());
  EXPECT_EQ(viewer.CS()->EPSG(), 0);
  EXPECT_FALSE(viewer.IsModified());
  EXPECT_EQ(viewer.Zoom(), GIS_VIEWER_INITIAL_ZOOM);
}
