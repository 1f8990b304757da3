#include "platform/gdi/GdiBits.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiSurface.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// Unscaled bitmaps go onto the canvas in strips converted into the canvas's own pixel layout where
// it has one the bitmap converts into directly: every kind of bitmap, either row order, onto every
// kind of canvas gives the bitmap's colours, and nothing outside the destination changes.

namespace {

// A bitmap's header with room for a palette of 256 entries after it.
struct TDibWithPalette
{
  BITMAPINFOHEADER Header;
  RGBQUAD Palette[256];

  TDibWithPalette(int width, int height, int bits)
  {
    std::memset(this, 0, sizeof(*this));
    Header.biSize = sizeof(BITMAPINFOHEADER);
    Header.biWidth = width;
    Header.biHeight = height;
    Header.biPlanes = 1;
    Header.biBitCount = static_cast<std::uint16_t>(bits);
    // Index i is the colour (i, 255 - i, i / 2); beyond 200 entries, black.
    Header.biClrUsed = bits == 8 ? 200 : 0;
    for (int i = 0; i < 256; ++i)
      Palette[i] = {std::uint8_t(i / 2), std::uint8_t(255 - i), std::uint8_t(i), 0};
  }
  const BITMAPINFO *Info() const { return reinterpret_cast<const BITMAPINFO *>(this); }
};

// The colour of the pixel at (x, y), y counted from the top, that a bitmap of the test holds.
QRgb DibColour(int bits, int x, int y)
{
  const int index = (x * 7 + y * 13) % 256;
  if (bits == 8)
    return index < 200 ? qRgb(index, 255 - index, index / 2) : qRgb(0, 0, 0);
  return qRgb((x * 5) % 256, (y * 3) % 256, (x + y) % 256);
}

// The bitmap's bytes: rows padded to four bytes, bottom-up for a positive height.
std::vector<std::uint8_t> DibBits(const BITMAPINFOHEADER &header)
{
  const int width = header.biWidth;
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  const int bytes = header.biBitCount / 8;
  const std::size_t stride = (static_cast<std::size_t>(width) * bytes + 3) / 4 * 4;
  std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(height), 0xEE);
  for (int y = 0; y < height; ++y) {
    std::uint8_t *row = bits.data() + stride * static_cast<std::size_t>(header.biHeight > 0 ? height - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      std::uint8_t *pixel = row + static_cast<std::size_t>(x) * bytes;
      if (bytes == 1) {
        pixel[0] = std::uint8_t((x * 7 + y * 13) % 256);
        continue;
      }
      const QRgb colour = DibColour(header.biBitCount, x, y);
      pixel[0] = std::uint8_t(qBlue(colour));
      pixel[1] = std::uint8_t(qGreen(colour));
      pixel[2] = std::uint8_t(qRed(colour));
      if (bytes == 4)
        pixel[3] = 0x11;
    }
  }
  return bits;
}

} // namespace

TEST(GdiDibBits, UnscaledBitmapsOfEveryKindKeepTheirColoursOnEveryCanvas)
{
  // Wider than a strip is tall and taller than one strip, with a width whose rows need padding.
  constexpr int Width = 75;
  constexpr int Height = 150;
  const QImage::Format canvases[] = {QImage::Format_BGR888, QImage::Format_RGB32, QImage::Format_ARGB32,
                                     QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888};
  const int kinds[] = {8, 24, 32};
  for (const QImage::Format format : canvases) {
    for (const int bits : kinds) {
      for (const int direction : {1, -1}) {
        TDibWithPalette dib(Width, direction * Height, bits);
        const std::vector<std::uint8_t> bytes = DibBits(dib.Header);
        QImage canvas(Width + 10, Height + 10, format);
        canvas.fill(Qt::white);
        {
          Gdi::TSurface surface(&canvas);
          HDC dc = Gdi::CreateDC(&surface);
          // The bitmap's columns 5.. and rows 2.. (from the top) at (3, 4).
          const int srcTop = 2;
          const int rows = Height - srcTop;
          const int srcY = direction > 0 ? 0 : srcTop;
          EXPECT_EQ(Gdi::StretchDIBits(dc, 3, 4, Width - 5, rows, 5, srcY, Width - 5, rows, bytes.data(), dib.Info(),
                                       DIB_RGB_COLORS, SRCCOPY),
                    rows);
          Gdi::DeleteDC(dc);
        }
        int wrong = 0;
        for (int y = 0; y < canvas.height(); ++y) {
          for (int x = 0; x < canvas.width(); ++x) {
            const bool inside = x >= 3 && x < 3 + Width - 5 && y >= 4 && y < 4 + Height - 2;
            const QRgb expected = inside ? DibColour(bits, x - 3 + 5, y - 4 + 2) : qRgb(255, 255, 255);
            if (canvas.pixel(x, y) != expected && wrong++ < 3)
              ADD_FAILURE() << "canvas format " << format << ", " << bits << " bits, direction " << direction
                            << ": pixel (" << x << ", " << y << ") is " << std::hex << canvas.pixel(x, y)
                            << " instead of " << expected;
          }
        }
      }
    }
  }
}
