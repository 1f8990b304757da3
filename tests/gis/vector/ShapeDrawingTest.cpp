/*
 * Draws shapes into a small test scene and checks the outcome at several levels: the calls noted
 * by a recording canvas, the pixels of the finished image, and the shapes or point buffers
 * prepared before anything is painted. A typical test sets marker, line or area parameters on the
 * scene's section, adds a shape, draws it, then probes colours or counts calls. The parameters
 * have to be in place before Draw. Tests that draw repeatedly in one scene either clear the image
 * in between or compare call counts before and after.
 */
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisSymbols.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "gis/vector/GisShapeDrawing.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"
#include "tests/gis/render/CanvasPlusOnBitmap.h"
#include "tests/gis/vector/DrawingTestHost.h"
#include "tests/support/ImageProbes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// Red sits in the lowest byte of a TColor and blue in the third, so 0x00FFFF is red plus green,
// which makes yellow. These values go into the drawing parameters; the pixel checks compare with
// Red, Blue, Yellow and White instead.
constexpr TColor ColorRed = 0x0000FF;
constexpr TColor ColorBlue = 0xFF0000;
constexpr TColor ColorYellow = 0x00FFFF;

std::vector<TRecordedCall> RectanglesOfDrawTest(const TRecordingCanvas &canvas)
{
  return canvas.CallsNamed(QStringLiteral("Rectangle"), true);
}

} // namespace

TEST(ShapeDrawMarkers, BoxSpansHalfTheSizeAndTheSelectionFrameAddsHalfTheWidth)
{
  TDrawSceneForDrawTests scene;
  scene.Section().Marker()->SetSize(-7);
  scene.Section().Marker()->SetStyle(gisMarkerStyleBox);
  scene.viewer.SetSelectionWidth(-2);
  TGIS_Shape *point = scene.AddPointAt(50, 60);
  point->Draw();
  const auto boxes = RectanglesOfDrawTest(scene.canvas);
  ASSERT_EQ(boxes.size(), 1u);
  // Size -7 reaches 7 / 2 = 3 whole pixels from the centre: 50 - 3 = 47 to 50 + 3 = 53 across, and
  // 60 - 3 = 57 to 60 + 3 = 63 down.
  EXPECT_EQ(boxes[0].Ints, (std::vector<std::int64_t>{47, 57, 53, 63}));
  EXPECT_TRUE(scene.canvas.SelectionRects.empty());

  scene.ClearImage();
  point->SetIsSelected(true);
  // The second draw falls on the same spot as the first, so the marker position remembered by the
  // layer is moved far off the canvas; closeness to the earlier marker then cannot affect the
  // result.
  scene.layer->oldMarkerPointX = scene.layer->oldMarkerPointY = -1000;
  point->Draw();
  ASSERT_EQ(scene.canvas.SelectionRects.size(), 1u);
  const TRect frame = scene.canvas.SelectionRects[0];
  // The box of 47 to 53 grows by half the selection width of -2, one pixel on each side, which
  // gives 46 to 54 across and 56 to 64 down.
  EXPECT_EQ((std::vector<int>{frame.Left, frame.Top, frame.Right, frame.Bottom}), (std::vector<int>{46, 56, 54, 64}));
}

TEST(ShapeDrawMarkers, TriangleUpHasItsApexAboveAndSizeZeroDrawsNothing)
{
  TDrawSceneForDrawTests scene;
  scene.Section().Marker()->SetSize(-9);
  scene.Section().Marker()->SetStyle(gisMarkerStyleTriangleUp);
  TGIS_Shape *point = scene.AddPointAt(100, 100);
  point->Draw();
  const auto polygons = scene.canvas.CallsNamed(QStringLiteral("Polygon"), true);
  ASSERT_EQ(polygons.size(), 1u);
  ASSERT_EQ(polygons[0].Points.size(), 3u);
  // The vertices run base, apex, base, so index 1 is the apex. Device Y grows downwards, which is
  // why "above" means a Y below 100.
  EXPECT_EQ(polygons[0].Points[1].X, 100);
  EXPECT_LT(polygons[0].Points[1].Y, 100);
  EXPECT_GT(polygons[0].Points[0].Y, 100);

  // Clearing has to drop the recorded calls as well as the pixels, or the polygon of the first
  // draw would still be found by the check for an empty call list.
  scene.ClearImage();
  scene.Section().Marker()->SetSize(0);
  point->SetIsSelected(true);
  point->Draw();
  EXPECT_TRUE(scene.canvas.Calls().empty());
  EXPECT_TRUE(scene.canvas.SelectionRects.empty());
  EXPECT_EQ(InkBox(scene.Image(), White), QRect());
}

TEST(ShapeDrawMarkers, SmartSizeSkipsPointsCloseInBothDirectionsButNeverSelectedOnes)
{
  TDrawSceneForDrawTests scene;
  scene.Section().Marker()->SetSize(-3);
  // With a smart size of -10 a point is left out when it is near the last drawn one in both
  // directions. The step to (53, 70) is only 3 across but 20 down, so it is drawn; the step to
  // (56, 74) is 3 and 4, so it is not.
  scene.Section().Marker()->SetSmartSize(-10);
  ASSERT_TRUE(scene.layer->smartSizePointsDrawing);
  struct Step
  {
    double x, y;
    bool selected;
    bool drawn;
  };
  // Each step is measured from the last point drawn.
  const Step steps[] = {
      {50, 50, false, true},  // the first
      {53, 70, false, true},  // 3 right, 20 below
      {56, 74, false, false}, // 3 right, 4 below the last drawn
      {56, 74, true, true},   // the same place, selected
  };
  for (const Step &step : steps) {
    TGIS_Shape *point = scene.AddPointAt(step.x, step.y);
    point->SetIsSelected(step.selected);
    // The scene is shared by the steps, because the distance to the last drawn point is what is
    // being tested. Its recorded calls pile up, so a step is judged by how many rectangles it
    // added.
    const auto before = RectanglesOfDrawTest(scene.canvas).size();
    point->Draw();
    EXPECT_EQ(RectanglesOfDrawTest(scene.canvas).size() - before, step.drawn ? 1u : 0u) << step.x << "," << step.y;
  }
}

TEST(ShapeDrawPolygons, AHoleStaysUnpaintedAndTheOutsideToo)
{
  TDrawSceneForDrawTests scene;
  TGIS_ParamsArea &area = *scene.Section().Area();
  area.SetColor(ColorRed);
  area.SetOutlineWidth(0);
  scene.AddPolygon({{{20, 20}, {180, 20}, {180, 180}, {20, 180}}, {{80, 80}, {120, 80}, {120, 120}, {80, 120}}})
      ->Draw();
  // The samples lie well away from the ring edges, so rounding of boundary pixels cannot change
  // the answer: (100, 100) is the middle of the hole, (50, 50) and (150, 100) lie in the band
  // around it.
  const QImage image = scene.Image();
  EXPECT_EQ(PixelAt(image, 100, 100), White);
  EXPECT_EQ(PixelAt(image, 50, 50), Red);
  EXPECT_EQ(PixelAt(image, 150, 100), Red);
  EXPECT_EQ(PixelAt(image, 5, 5), White);
}

TEST(ShapeDrawPolygons, IslandsTooSmallToLeaveAnAreaFillNothingAround)
{
  // Two rings under a pixel each, as small islands are at world scale: no ring gives the fill an
  // area, so the fill must not spill over the window.
  TDrawSceneForDrawTests scene;
  TGIS_ParamsArea &area = *scene.Section().Area();
  area.SetColor(ColorRed);
  area.SetOutlineWidth(0);
  scene.AddPolygon({{{50, 50}, {50.3, 50}, {50.3, 50.3}, {50, 50.3}}, {{150, 150}, {150.2, 150}, {150.2, 150.2}}})
      ->Draw();
  // One sample lies between the two islands and one near the corner of the window; a fill without
  // a bounding region would colour both.
  const QImage image = scene.Image();
  EXPECT_EQ(PixelAt(image, 100, 100), White);
  EXPECT_EQ(PixelAt(image, 5, 5), White);
}

TEST(ShapeDrawPolygons, AnAreaSymbolOfSizeZeroTilesNothingButTheOutlineIsDrawn)
{
  // The folder and the picture in it are deleted when this object goes out of scope, so it is
  // declared first and lasts for both rounds of the loop.
  QTemporaryDir folder;
  const QString picturePath = folder.filePath(QStringLiteral("tile.png"));
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(qRgb(0, 0, 255));
  ASSERT_TRUE(picture.save(picturePath));
  TGIS_SymbolAbstract *tile = GlobalSymbolList()->Prepare(picturePath);
  ASSERT_NE(tile, nullptr);

  // The -8 round is the control: it proves that the symbol does tile when it has a size, so a
  // count of 0 in the second round comes from the size and not from a picture that failed to load.
  for (const std::int32_t size : {-8, 0}) {
    TDrawSceneForDrawTests scene;
    TGIS_ParamsArea &area = *scene.Section().Area();
    area.SetSymbol(tile);
    area.SetSymbolSize(size);
    area.SetOutlineColor(ColorRed);
    area.SetOutlineWidth(-3);
    scene.AddDeviceRect(20, 20, 180, 180)->Draw();
    const QImage image = scene.Image();
    // Only the inner 120 by 120 pixels are counted, 20 pixels inside the rectangle, so the 3 pixel
    // outline stays out of the count.
    int tiled = 0;
    for (int y = 40; y < 160; ++y)
      for (int x = 40; x < 160; ++x)
        tiled += PixelAt(image, x, y) == Blue;
    if (size == 0)
      EXPECT_EQ(tiled, 0);
    else
      EXPECT_GT(tiled, 100);
    EXPECT_EQ(PixelAt(image, 20, 100), Red) << "size " << size;
  }
}

TEST(ShapeDrawPolygons, DashedOutlineShowsTheBackColourInItsGaps)
{
  TDrawSceneForDrawTests scene;
  TGIS_ParamsArea &area = *scene.Section().Area();
  // Without a fill, yellow on the outline row can only come from the outline's own back colour.
  area.SetPattern(bsClear);
  area.SetOutlineStyle(psDash);
  area.SetOutlineColor(ColorBlue);
  area.SetOutlineBackcolor(ColorYellow);
  area.SetOutlineWidth(-1);
  scene.AddDeviceRect(20, 20, 180, 180)->Draw();
  // Row 20 is the top edge of the rectangle. The scan runs from x 30 to 170 and so keeps 10 pixels
  // away from the corners, where the vertical edges would add their own pixels.
  const std::string blue = RowPattern(scene.Image(), 20, 30, 170, Blue);
  const std::string yellow = RowPattern(scene.Image(), 20, 30, 170, Yellow);
  EXPECT_NE(blue.find('#'), std::string::npos);
  EXPECT_NE(yellow.find('#'), std::string::npos);
  for (std::size_t i = 0; i < blue.size(); ++i)
    EXPECT_TRUE(blue[i] == '#' || yellow[i] == '#') << "gap at x " << 30 + i;
}

// Picture, hatch and symbol fills tile the polygon through a clip region built from its rings; the
// antialiased canvas must build that region too and not paint the rings as a selection instead.
TEST(ShapeDrawPolygons, EveryTiledFillCoversThePolygonOnTheAntialiasedCanvas)
{
  const QImage hatchPicture(QStringLiteral(CARTEVA_TEST_FIXTURES "/bitmaps/hatch.png"));
  ASSERT_FALSE(hatchPicture.isNull());
  TGIS_Bitmap hatch;
  hatch.Assign(hatchPicture);
  enum class Fill { Picture, Hatch };
  for (const Fill fill : {Fill::Picture, Fill::Hatch}) {
    SCOPED_TRACE(int(fill));
    CanvasPlusOnBitmap target(TDrawSceneForDrawTests::Size, TDrawSceneForDrawTests::Size);
    TDrawSceneForDrawTests scene(target.Canvas.get());
    TGIS_ParamsArea &area = *scene.Section().Area();
    area.SetColor(ColorRed);
    area.SetOutlineWidth(0);
    if (fill == Fill::Picture)
      area.SetBitmap(&hatch);
    else
      area.SetPattern(bsDiagCross);
    scene.AddDeviceRect(40, 40, 120, 120)->Draw();
    const QImage drawn = target.Image();
    EXPECT_EQ(PixelAt(drawn, 20, 20), White) << "outside the polygon";
    EXPECT_EQ(PixelAt(drawn, 150, 150), White) << "outside the polygon";
    // A hatch covers only part of the area, so a tenth of the 3600 sampled pixels is enough.
    // Pixels are compared without their alpha byte, and hatch lines by a range, as antialiasing
    // blends their red with the background.
    int matching = 0;
    for (int y = 50; y < 110; ++y)
      for (int x = 50; x < 110; ++x) {
        const QRgb pixel = drawn.pixel(x, y) & 0xFFFFFF;
        if (fill == Fill::Picture)
          matching += pixel == (hatchPicture.pixel(0, 0) & 0xFFFFFF) || pixel == (hatchPicture.pixel(15, 0) & 0xFFFFFF);
        else
          matching += qRed(pixel) > 200 && qGreen(pixel) < 100;
      }
    EXPECT_GT(matching, 60 * 60 / 10) << "the fill's colours inside the polygon";
  }
}

TEST(ShapeDrawPolygons, HatchAndBitmapKeepTheirPhaseOnTheShapeAcrossAPan)
{
  // The tile is 5 pixels wide and the pan is 37. As 37 is 7 * 5 + 2, a tile anchored to the window
  // would show up two columns off inside the shape, so a wrong anchor cannot pass by coincidence.
  QImage picture(5, 7, QImage::Format_RGB32);
  picture.fill(Qt::white);
  picture.setPixelColor(1, 2, Qt::red);
  picture.setPixelColor(3, 5, Qt::red);
  TGIS_Bitmap tile;
  tile.Assign(picture);
  // The red cells inside the shape, drawn on a fresh canvas with the map panned by shift pixels.
  const auto redInShape = [&](int variant, bool antialiased, int shift) {
    CanvasPlusOnBitmap target(TDrawSceneForDrawTests::Size, TDrawSceneForDrawTests::Size);
    TDrawSceneForDrawTests scene(antialiased ? target.Canvas.get() : nullptr);
    TGIS_ParamsArea &area = *scene.Section().Area();
    area.SetColor(ColorRed);
    area.SetOutlineWidth(0);
    if (variant == 0)
      area.SetPattern(bsDiagCross);
    else
      area.SetBitmap(&tile);
    TGIS_Shape *shape = scene.AddDeviceRect(30, 30, 90, 90);
    // The shape is added before the pan, so its map position is the same for any shift. Moving the
    // viewport by -shift puts it shift pixels further right, and the columns read below move along
    // with it.
    scene.viewer.SetViewport(-shift, 0);
    shape->Draw();
    const QImage drawn = antialiased ? target.Image() : scene.Image();
    std::string cells;
    for (int y = 35; y < 85; ++y)
      cells += RowPattern(drawn, y, 35 + shift, 84 + shift, Red);
    return cells;
  };
  // The antialiased canvas has no brush origin: its hatches stay anchored to the window.
  for (const bool antialiased : {false, true})
    for (int variant = antialiased ? 1 : 0; variant < 2; ++variant) {
      SCOPED_TRACE(testing::Message() << "antialiased " << antialiased << ", variant " << variant);
      const std::string before = redInShape(variant, antialiased, 0);
      // Both matching and other pixels must occur, since two uniformly filled or two empty areas
      // would compare equal whatever the phase.
      ASSERT_NE(before.find('#'), std::string::npos);
      ASSERT_NE(before.find('.'), std::string::npos);
      EXPECT_EQ(redInShape(variant, antialiased, 37), before);
    }
}

TEST(ShapeDrawWindows, AShapeOverSixteenThousandPixelsIsClippedASmallerOneDrawnWhole)
{
  TDrawSceneForDrawTests scene;
  // The line ends at x 200 and runs left, so the width decides how far it leaves the window: 20000
  // starts at -19800 and has to be cut, 15000 starts at -14800 and stays within the limit. A cut
  // shape comes back as a copy, an uncut one does not.
  const auto arcOfWidth = [&](double width) {
    TGIS_Shape *arc = scene.layer->CreateShape(gisShapeTypeArc);
    arc->AddPart();
    arc->AddPoint(TGIS_Point{200 - width, 100});
    arc->AddPoint(TGIS_Point{200, 100});
    return arc;
  };
  TGIS_DrawableShape wide = arcOfWidth(20000)->PrepareDrawShape(gisDrawWindowCanvas);
  ASSERT_TRUE(wide);
  EXPECT_TRUE(wide.IsCopy());
  EXPECT_GE(wide->Extent().XMin, -16001);
  TGIS_DrawableShape narrower = arcOfWidth(15000)->PrepareDrawShape(gisDrawWindowCanvas);
  ASSERT_TRUE(narrower);
  EXPECT_FALSE(narrower.IsCopy());

  // A shape that belongs to no layer has no window to be measured against, so even the origin
  // counts as outside.
  TGIS_ShapeArc loose;
  EXPECT_TRUE(loose.IsOutsideDrawWindow(TGIS_Point{0, 0}, gisDrawWindowVisible));
  EXPECT_FALSE(arcOfWidth(10)->IsOutsideDrawWindow(TGIS_Point{100, 100}, gisDrawWindowVisibleInner));
  EXPECT_TRUE(arcOfWidth(10)->IsOutsideDrawWindow(TGIS_Point{1, 100}, gisDrawWindowVisibleInner));
}

TEST(ShapeDrawBuffers, APartReachingThePointLimitIsReThinnedBelowIt)
{
  EXPECT_EQ(GisDrawBufferPointLimit(), 134217728);
  TDrawSceneForDrawTests scene;
  TGIS_Shape *arc = scene.layer->CreateShape(gisShapeTypeArc);
  arc->Lock(gisLockInternal);
  arc->AddPart();
  // 200,000 distinct device points: rows of 500 one pixel apart, alternating direction.
  for (int i = 0; i < 200000; ++i) {
    // The rows are walked back and forth: point 499 is (499, 0) and point 500 is (499, -1).
    // Neighbours are thus exactly one pixel apart, none coincide, and the first call must keep all
    // 200,000.
    const int row = i / 500;
    const int col = row % 2 == 0 ? i % 500 : 499 - i % 500;
    arc->AddPoint(TGIS_Point{double(col), double(-row)});
  }
  arc->Unlock();
  std::int32_t count = 0;
  ASSERT_TRUE(arc->PreparePartDrawBuffer(0, 0, count));
  EXPECT_EQ(count, 200000);
  GisSetDrawBufferPointLimit(32768);
  const bool placed = arc->PreparePartDrawBuffer(0, 0, count);
  // The limit is shared by the whole process, so it is restored before the assertions; a failing
  // ASSERT_TRUE returns at once and would leave the small limit to later tests.
  GisSetDrawBufferPointLimit(GIS_DRAW_BUFFER_POINT_LIMIT);
  ASSERT_TRUE(placed);
  EXPECT_LT(count, 32768);
  EXPECT_GT(count, 1000);
}

TEST(ShapeDrawTransform, DeviceValuesAreClampedAndUnconvertiblePointsLeftOut)
{
  TGIS_DrawTransform tr;
  tr.Zoom = 1e6;
  const TPoint far = tr.ToDevice(1e20, -1e20);
  EXPECT_GT(far.X, 1000000000);
  // Far below the map is far down the screen: the same clamped value.
  EXPECT_EQ(far.Y, far.X);
  EXPECT_EQ(tr.ToDevice(-1e20, 0).X, -far.X);
  TPoint pt{};
  EXPECT_FALSE(tr.TryToDevice(std::nan(""), 0, pt));
  // At zoom 1e6 the coordinate 1e20 is still clamped, while 2e30 is refused altogether. The next
  // value gives 0.0000015 * 1e6 = 1.5, which becomes 1 and is not rounded up.
  EXPECT_FALSE(tr.TryToDevice(0, 2e30, pt));
  EXPECT_TRUE(tr.TryToDevice(0.0000015, 0, pt));
  EXPECT_EQ(pt.X, 1);

  // A NaN vertex leaves a gap in the line, no failure.
  TDrawSceneForDrawTests scene;
  scene.Section().Line()->SetColor(ColorRed);
  scene.Section().Line()->SetWidth(-1);
  TGIS_Shape *arc = scene.layer->CreateShape(gisShapeTypeArc);
  arc->Lock(gisLockInternal);
  arc->AddPart();
  arc->AddPoint(TGIS_Point{20, 100});
  arc->AddPoint(TGIS_Point{std::nan(""), 100});
  arc->AddPoint(TGIS_Point{180, 100});
  arc->Unlock();
  // The NaN vertex is skipped and its neighbours are joined, so the pixel halfway between x 20 and
  // x 180 is painted.
  EXPECT_NO_THROW(arc->Draw());
  EXPECT_EQ(PixelAt(scene.Image(), 100, 100), Red);
}

TEST(ShapeDrawFlash, FiftyRoundsOfTwentySecondsAreCappedAndEscEndsThem)
{
  for (const bool interrupt : {false, true}) {
    TDrawSceneForDrawTests scene;
    scene.Section().Marker()->SetSize(-5);
    TGIS_Shape *point = scene.AddPointAt(100, 100);
    // The clock is simulated: a reading moves it on by 5 seconds, so the long waits take no real
    // time. In the second round the 20th reading interrupts the viewer in the middle of the
    // flashing.
    std::int64_t now = 0;
    int ticks = 0;
    scene.viewer.SetTickSource([&] {
      ++ticks;
      if (interrupt && ticks == 20)
        scene.viewer.Interrupt();
      return now += 5000;
    });
    point->Flash(50, 20000);
    const auto draws = RectanglesOfDrawTest(scene.canvas).size();
    if (!interrupt) {
      EXPECT_EQ(draws, 40u);
      // Each of the 40 waits lasted the capped 10 seconds of the clock, not 20.
      EXPECT_GE(now, 40 * 10000);
      EXPECT_LT(now, 40 * 20000);
    } else {
      EXPECT_GT(draws, 0u);
      EXPECT_LT(draws, 40u);
    }
  }
}

TEST(ShapeDrawCollections, AComplexDrawsItsMembersAndAMultipatchDrawsAsAPolygon)
{
  TDrawSceneForDrawTests scene;
  scene.Section().Area()->SetColor(ColorRed);
  scene.Section().Marker()->SetSize(-7);
  scene.Section().Marker()->SetColor(ColorBlue);
  auto *complex = static_cast<TGIS_ShapeComplex *>(scene.layer->CreateShape(gisShapeTypeComplex));
  ASSERT_NE(complex, nullptr);
  TGIS_Shape *area = complex->AddShape(std::make_unique<TGIS_ShapePolygon>());
  area->AddPart();
  for (const TGIS_Point p : {TGIS_Point{20, 180}, TGIS_Point{80, 180}, TGIS_Point{80, 120}, TGIS_Point{20, 120}})
    area->AddPoint(p);
  TGIS_Shape *point = complex->AddShape(std::make_unique<TGIS_ShapePoint>());
  point->AddPart();
  point->AddPoint(TGIS_Point{150, 50});
  complex->Draw();
  // Map Y grows upwards: the square from 120 to 180 appears at rows 20 to 80, and the point at map
  // Y 50 at row 150.
  EXPECT_EQ(PixelAt(scene.Image(), 50, 50), Red);
  EXPECT_EQ(PixelAt(scene.Image(), 150, 150), Blue);

  scene.ClearImage();
  complex->SetIsSelected(true);
  scene.layer->oldMarkerPointX = scene.layer->oldMarkerPointY = -1000;
  complex->Draw();
  // The selected complex records one frame in all, not one for each of its two members.
  EXPECT_EQ(scene.canvas.SelectionRects.size(), 1u);

  scene.ClearImage();
  TGIS_Shape *patch = scene.layer->CreateShape(gisShapeTypeMultiPatch);
  ASSERT_NE(patch, nullptr);
  patch->AddPart();
  for (const TGIS_Point p : {TGIS_Point{100, 100}, TGIS_Point{180, 100}, TGIS_Point{180, 20}, TGIS_Point{100, 20}})
    patch->AddPoint(p);
  patch->Draw();
  EXPECT_EQ(PixelAt(scene.Image(), 140, 140), Red);
  EXPECT_EQ(PixelAt(scene.Image(), 50, 140), White);
}
