/*
 * Checks the antialiased canvas made for gisGDIPLUS by drawing small scenes and probing single
 * pixels, ink boxes or colour counts. Several tests run a bracketed protocol in which the order of
 * calls matters: a selection is initialised, drawn, finished and filled; a transparent layer is
 * locked on a target, drawn on and unlocked; a cache is prepared, locked and posted. Others
 * compare the result with the platform canvas, which draws the same scene through the shared
 * TGIS_GDI interface. Probes are mostly placed away from edges, where blended colours would make
 * exact comparison fail.
 */
#include "tests/gis/render/CanvasOnBitmap.h"
#include "tests/gis/render/CanvasPlusOnBitmap.h"
#include "tests/support/ImageProbes.h"

#include "gis/render/GisBitmapEditable.h"
#include "gis/render/GisGdiFactories.h"
#include "gis/render/GisGdipObjects.h"
#include "platform/vcl/Canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

namespace {


// The style is emptied because a newly made TGIS_Font starts bold. Black glyphs stand out from
// both the white ground and the yellow brush.
void UseBlackDejaVu(TGIS_GDI &canvas, int size = 12)
{
  canvas.Font()->SetName(QStringLiteral("DejaVu Sans"));
  canvas.Font()->SetStyle({});
  canvas.Font()->SetSize(size);
  canvas.Font()->SetColor(clBlack);
}

} // namespace

TEST(TGIS_GDIPlus, OnlyTheSliceFormOfPolygonOutlinesAClearPenInTheBrushColour)
{
  const TPoint triangle[] = {{5, 5}, {35, 10}, {15, 35}};
  CanvasPlusOnBitmap slice(40, 40);
  slice.Canvas->Pen()->SetStyle(psClear);
  slice.Canvas->Brush()->SetColor(clBlue);
  slice.Canvas->Polygon(triangle, 0, 3);
  CanvasPlusOnBitmap ex(40, 40);
  ex.Canvas->Pen()->SetStyle(psClear);
  ex.Canvas->Brush()->SetColor(clBlue);
  ex.Canvas->PolygonEx(triangle, 0, 3);
  // Both calls fill the same triangle, so the surplus of blue pixels can only come from the
  // outline that Polygon adds although the pen is clear.
  EXPECT_GT(CountPixels(slice.Image(), Blue), CountPixels(ex.Image(), Blue) + 10);
  // The triangle covers (30 * 30 - 5 * 10) / 2 = 425 pixels, so 200 leaves ample room for blended
  // edge pixels that are not pure blue.
  EXPECT_GT(CountPixels(ex.Image(), Blue), 200) << "both fill";
}

TEST(TGIS_GDIPlus, TextAlignmentCentresAndBaselinePutsTextAbove)
{
  CanvasPlusOnBitmap centred(200, 100);
  UseBlackDejaVu(*centred.Canvas);
  centred.Canvas->Brush()->SetStyle(bsClear);
  centred.Canvas->SetTextAlign(6);
  centred.Canvas->TextOut(100, 50, QStringLiteral("Centred"));
  const QRect ink = InkBox(centred.Image(), White);
  ASSERT_FALSE(ink.isNull());
  // The tolerance is needed because the ink is narrower than the measured text, and the space left
  // and right of it need not be equal.
  EXPECT_NEAR(ink.center().x(), 100, 3);
  // Alignment 6 has no vertical bits, so y is the top of the text and no ink may lie above it.
  EXPECT_GE(ink.top(), 50);

  CanvasPlusOnBitmap above(200, 100);
  UseBlackDejaVu(*above.Canvas);
  above.Canvas->Brush()->SetStyle(bsClear);
  above.Canvas->SetTextAlign(24);
  above.Canvas->TextOut(20, 50, QStringLiteral("Above"));
  const QRect high = InkBox(above.Image(), White);
  ASSERT_FALSE(high.isNull());
  // With 24 the baseline sits at y. The word has no descenders, so its ink ends there; a letter
  // such as g would reach below 50 and break this check.
  EXPECT_LE(high.bottom(), 50);
  EXPECT_GE(high.left(), 20);
}

TEST(TGIS_GDIPlus, ASolidBrushFillsExactlyTheMeasuredBox)
{
  CanvasPlusOnBitmap solid(200, 100);
  UseBlackDejaVu(*solid.Canvas);
  solid.Canvas->Brush()->SetColor(clYellow);
  // The size is measured before drawing and with the same font; the fill must then match it to the
  // pixel, with no margin added.
  const TSize size = solid.Canvas->GetTextExtent(QStringLiteral("Measured"));
  ASSERT_GT(size.cx, 20);
  solid.Canvas->TextOut(30, 20, QStringLiteral("Measured"));
  EXPECT_EQ(InkBox(solid.Image(), White), QRect(30, 20, size.cx, size.cy));
  EXPECT_EQ(PixelAt(solid.Image(), 30, 20), Yellow);
  // The box starts at 30 and is size.cx wide, so its last column is 30 + size.cx - 1; the rows
  // follow the same rule.
  EXPECT_EQ(PixelAt(solid.Image(), 30 + size.cx - 1, 20 + size.cy - 1), Yellow);

  CanvasPlusOnBitmap clear(200, 100);
  UseBlackDejaVu(*clear.Canvas);
  clear.Canvas->Brush()->SetStyle(bsClear);
  clear.Canvas->TextOut(30, 20, QStringLiteral("Measured"));
  EXPECT_EQ(CountPixels(clear.Image(), Yellow), 0);
  EXPECT_EQ(PixelAt(clear.Image(), 30, 20), White);
  // TextOut must leave the caller's brush as it found it, whatever it does with the brush while
  // drawing.
  EXPECT_EQ(clear.Canvas->Brush()->Style(), bsClear) << "the brush comes back";
}

TEST(TGIS_GDIPlus, AZeroLengthSliceSetsOnePixel)
{
  CanvasPlusOnBitmap target(20, 20);
  target.Canvas->Pen()->SetColor(clBlue);
  target.Canvas->Pen()->SetWidth(3);
  // Two equal points give a line without length or direction. It still has to leave a mark, and
  // that mark is a single pixel even though the pen is 3 wide.
  const TPoint dot[] = {{10, 10}, {10, 10}};
  target.Canvas->PolylineEx(dot, 0, 2);
  EXPECT_EQ(InkBox(target.Image(), White), QRect(10, 10, 1, 1));
  EXPECT_EQ(PixelAt(target.Image(), 10, 10), Blue);

  CanvasPlusOnBitmap clear(20, 20);
  clear.Canvas->Pen()->SetStyle(psClear);
  // The single pixel obeys the pen style too: a clear pen leaves nothing.
  clear.Canvas->PolylineEx(dot, 0, 2);
  EXPECT_TRUE(InkBox(clear.Image(), White).isNull());
}

TEST(TGIS_GDIPlus, SymbolsUnderTwoPixelsAreNotDrawn)
{
  TBitmap picture(4, 4, pf24bit);
  picture.ImageForWriting().fill(Qt::blue);
  CanvasPlusOnBitmap target(20, 20);
  // The rectangle runs from x 5 to 6 and from y 5 to 15. One side of 1 pixel is enough to drop the
  // symbol, although the other side is 10.
  target.Canvas->DrawSymbol({5, 5, 6, 15}, &picture, false, 0, 0, 0);
  EXPECT_TRUE(InkBox(target.Image(), White).isNull());
  // At 10 by 10 the same picture is drawn, stretched from its 4 by 4 pixels, which shows that the
  // size alone made the difference.
  target.Canvas->DrawSymbol({5, 5, 15, 15}, &picture, false, 0, 0, 0);
  EXPECT_EQ(PixelAt(target.Image(), 10, 10), Blue);
}

TEST(TGIS_GDIPlus, WhiteSelectionsTurnYellowOrRedOverAYellowKeyedPattern)
{
  for (const bool keyedOnYellow : {false, true}) {
    CanvasPlusOnBitmap target(40, 40);
    TBitmap pattern(2, 2, pf24bit);
    pattern.ImageForWriting().fill(Qt::yellow);
    pattern.SetTransparent(true);
    // White is the key colour of the selection bitmap, so a white selection would vanish in it.
    // Yellow takes its place, and red does when the pattern is itself keyed on yellow, since
    // yellow would then be lost as well.
    target.Canvas->InitSelection(clWhite, keyedOnYellow ? &pattern : nullptr, false, gisDeviceWindow);
    target.Canvas->DrawSelectionRectangle({5, 5, 20, 20}, clWhite, false);
    // The rectangle was drawn through the selection calls, which DrawSelectionEx reports while
    // DrawSelection stays false.
    EXPECT_TRUE(target.Canvas->DrawSelectionEx());
    EXPECT_FALSE(target.Canvas->DrawSelection());
    // The selection is finished before its bitmap is read or filled onto the target.
    target.Canvas->FinishSelection();
    ASSERT_NE(target.Canvas->BitmapSelection(), nullptr);
    EXPECT_EQ(PixelAt(target.Canvas->BitmapSelection()->Image(), 10, 10), keyedOnYellow ? (Rgb{255, 0, 0}) : Yellow);
    EXPECT_EQ(PixelAt(target.Canvas->BitmapSelection()->Image(), 30, 30), White);
    // The substitute colour also reaches the target, although the fill asks for white again.
    target.Canvas->FillSelection(clWhite);
    EXPECT_EQ(PixelAt(target.Image(), 10, 10), keyedOnYellow ? (Rgb{255, 0, 0}) : Yellow);
    EXPECT_EQ(PixelAt(target.Image(), 30, 30), White) << "white is keyed out";
    target.Canvas->ResetSelection();
    EXPECT_EQ(target.Canvas->BitmapSelection(), nullptr);
  }
}

TEST(TGIS_GDIPlus, FontSizesAdjustAndMissingStylesFallBack)
{
  CanvasPlusOnBitmap target(100, 40);
  EXPECT_EQ(target.Canvas->AdjustFontSize(99, 20), 12);
  EXPECT_EQ(target.Canvas->AdjustFontSize(99, 5), 2);
  target.Canvas->Font()->SetName(QStringLiteral("Carteva Single Style"));
  target.Canvas->Font()->SetStyle(fsBold);
  target.Canvas->Font()->SetSize(12);
  target.Canvas->Brush()->SetStyle(bsClear);
  target.Canvas->TextOut(5, 5, QStringLiteral("AB"));
  // Bold was asked for, but the font object itself holds the empty style after the draw: the
  // fallback is written back and not just used for drawing.
  EXPECT_EQ(target.Canvas->Font()->Style(), TFontStyles()) << "the family's regular style";
  EXPECT_FALSE(InkBox(target.Image(), White).isNull());
}

TEST(TGIS_GDIPlus, ATransparentLayerIsCompositedByItsFactor)
{
  CanvasPlusOnBitmap target(20, 20);
  const std::unique_ptr<TGIS_GDI> transparent = CreateGdiUnbound(gisGDIPLUS);
  // The third party here is the target: it lends its surface to the layer, and the drawing is
  // checked only after UnlockTransparent, which composites it.
  transparent->LockTransparent(target.Canvas.get(), 40, 0, clBlack);
  transparent->Pen()->SetStyle(psClear);
  transparent->Brush()->SetColor(clRed);
  transparent->FillRect({5, 5, 15, 15});
  transparent->UnlockTransparent(target.Canvas.get());
  const Rgb blended = PixelAt(target.Image(), 10, 10);
  EXPECT_EQ(blended.R, 255);
  // Red at 40 percent over white keeps 60 percent of the white in green and blue: 255 * 0.6 = 153.
  // Red stays 255 because both colours have it full.
  EXPECT_NEAR(blended.G, 153, 1);
  EXPECT_NEAR(blended.B, 153, 1);
  EXPECT_EQ(PixelAt(target.Image(), 2, 2), White);
}

TEST(TGIS_GDIPlus, AnOpaqueLayerIsRecordedAndReplayedAsIfDrawnDirectly)
{
  const TPoint shape[] = {{3, 3}, {36, 8}, {20, 37}};
  CanvasPlusOnBitmap direct(40, 40);
  direct.Canvas->Pen()->SetColor(clBlue);
  direct.Canvas->Pen()->SetWidth(2);
  direct.Canvas->Brush()->SetColor(clLime);
  direct.Canvas->Polygon(shape, 0, 3);

  CanvasPlusOnBitmap replayed(40, 40);
  const std::unique_ptr<TGIS_GDI> transparent = CreateGdiUnbound(gisGDIPLUS);
  transparent->LockTransparent(replayed.Canvas.get(), 100, 0, clBlack);
  transparent->Pen()->SetColor(clBlue);
  transparent->Pen()->SetWidth(2);
  transparent->Brush()->SetColor(clLime);
  transparent->Polygon(shape, 0, 3);
  transparent->UnlockTransparent(replayed.Canvas.get());
  // Whole images are compared, so blended edge pixels must match too; replaying may not change how
  // the shape is antialiased.
  EXPECT_EQ(replayed.Image(), direct.Image());
}

TEST(TGIS_GDIPlus, SelectionStateTravelsWithTheTransparentDevice)
{
  CanvasPlusOnBitmap target(40, 40);
  target.Canvas->InitSelection(clBlue, nullptr, false, gisDeviceWindow);
  const std::unique_ptr<TGIS_GDI> transparent = CreateGdiUnbound(gisGDIPLUS);
  // Locking moves the selection state from the target to the layer, and unlocking moves it back.
  // The paired checks show that only one of the two reports a drawn selection at a time.
  transparent->LockTransparent(target.Canvas.get(), 50, 0, clBlack);
  EXPECT_FALSE(target.Canvas->DrawSelectionEx());
  transparent->DrawSelectionRectangle({5, 5, 15, 15}, clBlue, false);
  EXPECT_TRUE(transparent->DrawSelectionEx());
  transparent->UnlockTransparent(target.Canvas.get());
  EXPECT_TRUE(target.Canvas->DrawSelectionEx());
  EXPECT_FALSE(transparent->DrawSelectionEx());
  // The state is back on the target by now, so the target finishes the selection that the layer
  // drew.
  target.Canvas->FinishSelection();
  EXPECT_EQ(PixelAt(target.Canvas->BitmapSelection()->Image(), 10, 10), Blue);
}

TEST(TGIS_GDIPlus, TheCacheOverlayIsReplayedOnceAtTheOutermostPostCache)
{
  CanvasPlusOnBitmap target(30, 30);
  const std::unique_ptr<TGIS_GDI> cache = CreateGdiUnbound(gisGDIPLUS);
  cache->PrepareCache(target.Canvas.get());
  // A second PrepareCache nests inside the first, so two PostCache calls are needed: the inner one
  // leaves the target untouched and the outer one replays the overlay.
  cache->PrepareCache(target.Canvas.get());
  cache->LockCache(target.Canvas.get());
  cache->Brush()->SetColor(clBlue);
  cache->Pen()->SetStyle(psClear);
  cache->FillRect({5, 5, 15, 15});
  cache->PostCache(target.Canvas.get());
  EXPECT_TRUE(InkBox(target.Image(), White).isNull());
  cache->PostCache(target.Canvas.get());
  EXPECT_EQ(PixelAt(target.Image(), 10, 10), Blue);
  EXPECT_EQ(PixelAt(target.Image(), 20, 20), White);
  // This call has no PrepareCache left to match; the test only requires that it returns.
  cache->PostCache(target.Canvas.get());
}

TEST(TGIS_GDIPlus, PlatformOperationsOnTheBorrowedContextLandOnTheSameSurface)
{
  CanvasPlusOnBitmap target(40, 40);
  target.Canvas->Pen()->SetColor(clBlue);
  target.Canvas->DrawRectangleFrame(2, 2, 30, 30);
  // On white, not-xor yields the pen colour itself: white xor pen is the inverted pen, and
  // inverting that gives the pen back. The frame is therefore plain blue here.
  EXPECT_EQ(PixelAt(target.Image(), 2, 10), Blue) << "a crisp not-xor frame";

  struct
  {
    BITMAPINFOHEADER Header;
    RGBQUAD Palette[1];
  } info = {};
  info.Header.biSize = sizeof(BITMAPINFOHEADER);
  info.Header.biWidth = 1;
  info.Header.biHeight = 1;
  info.Header.biBitCount = 24;
  // Rows of a 24-bit bitmap are padded to a multiple of four bytes, so a row of one pixel takes
  // four bytes instead of three.
  const std::uint8_t bits[] = {0x00, 0x00, 0xFF, 0x00};
  // The expected 1 is the number of source rows copied, not the 4 rows that the stretched square
  // covers.
  EXPECT_EQ(target.Canvas->StretchDIBits(34, 34, 4, 4, 0, 0, 1, 1, bits, reinterpret_cast<BITMAPINFO &>(info),
                                         DIB_RGB_COLORS, SRCCOPY),
            1);
  EXPECT_EQ(PixelAt(target.Image(), 35, 35), (Rgb{255, 0, 0}));

  target.Canvas->Pen()->SetWidth(2);
  target.Canvas->DrawLine(5, 36, 30, 20);
  int partial = 0;
  const QImage &image = target.Image();
  for (int y = 18; y < 40; ++y)
    for (int x = 3; x < 33; ++x) {
      const Rgb p = PixelAt(image, x, y);
      // Blue blended over white keeps the blue channel at 255 while red lies between 0 and 255; a
      // half covered pixel is about (128, 128, 255). Pure line pixels have red 0 and the ground
      // has 255, so neither is counted.
      partial += p.B == 255 && p.R > 0 && p.R < 255;
    }
  EXPECT_GT(partial, 5) << "antialiased again after the platform's drawing";
}

TEST(TGIS_GDIPlus, EditableBitmapsOfTheAntialiasedLayer)
{
  TGIS_GdipBitmap argb(5, 4);
  {
    TGIS_BitmapEditable editable(&argb);
    EXPECT_EQ(editable.BytesPerPixel(), 4);
    EXPECT_TRUE(editable.Transparent());
    EXPECT_EQ(editable.Width(), 5);
    ASSERT_NE(editable.GetScanline(3), nullptr);
    // Pixel 4 is the last of row 3, and its four bytes start at 16; adding 3 reaches its alpha
    // byte. Writing to the far corner also exercises the full row length.
    editable.GetScanline(3)[4 * 4 + 3] = 0xFF;
    // The bitmap has 4 rows, 0 to 3, so row 4 yields null instead of a pointer past the data.
    EXPECT_EQ(editable.GetScanline(4), nullptr);
  }
  // The inner scope has ended the first editable, so the byte can only be read back if the change
  // was stored in the bitmap itself.
  TGIS_BitmapEditable again(&argb);
  EXPECT_EQ(again.GetScanline(3)[4 * 4 + 3], 0xFF) << "unlocked and locked again";

  TBitmap platform(3, 2, pf24bit);
  TGIS_GdipBitmap rgb(platform.Handle(), nullptr);
  TGIS_BitmapEditable editable(&rgb);
  EXPECT_EQ(editable.BytesPerPixel(), 3);
  EXPECT_FALSE(editable.Transparent());
  TGIS_BitmapEditable none(nullptr);
  EXPECT_EQ(none.BytesPerPixel(), 0);
  EXPECT_EQ(none.GetScanline(0), nullptr);
}

TEST(TGIS_GDIPlus, FactoriesMakeTheAntialiasedCanvas)
{
  const std::unique_ptr<TGIS_GDI> own = CreateGdiOnBitmap(gisGDIPLUS, nullptr);
  ASSERT_TRUE(dynamic_cast<TGIS_GDIPlus *>(own.get()));
  EXPECT_EQ(own->Font()->PixelsPerInch(), own->GetBitmap()->Canvas()->Font()->PixelsPerInch());
  EXPECT_FALSE(own->TestCanvas()) << "no graphics before AssignCanvas";
  const std::unique_ptr<TGIS_GDI> unbound = CreateGdiUnbound(gisGDIPLUS);
  EXPECT_EQ(unbound->Canvas(), nullptr);
  EXPECT_EQ(unbound->GetBitmap(), nullptr);
  EXPECT_FALSE(unbound->AssignCanvas());
  // Without a surface these calls must simply return; reaching the next statement is the whole
  // check.
  unbound->Polygon(std::vector<TPoint>{{0, 0}, {5, 0}, {5, 5}});
  unbound->TextOut(0, 0, QStringLiteral("nothing"));
  TBitmap bitmap(10, 10, pf24bit);
  const std::unique_ptr<TGIS_GDI> onDc = CreateGdiOnDC(gisGDIPLUS, bitmap.Canvas()->Handle(), 192);
  // On a device context the resolution comes from the argument, here 192, not from the bitmap's
  // canvas as above.
  EXPECT_EQ(onDc->Font()->PixelsPerInch(), 192);
}

TEST(TGIS_GDIPlus, GdiAndGdiPlusDifferOnlyAlongEdges)
{
  const TPoint shape[] = {{10, 10}, {90, 20}, {60, 90}, {15, 70}};
  // Taking the base type lets the same calls run on both canvases, so differences come from the
  // rendering alone.
  auto scene = [&](TGIS_GDI &canvas) {
    canvas.Pen()->SetColor(clNavy);
    canvas.Pen()->SetWidth(1);
    canvas.Brush()->SetColor(clYellow);
    canvas.Polygon(shape, 0, 4);
    canvas.Pen()->SetColor(clRed);
    canvas.Pen()->SetWidth(3);
    canvas.DrawLine(5, 95, 95, 60);
    canvas.Brush()->SetColor(clAqua);
    canvas.Pen()->SetWidth(1);
    canvas.Rectangle(70, 70, 90, 90);
  };
  CanvasOnBitmap gdi(100, 100);
  scene(*gdi.Canvas);
  CanvasPlusOnBitmap plus(100, 100);
  scene(*plus.Canvas);
  const QImage &a = gdi.Image();
  const QImage &b = plus.Image();
  int differing = 0;
  int interiorDiffering = 0;
  // The outermost pixels are left out so that the 3 by 3 neighbourhood read below stays within 0
  // to 99.
  for (int y = 1; y < 99; ++y)
    for (int x = 1; x < 99; ++x) {
      if (PixelAt(a, x, y) == PixelAt(b, x, y))
        continue;
      ++differing;
      // An edge pixel has a neighbour of another colour in the platform's rendering.
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1 && !edge; ++dx)
          edge = !(PixelAt(a, x + dx, y + dy) == PixelAt(a, x, y));
      // A differing pixel whose neighbours all share its colour is not explained by antialiasing.
      // With 400 differing pixels, fewer than 20 such cases are allowed.
      interiorDiffering += !edge;
    }
  EXPECT_GT(differing, 50) << "antialiasing shows";
  EXPECT_LT(differing, 1500);
  EXPECT_LT(interiorDiffering, differing / 20) << "away from edges the two agree";
}

TEST(TGIS_GDIPlus, RingsAreJoinedIntoOnePolygonWithTheirHoles)
{
  CanvasPlusOnBitmap target(40, 40);
  const TPoint rings[] = {{2, 2}, {38, 2}, {38, 38}, {2, 38}, {2, 2}, {12, 12}, {28, 12}, {28, 28}, {12, 28}, {12, 12}};
  // The points of both rings lie in one array, and these counts split it: the first 5 form the
  // outer square, the next 5 the inner one. Each ring repeats its first point to close itself.
  const int parts[] = {5, 5};
  target.Canvas->Pen()->SetColor(clBlue);
  target.Canvas->Brush()->SetColor(clLime);
  target.Canvas->PolyPolygon(rings, parts, 2);
  EXPECT_EQ(PixelAt(target.Image(), 20, 20), White) << "the hole";
  EXPECT_EQ(PixelAt(target.Image(), 7, 20), (Rgb{0, 255, 0}));
  EXPECT_EQ(PixelAt(target.Image(), 20, 12), Blue) << "the inner ring is outlined";

  CanvasPlusOnBitmap fillOnly(40, 40);
  fillOnly.Canvas->Pen()->SetColor(clBlue);
  fillOnly.Canvas->Brush()->SetColor(clLime);
  fillOnly.Canvas->PolygonNew(rings, parts, 2);
  // PolygonNew fills without an outline, so the blue pen leaves no pixel, while the hole stays
  // open as before.
  EXPECT_EQ(CountPixels(fillOnly.Image(), Blue), 0);
  EXPECT_EQ(PixelAt(fillOnly.Image(), 20, 20), White);
}

TEST(TGIS_GDIPlus, APieTurnsClockwiseFromStraightUp)
{
  CanvasPlusOnBitmap target(40, 40);
  target.Canvas->Pen()->SetStyle(psClear);
  target.Canvas->Brush()->SetColor(clBlue);
  target.Canvas->Pie(20, 20, 30, 0, std::numbers::pi / 2);
  // The three probes lie 7 pixels from the centre both ways and tell the conventions apart.
  // Turning the other way from the top would fill the upper left, and starting at the horizontal
  // axis would fill the lower right.
  EXPECT_EQ(PixelAt(target.Image(), 27, 13), Blue) << "upper right";
  EXPECT_EQ(PixelAt(target.Image(), 13, 13), White);
  EXPECT_EQ(PixelAt(target.Image(), 27, 27), White);
}

TEST(TGIS_GDIPlus, TheCurrentPositionLastsAcrossDrawing)
{
  CanvasPlusOnBitmap target(40, 40);
  target.Canvas->Pen()->SetColor(clBlue);
  target.Canvas->MoveTo(5, 10);
  target.Canvas->DrawLine(5, 30, 35, 30);
  // The line must start at (5, 10). Had DrawLine moved the position to its end (35, 30), this
  // would draw a vertical line at x 35 and leave (20, 10) white.
  target.Canvas->LineTo(35, 10);
  EXPECT_EQ(PixelAt(target.Image(), 20, 10), Blue);
  EXPECT_EQ(PixelAt(target.Image(), 20, 30), Blue);
}

TEST(TGIS_GDIPlus, OutRegionsCollectPolygonsAndClipTheirFill)
{
  CanvasPlusOnBitmap target(40, 40);
  const TPoint left[] = {{5, 5}, {15, 5}, {15, 35}, {5, 35}};
  const TPoint right[] = {{25, 5}, {35, 5}, {35, 35}, {25, 35}};
  target.Canvas->DrawPolygonWithRegions(left, 0, 4, 1);
  target.Canvas->DrawPolygonWithRegions(right, 0, 4, 1);
  // The two polygons add up to one region, and the rectangle then limits it: only the parts above
  // y 20 are filled, so (10, 30) stays white although it lies in the left polygon.
  target.Canvas->SetOutRgn({0, 0, 40, 20});
  target.Canvas->Brush()->SetColor(clBlue);
  target.Canvas->FillOutRgn();
  target.Canvas->ResetClip();
  EXPECT_EQ(PixelAt(target.Image(), 10, 10), Blue);
  EXPECT_EQ(PixelAt(target.Image(), 30, 10), Blue);
  EXPECT_EQ(PixelAt(target.Image(), 20, 10), White) << "between the polygons";
  EXPECT_EQ(PixelAt(target.Image(), 10, 30), White) << "below the rectangle";
}

// A shape of several rings fills through an out region; the shapes drawn after it must not stay
// confined to its rings once the region is deleted.
TEST(TGIS_GDIPlus, DeletingTheOutRegionEndsItsClip)
{
  CanvasPlusOnBitmap target(40, 40);
  const TPoint ring[] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
  target.Canvas->CreateRectOutRgn(0, 0, 0, 0);
  target.Canvas->DrawPolygonWithRegions(ring, 0, 4, 1);
  // The rectangle spans the whole surface, so the collected ring is the only thing that limits the
  // fill.
  target.Canvas->SetOutRgn({0, 0, 40, 40});
  target.Canvas->Brush()->SetColor(clBlue);
  target.Canvas->FillOutRgn();
  target.Canvas->DeleteOutRgn();

  // This square shares no pixel with the ring, which ends at 15; a clip left over from the region
  // would hide all of it.
  const TPoint later[] = {{22, 22}, {36, 22}, {36, 36}, {22, 36}};
  target.Canvas->SetFillBrush(clBlue, nullptr, bsSolid);
  target.Canvas->Polygon(later);
  EXPECT_EQ(PixelAt(target.Image(), 10, 10), Blue);
  EXPECT_EQ(PixelAt(target.Image(), 29, 29), Blue) << "a polygon outside the deleted region";
  EXPECT_EQ(PixelAt(target.Image(), 18, 18), White);
}
