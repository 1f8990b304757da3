/*
 * Checks how the viewer turns its zoom into a map scale and a scale text, how it takes a scale
 * back from text or number, and how style sizes become pixels. Expected values follow from 96
 * pixels per inch and 1440 twips per inch, so one pixel is 15 twips. Tests that need a known zoom
 * start from a fitted plain map, while the others set a scale or zoom directly on a bare viewer.
 */
#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/core/GisException.h"

#include <cmath>
#include <limits>

namespace {

// A plain map (no coordinate system: map units are metres) of 1000 x 500 in an 800 x 600 window.
struct TPlainMap
{
  TPlainMap()
  {
    viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("base"), GisMakeExtent(0, 0, 1000, 500)));
    // Fitting gives a zoom of 0.72, nine tenths of the 800 / 1000 that would fill the width; the
    // plain map scale test relies on this number.
    viewer.FullExtent();
  }
  TTestViewer viewer;
};

} // namespace

// Large denominators keep three significant digits (1234567 gives 1230000), the halves 12.5 and
// 2.5 give 12 and 2, and a scale above 1 puts its number on the left.
TEST(GisViewerScale, ScaleTextRoundsTheDenominator)
{
  TTestViewer viewer;
  struct Case { double scale; const char *text; };
  const Case cases[] = {
      {0.00004, "1:25000"}, {2, "2:1"},          {1, "1:1"},
      {1 / 1234567.0, "1:1230000"}, {1 / 123456.0, "1:123000"}, {1 / 12345.0, "1:12300"},
      {1 / 1234.5, "1:1230"}, {1 / 12.5, "1:12"}, {1 / 2.5, "1:2"},
  };
  for (const Case &c : cases) {
    viewer.SetTemporaryScaleInternal(c.scale);
    EXPECT_EQ(viewer.ScaleAsText(), QString::fromUtf8(c.text)) << c.scale;
  }
}

TEST(GisViewerScale, ScaleTextsSetTheSameScale)
{
  const char *texts[] = {"1:50000", "1/50000", "0.00002", "1:50000,0", "0,00002"};
  for (const char *text : texts) {
    // A fresh map for each text, so a text that changed nothing cannot pass on the scale set by
    // the one before.
    TPlainMap map;
    map.viewer.SetRestrictedDrag(false);  // 1:50000 shows far more than the whole map
    map.viewer.SetScaleAsText(QString::fromUtf8(text));
    EXPECT_NEAR(map.viewer.ScaleAsFloat(), 0.00002, 0.00002 / 1e6) << text;
    EXPECT_EQ(map.viewer.ScaleAsText(), QStringLiteral("1:50000")) << text;
  }
}

TEST(GisViewerScale, UnreachableScalesAreRefusedAndTheZoomKept)
{
  TPlainMap map;
  const double zoom = map.viewer.Zoom();
  const char *texts[] = {"1:0", "0:5", "abc", "-1:100", "", "1:"};
  for (const char *text : texts) {
    try {
      map.viewer.SetScaleAsText(QString::fromUtf8(text));
      ADD_FAILURE() << "no error for " << text;
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0073 "))) << text;
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(text))) << text;
    }
    // Compared exactly, since a refused scale must leave the zoom untouched, not merely close.
    EXPECT_EQ(map.viewer.Zoom(), zoom) << text;
  }
  const double values[] = {0, -0.5, std::numeric_limits<double>::infinity(), std::nan("")};
  for (const double value : values) {
    EXPECT_THROW(map.viewer.SetScaleAsFloat(value), EGIS_Exception) << value;
    EXPECT_EQ(map.viewer.Zoom(), zoom) << value;
  }
  // The refusals leave by exception, and none of them may leave the viewer locked.
  EXPECT_FALSE(map.viewer.IsLocked());
}

TEST(GisViewerScale, GeographicScaleIsMeasuredOnTheEllipsoid)
{
  const std::vector<double> metres = ReferenceValues(QStringLiteral("equator_0.01_degree_metres"));
  // ReferenceValues returns an empty list when the file or the name is not found, so this must
  // stop the test before metres[0] is read.
  ASSERT_EQ(metres.size(), 1u);
  TTestViewer viewer;
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("world"), GisMakeExtent(-1, -1, 1, 1), 4326));
  ASSERT_EQ(viewer.CS()->EPSG(), 4326);
  viewer.SetZoom(1000);
  viewer.SetCenter({0, 0});
  // Five pixels left of the centre at x = 400; at 1000 pixels per degree that is 0.005 degree, so
  // ten pixels span the 0.01 degree of the reference distance.
  const TGIS_Point left = viewer.ScreenToMapEx({395, 300});
  EXPECT_NEAR(left.X, -0.005, 1e-12);
  EXPECT_NEAR(left.Y, 0, 1e-12);
  // 10 pixels at 96 per inch over the ground distance of 0.01 degree.
  const double expected = 150.0 / 1440 * 0.0254 / metres[0];
  EXPECT_NEAR(viewer.ScaleAsFloat(), expected, expected * 1e-5);
  EXPECT_EQ(viewer.ScaleAsText(), QStringLiteral("1:421000"));
}

TEST(GisViewerScale, PlainMapScaleIsMeasuredInMapUnits)
{
  TPlainMap map;
  // 0.72 pixels per metre: 10 pixels are 13.89 m on the ground and 2.6458 mm on the screen.
  EXPECT_NEAR(map.viewer.ScaleAsFloat(), (150.0 / 1440 * 0.0254) / (10 / 0.72), 1e-12);
}

TEST(GisViewerScale, StyleSizesBecomePixels)
{
  // Positive sizes are twips and small negative ones are pixels (-3 gives 3). -1000000000 already
  // belongs to the sizes that follow the zoom: its magnitude is 0, raised to one pixel.
  TTestViewer viewer;
  struct Case { int32_t size; int32_t pixels; };
  const Case cases[] = {
      {-3, 3}, {0, 0}, {1, 1}, {15, 1}, {16, 1}, {1440, 96}, {-1000000000, 1}, {-999999999, 999999999},
  };
  for (const Case &c : cases)
    EXPECT_EQ(viewer.TwipsToPixels(c.size), c.pixels) << c.size;
  EXPECT_EQ(viewer.PixelsToTwips(10), 150);
  EXPECT_EQ(viewer.PixelsToTwips(96), 1440);

  // Sizes that follow the zoom: the magnitude of (size + 1e9) x 100 x zoom, never below one pixel.
  TPlainMap map;
  map.viewer.SetZoom(2);
  EXPECT_EQ(map.viewer.TwipsToPixels(-1000000000 - 150), 30000);
  // The smallest int32_t gives 1147483648 x 100 x 2, far beyond the type, so the result stops at
  // the maximum instead of wrapping.
  EXPECT_EQ(map.viewer.TwipsToPixels(-2147483647 - 1), std::numeric_limits<int32_t>::max());
  map.viewer.SetRestrictedDrag(false);
  map.viewer.SetZoom(0.001);
  // 1 x 100 x 0.001 is 0.1, raised to one pixel.
  EXPECT_EQ(map.viewer.TwipsToPixels(-1000000000 - 1), 1);

  // Twips that follow the scale.
  map.viewer.SetTemporaryScaleInternal(0.5);
  // Above 1000000000 the excess is twips times the scale: 2880 x 0.5 = 1440 twips, or 96 pixels.
  EXPECT_EQ(map.viewer.TwipsToPixels(1000000000 + 2880), 96);
}
