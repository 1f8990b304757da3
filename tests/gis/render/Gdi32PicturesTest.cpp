/*
 * Feeds pictures, raw device-independent bitmaps and metafiles to the drawing canvas and compares
 * the resulting pixels. The StretchDIBits tests build a header with DibInfo and lay out the rows
 * by hand, so row order, padding, palette limits and raster operations can each be worked out from
 * the bytes. The others cover colour keying, rotation, recording and replay, the factory
 * functions, and empty or null pictures, which have to leave the target untouched.
 */
#include "tests/gis/render/CanvasOnBitmap.h"
#include "tests/support/CapturedMessages.h"
#include "tests/support/ImageProbes.h"

#include "gis/core/GisMetafile.h"
#include "gis/render/GisBitmapEditable.h"
#include "gis/render/GisGdiFactories.h"
#include "platform/vcl/Canvas.h"

#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {


// A bitmap info with room for a palette of up to 256 entries after the header.
struct DibInfo
{
  BITMAPINFOHEADER Header;
  RGBQUAD Palette[256];

  DibInfo(int width, int height, int bits, std::uint32_t paletteEntries = 0)
  {
    // Zeroing the whole object also sets biCompression to 0, meaning uncompressed, and makes unset
    // palette entries black.
    std::memset(this, 0, sizeof(*this));
    Header.biSize = sizeof(BITMAPINFOHEADER);
    Header.biWidth = width;
    // A positive height means that the rows are stored bottom-up.
    Header.biHeight = height;
    Header.biPlanes = 1;
    Header.biBitCount = static_cast<std::uint16_t>(bits);
    // Zero stands for a full palette at 8 bits or fewer, so a shorter palette has to give its
    // count here.
    Header.biClrUsed = paletteEntries;
  }
  // The cast works because the palette follows the header directly, as in BITMAPINFO. A field
  // placed before or between them would break it.
  BITMAPINFO &Info() { return *reinterpret_cast<BITMAPINFO *>(this); }
};

// A 3 by 2 bottom-up 24-bit DIB, rows padded to 12 bytes: the bottom row (stored first) red, green,
// blue; the top row white, black, grey.
std::vector<std::uint8_t> ThreeByTwoBits()
{
  // Each pixel is stored blue, green, red. The three pixels take 9 bytes, and the padding is 0xEE
  // so that it would show up as a light grey if it were read as a pixel.
  return {
      0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xEE, 0xEE, 0xEE,
      0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x80, 0x80, 0xEE, 0xEE, 0xEE,
  };
}

} // namespace

TEST(TGIS_GDI32Pictures, StretchDIBitsDrawsBottomUpRowsFromTheBottom)
{
  CanvasOnBitmap target(6, 4);
  DibInfo info(3, 2, 24);
  const std::vector<std::uint8_t> bits = ThreeByTwoBits();
  // The return value is the number of source rows drawn.
  EXPECT_EQ(target.Canvas->StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, bits.data(), info.Info(), DIB_RGB_COLORS, SRCCOPY),
            2);
  // The row stored first ends up lowest on the target, at y = 1.
  EXPECT_EQ(PixelAt(target.Image(), 0, 1), Red);
  EXPECT_EQ(PixelAt(target.Image(), 1, 1), (Rgb{0, 255, 0}));
  EXPECT_EQ(PixelAt(target.Image(), 2, 1), Blue);
  EXPECT_EQ(PixelAt(target.Image(), 0, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(PixelAt(target.Image(), 1, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(target.Image(), 2, 0), (Rgb{128, 128, 128}));

  // Stretched twice as large: each source pixel becomes a 2 by 2 block.
  CanvasOnBitmap doubled(6, 4);
  doubled.Canvas->StretchDIBits(0, 0, 6, 4, 0, 0, 3, 2, bits.data(), info.Info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(PixelAt(doubled.Image(), 5, 3), Blue);
  EXPECT_EQ(PixelAt(doubled.Image(), 0, 2), Red);
  // Target column 3 comes from source column 3 / 2 = 1, the black pixel of the top row.
  EXPECT_EQ(PixelAt(doubled.Image(), 3, 0), (Rgb{0, 0, 0}));
}

TEST(TGIS_GDI32Pictures, StretchDIBitsReadsPalettesAndMapsIndicesBeyondThemToBlack)
{
  DibInfo info(3, 2, 8, 2);
  info.Palette[0] = {0x00, 0x00, 0xFF, 0}; // red
  info.Palette[1] = {0xFF, 0x00, 0x00, 0}; // blue
  // The entry is filled with green although the header counts two, so reading past the count would
  // give green where black is expected.
  info.Palette[5] = {0x00, 0xFF, 0x00, 0}; // beyond the two entries in use
  // Rows of 3 bytes padded to 4; the bottom row first.
  const std::uint8_t bits[] = {0, 1, 5, 0xAA, 1, 0, 1, 0xAA};
  CanvasOnBitmap target(3, 2);
  EXPECT_EQ(target.Canvas->StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, bits, info.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(PixelAt(target.Image(), 0, 1), Red);
  EXPECT_EQ(PixelAt(target.Image(), 1, 1), Blue);
  EXPECT_EQ(PixelAt(target.Image(), 2, 1), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(target.Image(), 0, 0), Blue);
}

TEST(TGIS_GDI32Pictures, StretchDIBitsCombinesWithAndAndOr)
{
  DibInfo info(1, 1, 32);
  const std::uint8_t bits[] = {0xFF, 0x3C, 0x3C, 0x00}; // red $3C, green $3C, blue $FF
  const struct {
    std::uint32_t Rop;
    Rgb Result;
  } cases[] = {
      {SRCAND, {0x30, 0x0C, 0x55}},
      {SRCPAINT, {0xFC, 0x3F, 0xFF}},
      {SRCCOPY, {0x3C, 0x3C, 0xFF}},
  };
  // The target starts as F0, 0F, 55 for red, green and blue. For red, 3C and F0 give 30 with the
  // and operation and FC with the or.
  for (const auto &c : cases) {
    CanvasOnBitmap target(2, 2, QColor(0xF0, 0x0F, 0x55));
    target.Canvas->StretchDIBits(0, 0, 1, 1, 0, 0, 1, 1, bits, info.Info(), DIB_RGB_COLORS, c.Rop);
    EXPECT_EQ(PixelAt(target.Image(), 0, 0), c.Result) << std::hex << c.Rop;
    // A pixel outside the one-pixel destination shows that the raster operation doesn't spread.
    EXPECT_EQ(PixelAt(target.Image(), 1, 1), (Rgb{0xF0, 0x0F, 0x55}));
  }
}

TEST(TGIS_GDI32Pictures, StretchDIBitsReadsOnlyWhatItsHeaderDescribes)
{
  DibInfo info(3, 2, 24);
  const std::vector<std::uint8_t> bits = ThreeByTwoBits();
  // A source rectangle three times the bitmap's width: only the bitmap's part is read, and drawn
  // at the scale asked for (2 pixels a source pixel).
  CanvasOnBitmap wide(20, 4);
  // Source rows are counted from the bottom here, so row 0 is the one holding red, green and blue.
  // Nine columns drawn over 18 make the scale 2, and the three real columns fill target columns 0
  // to 5.
  EXPECT_EQ(wide.Canvas->StretchDIBits(0, 0, 18, 2, 0, 0, 9, 1, bits.data(), info.Info(), DIB_RGB_COLORS, SRCCOPY),
            1);
  EXPECT_EQ(RowPattern(wide.Image(), 0, 0, 9, Red), "##........");
  EXPECT_EQ(RowPattern(wide.Image(), 0, 0, 9, Blue), "....##....");
  EXPECT_EQ(PixelAt(wide.Image(), 7, 0), (Rgb{255, 255, 255})) << "nothing beyond the bitmap";

  CanvasOnBitmap outside(4, 4);
  // The source rectangle starts at (5, 5), wholly outside the 3 by 2 bitmap, so no row is drawn.
  EXPECT_EQ(outside.Canvas->StretchDIBits(0, 0, 2, 2, 5, 5, 2, 2, bits.data(), info.Info(), DIB_RGB_COLORS, SRCCOPY),
            0);
}

TEST(TGIS_GDI32Pictures, UnsupportedBitmapInfosDrawNothingAndAreLogged)
{
  const std::vector<std::uint8_t> bits(64, 0x00);
  DibInfo sixteen(3, 2, 16);
  DibInfo compressed(3, 2, 8);
  // Compression 1 is run-length coding for 8-bit bitmaps.
  compressed.Header.biCompression = 1;
  for (DibInfo *info : {&sixteen, &compressed}) {
    // The capture is made anew for each bitmap, so one message is expected from each and none
    // carries over.
    CapturedMessages log("carteva.gis");
    CanvasOnBitmap target(4, 4);
    EXPECT_EQ(target.Canvas->StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, bits.data(), info->Info(), DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(PixelAt(target.Image(), 0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(log.Messages().size(), 1);
  }
}

TEST(TGIS_GDI32Pictures, StretchDrawKeysOutTheNoColourBackground)
{
  TBitmap picture(10, 10, pf24bit);
  QImage &pixels = picture.ImageForWriting();
  // This colour marks the picture's background; StretchDraw leaves such pixels out and the red
  // target shows through.
  pixels.fill(QColor(0x16, 0x08, 0x01)); // $10816
  for (int y = 3; y < 7; ++y)
    for (int x = 3; x < 7; ++x)
      pixels.setPixelColor(x, y, Qt::blue);

  CanvasOnBitmap target(40, 40, Qt::red);
  // The picture is drawn twice as large, so its blue square, columns 3 to 6, covers target columns
  // 16 to 23.
  target.Canvas->StretchDraw({10, 10, 30, 30}, &picture);
  EXPECT_EQ(PixelAt(target.Image(), 11, 11), Red);
  EXPECT_EQ(PixelAt(target.Image(), 20, 20), Blue);
  EXPECT_EQ(PixelAt(target.Image(), 28, 28), Red);

  CanvasOnBitmap simple(40, 40, Qt::red);
  simple.Canvas->StretchDrawSimple({10, 10, 30, 30}, &picture);
  EXPECT_EQ(PixelAt(simple.Image(), 11, 11), (Rgb{0x16, 0x08, 0x01})) << "plain stretch-draw keys nothing";
}

TEST(TGIS_GDI32Pictures, DrawSymbolTurnsThePictureAboutItsAnchor)
{
  TBitmap picture(10, 4, pf24bit);
  picture.ImageForWriting().fill(Qt::blue);
  CanvasOnBitmap target(40, 40);
  // A 10 by 4 picture centred on (20, 20), a quarter turn clockwise: 4 wide and 10 high.
  const double angle = 3.14159265358979 / 2;
  const int x = 20;
  const int y = 20;
  // DrawSymbol takes the rotation together with a shift that keeps the anchor in place. A quarter
  // turn sends (20, 20) to (-20, 20), so the shift has to be dx = 40 and dy = 0 to bring it back.
  const int dx = static_cast<int>(std::lround(x - x * std::cos(angle) + y * std::sin(angle)));
  const int dy = static_cast<int>(std::lround(y - x * std::sin(angle) - y * std::cos(angle)));
  target.Canvas->DrawSymbol({15, 18, 25, 22}, &picture, false, angle, dx, dy);
  EXPECT_EQ(InkBox(target.Image(), {255, 255, 255}), QRect(18, 15, 4, 10));
}

TEST(TGIS_GDI32Pictures, AMetafileCanvasClipsToTheLargestCoordinate)
{
  TGIS_Metafile metafile;
  metafile.SetWidth(50);
  metafile.SetHeight(40);
  const std::unique_ptr<TGIS_GDI> canvas = CreateGdiOnMetafile(gisGDI32, &metafile);
  ASSERT_TRUE(canvas);
  const TRect clip = canvas->ClipRect();
  EXPECT_EQ(clip.Left, 0);
  EXPECT_EQ(clip.Top, 0);
  // A recording has no pixel surface to bound it, so the clip runs to the largest 16-bit
  // coordinate and not to the 50 by 40 size set above.
  EXPECT_EQ(clip.Right, 32767);
  EXPECT_EQ(clip.Bottom, 32767);
  canvas->SetClip({5, 5, 20, 10});
  EXPECT_EQ(canvas->ClipRect().Right, 20);
  canvas->Brush()->SetColor(clRed);
  canvas->FillRect({0, 0, 50, 40});
  // The recording is finished here, before it is played back into the image below.
  metafile.PostCanvas();
  QImage replay(50, 40, QImage::Format_BGR888);
  replay.fill(Qt::white);
  {
    QPainter painter(&replay);
    painter.drawPicture(0, 0, *metafile.Metafile());
  }
  // The clip's far edges are left out: columns 5 to 19 and rows 5 to 9. The fill asked for the
  // whole 50 by 40.
  EXPECT_EQ(InkBox(replay, {255, 255, 255}), QRect(5, 5, 15, 5)) << "the recording holds the clipped fill";
}

TEST(TGIS_GDI32Pictures, FactoriesGiveTheBackEndOrNil)
{
  // With a null bitmap the canvas makes one of its own, which gets its size afterwards.
  const std::unique_ptr<TGIS_GDI> own = CreateGdiOnBitmap(gisGDI32, nullptr);
  ASSERT_TRUE(own);
  ASSERT_NE(own->GetBitmap(), nullptr);
  own->SetBitmapWidth(8);
  own->SetBitmapHeight(6);
  TGIS_BitmapEditable editable(own->InternalBitmap());
  EXPECT_EQ(editable.BytesPerPixel(), 4) << "the canvas's own bitmap is a 32-bit surface";
  EXPECT_EQ(editable.Width(), 8);
  EXPECT_EQ(editable.Height(), 6);
  EXPECT_FALSE(editable.Transparent());
  ASSERT_NE(editable.GetScanline(5), nullptr);
  // Rows run from 0 to 5, and a row past the end gives null.
  EXPECT_EQ(editable.GetScanline(6), nullptr);
  // The scanline points into the canvas's own pixels, so a byte written here shows in the image
  // without any further call.
  editable.GetScanline(0)[2] = 0xFF; // red of the first pixel
  EXPECT_EQ(PixelAt(own->GetBitmap()->Image(), 0, 0).R, 255);

  EXPECT_TRUE(CreateGdiUnbound(gisGDI32));
  EXPECT_TRUE(CreateGdiOnOwnBitmap(gisGDI32));
  // A type that has no back end gives an empty pointer, which callers have to test for.
  EXPECT_FALSE(CreateGdiOnOwnBitmap(static_cast<TGIS_GdiType>(7)));
  EXPECT_FALSE(CreateGdiOnCanvas(static_cast<TGIS_GdiType>(2), nullptr));
  EXPECT_FALSE(CreateGdiOnDC(static_cast<TGIS_GdiType>(2), nullptr, 96));
  EXPECT_FALSE(CreateGdiOnMetafile(static_cast<TGIS_GdiType>(2), nullptr));

  TBitmap bitmap(10, 10, pf24bit);
  const std::unique_ptr<TGIS_GDI> onCanvas = CreateGdiOnCanvas(gisGDI32, bitmap.Canvas());
  EXPECT_EQ(onCanvas->Canvas(), bitmap.Canvas());
  EXPECT_EQ(onCanvas->Font()->PixelsPerInch(), 96);
  const std::unique_ptr<TGIS_GDI> onDc = CreateGdiOnDC(gisGDI32, bitmap.Canvas()->Handle(), 300);
  // The resolution passed with the device context reaches the font; the canvas made from a
  // bitmap's canvas has 96.
  EXPECT_EQ(onDc->Font()->PixelsPerInch(), 300);
  EXPECT_EQ(onDc->Handle(), bitmap.Canvas()->Handle());
}

TEST(TGIS_GDI32Pictures, EmptyPicturesAndNilsDrawNothing)
{
  CanvasOnBitmap target(20, 20);
  TBitmap empty;
  target.Canvas->StretchDraw({0, 0, 10, 10}, &empty);
  target.Canvas->StretchDraw({0, 0, 10, 10}, nullptr);
  // The casts on null here and below pick one of the Draw overloads.
  target.Canvas->Draw(0, 0, static_cast<TGraphic *>(nullptr));
  target.Canvas->DrawSymbol({0, 0, 10, 10}, nullptr, false, 0, 0, 0);
  target.Canvas->Print(0, 0, nullptr);
  target.Canvas->Draw(0, 0, static_cast<TGIS_Metafile *>(nullptr), clRed);
  target.Canvas->TextOut(0, 0, QString());
  // A null box means that no pixel differs from white after all these calls.
  EXPECT_TRUE(InkBox(target.Image(), {255, 255, 255}).isNull());
}

TEST(TGIS_GDI32Pictures, StretchDIBitsUnscaledPutsEveryPixelInPlaceAcrossManyRows)
{
  // A bitmap of many rows (more than one strip of them) drawn at its size, part of it from the
  // middle, with each raster operation: every pixel meets its own destination pixel.
  constexpr int Width = 33, Height = 150;
  DibInfo info(Width, Height, 24);
  // Rows are padded to a multiple of four bytes: 33 pixels take 99, so the stride is 100.
  const int stride = (3 * Width + 3) / 4 * 4;
  std::vector<std::uint8_t> bits(std::size_t(stride) * Height, 0xEE);
  // Top-down row y is stored at Height - 1 - y: blue x * 7, green y, red (x + y) * 3.
  const auto sourceAt = [](int x, int y) { return Rgb{(x + y) * 3 % 256, y, x * 7}; };
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      std::uint8_t *pixel = bits.data() + std::size_t(Height - 1 - y) * stride + 3 * x;
      const Rgb color = sourceAt(x, y);
      pixel[0] = std::uint8_t(color.B);
      pixel[1] = std::uint8_t(color.G);
      pixel[2] = std::uint8_t(color.R);
    }
  const Rgb background{0xF0, 0x0F, 0x55};
  const struct {
    std::uint32_t Rop;
    // Each function repeats its raster operation on one channel, source first and destination
    // second.
    int (*Combine)(int, int);
  } cases[] = {
      {SRCCOPY, [](int s, int) { return s; }},
      {SRCAND, [](int s, int d) { return s & d; }},
      {SRCPAINT, [](int s, int d) { return s | d; }},
  };
  // Rows 10 to 129 from the bottom are top-down rows 20 to 139.
  constexpr int Left = 5, Top = 3, Rows = 120, FirstRow = 20;
  for (const auto &c : cases) {
    CanvasOnBitmap target(50, 130, QColor(background.R, background.G, background.B));
    // The source offset of 10 counts from the bottom, hence the different FirstRow for the
    // top-down formula. The call neither scales nor starts at the target's corner.
    EXPECT_EQ(target.Canvas->StretchDIBits(Left, Top, Width, Rows, 0, 10, Width, Rows, bits.data(), info.Info(),
                                           DIB_RGB_COLORS, c.Rop),
              Rows);
    int wrong = 0;
    for (int y = 0; y < target.Image().height(); ++y)
      for (int x = 0; x < target.Image().width(); ++x) {
        // Pixels outside the drawn area must keep the background, so the margins are checked as
        // well.
        Rgb expected = background;
        if (x >= Left && x < Left + Width && y >= Top && y < Top + Rows) {
          const Rgb source = sourceAt(x - Left, y - Top + FirstRow);
          expected = {c.Combine(source.R, background.R), c.Combine(source.G, background.G),
                      c.Combine(source.B, background.B)};
        }
        // Mismatches are counted so that a failure gives one message and not up to 6500, one for
        // each pixel.
        wrong += !(PixelAt(target.Image(), x, y) == expected);
      }
    EXPECT_EQ(wrong, 0) << std::hex << c.Rop;
  }
}
