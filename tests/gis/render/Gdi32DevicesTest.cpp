/*
 * Draws on small bitmaps through TGIS_GDI32 and checks single pixels, pixel counts and bounding
 * boxes of what changed. One group covers secondary devices that borrow a target canvas: the
 * transparent layer, the cache overlay, the ghost device and the copy cache, whose calls come in
 * pairs that open and close the work. A second group covers drawing that erases itself when
 * repeated. The third covers selections, where shapes are first collected in a clip region,
 * BuildSelectionRegion turns that into a selection region, and FillSelection paints it.
 */
#include "tests/gis/render/CanvasOnBitmap.h"
#include "tests/support/ImageProbes.h"

#include <gtest/gtest.h>

namespace {


QColor QtOf(Rgb c)
{
  return QColor(c.R, c.G, c.B);
}

// A layer of one colour in a rectangle, drawn on a transparent device over the device's bitmap.
Rgb BlendOver(Rgb device, Rgb layer, int factorA, int factorB)
{
  CanvasOnBitmap target(8, 8, QtOf(device));
  // The cast picks the constructor that takes a bitmap, since a bare nullptr could match other
  // pointer types.
  TGIS_GDI32 transparent(static_cast<TBitmap *>(nullptr));
  // Between LockTransparent and UnlockTransparent the layer is drawn apart from the target; the
  // target receives the blend at the unlock, so its pixels are read after that.
  transparent.LockTransparent(target.Canvas.get(), factorA, factorB, clBlack);
  transparent.Pen()->SetStyle(psClear);
  // Colours are packed with red in the lowest byte: {100, 255, 10} becomes 0x0AFF64.
  transparent.Brush()->SetColor(layer.R | (layer.G << 8) | (layer.B << 16));
  transparent.Rectangle(2, 2, 5, 5);
  transparent.UnlockTransparent(target.Canvas.get());
  EXPECT_EQ(PixelAt(target.Image(), 0, 0), device) << "where the layer drew nothing";
  // The rectangle starts at (2, 2), so (3, 3) lies inside the layer while (0, 0), checked before,
  // lies outside it.
  return PixelAt(target.Image(), 3, 3);
}

// Square selections drawn through the canvas's selection operations.
void SelectSquare(TGIS_GDI32 &canvas, int left, int top, int size, int winding = 1)
{
  // The far edges are not filled: a square of size 20 covers 20 by 20 pixels, 400 in all, which
  // the pixel counts in the tests below rely on.
  const TPoint square[] = {{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}};
  canvas.DrawSelectionPolygonEx(square, 0, 4, winding, true);
}

} // namespace

// The second factor changes what the first one means. At zero, the first is the layer's share and
// the device keeps the rest: at 30, red is 200 * 0.7 + 100 * 0.3 = 170 and blue is 50 * 0.7 + 10 *
// 0.3 = 38. Otherwise the first weighs the device and the second the layer: with 60 and 70, red is
// 120 + 70 = 190, and green, 255 * 1.3, is held at 255.
TEST(TGIS_GDI32Devices, ATransparentLayerBlendsByItsFactors)
{
  EXPECT_EQ(BlendOver(White, {255, 0, 0}, 50, 0), (Rgb{255, 128, 128}));
  EXPECT_EQ(BlendOver({200, 255, 50}, {100, 255, 10}, 30, 0), (Rgb{170, 255, 38}));
  // With a second factor: T[device] + U[layer], clamped.
  EXPECT_EQ(BlendOver({200, 255, 50}, {100, 255, 10}, 60, 70), (Rgb{190, 255, 37}));
  // Factors beyond 0 to 100 are taken at the nearest end.
  EXPECT_EQ(BlendOver({200, 255, 50}, {100, 255, 10}, -20, 150), (Rgb{100, 255, 10}));
  // 150 counts as 100, so the layer replaces the device colour entirely.
  EXPECT_EQ(BlendOver({200, 255, 50}, {100, 255, 10}, 150, 0), (Rgb{100, 255, 10}));
}

TEST(TGIS_GDI32Devices, BlackOnTheTransparentDeviceMeansNothingDrawn)
{
  CanvasOnBitmap target(8, 8, QColor(10, 20, 30));
  TGIS_GDI32 transparent(static_cast<TBitmap *>(nullptr));
  // At factor 100 a drawn pixel replaces the target's, so the colours read back below are exactly
  // those drawn on the layer.
  transparent.LockTransparent(target.Canvas.get(), 100, 0, clBlack);
  EXPECT_EQ(transparent.BitmapWidth(), 8);
  // The layer starts as pure black, the value that marks a pixel as untouched. A black line
  // therefore has to be stored as (1, 1, 1), or it would vanish in the blend.
  EXPECT_EQ(PixelAt(transparent.GetBitmap()->Image(), 4, 4), (Rgb{0, 0, 0}));
  transparent.Pen()->SetColor(clBlack);
  transparent.DrawLine(0, 4, 8, 4);
  transparent.UnlockTransparent(target.Canvas.get());
  EXPECT_EQ(PixelAt(target.Image(), 4, 4), (Rgb{1, 1, 1})) << "drawn black is the non-zero black";
  EXPECT_EQ(PixelAt(target.Image(), 4, 2), (Rgb{10, 20, 30}));
}

TEST(TGIS_GDI32Devices, SelectionRegionsTravelToTheTransparentDeviceAndBack)
{
  CanvasOnBitmap target(40, 40);
  SelectSquare(*target.Canvas, 5, 5, 10);
  // Until this call the square is merely collected; the full selection region exists from here on.
  target.Canvas->BuildSelectionRegion(false);
  const HRGN full = target.Canvas->RegionSelectedFull();
  ASSERT_NE(full, nullptr);

  TGIS_GDI32 transparent(static_cast<TBitmap *>(nullptr));
  transparent.LockTransparent(target.Canvas.get(), 50, 0, clBlack);
  // The region handle itself moves, with no copy made: while the layer is locked the target holds
  // null and the layer holds the same handle, so one device has it at a time. The unlock moves it
  // back.
  EXPECT_EQ(target.Canvas->RegionSelectedFull(), nullptr);
  EXPECT_EQ(transparent.RegionSelectedFull(), full);
  EXPECT_TRUE(transparent.DrawSelection());
  transparent.UnlockTransparent(target.Canvas.get());
  EXPECT_EQ(target.Canvas->RegionSelectedFull(), full);
  EXPECT_EQ(transparent.RegionSelectedFull(), nullptr);
}

TEST(TGIS_GDI32Devices, TheCacheOverlayMergesNonBlackPixelsAtTheOutermostPostCache)
{
  CanvasOnBitmap target(20, 20);
  TGIS_GDI32 cache(static_cast<TBitmap *>(nullptr));
  cache.PrepareCache(target.Canvas.get());
  // PrepareCache nests, so two calls need two PostCache calls, and the merge waits for the last of
  // them.
  cache.PrepareCache(target.Canvas.get());
  // LockCache is what allows the merge at the end; the second half of this test leaves it out and
  // gets nothing copied.
  cache.LockCache(target.Canvas.get());
  cache.Pen()->SetStyle(psClear);
  cache.Brush()->SetColor(clBlue);
  cache.Rectangle(5, 5, 9, 9);
  cache.PostCache(target.Canvas.get());
  EXPECT_EQ(CountPixels(target.Image(), White), 400) << "the inner PostCache merges nothing";
  cache.PostCache(target.Canvas.get());
  // With a clear pen, Rectangle includes both corners: 5 to 9 is five pixels each way. The black
  // pixels around it stay out of the merge, so the target keeps its white there.
  EXPECT_EQ(InkBox(target.Image(), White), QRect(5, 5, 5, 5));
  EXPECT_EQ(PixelAt(target.Image(), 6, 6), (Rgb{0, 0, 255}));

  CanvasOnBitmap untouched(20, 20);
  TGIS_GDI32 unlocked(static_cast<TBitmap *>(nullptr));
  unlocked.PrepareCache(untouched.Canvas.get());
  unlocked.Brush()->SetColor(clBlue);
  unlocked.FillRect({0, 0, 20, 20});
  unlocked.PostCache(untouched.Canvas.get());
  EXPECT_EQ(CountPixels(untouched.Image(), White), 400) << "nothing is copied without LockCache";
  // This is one PostCache more than there were PrepareCache calls; it just has to return.
  unlocked.PostCache(untouched.Canvas.get());
}

TEST(TGIS_GDI32Devices, DrawCacheSkipsASourceOfBackgroundOnly)
{
  CanvasOnBitmap blank(10, 10, Qt::white);
  CanvasOnBitmap dest(10, 10, Qt::red);
  // Every source pixel equals the background colour passed last, so the copy is skipped and the
  // red stays.
  dest.Canvas->DrawCache({0, 0, 10, 10}, blank.Canvas.get(), {0, 0, 10, 10}, false, clWhite);
  EXPECT_EQ(CountPixels(dest.Image(), {255, 0, 0}), 100);
  // True turns the background test off, and the white source covers the red.
  dest.Canvas->DrawCache({0, 0, 10, 10}, blank.Canvas.get(), {0, 0, 10, 10}, true, clWhite);
  EXPECT_EQ(CountPixels(dest.Image(), White), 100) << "always copies";

  CanvasOnBitmap drawn(10, 10, Qt::white);
  drawn.Canvas->Pen()->SetColor(clBlue);
  drawn.Canvas->DrawLine(0, 0, 9, 0);
  CanvasOnBitmap half(20, 20, Qt::red);
  // A single blue row is enough to have the whole source copied, its white background included,
  // which is why the far corner turns white.
  half.Canvas->DrawCache({0, 0, 20, 20}, drawn.Canvas.get(), {0, 0, 10, 10}, false, clWhite);
  EXPECT_EQ(PixelAt(half.Image(), 19, 19), White);
  // Ten pixels are stretched to twenty, so the blue source row 0 fills target rows 0 and 1.
  EXPECT_EQ(PixelAt(half.Image(), 1, 1), (Rgb{0, 0, 255})) << "stretched twice as large";
}

TEST(TGIS_GDI32Devices, TheGhostDeviceIsPreparedOnlyWhenSizeOrExtentChanged)
{
  TGIS_GDI32 ghost(static_cast<TBitmap *>(nullptr));
  const TGIS_Extent extent = {0, 0, 10, 10};
  // True tells the caller that the device was set up anew and its content has to be drawn again;
  // false means that the content of the previous call still fits.
  EXPECT_TRUE(ghost.PrepareGhostDevice(nullptr, 40, 30, extent, extent));
  EXPECT_EQ(ghost.BitmapWidth(), 40);
  EXPECT_EQ(ghost.GetBitmap()->PixelFormat(), pfDevice);
  EXPECT_EQ(ghost.GetBitmap()->Image().format(), QImage::Format_RGB32) << "the cache is a 32-bit surface";
  EXPECT_FALSE(ghost.PrepareGhostDevice(nullptr, 40, 30, extent, extent));
  // A change of half a unit in one side of the second extent is enough, with the size unchanged.
  EXPECT_TRUE(ghost.PrepareGhostDevice(nullptr, 40, 30, extent, {0, 0, 10, 10.5}));
  EXPECT_TRUE(ghost.PrepareGhostDevice(nullptr, 41, 30, extent, extent));
  // Size and extents stay as they were in the call before, so the pixel format alone brings about
  // the new preparation: the ghost bitmap has to be pfDevice.
  ghost.GetBitmap()->SetPixelFormat(pf32bit);
  EXPECT_TRUE(ghost.PrepareGhostDevice(nullptr, 41, 30, extent, extent));

  // A zero width leaves both sides alone, even though the height given is valid.
  ghost.SetGhostFormat(0, 50);
  EXPECT_EQ(ghost.BitmapWidth(), 41);
  EXPECT_EQ(ghost.BitmapHeight(), 30);
  ghost.SetGhostFormat(20, 50);
  EXPECT_EQ(ghost.BitmapWidth(), 20);
  EXPECT_EQ(ghost.BitmapHeight(), 50);
}

TEST(TGIS_GDI32Devices, TheCopyCacheUndoesATemporaryDrawing)
{
  CanvasOnBitmap target(10, 10);
  // InitCopyCache takes a copy of the surface, and AssignCopyCache(true) puts it back over
  // whatever was drawn since.
  target.Canvas->InitCopyCache();
  target.Canvas->Brush()->SetColor(clRed);
  target.Canvas->FillRect({0, 0, 10, 10});
  target.Canvas->AssignCopyCache(true);
  EXPECT_EQ(CountPixels(target.Image(), White), 100);

  target.Canvas->InitCopyCache();
  target.Canvas->FillRect({0, 0, 10, 10});
  target.Canvas->AssignCopyCache(false);
  // The call before has dropped the copy, so nothing is left to restore and the red fill stays.
  target.Canvas->AssignCopyCache(true);
  EXPECT_EQ(CountPixels(target.Image(), {255, 0, 0}), 100) << "False discards the copy";
}

TEST(TGIS_GDI32Devices, RubberBandsDrawnTwiceLeaveTheSurfaceAsItWas)
{
  CanvasOnBitmap target(60, 60);
  QImage &pixels = target.Bitmap.ImageForWriting();
  // A different colour in nearly every pixel makes sure that the frames can be undone over any
  // background, not just over white.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      pixels.setPixelColor(x, y, QColor(x * 4, y * 4, (x * y) % 256));
  // copy() makes a deep copy, so later drawing cannot reach the image used for comparison.
  const QImage before = target.Image().copy();
  target.Canvas->Pen()->SetColor(clRed);
  target.Canvas->Brush()->SetStyle(bsDiagCross);
  // The second round draws the same shapes in the same places and so cancels the first. Crossing
  // shapes don't disturb this, as each pixel is touched the same number of times in both rounds.
  for (int round = 0; round < 2; ++round) {
    target.Canvas->DrawRectangleFrame(5, 5, 40, 30);
    target.Canvas->DrawEllipseFrame(10, 10, 50, 50);
    target.Canvas->DrawLineFrame(0, 59, 59, 0);
    if (round == 0) {
      EXPECT_NE(target.Image(), before);
    }
  }
  EXPECT_EQ(target.Image(), before);
  // The frames switch the pen to another mode and must hand the caller's pen and brush back as
  // they found them.
  EXPECT_EQ(target.Canvas->Pen()->Mode(), pmCopy);
  EXPECT_EQ(target.Canvas->Brush()->Style(), bsDiagCross);
}

TEST(TGIS_GDI32Devices, ZoomingFrameAndLineUseTheZoomingColour)
{
  CanvasOnBitmap target(40, 40);
  target.Canvas->SetZoomingColor(clBlue);
  target.Canvas->StartZooming();
  target.Canvas->DrawZoomingFrame(nullptr, 5, 5, 30, 30);
  EXPECT_EQ(target.Canvas->Pen()->Mode(), pmCopy);
  EXPECT_GT(CountPixels(target.Image(), {0, 0, 255}), 20);
  // White and blue together make up all 40 * 40 pixels, so the frame shows exactly the zooming
  // colour and no mixture with the background.
  EXPECT_EQ(CountPixels(target.Image(), White) + CountPixels(target.Image(), {0, 0, 255}), 1600);
  target.Canvas->DrawZoomingFrame(nullptr, 5, 5, 30, 30);
  EXPECT_EQ(CountPixels(target.Image(), White), 1600);

  target.Canvas->DrawZoomingLine(nullptr, 2, 35, 37, 35);
  // A gap followed by a drawn pixel, found within the row, shows that the line is broken into
  // dots.
  EXPECT_NE(RowPattern(target.Image(), 35, 2, 37, {0, 0, 255}).find(".#"), std::string::npos) << "dotted";
  EXPECT_EQ(target.Canvas->Pen()->Mode(), pmCopy);
  target.Canvas->DrawZoomingLine(nullptr, 2, 35, 37, 35);
  EXPECT_EQ(CountPixels(target.Image(), White), 1600);
}

TEST(TGIS_GDI32Devices, OverlappingSelectedPolygonsFillTheirUnion)
{
  CanvasOnBitmap target(60, 60);
  SelectSquare(*target.Canvas, 10, 10, 20);
  SelectSquare(*target.Canvas, 20, 20, 20);
  target.Canvas->BuildSelectionRegion(false);
  ASSERT_TRUE(target.Canvas->DrawSelection());
  target.Canvas->FillSelection(clYellow);
  // Two squares of 400 pixels share 10 by 10, so the union has 400 + 400 - 100 = 700.
  EXPECT_EQ(CountPixels(target.Image(), Yellow), 700);
  EXPECT_EQ(InkBox(target.Image(), White), QRect(10, 10, 30, 30));

  CanvasOnBitmap alternate(60, 60);
  // Winding 2 selects the alternate rule, in which an area covered twice counts as outside: 300 +
  // 300 = 600 pixels.
  SelectSquare(*alternate.Canvas, 10, 10, 20, 2);
  SelectSquare(*alternate.Canvas, 20, 20, 20, 2);
  alternate.Canvas->BuildSelectionRegion(false);
  alternate.Canvas->FillSelection(clYellow);
  EXPECT_EQ(CountPixels(alternate.Image(), Yellow), 600) << "exclusive-or leaves the overlap out";
}

TEST(TGIS_GDI32Devices, OutlineOnlySelectionFillsTheBandBetweenFullAndInside)
{
  CanvasOnBitmap target(60, 60);
  SelectSquare(*target.Canvas, 10, 10, 30);
  // The first argument asks for the outline only; the second says whether the collected shape
  // becomes the full region (true) or the inside region (false).
  target.Canvas->BuildSelectionRegion(true, true);
  // Without this reset the outer square would still be in the clip region when the inner one is
  // collected.
  target.Canvas->ResetClipRgn();
  SelectSquare(*target.Canvas, 15, 15, 20);
  target.Canvas->BuildSelectionRegion(true, false);
  target.Canvas->FillSelection(clYellow);
  // The outer square is 30 by 30 and the inner 20 by 20, which leaves a band five pixels wide.
  EXPECT_EQ(CountPixels(target.Image(), Yellow), 900 - 400);
  EXPECT_EQ(PixelAt(target.Image(), 25, 25), White);
  EXPECT_EQ(PixelAt(target.Image(), 12, 25), Yellow);

  CanvasOnBitmap neither(60, 60);
  SelectSquare(*neither.Canvas, 10, 10, 30);
  // With both arguments false the collected shape goes nowhere. The calls with a single false
  // elsewhere do give a selection, because the second argument is true by default.
  neither.Canvas->BuildSelectionRegion(false, false);
  EXPECT_FALSE(neither.Canvas->DrawSelection()) << "nothing without full or outline-only";
}

TEST(TGIS_GDI32Devices, ANarrowShapeGetsTheMarkOrIsDropped)
{
  // A closed shape one pixel across is too narrow to outline. The last argument of
  // DrawSelectionPolylineEx decides what happens: true puts a small mark in its place, false
  // leaves it out.
  const TPoint tiny[] = {{30, 30}, {31, 30}, {31, 31}, {30, 30}};
  CanvasOnBitmap marked(60, 60);
  marked.Canvas->SetSelectionPen(1, psSolid);
  marked.Canvas->DrawSelectionPolylineEx(tiny, 0, 4, 3, true);
  // IsClipRgn tells whether a collected shape is waiting for BuildSelectionRegion.
  ASSERT_TRUE(marked.Canvas->IsClipRgn());
  marked.Canvas->BuildSelectionRegion(false);
  marked.Canvas->FillSelection(clYellow);
  const QRect box = InkBox(marked.Image(), White);
  EXPECT_TRUE(box.contains(QRect(29, 29, 3, 3))) << "the 3 by 3 mark around the first point";

  CanvasOnBitmap dropped(60, 60);
  dropped.Canvas->SetSelectionPen(1, psSolid);
  dropped.Canvas->DrawSelectionPolylineEx(tiny, 0, 4, 3, false);
  EXPECT_FALSE(dropped.Canvas->IsClipRgn());

  CanvasOnBitmap wide(60, 60);
  const TPoint ring[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}};
  wide.Canvas->SetSelectionPen(4, psSolid);
  // False drops narrow shapes alone; this ring is 40 pixels across and gets its outline.
  wide.Canvas->DrawSelectionPolylineEx(ring, 0, 5, 3, false);
  ASSERT_TRUE(wide.Canvas->IsClipRgn());
  wide.Canvas->BuildSelectionRegion(false);
  wide.Canvas->FillSelection(clYellow);
  EXPECT_EQ(PixelAt(wide.Image(), 30, 10), Yellow);
  EXPECT_EQ(PixelAt(wide.Image(), 30, 30), White) << "the outline only";
}

TEST(TGIS_GDI32Devices, ALineSelectionGoesStraightToTheFullRegion)
{
  CanvasOnBitmap target(60, 60);
  target.Canvas->SetSelectionPen(3, psSolid);
  const TPoint line[] = {{5, 30}, {55, 30}};
  target.Canvas->DrawSelectionPolylineEx(line, 0, 2, 3);
  // The stroke doesn't wait in the clip region, so the selection can be filled with no
  // BuildSelectionRegion call.
  EXPECT_FALSE(target.Canvas->IsClipRgn());
  ASSERT_TRUE(target.Canvas->DrawSelection());
  target.Canvas->FillSelection(clYellow);
  EXPECT_EQ(PixelAt(target.Image(), 30, 30), Yellow);
  EXPECT_EQ(PixelAt(target.Image(), 30, 20), White);
}

TEST(TGIS_GDI32Devices, ASelectionRectangleInWhiteIsDrawnRed)
{
  CanvasOnBitmap target(40, 40);
  target.Canvas->DrawSelectionRectangle({5, 5, 30, 20}, clWhite, false);
  EXPECT_GT(CountPixels(target.Image(), {255, 0, 0}), 10);
  // Both corners belong to the outline: columns 5 to 30 make 26 and rows 5 to 20 make 16.
  EXPECT_EQ(InkBox(target.Image(), White), QRect(5, 5, 26, 16));
  // Drawing the rectangle also makes its area the selection, as the fill below shows.
  ASSERT_TRUE(target.Canvas->DrawSelection());
  target.Canvas->FillSelection(clYellow);
  EXPECT_EQ(PixelAt(target.Image(), 6, 6), Yellow);
  EXPECT_EQ(PixelAt(target.Image(), 29, 19), Yellow);
}

TEST(TGIS_GDI32Devices, APatternSelectionTilesFromTheMapsCornerWithinTheClipRectangle)
{
  TBitmap pattern(2, 2, pf24bit);
  pattern.ImageForWriting().fill(Qt::blue);
  // With one red pixel in each 2 by 2 tile, red falls on even columns and even rows when the tiles
  // start at (0, 0).
  pattern.ImageForWriting().setPixelColor(0, 0, Qt::red);
  CanvasOnBitmap target(40, 40);
  SelectSquare(*target.Canvas, 0, 0, 40);
  target.Canvas->BuildSelectionRegion(false);
  target.Canvas->SetClip({5, 5, 25, 25});
  target.Canvas->FillSelection(&pattern, {0, 0, 40, 40}, false);
  // The tiles start at the map's corner (0, 0), not at the clip's (5, 5).
  EXPECT_EQ(PixelAt(target.Image(), 6, 6), (Rgb{255, 0, 0}));
  // Tiles started from the clip's corner would put red here.
  EXPECT_EQ(PixelAt(target.Image(), 5, 5), (Rgb{0, 0, 255}));
  EXPECT_EQ(PixelAt(target.Image(), 6, 5), (Rgb{0, 0, 255}));
  EXPECT_EQ(PixelAt(target.Image(), 8, 8), (Rgb{255, 0, 0}));
  EXPECT_EQ(InkBox(target.Image(), White), QRect(5, 5, 20, 20));
  target.Canvas->ResetSelection();
  EXPECT_FALSE(target.Canvas->DrawSelection());
}

TEST(TGIS_GDI32Devices, OutRegionsCollectPolygonsAndClipTheirFill)
{
  CanvasOnBitmap target(40, 40);
  target.Canvas->CreateRectOutRgn(0, 0, 5, 5);
  const TPoint square[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  target.Canvas->DrawPolygonWithRegions(square, 0, 4, 1);
  target.Canvas->SetOutRgn({0, 0, 20, 40});
  target.Canvas->Brush()->SetColor(clYellow);
  target.Canvas->FillOutRgn();
  target.Canvas->ResetClip();
  // The small rectangle gives 25 pixels. The clip at column 20 cuts the 20 by 20 square to columns
  // 10 to 19, which gives 10 * 20.
  EXPECT_EQ(CountPixels(target.Image(), Yellow), 25 + 10 * 20);
  EXPECT_EQ(InkBox(target.Image(), White), QRect(0, 0, 20, 30));

  // Missing regions make these do nothing.
  target.Canvas->DeleteOutRgn();
  // Deleting twice checks that a region already gone is accepted.
  target.Canvas->DeleteOutRgn();
  target.Canvas->SetOutRgn({0, 0, 40, 40});
  target.Canvas->DeleteClipRgn();
  target.Canvas->SetClipRgn({0, 0, 40, 40});
  target.Canvas->BuildSelectionRegion(false);
  EXPECT_FALSE(target.Canvas->IsClipRgn());
  EXPECT_EQ(target.Canvas->ClipRect().Right, 40);
}

TEST(TGIS_GDI32Devices, TheSelectionPatternKeepsTheMapsPhaseWhateverTheClip)
{
  // A 4 by 4 pattern with one red dot in the corner; white, its bottom-left colour, is the key.
  QImage dots(4, 4, QImage::Format_RGB32);
  dots.fill(Qt::white);
  dots.setPixel(0, 0, qRgb(255, 0, 0));
  TBitmap pattern;
  pattern.SetPixelFormat(pf24bit);
  pattern.Assign(dots);
  // The transparent flag makes the key colour count, so the white of the pattern is left out of
  // the fill.
  pattern.SetTransparent(true);

  // The map's corner stands at (1, 2) of the tiles, whatever part of the canvas is being filled.
  const TRect mapPhase{1, 2, 60, 60};
  CanvasOnBitmap target(60, 60);
  SelectSquare(*target.Canvas, 10, 10, 30);
  target.Canvas->BuildSelectionRegion(false);
  target.Canvas->FillSelection(&pattern, mapPhase, true);
  int dotsSeen = 0;
  for (int y = 10; y < 40; ++y)
    for (int x = 10; x < 40; ++x) {
      const bool dot = PixelAt(target.Image(), x, y) == Rgb{255, 0, 0};
      // Dots fall where x - 1 and y - 2 are both multiples of 4. The first one inside the
      // selection is (13, 10), three columns right of its corner, so the selection's own position
      // plays no part.
      EXPECT_EQ(dot, (x - 1) % 4 == 0 && (y - 2) % 4 == 0) << x << "," << y;
      dotsSeen += dot;
    }
  EXPECT_GT(dotsSeen, 0);
}
