#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/PixelFormat.h"
#include "platform/vcl/Graphic.h"

#include <cstdint>
#include <memory>

class TCanvas;
namespace Gdi {
class TSurface;
}

enum TBitmapHandleType { bmDIB, bmDDB };
enum TTransparentMode { tmAuto, tmFixed };

// A platform bitmap: an image, its pixel format and a canvas drawing on it. Bitmaps of the
// device's format are Format_RGB32, the layout of the screen and the one Qt draws on fastest (the
// drawing surfaces: caches, tiles and scratches); 24-bit ones are Format_BGR888, 32-bit ones
// Format_ARGB32; other pixel formats are kept as a value but stored as 24 bits. The canvas's
// painter is ended before the pixels are touched directly (ScanLine, Image), resized, converted or
// copied.
class TBitmap : public TGraphic
{
public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = pf24bit);
  ~TBitmap() override;

  // A copy of the other bitmap's pixels, format and transparency.
  void Assign(const TBitmap &source);
  // The image converted to this bitmap's format (32 bits when the image has alpha and the format
  // is the device's).
  void Assign(const QImage &image);

  int Width() const override;
  int Height() const override;
  void SetWidth(int value);
  void SetHeight(int value);
  // Keeps what fits of the old pixels; new ones are white.
  void SetSize(int width, int height);
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat value);
  TBitmapHandleType HandleType() const { return FHandleType; }
  void SetHandleType(TBitmapHandleType value) { FHandleType = value; }

  // The first byte of a pixel row, top-down; nullptr outside the bitmap.
  std::uint8_t *ScanLine(int row);
  // The image, with drawing ended; reading and writing it directly is allowed.
  const QImage &Image() const override;
  QImage &ImageForWriting();

  TCanvas *Canvas();
  Gdi::TSurface *Surface() const { return FSurface.get(); }
  HBITMAP Handle() const;

  // Keying: the colour that draws transparent when Transparent is set; with tmAuto the bottom-left pixel.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode value) { FTransparentMode = value; }

  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }

  // Stretched into the target; a transparent bitmap keys out its transparent colour.
  void Draw(QPainter &painter, const QRect &target) const override;

private:
  void EndDrawing() const;

  // The size asked for; the image exists only while both are positive.
  int FWidth = 0;
  int FHeight = 0;
  TPixelFormat FPixelFormat = pfDevice;
  TBitmapHandleType FHandleType = bmDIB;
  TTransparentMode FTransparentMode = tmAuto;
  TColor FTransparentColor = 0;
  bool FModified = false;
  std::unique_ptr<Gdi::TSurface> FSurface;
  std::unique_ptr<TCanvas> FCanvas;
};

// The QImage format of a pixel format.
QImage::Format QtImageFormat(TPixelFormat format);

// The image with every pixel of the key colour (RGB compared) made fully transparent.
QImage KeyedImage(const QImage &image, TColor key);
