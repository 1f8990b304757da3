// Where the map lies in the window: the extent of all layers, zoom, viewport and centre, the
// conversions between map and screen, and the view rotation.

#include "gis/viewer/GisViewer.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>

namespace {

// Ties map and window together through FZoom, in pixels per map unit, and FViewport, the distance
// in map units from the upper left corner of FExtent to that of the window. FViewport is measured
// from FExtent and downwards, so a change of the extent has to shift it as well, and vertical
// differences are taken in reverse. The zoom and centre setters store what is wanted and leave it
// to Reposition to turn the gap between FCenter and the actual window centre into a viewport move,
// which a restricted drag may shorten. The conversions ignore rotation; separate methods turn map
// coordinates about FRotationPoint.
constexpr double MaxZoom = 1e10;
// RecalcExtent treats an extent reaching beyond this value in either direction as no extent.
constexpr double NoMapBound = 1e30;

// Trunc or Round of a pixel coordinate, held inside the 32-bit range first.
int32_t ToPixel(int64_t value)
{
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// std::clamp hands a NaN back unchanged because both its comparisons fail, so NaN becomes 0 first.
// Infinite and huge values end at the 32-bit limits and can then be converted to an integer.
double ClampForPixel(double value)
{
  return std::isnan(value) ? 0 : std::clamp(value, double(INT32_MIN), double(INT32_MAX));
}

} // namespace

bool TGIS_Viewer::GetIsEmpty() const
{
  return FItems.empty() || GisIsSameExtent(FExtent, GisNoExtent());
}

// --- Extent ------------------------------------------------------------------------------------

void TGIS_Viewer::RecalcExtent()
{
  // Made once when the last of a project's layers is in (OpenEx), not after each of thousands.
  if (FAddingInBulk)
    return;
  const bool hadExtent = !GisIsSameExtent(FExtent, GisNoExtent());
  // The map point now at pixel 0,0, taken while the old extent still holds, so that the end of the
  // method can put it back there.
  const TGIS_Point m0 = hadExtent ? ScreenToMap(TPoint{0, 0}) : TGIS_Point{0, 0};
  const TGIS_Extent old = FExtent;

  TGIS_Extent extent = GisNoExtent();
  for (const auto &layer : FItems) {
    layer->RecalcProjectedExtent();
    const TGIS_Extent projected = layer->ProjectedExtent();
    if (!GisIsNoExtent(projected))
      extent = GisExtentUnion(extent, projected);
  }
  // The restriction crops only a real union; with no layer extent there is nothing to intersect.
  if (!GisIsNoExtent(extent))
    extent = GisExtentIntersection(FRestrictedExtent, extent);
  // Written as a negated test so that a NaN bound, which fails every comparison, also ends as no
  // extent.
  if (!(extent.XMin >= -NoMapBound && extent.YMin >= -NoMapBound && extent.XMax <= NoMapBound &&
        extent.YMax <= NoMapBound))
    extent = GisNoExtent();
  FExtent = extent;

  if (!GisIsSameExtent(FExtent, old)) {
    if (hadExtent) {
      FViewport.X += FExtent.XMin - old.XMin;
      FViewport.Y += old.YMax - FExtent.YMax;
    } else {
      FViewport = {FExtent.XMin, -FExtent.YMax};
    }
    if (OnExtentChange)
      OnExtentChange(this);
  }

  // Brings m0 back to pixel 0,0, so the map stays still while its extent changes. With viewport X
  // 10 and XMin going from 0 to -50, m0.X is 10 and FViewport.X ends at 60, since -50 + 60 is 10
  // again. Without a zoom both points are 0,0 and nothing is corrected.
  if (!GisIsSameExtent(FExtent, GisNoExtent())) {
    const TGIS_Point m1 = ScreenToMap(TPoint{0, 0});
    FViewport.X += m0.X - m1.X;
    FViewport.Y += m1.Y - m0.Y;
  }
}

double TGIS_Viewer::FullExtentZoom() const
{
  if (FItems.empty() || GisIsSameExtent(FExtent, GisNoExtent()))
    return 1;
  // The floor keeps the division below finite for an extent that is a point or a straight line.
  // The enormous zoom a point gives is cut to MaxZoom by SetZoom.
  double w = std::max(std::abs(FExtent.XMax - FExtent.XMin), 1e-15);
  double h = std::max(std::abs(FExtent.YMax - FExtent.YMin), 1e-15);
  double width = GetClientWidth();
  double height = GetClientHeight();
  const double margin = FBigExtentMargin;
  // A positive margin is a percentage of the map extent, a negative one a percentage of the
  // window. With 10 a map width of 200 counts as 220; with -10 a window of 800 pixels counts as
  // 720.
  if (margin > 0) {
    w *= 1 + margin / 100;
    h *= 1 + margin / 100;
  } else if (margin < 0) {
    width = double(Round(width - std::abs(margin) / 100 * width));
    height = double(Round(height - std::abs(margin) / 100 * height));
  }
  if (width <= 0 || height <= 0 || w <= 0 || h <= 0)
    return 1;
  // The smaller ratio lets both directions fit: 100 by 100 units in 800 by 600 pixels give 6, not
  // 8.
  return std::min(width / w, height / h);
}

void TGIS_Viewer::FullExtent()
{
  if (FItems.empty())
    return;
  FViewport = {0, 0};
  // Set before SetZoom, which ends in Reposition and moves the view to FCenter.
  FCenter = GisExtentCenter(FExtent);
  SetZoom(FullExtentZoom());
}

TGIS_Extent TGIS_Viewer::GetBigExtentEx(double _zoom) const
{
  const double margin = FBigExtentMargin;
  TGIS_Extent e = FExtent;
  // Half of the margin goes to each side, hence 200: margin 10 on a width of 200 adds 10 left and
  // 10 right, the same 220 that FullExtentZoom fits.
  if (margin > 0) {
    const double dx = (e.XMax - e.XMin) * margin / 200;
    const double dy = (e.YMax - e.YMin) * margin / 200;
    e = {e.XMin - dx, e.YMin - dy, e.XMax + dx, e.YMax + dy};
  } else if (margin < 0 && _zoom > 0) {
    const double dx = std::abs(margin) / 200 * GetClientWidth() / _zoom;
    const double dy = std::abs(margin) / 200 * GetClientHeight() / _zoom;
    e = {e.XMin - dx, e.YMin - dy, e.XMax + dx, e.YMax + dy};
  }
  return e;
}

void TGIS_Viewer::SetRestrictedExtent(const TGIS_Extent &_value)
{
  // The restriction is widened by one pixel at the zoom of this moment; a later zoom does not
  // adjust it.
  const double grow = FZoom > 0 ? 1 / FZoom : 0;
  FRestrictedExtent = {_value.XMin - grow, _value.YMin - grow, _value.XMax + grow, _value.YMax + grow};
  RecalcExtent();
}

// --- Zoom, centre and viewport -----------------------------------------------------------------

void TGIS_Viewer::SetZoom(double _value)
{
  double z = std::min(_value, MaxZoom);
  if (FItems.empty()) {
    FZoom = z;
    return;
  }
  // An extent without size is left out, because its full-extent zoom is enormous and would force
  // every zoom up to it.
  const bool hasSize = FExtent.XMax - FExtent.XMin > 0 || FExtent.YMax - FExtent.YMin > 0;
  if (GetRestrictedDrag() && hasSize) {
    const double full = FullExtentZoom();
    // Under a restricted drag the map cannot be made smaller than its full view. One percent of
    // slack lets near values through: with full at 2, 1.99 is kept and 1.9 is raised to 2.
    if (z * 1.01 < full)
      z = full;
  }
  // The old offset is dropped; Reposition works out the new one from FCenter alone.
  FViewport = {0, 0};
  FZoom = z;
  FLabelsReg->Reset();
  Reposition();
}

// FCenter keeps the requested point even where a restricted drag stops the view short of it, so
// the two can differ.
void TGIS_Viewer::SetCenter(const TGIS_Point &_value)
{
  FCenter = _value;
  Reposition();
}

// Applies no drag limits, leaves FCenter as it is and asks for no repaint; only the cached picture
// is dropped.
void TGIS_Viewer::SetViewport(double _x, double _y)
{
  if (_x == FViewport.X && _y == FViewport.Y)
    return;
  FViewport = {_x, _y};
  InvalidateCache();
}

void TGIS_Viewer::Reposition()
{
  if (FZoom <= 0 || GisIsSameExtent(FExtent, GisNoExtent()))
    return;
  const TGIS_Point c = ScreenToMapEx({GetClientWidth() / 2.0, GetClientHeight() / 2.0});
  double dx = FCenter.X - c.X;
  double dy = c.Y - FCenter.Y;
  if (dx == 0 && dy == 0)
    return;
  // Both arguments come back as the distance really moved, so a move held entirely by the limits
  // causes no repaint.
  MoveViewportEx(dx, dy);
  if (dx != 0 || dy != 0)
    Update();
}

namespace {

// The limits of one axis of a restricted move, in map units from the extent's origin: the view
// of size view stays inside the big extent [bigMin, bigMax] (both relative to the origin), or is
// centred on the extent of size size when the big extent is not larger than the view.
struct TAxisLimits
{
  // Set when the big extent fits into the view; Low and High are then the same single position.
  bool Centre;
  double Low;
  double High;
};

// A view of 100 over a big extent from 0 to 300 may start anywhere from 0 to 200. A view of 100
// over an extent of size 60 that cannot fill it starts at -20, leaving 20 free on either side.
TAxisLimits AxisLimits(double view, double size, double bigMin, double bigMax)
{
  if (bigMax - bigMin > view)
    return {false, bigMin, bigMax - view};
  const double centred = -(view - size) / 2;
  return {true, centred, centred};
}

} // namespace

void TGIS_Viewer::MoveViewportEx(double &_dx, double &_dy)
{
  if (GetRestrictedDrag() && FZoom > 0) {
    const double vw = GetClientWidth() / FZoom;
    const double vh = GetClientHeight() / FZoom;
    const TGIS_Extent big = GetBigExtent();
    const TAxisLimits h = AxisLimits(vw, FExtent.XMax - FExtent.XMin, big.XMin - FExtent.XMin, big.XMax - FExtent.XMin);
    // Measured from YMin although FViewport.Y counts down from YMax. Both give the same limits as
    // long as the margins above and below are equal, as GetBigExtentEx makes them.
    const TAxisLimits v = AxisLimits(vh, FExtent.YMax - FExtent.YMin, big.YMin - FExtent.YMin, big.YMax - FExtent.YMin);
    // The target position is clamped, not the step, and the step is derived from it. std::clamp
    // needs Low not above High, which AxisLimits provides in both of its cases.
    _dx = std::clamp(FViewport.X + _dx, h.Low, h.High) - FViewport.X;
    _dy = std::clamp(FViewport.Y + _dy, v.Low, v.High) - FViewport.Y;
  }
  FViewport.X += _dx;
  FViewport.Y += _dy;
  if (FDevice == gisDeviceWindow && FCachedPaint && (_dx != 0 || _dy != 0))
    InvalidateCache();
}

void TGIS_Viewer::MoveViewport(int32_t &_dx, int32_t &_dy)
{
  if (FZoom <= 0)
    return;
  if (GetRestrictedDrag()) {
    const double vw = GetClientWidth() / FZoom;
    const double vh = GetClientHeight() / FZoom;
    const TGIS_Extent big = GetBigExtent();
    const TAxisLimits h = AxisLimits(vw, FExtent.XMax - FExtent.XMin, big.XMin - FExtent.XMin, big.XMax - FExtent.XMin);
    const TAxisLimits v = AxisLimits(vh, FExtent.YMax - FExtent.YMin, big.YMin - FExtent.YMin, big.YMax - FExtent.YMin);
    // Gives the step in whole pixels that ends at the limit, or d itself when the target lies
    // within. At zoom 2 and position 5 with Low 0, a step of -20 would reach -5 and is cut to (0 -
    // 5) * 2 = -10.
    const auto clampPixels = [this](int32_t d, double position, const TAxisLimits &limits) {
      const double moved = position + d / FZoom;
      if (limits.Centre || moved < limits.Low)
        return ToPixel(Round((limits.Low - position) * FZoom));
      if (moved > limits.High)
        return ToPixel(Round((limits.High - position) * FZoom));
      return d;
    };
    _dx = clampPixels(_dx, FViewport.X, h);
    _dy = clampPixels(_dy, FViewport.Y, v);
  }
  // Moves by the same whole pixels that the caller gets back, so a picture shifted by them agrees
  // with the viewport.
  FViewport.X += _dx / FZoom;
  FViewport.Y += _dy / FZoom;
  if (FDevice == gisDeviceWindow && FCachedPaint)
    InvalidateCache();
}

// --- Visible part ------------------------------------------------------------------------------

TGIS_Extent TGIS_Viewer::GetDeviceExtent() const
{
  if (GisIsSameExtent(FExtent, GisNoExtent()))
    return {0, 0, 0, 0};
  const bool deviceRect = FDevice == gisDeviceDC || FDevice == gisDeviceGhostLabel ||
                          FDevice == gisDeviceGhostChart || FDeviceOld == gisDeviceDC ||
                          FDeviceOld == gisDeviceBigImage;
  const TRect rect = deviceRect ? GetDeviceRect() : TRect{0, 0, GetClientWidth(), GetClientHeight()};
  return ScreenToMapRect(rect);
}

TGIS_Extent TGIS_Viewer::GetVisibleExtent() const
{
  // During a paint the stored extent is returned, whichever device is being drawn to at that
  // moment.
  return FInPaint > 0 ? fullDrawExtent : GetDeviceExtent();
}

TGIS_Extent TGIS_Viewer::GetTileExtent() const
{
  if (GisIsSameExtent(FExtent, GisNoExtent()))
    return {0, 0, 0, 0};
  const bool deviceRect = FDevice == gisDeviceDC || FDevice == gisDeviceGhostLabel ||
                          FDevice == gisDeviceGhostChart || FDeviceOld == gisDeviceDC ||
                          FDeviceOld == gisDeviceBigImage;
  const TRect rect = deviceRect ? GetDeviceRectEx(false) : TRect{0, 0, GetClientWidth(), GetClientHeight()};
  return ScreenToMapRect(rect);
}

// Sets FZoom directly, so the lower limit SetZoom applies under a restricted drag is not used
// here.
void TGIS_Viewer::SetVisibleExtent(const TGIS_Extent &_value)
{
  if (IsEmpty() || GisIsEmptyExtent(_value))
    return;
  FCenter = GisExtentCenter(_value);
  const double z = std::min(GetClientWidth() / (_value.XMax - _value.XMin),
                            GetClientHeight() / (_value.YMax - _value.YMin));
  // A window without width or height gives 0 here and leaves the zoom as it was.
  if (z > 0)
    FZoom = std::min(z, MaxZoom);
  Reposition();
}

// --- Map and screen ----------------------------------------------------------------------------

TGIS_Point TGIS_Viewer::ScreenToMapEx(const TGIS_Point &_pt) const
{
  if (IsEmpty() || FZoom <= 0)
    return {0, 0};
  // At zoom 2 with viewport 0, no offsets, XMin 100 and YMax 200, pixel 50,50 is map point
  // 125,175.
  return {(_pt.X - FViewportOffset.X - FPrintShift.X) / FZoom + FViewport.X + FExtent.XMin,
          FExtent.YMax - ((_pt.Y - FViewportOffset.Y - FPrintShift.Y) / FZoom + FViewport.Y)};
}

TGIS_Point TGIS_Viewer::ScreenToMap(const TPoint &_pt) const
{
  return ScreenToMapEx({double(_pt.X), double(_pt.Y)});
}

TGIS_Point3D TGIS_Viewer::ScreenToMap3D(const TPoint &_pt) const
{
  return GisPointTo3D(ScreenToMap(_pt));
}

// The unrounded inverse of ScreenToMapEx, for callers that need fractions of a pixel.
TGIS_Point TGIS_Viewer::MapToScreenEx(const TGIS_Point &_ptg) const
{
  if (IsEmpty() || FZoom <= 0)
    return {0, 0};
  return {FZoom * (_ptg.X - FExtent.XMin - FViewport.X) + FViewportOffset.X + FPrintShift.X,
          (FExtent.YMax - _ptg.Y - FViewport.Y) * FZoom + FViewportOffset.Y + FPrintShift.Y};
}

TPoint TGIS_Viewer::MapToScreen(const TGIS_Point &_ptg) const
{
  if (IsEmpty() || FZoom <= 0)
    return {0, 0};
  // Adding a half before Trunc rounds to the nearest pixel for positive values: 10.6 becomes 11.
  const double x = FZoom * (_ptg.X - FExtent.XMin - FViewport.X) + 0.5;
  const double y = (FExtent.YMax - _ptg.Y - FViewport.Y) * FZoom + 0.5;
  return {ToPixel(Trunc(ClampForPixel(x)) + FViewportOffset.X + FPrintShift.X),
          ToPixel(Trunc(ClampForPixel(y)) + FViewportOffset.Y + FPrintShift.Y)};
}

TPoint TGIS_Viewer::MapToScreen3D(const TGIS_Point3D &_ptg) const
{
  return MapToScreen(GisPoint3DTo2D(_ptg));
}

TRect TGIS_Viewer::MapToScreenRect(const TGIS_Extent &_extent) const
{
  if (IsEmpty() || FZoom <= 0)
    return {0, 0, 0, 0};
  const auto pixelX = [this](double x) {
    return ToPixel(Round(ClampForPixel(FZoom * (x - FExtent.XMin - FViewport.X))) + FViewportOffset.X + FPrintShift.X);
  };
  const auto pixelY = [this](double y) {
    return ToPixel(Round(ClampForPixel(FZoom * (FExtent.YMax - y - FViewport.Y))) + FViewportOffset.Y + FPrintShift.Y);
  };
  // Map YMax becomes the top edge, since screen Y grows downwards.
  return {pixelX(_extent.XMin), pixelY(_extent.YMax), pixelX(_extent.XMax), pixelY(_extent.YMin)};
}

TGIS_Extent TGIS_Viewer::ScreenToMapRect(const TRect &_rect) const
{
  if (IsEmpty() || FZoom <= 0)
    return {0, 0, 0, 0};
  const TGIS_Point topLeft = ScreenToMap(TPoint{_rect.Left, _rect.Top});
  const TGIS_Point bottomRight = ScreenToMap(TPoint{_rect.Right, _rect.Bottom});
  return {topLeft.X, bottomRight.Y, bottomRight.X, topLeft.Y};
}

// --- Rotation ----------------------------------------------------------------------------------

void TGIS_Viewer::SetRotationAngle(double _value)
{
  FRotationAngle = _value;
  rotateSin = std::sin(-_value);
  rotateCos = std::cos(-_value);
  unrotateSin = std::sin(_value);
  unrotateCos = std::cos(_value);
  // Comes after the four factors, so whatever the layers ask of the viewer while recalculating
  // already sees the new angle.
  RecalcExtent();
}

namespace {

// Turns counter-clockwise for the angle behind _sin and _cos. RotatedPoint passes those of the
// negated angle, so a positive FRotationAngle turns clockwise: a quarter turn about 0,0 takes 1,0
// to 0,-1.
TGIS_Point RotateAbout(const TGIS_Point &_ptg, const TGIS_Point &_centre, double _sin, double _cos)
{
  const double dx = _ptg.X - _centre.X;
  const double dy = _ptg.Y - _centre.Y;
  return {_centre.X + dx * _cos - dy * _sin, _centre.Y + dx * _sin + dy * _cos};
}

} // namespace

TGIS_Point TGIS_Viewer::RotatedPoint(const TGIS_Point &_ptg) const
{
  // Without rotation the input is returned bit for bit, free of rounding from the sums in
  // RotateAbout.
  if (FRotationAngle == 0)
    return _ptg;
  return RotateAbout(_ptg, FRotationPoint, rotateSin, rotateCos);
}

TGIS_Point TGIS_Viewer::UnrotatedPoint(const TGIS_Point &_ptg) const
{
  if (FRotationAngle == 0)
    return _ptg;
  return RotateAbout(_ptg, FRotationPoint, unrotateSin, unrotateCos);
}

TGIS_Point3D TGIS_Viewer::RotatedPoint3D(const TGIS_Point3D &_ptg) const
{
  const TGIS_Point p = RotatedPoint(GisPoint3DTo2D(_ptg));
  return {p.X, p.Y, _ptg.Z, _ptg.M};
}

TGIS_Point3D TGIS_Viewer::UnrotatedPoint3D(const TGIS_Point3D &_ptg) const
{
  const TGIS_Point p = UnrotatedPoint(GisPoint3DTo2D(_ptg));
  return {p.X, p.Y, _ptg.Z, _ptg.M};
}

namespace {

// The upright box around the four converted corners. It is usually larger than the turned
// rectangle, so turning there and back does not restore it: a unit square turned by 45 degrees
// gives a side of 1.41, and turned back a side of 2.
template <typename Convert>
TGIS_Extent CornersBox(const TGIS_Extent &_extent, Convert convert)
{
  const TGIS_Point corners[] = {convert(TGIS_Point{_extent.XMin, _extent.YMin}),
                                convert(TGIS_Point{_extent.XMin, _extent.YMax}),
                                convert(TGIS_Point{_extent.XMax, _extent.YMax}),
                                convert(TGIS_Point{_extent.XMax, _extent.YMin})};
  TGIS_Extent box{corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
  for (const TGIS_Point &p : corners) {
    box.XMin = std::min(box.XMin, p.X);
    box.YMin = std::min(box.YMin, p.Y);
    box.XMax = std::max(box.XMax, p.X);
    box.YMax = std::max(box.YMax, p.Y);
  }
  return box;
}

} // namespace

TGIS_Extent TGIS_Viewer::RotatedExtent(const TGIS_Extent &_extent) const
{
  if (FRotationAngle == 0)
    return _extent;
  return CornersBox(_extent, [this](const TGIS_Point &p) { return RotatedPoint(p); });
}

TGIS_Extent TGIS_Viewer::UnrotatedExtent(const TGIS_Extent &_extent) const
{
  if (FRotationAngle == 0)
    return _extent;
  return CornersBox(_extent, [this](const TGIS_Point &p) { return UnrotatedPoint(p); });
}

void TGIS_Viewer::SetRotationPoint(const TGIS_Point &_value)
{
  const TGIS_Point c0 = RotatedPoint(FCenter);
  // _value is in rotated coordinates and is turned back about the old rotation point, so this has
  // to read FRotationPoint before replacing it.
  FRotationPoint = UnrotatedPoint(_value);
  const TGIS_Point c1 = RotatedPoint(FCenter);
  // Shifts the view by as much as the new rotation point displaces the turned centre, which keeps
  // that centre at its place in the window.
  SetViewport(FViewport.X + c1.X - c0.X, FViewport.Y + c0.Y - c1.Y);
  // The angle is unchanged; the call is made for the extent recalculation in it.
  SetRotationAngle(FRotationAngle);
}
