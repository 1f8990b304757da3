#pragma once

#include "gis/core/GisTypes.h"
#include "platform/rtl/Types.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

class TGIS_Shape;
class TGIS_Viewer;
class TBitmap;
class TGIS_Bitmap;

// A smart size read from a shape's field: the value as text converted to an integer, 0 when that fails.
std::int32_t GisSmartSizeFromField(TGIS_Shape &shape, const QString &field);
// The shape's parts fitted into the bitmap inside margin (Y not flipped), in silver 3 pixels wide:
// a poly-polygon over black when filled, else a poly-line. The scale used; (0, 0) for a flat extent.
TGIS_Point GisDrawShapeContour(const TGIS_Shape &shape, const TGIS_Extent &extent, TBitmap *bmp,
                               std::int32_t margin, bool filled);
// A style bitmap in the form the canvas takes; nil for none or an empty one.
std::unique_ptr<TBitmap> GisCanvasBitmapOf(const TGIS_Bitmap *bitmap);

// The largest number of points handed to one polyline or polygon call. Set once at start-up;
// tests lower it to see the re-thinning of parts that would reach it.
std::int32_t GisDrawBufferPointLimit();
void GisSetDrawBufferPointLimit(std::int32_t value);
inline constexpr std::int32_t GIS_DRAW_BUFFER_POINT_LIMIT = 134217728; // 2^27

// A coordinate no system could convert: drawing and clipping leave such points out.
inline bool GisIsUndrawableCoordinate(double value) { return !(std::fabs(value) <= 1e30); }

// The viewer's map-to-screen transform, read once per shape so that the point loops need no call:
// sx = Trunc((X - extent XMin - viewport X) * zoom) + offset X (+ print shift), sy likewise from
// extent YMax downwards. Device values are computed in double and clamped to the integer range
// before conversion, so a point far off the window never overflows.
struct TGIS_DrawTransform
{
  double Zoom = 0;
  double OriginX = 0;
  double OriginY = 0;
  double OffsetX = 0;
  double OffsetY = 0;

  // Reads the viewer; a zoom that is not positive ends the drawing with the silent abort.
  static TGIS_DrawTransform FromViewer(const TGIS_Viewer &viewer);

  static std::int32_t ClampToDevice(double value)
  {
    // Whole pixels far beyond any device, but with room for the offset and widths added later.
    constexpr double limit = 1073741823.0;
    if (value > limit)
      return std::int32_t(limit);
    if (value < -limit)
      return -std::int32_t(limit);
    return std::int32_t(value);
  }
  double DeviceX(double x) const { return std::trunc((x - OriginX) * Zoom) + OffsetX; }
  double DeviceY(double y) const { return std::trunc((OriginY - y) * Zoom) + OffsetY; }
  TPoint ToDevice(double x, double y) const { return {ClampToDevice(DeviceX(x)), ClampToDevice(DeviceY(y))}; }
  // Like ToDevice; False for a point beyond 1e30 or NaN, which is left out.
  bool TryToDevice(double x, double y, TPoint &pt) const
  {
    if (GisIsUndrawableCoordinate(x) || GisIsUndrawableCoordinate(y))
      return false;
    pt = ToDevice(x, y);
    return true;
  }
};

// The shape a drawing works on: the shape itself or a clipped copy that it owns.
class TGIS_DrawableShape
{
public:
  TGIS_DrawableShape() = default;
  TGIS_DrawableShape(TGIS_Shape *self, std::unique_ptr<TGIS_Shape> copy);
  TGIS_DrawableShape(TGIS_DrawableShape &&) noexcept;
  TGIS_DrawableShape &operator=(TGIS_DrawableShape &&) noexcept;
  ~TGIS_DrawableShape();

  TGIS_Shape *get() const { return shape; }
  TGIS_Shape *operator->() const { return shape; }
  TGIS_Shape &operator*() const { return *shape; }
  explicit operator bool() const { return shape != nullptr; }
  bool IsCopy() const { return owned != nullptr; }

private:
  TGIS_Shape *shape = nullptr;
  std::unique_ptr<TGIS_Shape> owned;
};

// Window kinds of PrepareDrawShape and IsOutsideDrawWindow.
enum TGIS_DrawWindow : std::int32_t {
  // The canvas clip rectangle grown by 16000 pixels; only large shapes are tested against it.
  gisDrawWindowCanvas = 0,
  // The visible extent grown by one inch.
  gisDrawWindowVisibleInch = 1,
  gisDrawWindowVisible = 2,
  // The visible extent shrunk by a hundredth of its size.
  gisDrawWindowVisibleInner = 3,
};
