/*
 * Checks the viewer's conversions between map and screen, and the limits it puts on zoom, viewport
 * and rotation. Most tests start from one wide layer shown whole in the window, so the expected
 * numbers can be worked out by hand from the window size, the zoom and the viewport. Others use an
 * empty viewer, extents out of bounds, or a map of one unit per pixel for the rounding rules.
 * Restricted drag corrects the view that is asked for, so tests that need exact values switch it
 * off first.
 */
#include "tests/gis/viewer/ViewerTestSupport.h"

#include <cmath>

namespace {

// One layer with extent (0, 0)-(1000, 500) in an 800 x 600 window, shown whole.
struct TPlacedMap
{
  TPlacedMap()
  {
    viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("base"), GisMakeExtent(0, 0, 1000, 500)));
    viewer.FullExtent();
  }
  TTestViewer viewer;
};

} // namespace

// Without layers there is no extent to convert by, so points and rectangles become zeros and the
// zoom and scale fall back to 1. FullExtent must then leave the zoom as it was.
TEST(GisViewerGeometry, EmptyViewerConvertsToZeros)
{
  TTestViewer viewer;
  EXPECT_TRUE(viewer.IsEmpty());
  const TPoint pt = viewer.MapToScreen({123, 456});
  EXPECT_EQ(pt.X, 0);
  EXPECT_EQ(pt.Y, 0);
  const TGIS_Point ptg = viewer.ScreenToMap(TPoint{10, 20});
  EXPECT_EQ(ptg.X, 0);
  EXPECT_EQ(ptg.Y, 0);
  const TRect rect = viewer.MapToScreenRect({1, 2, 3, 4});
  // The bitwise OR is 0 only when all four sides are 0.
  EXPECT_EQ(rect.Left | rect.Top | rect.Right | rect.Bottom, 0);
  EXPECT_TRUE(GisIsSameExtent(viewer.ScreenToMapRect({1, 2, 3, 4}), TGIS_Extent{0, 0, 0, 0}));
  EXPECT_EQ(viewer.FullExtentZoom(), 1);
  const double zoom = viewer.Zoom();
  viewer.FullExtent();
  EXPECT_EQ(viewer.Zoom(), zoom);
  EXPECT_EQ(viewer.ScaleAsFloat(), 1);
  EXPECT_EQ(viewer.ScaleAsText(), QStringLiteral("1:1"));
}

TEST(GisViewerGeometry, ExtentBeyondTheMapBoundEmptiesTheViewer)
{
  // Each extent goes too far on one side only, so a check missing for any single side would show.
  const TGIS_Extent extents[] = {{-2e30, 0, 10, 10}, {0, -2e30, 10, 10}, {0, 0, 2e30, 10}, {0, 0, 10, 2e30}};
  for (const TGIS_Extent &extent : extents) {
    TTestViewer viewer;
    viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("huge"), extent));
    EXPECT_TRUE(viewer.IsEmpty()) << extent.XMin << " " << extent.YMin << " " << extent.XMax << " " << extent.YMax;
  }
}

TEST(GisViewerGeometry, FullExtentPlacesTheMapInTheWindow)
{
  TPlacedMap map;
  // The width allows 800 / 1000 = 0.8 and the height 600 / 500 = 1.2. The smaller one decides, and
  // nine tenths of it is 0.72.
  EXPECT_NEAR(map.viewer.FullExtentZoom(), 0.72, 1e-12);
  EXPECT_NEAR(map.viewer.Zoom(), 0.72, 1e-12);
  const TPoint centre = map.viewer.MapToScreen({500, 250});
  EXPECT_EQ(centre.X, 400);
  EXPECT_EQ(centre.Y, 300);
  const TGIS_Point back = map.viewer.ScreenToMap(TPoint{400, 300});
  EXPECT_NEAR(back.X, 500, 1e-9);
  EXPECT_NEAR(back.Y, 250, 1e-9);
}

TEST(GisViewerGeometry, PointsTruncateAfterAddingAHalfAndRectanglesRoundHalfToEven)
{
  TTestViewer viewer(100, 100);
  // The cases need a zoom of exactly 1 and a viewport of exactly (0, 0), so the viewer must not
  // correct either.
  viewer.SetRestrictedDrag(false);
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("base"), GisMakeExtent(0, 0, 100, 100)));
  viewer.FullExtent();
  viewer.SetZoom(1);
  viewer.SetViewport(0, 0);
  // At zoom 1 and no viewport offset, map X is screen X and map Y is 100 - screen Y.
  struct Case { double x; int32_t point; int32_t rect; };
  const Case cases[] = {
      {2.5, 3, 2},    // trunc(3.0) against the even neighbour of 2.5
      {3.5, 4, 4},
      {-2.5, -2, -2}, // trunc(-2.0) rounds toward zero; half to even gives -2 too
      {-3.5, -3, -4}, // trunc(-3.0) against the even neighbour of -3.5
      {7.49, 7, 7},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(viewer.MapToScreen({c.x, 100}).X, c.point) << c.x;
    // The rectangle has no width, so its left side shows the rounding of x alone.
    EXPECT_EQ(viewer.MapToScreenRect({c.x, 0, c.x, 100}).Left, c.rect) << c.x;
  }
}

TEST(GisViewerGeometry, ZoomIsCappedAndRestrictedToTheWholeMap)
{
  TPlacedMap map;
  map.viewer.SetZoom(5e10);
  EXPECT_EQ(map.viewer.Zoom(), 1e10);

  const double full = map.viewer.FullExtentZoom();
  // 0.72 / 1.02 is about 0.706, below the allowed 0.713 or so. The zoom then goes back to the full
  // 0.72, not to the edge of the allowance.
  map.viewer.SetZoom(full / 1.02);
  EXPECT_EQ(map.viewer.Zoom(), full);
  map.viewer.SetZoom(full / 1.005);  // within the 1 % allowance
  EXPECT_EQ(map.viewer.Zoom(), full / 1.005);

  map.viewer.SetRestrictedDrag(false);
  map.viewer.SetZoom(full / 4);
  EXPECT_EQ(map.viewer.Zoom(), full / 4);

  TTestViewer empty;
  empty.SetZoom(5e10);
  EXPECT_EQ(empty.Zoom(), 1e10);
}

TEST(GisViewerGeometry, RestrictedDragKeepsTheViewNearTheMap)
{
  TPlacedMap map;
  map.viewer.SetZoom(2);  // 400 x 300 map units visible
  double dx = -10000;
  double dy = 10000;
  // The shift is passed by reference, hence the variables. The asked move goes far past the lower
  // left and upper edges, and the viewport stops at the limits worked out below.
  map.viewer.MoveViewportEx(dx, dy);
  // The big extent reaches 0.05 window widths (20 units) and heights (15 units) past the map.
  EXPECT_NEAR(map.viewer.Viewport().X, -20, 1e-9);
  EXPECT_NEAR(map.viewer.Viewport().Y, 500 + 15 - 300, 1e-9);
  map.viewer.SetRestrictedDrag(false);
  dx = -10000;
  dy = 0;
  map.viewer.MoveViewportEx(dx, dy);
  // With the restriction off the asked shift comes back unchanged.
  EXPECT_EQ(dx, -10000);
}

TEST(GisViewerGeometry, RotationRoundTripsAndKeepsTheCentre)
{
  TPlacedMap map;
  map.viewer.SetRotationAngle(0.7);
  map.viewer.SetRotationPoint({500, 250});
  const TGIS_Point points[] = {{0, 0}, {1000, 500}, {-3.25, 1e6}, {123.456, -789.012}};
  for (const TGIS_Point &p : points) {
    const TGIS_Point back = map.viewer.UnrotatedPoint(map.viewer.RotatedPoint(p));
    EXPECT_NEAR(back.X, p.X, 1e-9);
    EXPECT_NEAR(back.Y, p.Y, 1e-9);
  }

  // The map point under the middle of the window; ScreenToMapEx answers in the turned map, so the
  // rotation is taken off again.
  const auto atCentre = [&] { return map.viewer.UnrotatedPoint(map.viewer.ScreenToMapEx({400, 300})); };
  const TGIS_Point before = atCentre();
  // With an angle set, a new rotation point alone would make the map jump. The viewer has to move
  // its viewport along to keep the same place in the middle.
  map.viewer.SetRotationPoint({100, 900});
  const TGIS_Point after = atCentre();
  EXPECT_NEAR(after.X, before.X, 1e-6);
  EXPECT_NEAR(after.Y, before.Y, 1e-6);
}

// A quarter turn about the origin takes (x, y) to (y, -x): (2, 0) goes to (0, -2), (2, 1) to (1,
// -2) and (0, 1) to (1, 0). The bounds are therefore 0 to 1 across and -2 to 0 up.
TEST(GisViewerGeometry, RotatedExtentBoundsTheTurnedCorners)
{
  TPlacedMap map;
  map.viewer.SetRotationPoint({0, 0});
  map.viewer.SetRotationAngle(M_PI / 2);
  const TGIS_Extent e = map.viewer.RotatedExtent({0, 0, 2, 1});
  EXPECT_NEAR(e.XMin, 0, 1e-12);
  EXPECT_NEAR(e.XMax, 1, 1e-12);
  EXPECT_NEAR(e.YMin, -2, 1e-12);
  EXPECT_NEAR(e.YMax, 0, 1e-12);
}

TEST(GisViewerGeometry, VisibleExtentRoundTrips)
{
  TPlacedMap map;
  map.viewer.SetVisibleExtent({100, 100, 500, 400});
  const TGIS_Extent v = map.viewer.VisibleExtent();
  // The window's shape is kept: the asked extent fits inside and is centred.
  EXPECT_NEAR((v.XMin + v.XMax) / 2, 300, 1e-9);
  EXPECT_NEAR((v.YMin + v.YMax) / 2, 250, 1e-9);
  EXPECT_LE(v.XMin, 100 + 1e-9);
  EXPECT_GE(v.XMax, 500 - 1e-9);
  // The asked 400 x 300 has the shape of the 800 x 600 window, so it fills the window exactly,
  // without the margin FullExtent leaves.
  EXPECT_NEAR(v.YMax - v.YMin, 300, 1e-9);
}
