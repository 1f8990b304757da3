#include "ui/projectwindow/voxPointerCoordinateDisplay.h"

#include "gis/core/GisDMS.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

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
  if (source.DisplayType == mcdtDegreeMinSec)
    return {PanelText([&] { return GisLongitudeToDMSEx(true, 4, true, radians.X); }, decimalSeparator),
            PanelText([&] { return GisLatitudeToDMSEx(true, 4, true, radians.Y); }, decimalSeparator)};
  return {PanelText([&] { return Format(QStringLiteral(u"Lon: %13.8f°"), {degrees.X}); }, decimalSeparator),
          PanelText([&] { return Format(QStringLiteral(u"Lat: %12.8f°"), {degrees.Y}); }, decimalSeparator)};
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
  case mcdtNative:
    return {PanelText([&] { return Format(QStringLiteral(" X: %.4f"), {APoint.X}); }, ADecimalSeparator),
            PanelText([&] { return Format(QStringLiteral(" Y: %.4f"), {APoint.Y}); }, ADecimalSeparator)};
  case mcdtDegreeMinSec:
  case mcdtDegreeTenth:
    return GeographicTexts(ASource, APoint, AWGS84, ADecimalSeparator);
  default:
    return {};
  }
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
