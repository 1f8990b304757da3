#include "platform/gdi/GdiBits.h"

#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiSurface.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Gdi {

namespace {

bool CompositionForRop3(std::uint32_t rop, QPainter::CompositionMode &mode)
{
  switch (rop) {
  case SRCCOPY: mode = QPainter::CompositionMode_Source; return true;
  case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; return true;
  case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; return true;
  default: return false;
  }
}

int PaletteEntries(const BITMAPINFOHEADER &header)
{
  return header.biClrUsed == 0 ? 256 : static_cast<int>(std::min<std::uint32_t>(header.biClrUsed, 256));
}

// The colours of an 8-bit bitmap's 256 indices: those beyond the palette's entries are black.
std::array<QRgb, 256> DibColours(const BITMAPINFO &info)
{
  const BITMAPINFOHEADER &header = info.bmiHeader;
  const auto *palette =
      reinterpret_cast<const RGBQUAD *>(reinterpret_cast<const std::uint8_t *>(&info) + header.biSize);
  const int entries = PaletteEntries(header);
  std::array<QRgb, 256> colours{};
  for (int index = 0; index < 256; ++index)
    colours[std::size_t(index)] = index < entries
                                      ? qRgb(palette[index].rgbRed, palette[index].rgbGreen, palette[index].rgbBlue)
                                      : qRgb(0, 0, 0);
  return colours;
}

// Writers of one pixel of a converted row: opaque 32-bit (RGB32), or three bytes blue, green, red
// (BGR888, the order of a 24-bit bitmap's own bytes).
struct TRgb32Pixels
{
  static constexpr int Bytes = 4;
  static void Put(std::uint8_t *out, int column, std::uint8_t blue, std::uint8_t green, std::uint8_t red)
  {
    reinterpret_cast<QRgb *>(out)[column] = qRgb(red, green, blue);
  }
  static void Put(std::uint8_t *out, int column, QRgb colour) { reinterpret_cast<QRgb *>(out)[column] = colour; }
};

struct TBgr888Pixels
{
  static constexpr int Bytes = 3;
  static void Put(std::uint8_t *out, int column, std::uint8_t blue, std::uint8_t green, std::uint8_t red)
  {
    std::uint8_t *pixel = out + 3 * static_cast<std::size_t>(column);
    pixel[0] = blue;
    pixel[1] = green;
    pixel[2] = red;
  }
  static void Put(std::uint8_t *out, int column, QRgb colour)
  {
    Put(out, column, std::uint8_t(qBlue(colour)), std::uint8_t(qGreen(colour)), std::uint8_t(qRed(colour)));
  }
};

// Columns [left, left + columns) of one bitmap row into a row of the image's pixels.
template <class Pixels>
void ConvertDibRow(const std::uint8_t *line, int bitCount, const std::array<QRgb, 256> &colours, int left,
                   int columns, std::uint8_t *out)
{
  // One loop a pixel format: the format is the same for every pixel of the bitmap.
  switch (bitCount) {
  case 8:
    for (int column = 0; column < columns; ++column)
      Pixels::Put(out, column, colours[line[left + column]]);
    break;
  case 24: {
    const std::uint8_t *pixel = line + 3 * static_cast<std::size_t>(left);
    if constexpr (Pixels::Bytes == 3) {
      std::memcpy(out, pixel, 3 * static_cast<std::size_t>(columns));
    } else {
      for (int column = 0; column < columns; ++column, pixel += 3)
        Pixels::Put(out, column, pixel[0], pixel[1], pixel[2]);
    }
    break;
  }
  default: {
    const std::uint8_t *pixel = line + 4 * static_cast<std::size_t>(left);
    for (int column = 0; column < columns; ++column, pixel += 4)
      Pixels::Put(out, column, pixel[0], pixel[1], pixel[2]);
    break;
  }
  }
}

// Rows [top, top + rows) and columns [left, left + columns) of the bitmap, counted top-down, into
// the top left of the image, which is at least that large and RGB32 or BGR888.
void ReadDib(const BITMAPINFO &info, const std::uint8_t *bits, int left, int top, int columns, int rows,
             QImage &image)
{
  const BITMAPINFOHEADER &header = info.bmiHeader;
  const int width = header.biWidth;
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  const bool bottomUp = header.biHeight > 0;
  const std::size_t stride = ((static_cast<std::size_t>(width) * header.biBitCount + 31) / 32) * 4;
  const std::array<QRgb, 256> colours = header.biBitCount == 8 ? DibColours(info) : std::array<QRgb, 256>{};
  const bool threeBytes = image.format() == QImage::Format_BGR888;
  for (int row = 0; row < rows; ++row) {
    const int dibRow = bottomUp ? height - 1 - (top + row) : top + row;
    const std::uint8_t *line = bits + stride * static_cast<std::size_t>(dibRow);
    std::uint8_t *out = image.scanLine(row);
    if (threeBytes)
      ConvertDibRow<TBgr888Pixels>(line, header.biBitCount, colours, left, columns, out);
    else
      ConvertDibRow<TRgb32Pixels>(line, header.biBitCount, colours, left, columns, out);
  }
}

QImage ReadDib(const BITMAPINFO &info, const std::uint8_t *bits, int left, int top, int columns, int rows)
{
  QImage image(columns, rows, QImage::Format_RGB32);
  if (!image.isNull())
    ReadDib(info, bits, left, top, columns, rows, image);
  return image;
}

// The pixel format strips of an unscaled bitmap take: the canvas image's own where a bitmap
// converts into it directly, so that the painter copies the strip's rows instead of converting
// every pixel a second time; RGB32 (which the painter also copies onto 32-bit images) otherwise.
QImage::Format DibStripFormat(HDC dc)
{
  const TSurface *surface = dc->Surface();
  const QImage *canvas = surface && !surface->IsRecording() ? surface->Image() : nullptr;
  return canvas && canvas->format() == QImage::Format_BGR888 ? QImage::Format_BGR888 : QImage::Format_RGB32;
}

// The image strips of unscaled bitmaps are converted into, kept for the thread's next drawing: a
// map's raster band goes over in many strips on every drawing, and an image of a strip's size made
// anew for each cost as much as the conversion.
QImage &DibStrip(QImage::Format format, int columns, int rows)
{
  thread_local QImage strip;
  if (strip.format() != format || strip.width() < columns || strip.height() < rows)
    strip = QImage(std::max(columns, strip.format() == format ? strip.width() : 0), rows, format);
  return strip;
}

// Rows a strip of an unscaled bitmap carries onto the device.
constexpr int DibStripRows = 64;

// True when a rectangle of the device context's painter covers the same number of device pixels:
// no transformation, or a move by whole pixels.
bool DrawsPixelForPixel(HDC dc)
{
  QPainter *painter = dc->PrepareBare();
  if (!painter)
    return false;
  const QTransform transform = painter->deviceTransform();
  if (transform.type() > QTransform::TxTranslate)
    return false;
  return transform.dx() == std::floor(transform.dx()) && transform.dy() == std::floor(transform.dy());
}

} // namespace

bool DibSupported(const BITMAPINFOHEADER &header, std::uint32_t usage)
{
  if (header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight == 0)
    return false;
  if (header.biSize < sizeof(BITMAPINFOHEADER))
    return false;
  switch (header.biBitCount) {
  case 8: return usage == DIB_RGB_COLORS;
  case 24:
  case 32: return true;
  default: return false;
  }
}

bool DrawImageRop(HDC dc, const QRect &dest, const QImage &image, const QRect &source, std::uint32_t rop)
{
  QPainter::CompositionMode mode;
  if (!dc || !CompositionForRop3(rop, mode))
    return false;
  QPainter *painter = dc->PrepareBare();
  if (!painter)
    return false;
  painter->setCompositionMode(mode);
  painter->drawImage(dest, image, source);
  return true;
}

int StretchDIBits(HDC dc, int destX, int destY, int destWidth, int destHeight, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void *bits, const BITMAPINFO *info, std::uint32_t usage, std::uint32_t rop)
{
  QPainter::CompositionMode mode;
  if (!dc || !bits || !info || !DibSupported(info->bmiHeader, usage) || !CompositionForRop3(rop, mode))
    return 0;
  if (srcWidth <= 0 || srcHeight <= 0 || destWidth == 0 || destHeight == 0)
    return 0;
  const BITMAPINFOHEADER &header = info->bmiHeader;
  const int width = header.biWidth;
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  // The source rectangle top-down; a bottom-up bitmap counts its y from the bottom row.
  const int srcTop = header.biHeight > 0 ? height - srcY - srcHeight : srcY;
  const QRect wanted(srcX, srcTop, srcWidth, srcHeight);
  const QRect clipped = wanted.intersected(QRect(0, 0, width, height));
  if (clipped.isEmpty())
    return 0;

  // The destination cut in proportion to what was clipped off the source.
  const double scaleX = static_cast<double>(destWidth) / srcWidth;
  const double scaleY = static_cast<double>(destHeight) / srcHeight;
  const double left = destX + (clipped.left() - wanted.left()) * scaleX;
  const double top = destY + (clipped.top() - wanted.top()) * scaleY;
  const double right = left + clipped.width() * scaleX;
  const double bottom = top + clipped.height() * scaleY;
  const QRect dest(QPoint(static_cast<int>(std::lround(std::min(left, right))),
                          static_cast<int>(std::lround(std::min(top, bottom)))),
                   QPoint(static_cast<int>(std::lround(std::max(left, right))) - 1,
                          static_cast<int>(std::lround(std::max(top, bottom))) - 1));
  if (dest.isEmpty())
    return 0;

  const auto *dib = static_cast<const std::uint8_t *>(bits);
  if (destWidth == srcWidth && destHeight == srcHeight && DrawsPixelForPixel(dc)) {
    // Unscaled onto pixels of the same size: every pixel lands on its own, so the bitmap goes over
    // in strips of rows, converted into a small picture that stays in the processor's cache
    // instead of one as large as the bitmap.
    QImage &strip = DibStrip(DibStripFormat(dc), clipped.width(), std::min(DibStripRows, clipped.height()));
    if (strip.isNull())
      return 0;
    for (int row = 0; row < clipped.height(); row += DibStripRows) {
      const int rows = std::min(DibStripRows, clipped.height() - row);
      ReadDib(*info, dib, clipped.left(), clipped.top() + row, clipped.width(), rows, strip);
      const QRect part(0, 0, clipped.width(), rows);
      if (!DrawImageRop(dc, QRect(dest.left(), dest.top() + row, dest.width(), rows), strip, part, rop))
        return 0;
    }
    return clipped.height();
  }
  QImage image = ReadDib(*info, dib, clipped.left(), clipped.top(), clipped.width(), clipped.height());
  if (destWidth < 0 || destHeight < 0)
    image = image.mirrored(destWidth < 0, destHeight < 0);
  if (!DrawImageRop(dc, dest, image, image.rect(), rop))
    return 0;
  return clipped.height();
}

bool StretchBlt(HDC dest, int destX, int destY, int destWidth, int destHeight, HDC source, int srcX, int srcY,
                int srcWidth, int srcHeight, std::uint32_t rop)
{
  if (!dest || !source || !source->Surface() || destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
    return false;
  TSurface *surface = source->Surface();
  surface->End();
  const QImage *image = surface->Image();
  if (!image || image->isNull())
    return false;
  // Callers count in logical pixels; a surface made for a screen with a higher device-pixel ratio
  // holds its picture in physical ones.
  const QRect sourceRect = surface->PhysicalRect(QRect(srcX, srcY, srcWidth, srcHeight));
  const QRect destRect(destX, destY, destWidth, destHeight);
  // Another surface is read in place (a window showing its cached picture copies megabytes on
  // every repaint). A blit within one surface reads a copy of what was there before it, and so
  // does one reaching beyond the source, whose pixels outside it are copied as zeros.
  if (dest->Surface() != surface && image->rect().contains(sourceRect))
    return DrawImageRop(dest, destRect, *image, sourceRect, rop);
  const QImage pixels = image->copy(sourceRect);
  return DrawImageRop(dest, destRect, pixels, pixels.rect(), rop);
}

bool BitBlt(HDC dest, int destX, int destY, int width, int height, HDC source, int srcX, int srcY, std::uint32_t rop)
{
  return StretchBlt(dest, destX, destY, width, height, source, srcX, srcY, width, height, rop);
}

} // namespace Gdi
