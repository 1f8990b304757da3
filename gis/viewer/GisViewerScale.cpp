// Zoom as a map scale ("1:25000"), and the sizes of styles in pixels.

#include "gis/viewer/GisViewer.h"

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsProjected.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

constexpr double MetresPerInch = 0.0254;
constexpr double TwipsPerInch = 1440;
// Style sizes from here down follow the zoom; from here up they are twips that follow the scale.
constexpr int64_t ZoomBand = 1000000000;

int32_t ToInt32(int64_t value)
{
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The ellipsoid measuring ground distances in the system; nil for the unknown system.
const TGIS_CSEllipsoid *EllipsoidOf(TGIS_CSCoordinateSystem *_cs)
{
  const TGIS_CSGeographicCoordinateSystem *geocs = dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(_cs);
  if (const auto *projected = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(_cs))
    geocs = projected->Geocs();
  if (!geocs || !geocs->Datum())
    return nullptr;
  return geocs->Datum()->Ellipsoid();
}

[[noreturn]] void WrongScale(const QString &_text)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_WRONGVALUE), _text, 0);
}

} // namespace

double TGIS_Viewer::GetZoomEx() const
{
  return FZoom / (GIS_VIEWER_PPI * FPixelScale) * TwipsPerInch;
}

void TGIS_Viewer::SetZoomEx(double _value)
{
  SetZoom(GIS_VIEWER_PPI / TwipsPerInch * _value);
}

double TGIS_Viewer::MeasureGroundDistance(int32_t _halfWidth, bool &_ellipsoidal) const
{
  const double cx = GetClientWidth() / 2.0;
  const double cy = GetClientHeight() / 2.0;
  const TGIS_Point a = UnrotatedPoint(ScreenToMapEx({cx - _halfWidth, cy}));
  const TGIS_Point b = UnrotatedPoint(ScreenToMapEx({cx + _halfWidth, cy}));
  for (const double v : {a.X, a.Y, b.X, b.Y})
    if (!(std::abs(v) <= 1e30))
      return 0;

  const TGIS_CSEllipsoid *ellipsoid = EllipsoidOf(FCS);
  _ellipsoidal = ellipsoid != nullptr;
  if (!ellipsoid)
    return GisPointsDistance(a, b);
  const TGIS_Point wa = FCS->ToWGS(a);
  if (FCS->Error() != 0)
    return 0;
  const TGIS_Point wb = FCS->ToWGS(b);
  if (FCS->Error() != 0)
    return 0;
  const double distance = ellipsoid->Distance(wa, wb);
  return std::isfinite(distance) ? distance : 0;
}

double TGIS_Viewer::GetScaleAsFloat() const
{
  if (FTemporaryScaleInternal != 0)
    return FTemporaryScaleInternal;
  if (IsEmpty())
    return 1;
  try {
    bool ellipsoidal = false;
    double screen = PixelsToTwips(10) / TwipsPerInch * MetresPerInch;
    double ground = MeasureGroundDistance(5, ellipsoidal);
    if (ground == 0)
      return 1;
    if (ellipsoidal && ground < 10) {
      // Too short to measure well on the ellipsoid: measure a hundred times longer.
      screen = PixelsToTwips(1000) / TwipsPerInch * MetresPerInch;
      ground = MeasureGroundDistance(500, ellipsoidal);
      if (ground == 0)
        return 1;
    }
    return screen / ground;
  } catch (...) {
    return 1;
  }
}

void TGIS_Viewer::SetScaleAsFloat(double _value)
{
  // A scale that is not a positive number cannot be reached by any zoom; the zoom stays.
  if (!(_value > 0) || !std::isfinite(_value))
    WrongScale(FloatToStr(_value));
  Lock();
  try {
    for (int i = 0; i < 10; ++i) {
      const double current = GetScaleAsFloat();
      if (!(std::abs(current - _value) / current > _value / 10000000))
        break;
      SetZoom(FZoom * _value / current);
    }
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
}

QString TGIS_Viewer::GetScaleAsText() const
{
  const double s = GetScaleAsFloat();
  if (s == 0 || s > 1e30)
    return QString();
  double v = s >= 1 ? s : 1 / s;
  double unit = 0;
  if (v > 1000000)
    unit = 10000;
  else if (v > 100000)
    unit = 1000;
  else if (v > 10000)
    unit = 100;
  else if (v > 100)
    unit = 10;
  else if (v > 10)
    unit = 1;
  if (unit > 0)
    v = double(Round(v / unit)) * unit;
  return s >= 1 ? Format(QStringLiteral("%.0f:1"), {v}) : Format(QStringLiteral("1:%.0f"), {v});
}

void TGIS_Viewer::SetScaleAsText(const QString &_value)
{
  qsizetype separator = _value.indexOf(QLatin1Char(':'));
  if (separator < 0)
    separator = _value.indexOf(QLatin1Char('/'));
  double scale = 0;
  try {
    if (separator >= 0) {
      const double a = GisStrToFloatAnySep(_value.left(separator));
      const double b = GisStrToFloatAnySep(_value.mid(separator + 1, 1024));
      scale = a / b;
    } else {
      scale = GisStrToFloatAnySep(_value);
    }
  } catch (const EConvertError &) {
    WrongScale(_value);
  }
  if (!(scale > 0) || !std::isfinite(scale))
    WrongScale(_value);
  SetScaleAsFloat(scale);
}

int32_t TGIS_Viewer::TwipsToPixels(int32_t _size) const
{
  const int64_t size = _size;
  if (size <= -ZoomBand) {
    // A size that follows the zoom. Its magnitude is the pixel size; at least one pixel, so that
    // what is styled to be seen is never drawn with nothing.
    const int64_t pixels = std::abs(Round(double(size + ZoomBand) * 100 * FZoom));
    return ToInt32(std::max<int64_t>(pixels, 1));
  }
  // Pixel and twip sizes are screen pixels; a pass in device pixels draws them that much larger.
  const double ppi = GIS_VIEWER_PPI * FPixelScale;
  if (size < 0)
    return FPixelScale == 1 ? ToInt32(-size) : ToInt32(Round(double(-size) * FPixelScale));
  if (size == 0)
    return 0;
  if (size < ZoomBand) {
    const double x = ppi * double(size);
    return x > TwipsPerInch ? ToInt32(Round(x / TwipsPerInch)) : 1;
  }
  return ToInt32(Round(ppi * GetScaleAsFloat() * double(size - ZoomBand) / TwipsPerInch));
}

int32_t TGIS_Viewer::PixelsToTwips(int32_t _size) const
{
  return ToInt32(Round(double(_size) * TwipsPerInch / (GIS_VIEWER_PPI * FPixelScale)));
}
