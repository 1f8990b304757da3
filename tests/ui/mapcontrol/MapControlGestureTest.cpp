/*
 * Sends synthetic mouse gestures and direct zoom calls to a shown 400 x 300 map control and checks
 * the zoom, extent, paints and events that result. The view usually starts at zoom 1, so one pixel
 * is one map unit and expected values follow from pixel distances. Expected map positions are
 * taken before a gesture, since the conversion depends on the current view. Time is the fixture's
 * Now, so delayed zooms come due only when a test advances it and runs the timer check.
 */
#include "tests/ui/mapcontrol/MapControlTestSupport.h"

#include <cmath>

namespace {

// Compares edge by edge in map units; a mismatch is reported without ending the test.
void ExpectSameExtentForGestureTest(const TGIS_Extent &_a, const TGIS_Extent &_b, double _tolerance)
{
  EXPECT_NEAR(_a.XMin, _b.XMin, _tolerance);
  EXPECT_NEAR(_a.YMin, _b.YMin, _tolerance);
  EXPECT_NEAR(_a.XMax, _b.XMax, _tolerance);
  EXPECT_NEAR(_a.YMax, _b.YMax, _tolerance);
}

} // namespace

TEST_F(MapControlTest, ZoomBoxSmallerThanMinZoomSizeInEitherDirectionChangesNothing)
{
  AddWorldAndZoomIn();
  Wnd->SetMode(gisZoom);
  const double zoom = Wnd->Zoom();
  const TGIS_Extent extent = Wnd->VisibleExtent();
  // Boxes of 4 x 60, 60 x 4 and 0 x 0 pixels: one short side is enough to refuse the zoom.
  for (QPoint end : {QPoint(104, 160), QPoint(160, 104), QPoint(100, 100)}) {
    Press({100, 100});
    MoveTo(end);
    Release(end);
    EXPECT_EQ(Wnd->Zoom(), zoom);
    ExpectSameExtentForGestureTest(Wnd->VisibleExtent(), extent, 1e-9);
  }
}

TEST_F(MapControlTest, ZoomBoxDraggedRightAndDownShowsTheRectangle)
{
  AddWorldAndZoomIn();
  Wnd->SetMode(gisZoom);
  const TGIS_Extent wanted = Wnd->ScreenToMapRect(TRect{100, 50, 300, 200});
  Press({100, 50});
  MoveTo({180, 120});
  MoveTo({300, 200});
  Release({300, 200});
  // The box is 200 x 150 in a 400 x 300 window, so zoom 1 becomes 2.
  EXPECT_DOUBLE_EQ(Wnd->Zoom(), 2.0);
  const TGIS_Point middle = MiddlePoint();
  EXPECT_NEAR(middle.X, (wanted.XMin + wanted.XMax) / 2, 0.5);
  EXPECT_NEAR(middle.Y, (wanted.YMin + wanted.YMax) / 2, 0.5);
}

TEST_F(MapControlTest, ZoomBoxDraggedUpAndLeftZoomsOutAboutTheMirroredRectangle)
{
  AddWorldAndZoomIn();
  Wnd->SetMode(gisZoom);
  const double zoom = Wnd->Zoom();
  // From (300, 200) to (100, 50): mirrored through the middle, (100, 100)-(300, 250).
  const TGIS_Extent mirrored = Wnd->ScreenToMapRect(TRect{100, 100, 300, 250});
  Press({300, 200});
  MoveTo({100, 50});
  Release({100, 50});
  // The ratio of the diagonals, 250 / 500, halves the zoom.
  EXPECT_NEAR(Wnd->Zoom(), zoom * std::hypot(200.0, 150.0) / std::hypot(400.0, 300.0), 1e-12);
  EXPECT_NEAR(Wnd->Center().X, (mirrored.XMin + mirrored.XMax) / 2, 1e-9);
  EXPECT_NEAR(Wnd->Center().Y, (mirrored.YMin + mirrored.YMax) / 2, 1e-9);
}

TEST_F(MapControlTest, DragMovesTheDrawnPictureAndEndsWithOneFullPaint)
{
  TMapControlTestLayer *layer = AddWorldAndZoomIn();
  TMapControlTestSubscriber subscriber;
  Wnd->Subscribe(&subscriber);
  int afterChanged = 0;
  Wnd->OnAfterVisibleExtentChanged = [&](TGIS_Object *) { ++afterChanged; };
  Wnd->SetMode(gisDrag);
  const TGIS_Point before = MiddlePoint();
  // Adding the layer has already painted it, so later counts are compared with this one.
  const int fullBefore = layer->FullPaints;

  // Event 1 follows every paint; the gesture's own are 3 at the press and 4 at the end.
  const auto gestureEvents = [&] {
    // Events are not cleared between calls, so the list grows from {3} to {3, 4}.
    std::vector<int32_t> events;
    for (int32_t event : subscriber.Events)
      if (event != 1)
        events.push_back(event);
    return events;
  };
  Press({200, 150});
  EXPECT_EQ(gestureEvents(), std::vector<int32_t>{3});
  MoveTo({180, 140});
  Now += 1000;
  MoveTo({150, 130});
  // The picture drawn before the press moves with the pointer: no layer is drawn while it does.
  EXPECT_EQ(layer->QuickPaints, 0);
  EXPECT_EQ(layer->FullPaints, fullBefore);
  // Well past 600 ms of the clock but within the hold-off of the last move: no full paint.
  Now += 1000;
  Wnd->IncrementalTimerCheck();
  Settle();
  EXPECT_EQ(layer->FullPaints, fullBefore);
  EXPECT_EQ(afterChanged, 0);

  Release({150, 130});
  EXPECT_EQ(gestureEvents(), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(layer->FullPaints, fullBefore + 1);
  EXPECT_EQ(afterChanged, 1);
  const TGIS_Point after = MiddlePoint();
  // The pointer went 50 pixels left and 20 up; map Y grows upwards, so the middle moves by +50 and
  // -20.
  EXPECT_NEAR(after.X - before.X, 50, 1e-6);
  EXPECT_NEAR(after.Y - before.Y, -20, 1e-6);
  // The subscriber is a local that dies before the control, so it must be detached here.
  Wnd->UnSubscribe(&subscriber);
}

TEST_F(MapControlTest, ContinuousZoomByHalfTheHeightZoomsBy1Point5ToThe10th)
{
  AddMapLayer("world", {0, 0, 4000, 3000}, clGreen);
  Wnd->FullExtent();
  // 40 x 30 units over 400 x 300 pixels gives zoom 10; dragging 150 pixels down multiplies it by
  // about 57.7.
  Wnd->SetVisibleExtent({1980, 1485, 2020, 1515});
  Settle();
  Wnd->SetMode(gisZoomEx);
  const double factor = std::pow(1.5, 10);
  const double zoom = Wnd->Zoom();
  const TGIS_Point anchor = Wnd->ScreenToMapEx({200, 100});
  Press({200, 100});
  MoveTo({200, 250});
  Release({200, 250});
  EXPECT_NEAR(Wnd->Zoom() / zoom, factor, 1e-9 * factor);
  // The point where the gesture began stays where it was (to a pixel).
  const TGIS_Point anchorAfter = Wnd->ScreenToMapEx({200, 100});
  // One pixel expressed in map units at the new zoom.
  EXPECT_NEAR(anchorAfter.X, anchor.X, 1 / Wnd->Zoom());
  EXPECT_NEAR(anchorAfter.Y, anchor.Y, 1 / Wnd->Zoom());

  const double zoomed = Wnd->Zoom();
  Press({200, 250});
  MoveTo({200, 100});
  Release({200, 100});
  EXPECT_NEAR(zoomed / Wnd->Zoom(), factor, 1e-9 * factor);
}

TEST_F(MapControlTest, ThreeZoomByCallsApplyOneZoomByExactly8AfterTheLast)
{
  AddWorldAndZoomIn();
  const double zoom = Wnd->Zoom();
  for (int i = 0; i < 3; ++i) {
    Wnd->ZoomBy(2, 200, 150);
    Now += 100;
    Wnd->ZoomByTimerCheck();
  }
  EXPECT_EQ(Wnd->Zoom(), zoom);
  // The calls came at 0, 100 and 200 ms and the clock now reads 500: 300 ms after the last.
  Now += 200;
  Wnd->ZoomByTimerCheck();
  EXPECT_EQ(Wnd->Zoom(), zoom);
  // 799 ms is well past 600 from the first call but 599 from the last, which shows that each call
  // restarts the wait.
  Now += 299;
  Wnd->ZoomByTimerCheck();
  EXPECT_EQ(Wnd->Zoom(), zoom);
  Now += 1;
  Wnd->ZoomByTimerCheck();
  EXPECT_DOUBLE_EQ(Wnd->Zoom(), zoom * 8);
}

TEST_F(MapControlTest, ZoomByZeroOrNegativeDoesNothing)
{
  AddWorldAndZoomIn();
  const double zoom = Wnd->Zoom();
  for (double factor : {0.0, -2.0, std::nan("")})
    Wnd->ZoomBy(factor, 200, 150);
  // Longer than the 600 ms wait, so a pending zoom would have been applied by now.
  Now += 700;
  Wnd->ZoomByTimerCheck();
  EXPECT_EQ(Wnd->Zoom(), zoom);
  Wnd->ZoomBy(2, 200, 150);
  Now += 600;
  Wnd->ZoomByTimerCheck();
  // Exactly 2 shows that the refused factors left nothing behind in the accumulated zoom.
  EXPECT_DOUBLE_EQ(Wnd->Zoom(), zoom * 2);
}

TEST_F(MapControlTest, RepeatedZoomByFarBeyondTheCapKeepsTheViewUsable)
{
  AddWorldAndZoomIn();
  // Without cached paint each ZoomBy applies at once, with no wait on the clock.
  Wnd->SetCachedPaint(false);
  for (int i = 0; i < 60; ++i)
    Wnd->ZoomBy(1000, 10, 10);
  Settle();
  // Uncapped, the factors would multiply to 1e180.
  EXPECT_EQ(Wnd->Zoom(), 1e10);
  const TGIS_Point p = Wnd->ScreenToMapEx({10, 10});
  EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
  for (int i = 0; i < 60; ++i)
    Wnd->ZoomBy(0.001, 10, 10);
  Settle();
  EXPECT_GT(Wnd->Zoom(), 0);
  EXPECT_LT(Wnd->Zoom(), 1);
}

TEST_F(MapControlTest, MouseInputOnAnEmptyOrBusyViewerChangesNothing)
{
  for (TGIS_ViewerMode mode : {gisDrag, gisZoom, gisZoomEx, gisSelect}) {
    Wnd->SetMode(mode);
    Press({100, 100});
    MoveTo({300, 250});
    Release({300, 250});
  }
  EXPECT_TRUE(Wnd->IsEmpty());

  AddWorldAndZoomIn();
  const TGIS_Extent extent = Wnd->VisibleExtent();
  // While busy, these gestures must have no effect; otherwise the drag alone would shift the view
  // by 200 x 150 units.
  Wnd->BusyPrepare(nullptr, "$NOEVENTS");
  for (TGIS_ViewerMode mode : {gisDrag, gisZoom, gisZoomEx}) {
    Wnd->SetMode(mode);
    Press({100, 100});
    MoveTo({300, 250});
    Release({300, 250});
  }
  Wnd->BusyRelease(nullptr);
  ExpectSameExtentForGestureTest(Wnd->VisibleExtent(), extent, 1e-9);
}
