/*
 * Checks the GDI+ wrapper classes by drawing into small in-memory bitmaps and then inspecting
 * pixels, region membership and status codes. Drawing tests get a graphics bound to a bitmap's
 * canvas handle, draw through it, and read the result back from the same bitmap's image. Errors
 * are reported through a status that each wrapper object holds, and reading that status also
 * resets it to Ok. The order of the status checks therefore matters: a second read, or a read
 * after another call, answers a different question.
 */
#include "tests/support/ImageProbes.h"

#include "gis/render/GisGdipGraphics.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

#include <gtest/gtest.h>

namespace {


// A graphics on a 24-bit platform bitmap, antialiased.
struct GraphicsOnBitmap
{
  // Bitmap is declared before Graphics, so it is built first and destroyed last. The graphics
  // draws on the bitmap's canvas handle and must not outlive it. The fill is done before the
  // graphics exists, so each test starts from a known ground colour.
  explicit GraphicsOnBitmap(int width = 40, int height = 40, QColor fill = Qt::white) : Bitmap(width, height, pf24bit)
  {
    Bitmap.ImageForWriting().fill(fill);
    Graphics = std::make_unique<TGIS_GdipGraphics>(Bitmap.Canvas()->Handle());
    Graphics->SetSmoothingMode(GdiPlus::SmoothingModeAntiAlias);
  }
  const QImage &Image() const { return Bitmap.Image(); }
  TBitmap Bitmap;
  std::unique_ptr<TGIS_GdipGraphics> Graphics;
};

} // namespace

TEST(GisGdip, ColoursAreOpaqueAndSystemColoursResolved)
{
  // A TColor keeps red in its low byte, while GDI+ wants alpha, red, green, blue from the top
  // down. For 0x123456 the red is 0x56, green 0x34 and blue 0x12, which gives 0xFF563412 once the
  // opaque alpha is added.
  EXPECT_EQ(GisGdipColor(0x0000FF), 0xFFFF0000u);
  EXPECT_EQ(GisGdipColor(0x123456), 0xFF563412u);
  const TColor windowText = GetSysColor(8);
  // A system colour constant is an index with a flag, not a colour, so it has to be looked up
  // before its bytes are swapped. Converting the looked-up value must give the same answer.
  EXPECT_EQ(GisGdipColor(clWindowText), GisGdipColor(windowText));
  EXPECT_EQ(GisGdipColor(clBtnFace) >> 24, 0xFFu);
}

TEST(GisGdip, RectanglesConvertAndRoundHalfToEven)
{
  // The platform rectangle holds edges and the GDI+ one holds sizes: 15 - 10 gives width 5 and 50
  // - 20 gives height 30.
  const GdiPlus::GpRect r = GisGdipRect({10, 20, 15, 50});
  EXPECT_EQ(r.X, 10);
  EXPECT_EQ(r.Width, 5);
  EXPECT_EQ(r.Height, 30);
  // The input is x, y, width, height. Edges are summed before rounding: 0.5 goes to 0, 1.5 to 2,
  // and both 0.5 + 2.0 and 1.5 + 1.0 are 2.5. Rounding halves up would give 1 for the left edge
  // and 3 for the last two.
  const TRect back = GisGdipRectFToRect({0.5f, 1.5f, 2.0f, 1.0f});
  EXPECT_EQ(back.Left, 0);
  EXPECT_EQ(back.Top, 2);
  EXPECT_EQ(back.Right, 2);  // 2.5 to even
  EXPECT_EQ(back.Bottom, 2); // 2.5 to even
}

TEST(GisGdip, AHatchBrushLeavesTheGroundShowingWhateverItsBackgroundColour)
{
  GraphicsOnBitmap target(20, 20, Qt::red);
  TGIS_GdipHatchBrush brush(gisGdipHatchStyleHorizontal, clBlue, clLime);
  ASSERT_EQ(brush.LastResult(), GdiPlus::Ok);
  target.Graphics->FillRectangle(&brush, 0, 0, 20, 20);
  target.Bitmap.Canvas();
  // The square has 400 pixels. Blue lines must be there, more than half of the square must stay
  // red, and the lime passed as background colour must not appear at all.
  EXPECT_GT(CountPixels(target.Image(), {0, 0, 255}), 20);
  EXPECT_GT(CountPixels(target.Image(), Red), 200) << "between the lines the red shows";
  EXPECT_EQ(CountPixels(target.Image(), {0, 255, 0}), 0);

  // A style that cannot be drawn yields a brush without a native object and a NotImplemented
  // status, so callers can test for either.
  TGIS_GdipHatchBrush wave(gisGdipHatchStyleWave, clBlue, clLime);
  EXPECT_EQ(wave.LastResult(), GdiPlus::NotImplemented);
  EXPECT_EQ(wave.Native(), nullptr);
}

TEST(GisGdip, FontsFallBackToTheGenericFamilyButKeepAMissingStyle)
{
  TGIS_GdipFont missing(QStringLiteral("No Such Family Here"), 10, 0, gisGdipUnitPoint);
  EXPECT_EQ(missing.GetLastStatus(), GdiPlus::Ok);
  // The fallback is the shared generic family itself, compared by pointer, and the font still
  // counts as successfully made.
  EXPECT_EQ(missing.FontFamily(), TGIS_GdipFontFamily::GenericSansSerif());
  EXPECT_NE(missing.Native(), nullptr);

  TGIS_GdipFont bold(QStringLiteral("Carteva Single Style"), 10, 1, gisGdipUnitPoint);
  // Here the family exists but has no bold face. That is an error and not a reason to fall back,
  // so the family is kept while no native font is made.
  EXPECT_EQ(bold.GetLastStatus(), GdiPlus::FontStyleNotFound);
  EXPECT_EQ(bold.GetLastStatus(), GdiPlus::Ok) << "the status is given once";
  ASSERT_NE(bold.FontFamily(), TGIS_GdipFontFamily::GenericSansSerif());
  EXPECT_FALSE(bold.FontFamily()->IsStyleAvailable(1));
  EXPECT_TRUE(bold.FontFamily()->IsStyleAvailable(0));
  EXPECT_EQ(bold.Native(), nullptr);
  EXPECT_EQ(bold.GetHeight(nullptr), 0.0f) << "a font that was not made answers 0";
  // The earlier status was already consumed, so this InvalidParameter comes from asking an unmade
  // font for its height.
  EXPECT_EQ(bold.GetLastStatus(), GdiPlus::InvalidParameter);

  // A negative size is accepted, and the resulting line height is still positive and larger than
  // 12.
  TGIS_GdipFont negative(QStringLiteral("Tahoma"), -12, 0, gisGdipUnitPoint);
  EXPECT_EQ(negative.GetLastStatus(), GdiPlus::Ok);
  EXPECT_EQ(negative.FontFamily()->GetLastStatus(), GdiPlus::Ok);
  EXPECT_GT(negative.GetHeight(nullptr), 12.0f);
}

TEST(GisGdip, FamiliesLookUpStandInsAndMeasureTheirCells)
{
  TGIS_GdipFontFamily tahoma(QStringLiteral("Tahoma"));
  EXPECT_EQ(tahoma.GetLastStatus(), GdiPlus::Ok);
  const int ascent = tahoma.GetCellAscent(0);
  const int descent = tahoma.GetCellDescent(0);
  EXPECT_GT(ascent, 3 * descent);
  TGIS_GdipFontFamily none(QStringLiteral("No Such Family Here"));
  EXPECT_EQ(none.GetLastStatus(), GdiPlus::FontFamilyNotFound);
  EXPECT_FALSE(none.IsStyleAvailable(0));
  // The FontFamilyNotFound status was taken by the read above. Querying a family that was not
  // found sets a new status, and the metric getters answer 0.
  EXPECT_EQ(none.GetLastStatus(), GdiPlus::InvalidParameter);
  EXPECT_EQ(none.GetCellAscent(0), 0);
}

TEST(GisGdip, ARegionFromAPlatformRegionConsumesIt)
{
  GraphicsOnBitmap target;
  HRGN handle = Gdi::CreateRectRgn(5, 5, 15, 25);
  // The region takes over the handle, so the test must not delete it afterwards. The handle
  // obtained later from GetHrgn is a separate loan and goes back through ReleaseHrgn.
  TGIS_GdipRegion region(handle);
  const TRect bounds = region.GetBounds(target.Graphics.get());
  EXPECT_EQ(bounds.Left, 5);
  EXPECT_EQ(bounds.Bottom, 25);
  HRGN back = region.GetHrgn(target.Graphics.get());
  ASSERT_NE(back, nullptr);
  // Right and bottom edges are exclusive: for a region ending at x 15 and y 25, the pixel (14, 24)
  // is the last one inside.
  EXPECT_TRUE(back->Region().contains(QPoint(14, 24)));
  EXPECT_FALSE(back->Region().contains(QPoint(15, 24)));
  region.ReleaseHrgn(back);

  TGIS_GdipRegion other({10, 5, 20, 25});
  // The two rectangles share x 10 to 15. Exclusive or removes that strip and leaves 5 to 10 and 15
  // to 20, so the bounds run from 5 to 20.
  region.XorEx(&other);
  EXPECT_EQ(region.GetBounds(target.Graphics.get()).Right, 20);
  std::unique_ptr<TGIS_GdipRegion> copy(region.Clone());
  EXPECT_EQ(copy->GetBounds(target.Graphics.get()).Left, 5);
}

// Exclusive or keeps exactly the ground covered an odd number of times, whether the rings come as
// rectangles, single winding outlines, or a path of two outlines filled by winding.
TEST(GisGdip, ExclusiveOrOfRingsKeepsTheGroundCoveredAnOddNumberOfTimes)
{
  GraphicsOnBitmap target;
  const auto ringPath = [](std::initializer_list<TRect> rings) {
    auto path = std::make_unique<TGIS_GdipGraphicsPath>(gisGdipFillModeWinding);
    for (const TRect &r : rings) {
      // Every outline runs in the same direction. Under winding fill an inner outline then raises
      // the count from 1 to 2 and cuts no hole, which is what the nested case depends on.
      const TPoint corners[] = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
      path->AddPolygon(corners);
    }
    return path;
  };
  // The temporary path is destroyed at the end of this statement, so the region must have taken
  // over the outline by then.
  TGIS_GdipRegion region(ringPath({{0, 0, 20, 10}}).get());
  TGIS_GdipRegion overlapping(ringPath({{10, 0, 30, 10}}).get());
  TGIS_GdipRegion inside({12, 2, 16, 8});
  // Two outlines filled by winding: the second, inside the first, adds nothing to it.
  TGIS_GdipRegion nested(ringPath({{24, 0, 36, 10}, {26, 2, 28, 8}}).get());
  region.XorEx(&overlapping);
  region.XorEx(&inside);
  region.XorEx(&nested);
  HRGN covered = region.GetHrgn(target.Graphics.get());
  ASSERT_NE(covered, nullptr);
  // The probes run along y 5, and each is in when an odd number of shapes covers it. At x 14 three
  // shapes overlap, so it is in. At x 27 the overlapping and nested shapes make two, so it is out;
  // had the inner outline cut a hole, only one would remain and the probe would be in.
  const struct { int x; bool in; } cases[] = {
      {5, true}, {11, false}, {14, true}, {22, true}, {25, false}, {27, false}, {32, true}, {37, false}};
  for (const auto &c : cases)
    EXPECT_EQ(covered->Region().contains(QPoint(c.x, 5)), c.in) << "x " << c.x;
  region.ReleaseHrgn(covered);
}

TEST(GisGdip, DrawLinesPassesAsManyPointsAsTheSpanHolds)
{
  GraphicsOnBitmap target;
  TGIS_GdipPen pen(clRed, 1);
  const TPoint points[] = {{2, 20}, {37, 20}};
  // The span is cut to one point although the array holds two, so the failure proves that the
  // count comes from the span.
  target.Graphics->DrawLines(&pen, std::span<const TPoint>(points, 1));
  EXPECT_EQ(target.Graphics->GetLastStatus(), GdiPlus::InvalidParameter) << "one point is no line";
  target.Graphics->DrawLines(&pen, points);
  EXPECT_EQ(target.Graphics->GetLastStatus(), GdiPlus::Ok);
  EXPECT_EQ(PixelAt(target.Image(), 20, 20), Red) << "a one-pixel line on whole coordinates covers whole pixels";
  EXPECT_EQ(PixelAt(target.Image(), 20, 19), White);

  target.Graphics->DrawLines(nullptr, points);
  EXPECT_EQ(target.Graphics->GetLastStatus(), GdiPlus::InvalidParameter);
  // A graphics made from a null image can still be called: drawing does nothing but set
  // InvalidParameter, and the second read shows that the status was cleared.
  TGIS_GdipGraphics unmade(static_cast<TGIS_GdipImage *>(nullptr));
  unmade.DrawLine(&pen, 0, 0, 5, 5);
  EXPECT_EQ(unmade.GetLastStatus(), GdiPlus::InvalidParameter);
  EXPECT_EQ(unmade.GetLastStatus(), GdiPlus::Ok);
}

TEST(GisGdip, MeasuresAreWholeNumbers)
{
  GraphicsOnBitmap target;
  TGIS_GdipFont font(QStringLiteral("DejaVu Sans"), 9.5f, 0, gisGdipUnitPoint);
  const TGIS_GdipSizeF size = target.Graphics->MeasureString(QStringLiteral("Measured text"), &font,
                                                             TGIS_GdipStringFormat::GenericTypographic());
  EXPECT_GT(size.Width, 40);
  EXPECT_EQ(size.Width, std::round(size.Width));
  EXPECT_EQ(size.Height, std::round(size.Height));
  // Without a font the measured size is zero and the error is left on the graphics, not thrown.
  const TGIS_GdipSizeF none = target.Graphics->MeasureString(QStringLiteral("x"), nullptr, nullptr);
  EXPECT_EQ(none.Width, 0);
  EXPECT_EQ(target.Graphics->GetLastStatus(), GdiPlus::InvalidParameter);
}

TEST(GisGdip, LockBitsLocksTheWholeBitmapAndNewBitmapsAreTransparent)
{
  TGIS_GdipBitmap bitmap(7, 3);
  ASSERT_EQ(bitmap.LastResult(), GdiPlus::Ok);
  EXPECT_EQ(bitmap.PixelFormat(), GdiPlus::PixelFormat32bppARGB);
  TGIS_GdipBitmapData data = bitmap.LockBits({0, 0, 7, 3}, GdiPlus::ImageLockModeRead | GdiPlus::ImageLockModeWrite,
                                             GdiPlus::PixelFormat32bppARGB);
  ASSERT_EQ(bitmap.LastResult(), GdiPlus::Ok);
  EXPECT_EQ(data.Width, 7u);
  EXPECT_EQ(data.Height, 3u);
  // Seven pixels of four bytes need 28 bytes; the stride may be larger because of padding.
  EXPECT_GE(data.Stride, 28);
  // The last row starts two strides down, which is why the stride is used and not 28. Within it,
  // pixel 6 starts at byte 24 and its alpha is the fourth byte, 27.
  const auto *row = static_cast<const std::uint8_t *>(data.Scan0) + 2 * data.Stride;
  EXPECT_EQ(row[6 * 4 + 3], 0) << "alpha of the last pixel";
  bitmap.UnlockBits(data);
  EXPECT_EQ(bitmap.LastResult(), GdiPlus::Ok);

  // The bitmap is 7 wide, so a width of 8 reaches one column too far. The earlier lock has been
  // given back, which leaves the rectangle as the cause of the failure.
  bitmap.LockBits({0, 0, 8, 3}, 3, GdiPlus::PixelFormat32bppARGB);
  EXPECT_EQ(bitmap.LastResult(), GdiPlus::InvalidParameter) << "beyond the bitmap";

  TGIS_GdipBitmap missing(QStringLiteral("/no/such/picture.png"));
  EXPECT_NE(missing.LastResult(), GdiPlus::Ok);
  EXPECT_EQ(missing.Native(), nullptr);
  EXPECT_EQ(missing.Width(), 0);
  EXPECT_EQ(missing.LastResult(), GdiPlus::InvalidParameter);
}

TEST(GisGdip, ARecordedMetafilePlaysBackAtTheOrigin)
{
  TGIS_GdipMetafile metafile(nullptr, {0, 0, 30, 30}, GdiPlus::MetafileFrameUnitPixel, GdiPlus::MetafileTypeEmfPlusOnly);
  ASSERT_EQ(metafile.LastResult(), GdiPlus::Ok);
  {
    // The inner scope destroys the recording graphics before playback, because a metafile is
    // complete only once the graphics recording into it is gone.
    TGIS_GdipGraphics recording(&metafile);
    TGIS_GdipSolidBrush brush(clRed);
    recording.FillRectangle(&brush, 5, 5, 10, 10);
  }
  GraphicsOnBitmap target(30, 30);
  target.Graphics->DrawImage(&metafile, 0, 0);
  EXPECT_EQ(target.Graphics->GetLastStatus(), GdiPlus::Ok);
  // The recorded rectangle keeps its offset of 5 when the metafile is drawn at 0, 0. QRect takes
  // position and size, so this is a 10 by 10 box.
  EXPECT_EQ(InkBox(target.Image(), White), QRect(5, 5, 10, 10));

  TGIS_GdipMetafile wmf(0, {}, false);
  EXPECT_EQ(wmf.LastResult(), GdiPlus::NotImplemented);
}

TEST(GisGdip, GraphicsOnABorrowedContextShareOnePainter)
{
  GraphicsOnBitmap target(40, 40);
  TGIS_GdipPen pen(clBlue, 3);
  target.Graphics->DrawLine(&pen, 5, 5, 35, 35);
  // While the context is lent out, drawing goes through it and a second request gets null. It must
  // be released before the graphics draws again.
  HDC dc = target.Graphics->GetHdc();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(target.Graphics->GetHdc(), nullptr) << "lent once";
  HBRUSH red = Gdi::CreateSolidBrush(RGB(255, 0, 0));
  // The rectangle covers x 2 to 9 and y 14 to 21, that is 8 by 8 or 64 pixels. Neither diagonal
  // touches it, so the exact count below would change only if its edges were blended.
  Gdi::FillRect(dc, {2, 14, 10, 22}, red);
  Gdi::DeleteObject(red);
  target.Graphics->ReleaseHdc(dc);
  target.Graphics->DrawLine(&pen, 5, 35, 35, 5);
  const QImage &image = target.Image();
  EXPECT_EQ(PixelAt(image, 5, 17), Red);
  EXPECT_EQ(CountPixels(image, Red), 64) << "the blit is not antialiased";
  int partial = 0;
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 40; ++y) {
      const Rgb p = PixelAt(image, x, y);
      // Blue blended with white keeps its blue byte at 255 while red falls between the extremes,
      // which marks an antialiased edge pixel.
      partial += p.B == 255 && p.R > 0 && p.R < 255;
    }
  EXPECT_GT(partial, 10) << "the lines after it are antialiased again";
}
