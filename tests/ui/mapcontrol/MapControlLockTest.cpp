// A step that throws while the control holds the viewer's drawing lock leaves it unlocked, so
// the map renders again afterwards.

#include "tests/ui/mapcontrol/MapControlTestSupport.h"

#include "platform/rtl/Exception.h"

namespace {

// A control whose moves of the viewport or the visible extent can be made to throw, as a
// handler of the application can.
class TLockTestViewerWnd : public TGIS_ViewerWnd
{
public:
  void MoveViewport(int32_t &_dx, int32_t &_dy) override
  {
    if (ThrowOnMove)
      throw Exception(QStringLiteral("move refused"));
    TGIS_ViewerWnd::MoveViewport(_dx, _dy);
  }
  void SetVisibleExtent(const TGIS_Extent &_value) override
  {
    if (ThrowOnExtent)
      throw Exception(QStringLiteral("extent refused"));
    TGIS_ViewerWnd::SetVisibleExtent(_value);
  }

  bool ThrowOnMove = false;
  bool ThrowOnExtent = false;
};

} // namespace

TEST(MapControlLock, AZoomOrResizeThatThrowsLeavesTheViewerUnlocked)
{
  TLockTestViewerWnd wnd;
  wnd.SetBorderStyle(gisBorderNone);
  wnd.resize(400, 300);
  wnd.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
  wnd.Add(std::make_unique<TMapControlTestLayer>("world", TGIS_Extent{0, 0, 4000, 3000}, clGreen));
  wnd.FullExtent();
  wnd.SetVisibleExtent({1800, 1350, 2200, 1650});
  wnd.SetCachedPaint(false);
  QCoreApplication::processEvents();
  const double zoom = wnd.Zoom();

  wnd.ThrowOnMove = true;
  EXPECT_THROW(wnd.ZoomBy(2, 100, 100), Exception);
  EXPECT_FALSE(wnd.IsLocked());
  wnd.ThrowOnMove = false;
  // The zoom applying flag went with the failure: the next zoom applies.
  wnd.ZoomBy(2, 200, 150);
  EXPECT_FALSE(wnd.IsLocked());
  EXPECT_DOUBLE_EQ(wnd.Zoom(), zoom * 4);

  wnd.ThrowOnExtent = true;
  QResizeEvent resize(QSize(380, 280), QSize(400, 300));
  EXPECT_THROW(QApplication::sendEvent(&wnd, &resize), Exception);
  EXPECT_FALSE(wnd.IsLocked());
}
