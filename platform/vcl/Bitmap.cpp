/*
 * Keeps an image, the logical size asked for and a drawing surface that points at the image. The
 * canvas, made on first request, paints through that surface and may leave a painter open on it,
 * so the methods that replace, convert or hand out the pixels end the drawing first. Keying
 * changes no stored pixels: drawing a transparent bitmap works on a keyed copy.
 */
#include "platform/vcl/Bitmap.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/vcl/Canvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QImage::Format QtImageFormat(TPixelFormat format)
{
  switch (format) {
  case pf32bit: return QImage::Format_ARGB32;
  case pfDevice: return QImage::Format_RGB32;
  default: return QImage::Format_BGR888;
  }
}

QImage KeyedImage(const QImage &image, TColor key)
{
  QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
  // TColor has red in its low byte and QRgb has it in bits 16 to 23, so a key of 0x0000FF becomes
  // 0xFF0000. Alpha is masked off and takes no part in the match.
  const QRgb keyRgb = qRgb(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF) & 0xFFFFFF;
  for (int y = 0; y < keyed.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x)
      if ((line[x] & 0xFFFFFF) == keyRgb)
        line[x] = 0;
  }
  return keyed;
}

// The surface gets the address of the base class's FImage, so later methods assign into that
// object and never replace it by another.
TBitmap::TBitmap() : FSurface(std::make_unique<Gdi::TSurface>(&FImage))
{
  FKind = gkBitmap;
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) : TBitmap()
{
  // Set first, because SetSize makes the image in this format.
  FPixelFormat = format;
  SetSize(width, height);
}

TBitmap::~TBitmap()
{
  // The canvas works on the surface and goes before it; the painter is ended while the image still
  // exists.
  FCanvas.reset();
  EndDrawing();
}

void TBitmap::EndDrawing() const
{
  FSurface->End();
}

void TBitmap::Assign(const TBitmap &source)
{
  if (&source == this)
    return;
  EndDrawing();
  source.EndDrawing();
  FImage = source.FImage;
  FWidth = source.FWidth;
  FHeight = source.FHeight;
  FPixelFormat = source.FPixelFormat;
  FTransparentMode = source.FTransparentMode;
  FTransparentColor = source.FTransparentColor;
  SetTransparent(source.Transparent());
  FModified = true;
}

void TBitmap::Assign(const QImage &image)
{
  EndDrawing();
  // Format_RGB32 would lose the alpha, so the format changes before the conversion.
  if (FPixelFormat == pfDevice && image.hasAlphaChannel())
    FPixelFormat = pf32bit;
  FImage = image.isNull() ? QImage() : image.convertToFormat(QtImageFormat(FPixelFormat));
  FWidth = FImage.width();
  FHeight = FImage.height();
  FModified = true;
}

int TBitmap::Width() const
{
  return FWidth;
}

int TBitmap::Height() const
{
  return FHeight;
}

void TBitmap::SetWidth(int value)
{
  SetSize(value, Height());
}

void TBitmap::SetHeight(int value)
{
  SetSize(Width(), value);
}

void TBitmap::SetSize(int width, int height)
{
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight)
    return;
  EndDrawing();
  FWidth = width;
  FHeight = height;
  // The size is kept even without an image: on an empty bitmap SetWidth(10) only notes the 10, and
  // SetHeight(20) then makes a 10 by 20 image.
  if (width == 0 || height == 0) {
    FImage = QImage();
    return;
  }
  // An image made for a high-density screen keeps its ratio: the size is the logical one.
  const double ratio = FImage.isNull() ? 1.0 : FImage.devicePixelRatio();
  QImage resized(int(std::lround(width * ratio)), int(std::lround(height * ratio)), QtImageFormat(FPixelFormat));
  resized.setDevicePixelRatio(ratio);
  resized.fill(Qt::white);
  if (!FImage.isNull()) {
    QPainter copy(&resized);
    // Source mode puts the old pixels in place of the white, alpha included, where the default
    // mode would blend translucent ones with it.
    copy.setCompositionMode(QPainter::CompositionMode_Source);
    copy.drawImage(0, 0, FImage);
  }
  FImage = resized;
  FModified = true;
}

void TBitmap::SetPixelFormat(TPixelFormat value)
{
  if (value == FPixelFormat)
    return;
  EndDrawing();
  FPixelFormat = value;
  if (!FImage.isNull() && FImage.format() != QtImageFormat(value))
    FImage = FImage.convertToFormat(QtImageFormat(value));
}

std::uint8_t *TBitmap::ScanLine(int row)
{
  // Rows are physical ones: at ratio 2 a bitmap of height 10 has rows 0 to 19.
  if (row < 0 || row >= FImage.height())
    return nullptr;
  EndDrawing();
  return FImage.scanLine(row);
}

const QImage &TBitmap::Image() const
{
  EndDrawing();
  return FImage;
}

QImage &TBitmap::ImageForWriting()
{
  EndDrawing();
  return FImage;
}

TCanvas *TBitmap::Canvas()
{
  if (!FCanvas)
    FCanvas = std::make_unique<TCanvas>(FSurface.get());
  return FCanvas.get();
}

HBITMAP TBitmap::Handle() const
{
  return Gdi::BitmapHandle(FSurface.get());
}

TColor TBitmap::TransparentColor() const
{
  // Without pixels to sample, even tmAuto answers with the stored colour.
  if (FTransparentMode == tmFixed || FImage.isNull())
    return FTransparentColor;
  EndDrawing();
  const QRgb pixel = FImage.pixel(0, FImage.height() - 1);
  return qRed(pixel) | (qGreen(pixel) << 8) | (qBlue(pixel) << 16);
}

void TBitmap::SetTransparentColor(TColor value)
{
  FTransparentColor = value;
  FTransparentMode = tmFixed;
}

void TBitmap::Draw(QPainter &painter, const QRect &target) const
{
  if (target.isEmpty() || FImage.isNull())
    return;
  EndDrawing();
  if (Transparent())
    painter.drawImage(target, KeyedImage(FImage, TransparentColor()));
  else
    painter.drawImage(target, FImage, FImage.rect());
}
