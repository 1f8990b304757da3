#include "ui/projectwindow/voxPointerCoordinateDisplay.h"

#include "gis/core/GisDMS.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Borders count as inside.
constexpr bool PointWithinExtent(const TGIS_Point &p, const TGIS_Extent &e)
{
  return p.X >= e.XMin && p.X <= e.XMax && p.Y >= e.YMin && p.Y <= e.YMax;
}

bool HasKnownCS(const TGIS_CSCoordinateSystem *cs) { return cs && cs->EPSG() != 0; }

// A known system that converts to the window's WGS 84.
bool ConvertsToWGS84(const TGIS_CSCoordinateSystem *cs, const TGIS_CSCoordinateSystem *wgs84)
{
  return HasKnownCS(cs) && cs->CanConvertEx(wgs84);
}

// Stored texts always use "."; the read-out follows the user's locale.
QString Localized(QString text, QChar decimalSeparator)
{
  if (decimalSeparator != QLatin1Char('.'))
    text.replace(QLatin1Char('.'), decimalSeparator);
  return text;
}

// One panel's text; a formatting error leaves that panel empty and the other one untouched.
QString PanelText(const std::function<QString()> &format, QChar decimalSeparator)
{
  try {
    return Localized(format(), decimalSeparator);
  } catch (const Exception &) {
    return {};
  }
}

// The most decimals each kind shows, and what it shows at an unknown scale.
constexpr int NativeDecimals = 4;
constexpr int NativeMostDecimals = 10;
constexpr int DegreeDecimals = 8;
constexpr int DMSSecondsDecimals = 4;

// How many degrees one pixel spans at the point (in degrees): the finer of the longitude's and the
// latitude's change over a pixel's diagonal; 0 when the scale or the conversion is not known.
double DegreesPerPixel(const TvoxPointerCoordinateSource &source, const TGIS_Point &point, const TGIS_Point &degrees,
                       TGIS_CSCoordinateSystem *wgs84)
{
  if (!(source.PixelSize > 0))
    return 0;
  const TGIS_Point next = source.MapCS->ToCS(wgs84, {point.X + source.PixelSize, point.Y - source.PixelSize});
  if (source.MapCS->Error() != 0)
    return 0;
  const double dx = std::abs(next.X - degrees.X);
  const double dy = std::abs(next.Y - degrees.Y);
  if (dx > 0 && dy > 0)
    return std::min(dx, dy);
  return std::max(dx, dy);
}

TvoxPointerCoordinateTexts GeographicTexts(const TvoxPointerCoordinateSource &source, const TGIS_Point &point,
                                           TGIS_CSCoordinateSystem *wgs84, QChar decimalSeparator)
{
  TGIS_CSCoordinateSystem *cs = source.MapCS;
  if (!ConvertsToWGS84(cs, wgs84))
    return {};
  const TGIS_Point radians = cs->ToWGS(point);
  if (cs->Error() != 0)
    return {};
  const TGIS_Point degrees = cs->ToCS(wgs84, point);
  if (cs->Error() != 0)
    return {};
  if (!PointWithinExtent(degrees, wgs84->ValidityExtent()))
    return {};
  const double step = DegreesPerPixel(source, point, degrees, wgs84);
  if (source.DisplayType == mcdtDegreeMinSec) {
    const int seconds = PointerCoordinateDecimals(step * 3600, DMSSecondsDecimals, DMSSecondsDecimals);
    return {PanelText([&] { return GisLongitudeToDMSEx(true, seconds, true, radians.X); }, decimalSeparator),
            PanelText([&] { return GisLatitudeToDMSEx(true, seconds, true, radians.Y); }, decimalSeparator)};
  }
  const int decimals = PointerCoordinateDecimals(step, DegreeDecimals, DegreeDecimals);
  return {PanelText([&] { return Format(QStringLiteral(u"Lon: %13.%1f°").arg(decimals), {degrees.X}); }, decimalSeparator),
          PanelText([&] { return Format(QStringLiteral(u"Lat: %12.%1f°").arg(decimals), {degrees.Y}); }, decimalSeparator)};
}

// The fit of a kind to a system, without stepping.
bool FitToCS(TMapCoordinateDisplayType &type, TGIS_CSCoordinateSystem *cs, TGIS_CSCoordinateSystem *viewerCS,
             TGIS_CSCoordinateSystem *wgs84)
{
  bool keep = true;
  switch (type) {
  case mcdtNone:
    return false;
  case mcdtNative:
    keep = cs != nullptr;
    break;
  case mcdtDegreeMinSec:
    keep = ConvertsToWGS84(cs, wgs84);
    break;
  case mcdtDegreeTenth:
    keep = cs != nullptr && ConvertsToWGS84(viewerCS, wgs84);
    break;
  default:
    return false;
  }
  if (keep)
    return false;
  type = mcdtNone;
  return true;
}

bool FitToViewer(TMapCoordinateDisplayType &type, bool projectOpen, TGIS_CSCoordinateSystem *viewerCS,
                 TGIS_CSCoordinateSystem *wgs84)
{
  if ((type == mcdtDegreeMinSec || type == mcdtDegreeTenth) && projectOpen && !ConvertsToWGS84(viewerCS, wgs84)) {
    type = mcdtNative;
    return true;
  }
  return false;
}

// With ANextPossible, step once and fit; the answer compares the end with the start.
bool StepOrFit(TMapCoordinateDisplayType &type, bool nextPossible,
               const std::function<bool(TMapCoordinateDisplayType &)> &fit)
{
  if (!nextPossible)
    return fit(type);
  const TMapCoordinateDisplayType before = type;
  type = NextMapCoordinateDisplayType(type);
  fit(type);
  return type != before;
}

} // namespace

TvoxPointerCoordinateTexts MapPointerCoordinateTexts(const TvoxPointerCoordinateSource &ASource,
                                                     const TGIS_Point &APoint, TGIS_CSCoordinateSystem *AWGS84,
                                                     QChar ADecimalSeparator)
{
  if (HasKnownCS(ASource.MapCS) && !PointWithinExtent(APoint, ASource.ValidityExtent))
    return {};
  if (!PointWithinExtent(APoint, ASource.FullExtent))
    return {};
  switch (ASource.DisplayType) {
  case mcdtNative: {
    const int decimals = PointerCoordinateDecimals(ASource.PixelSize, NativeMostDecimals, NativeDecimals);
    return {PanelText([&] { return Format(QStringLiteral(" X: %.%1f").arg(decimals), {APoint.X}); }, ADecimalSeparator),
            PanelText([&] { return Format(QStringLiteral(" Y: %.%1f").arg(decimals), {APoint.Y}); }, ADecimalSeparator)};
  }
  case mcdtDegreeMinSec:
  case mcdtDegreeTenth:
    return GeographicTexts(ASource, APoint, AWGS84, ADecimalSeparator);
  default:
    return {};
  }
}

int PointerCoordinateDecimals(double AStep, int AMost, int AFallback)
{
  if (!(AStep > 0) || !std::isfinite(AStep))
    return AFallback;
  // One decimal more than the step's own first digit: the shown number is within a tenth of a
  // step of the point, so the read-out stays within half a pixel of the pointer.
  const double decimals = std::ceil(-std::log10(AStep)) + 1;
  return int(std::clamp(decimals, 0.0, double(AMost)));
}

TMapCoordinateDisplayType NextMapCoordinateDisplayType(TMapCoordinateDisplayType AType)
{
  switch (AType) {
  case mcdtNone:
    return mcdtNative;
  case mcdtNative:
    return mcdtDegreeMinSec;
  case mcdtDegreeMinSec:
    return mcdtDegreeTenth;
  default:
    return mcdtNone;
  }
}

bool SwitchMapDisplayCoordinateSystemFieldForCS(TMapCoordinateDisplayType &AType, TGIS_CSCoordinateSystem *ACS,
                                                TGIS_CSCoordinateSystem *AViewerCS, TGIS_CSCoordinateSystem *AWGS84,
                                                bool ANextPossible)
{
  return StepOrFit(AType, ANextPossible, [&](TMapCoordinateDisplayType &type) {
    return FitToCS(type, ACS, AViewerCS, AWGS84);
  });
}

bool SwitchMapDisplayCoordinateSystemFieldForViewer(TMapCoordinateDisplayType &AType, bool AAnySelected,
                                                    bool AProjectOpen, TGIS_CSCoordinateSystem *AViewerCS,
                                                    TGIS_CSCoordinateSystem *AWGS84, bool ANextPossible)
{
  if (!AAnySelected) {
    if (AType == mcdtNone)
      return false;
    AType = mcdtNone;
    return true;
  }
  return StepOrFit(AType, ANextPossible, [&](TMapCoordinateDisplayType &type) {
    return FitToViewer(type, AProjectOpen, AViewerCS, AWGS84);
  });
}
