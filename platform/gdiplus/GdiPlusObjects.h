#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/gdiplus/GdiPlusTypes.h"

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPicture>
#include <QString>
#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
namespace Gdi {
class TSurface;
}

// The objects of the antialiased drawing interface over Qt: each keeps what Qt draws with, made
// when the object is made or changed, not on every draw.

namespace GdiPlus {

struct GpBrush
{
  enum TKind { Solid, Hatch, Texture };
  TKind Kind = Solid;
  QBrush Paint;
};

struct GpPen
{
  ARGB Color = 0xFF000000;
  float Width = 1;
  // The brush painting the pen (a texture or a hatch); none for a plain colour.
  std::optional<QBrush> Paint;
  int DashStyle = DashStyleSolid;
  std::vector<float> Dashes;
  int LineJoin = LineJoinMiter;
  int StartCap = LineCapFlat;
  int EndCap = LineCapFlat;
  // What Qt strokes with, rebuilt after every change.
  QPen Qt;
  void Rebuild();
};

struct GpFontFamily
{
  // The installed family.
  QString Name;
  bool Shared = false;
};

struct GpFont
{
  QString Family;
  float EmSize = 0;
  int Style = 0;
  int Unit = UnitPoint;
  // The Qt font at a resolution (the size is in points or pixels by the unit).
  QFont At(double dpi) const;
};

struct GpStringFormat
{
  int Flags = 0;
  int Alignment = StringAlignmentNear;
  int LineAlignment = StringAlignmentNear;
  bool Shared = false;
};

struct GpImageAttributes
{
  std::optional<ColorMatrix> Matrix;
  bool Keyed = false;
  ARGB KeyLow = 0;
  ARGB KeyHigh = 0;
};

struct GpImage
{
  enum TKind { Bitmap, Metafile };
  explicit GpImage(TKind kind);
  ~GpImage();
  TKind Kind;
  // A bitmap: its pixels and the surface graphics draw on.
  QImage Pixels;
  std::int32_t Format = PixelFormat32bppARGB;
  std::unique_ptr<Gdi::TSurface> Surface;
  // A metafile: the recording, open while it is being recorded.
  QPicture Recording;
  std::unique_ptr<QPainter> Recorder;
  QRect Frame;
  // Ends the recording: what was drawn becomes the picture.
  void EndRecording();
  // The pixels with drawing on them ended, so that they may be read or changed.
  QImage &Read();
  bool Locked = false;
};

struct GpPath
{
  QPainterPath Path;
  int FillMode = FillModeAlternate;
  // The last figure is open: lines added next continue it.
  bool FigureOpen = false;
};

struct GpRegion
{
  // An infinite region (a new graphics' clip) has no path.
  bool Infinite = false;
  QPainterPath Area;
};

struct GpGraphics
{
  Gdi::TSurface *Surface = nullptr;
  GpImage *Image = nullptr;
  double DpiX = 96;
  double DpiY = 96;
  QTransform World;
  // In device pixels; none for no clipping.
  std::optional<QPainterPath> Clip;
  int SmoothingMode = SmoothingModeDefault;
  int TextRenderingHint = 0;
  int PageUnit = UnitPixel;
  // The drawing-interface device context lent out by GdipGetDC: the one the graphics was made on,
  // or one of its own on an image (kept, so that its state lasts from one loan to the next).
  HDC Source = nullptr;
  HDC OwnDC = nullptr;
  bool Lent = false;
  std::uint64_t Serial = 1;
};

} // namespace GdiPlus
