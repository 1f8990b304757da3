#include "services/voxCoordinateSystemUtils.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsUnknown.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Codes above this one are the automatic codes of systems made at run time.
constexpr int LastCatalogueCode = 6999999;

bool IsUnknown(const TGIS_CSCoordinateSystem *ACS)
{
  return ACS == GisCSUnknownCoordinateSystemInstance();
}

} // namespace

void GetCoordinateSystemEPSGAndWKT(const TGIS_CSCoordinateSystem *ACS, int &AEPSG, QString &AWKT)
{
  const TGIS_CSCoordinateSystem *cs = ACS ? ACS : GisCSUnknownCoordinateSystemInstance();
  if (cs->EPSG() <= LastCatalogueCode) {
    AEPSG = cs->EPSG();
    AWKT.clear();
  } else {
    AEPSG = 0;
    AWKT = cs->FullWKT();
  }
}

QString CoordinateSystemToString(const TGIS_CSCoordinateSystem *ACS)
{
  int epsg = 0;
  QString wkt;
  GetCoordinateSystemEPSGAndWKT(ACS, epsg, wkt);
  return QString::number(epsg) + QLatin1Char(';') + wkt;
}

void CoordinateSystemFromEPSGAndWKT(int AEPSG, const QString &AWKT, TGIS_CSCoordinateSystem *&ACS)
{
  if (AEPSG >= 1 && AEPSG <= LastCatalogueCode)
    ACS = TGIS_CSFactory::ByEPSG(AEPSG);
  else if (AWKT.isEmpty())
    ACS = GisCSUnknownCoordinateSystemInstance();
  else
    ACS = TGIS_CSFactory::ByWKT(AWKT);
}

TGIS_CSCoordinateSystem *StringToCoordinateSystem(const QString &AText)
{
  const qsizetype separator = AText.indexOf(QLatin1Char(';'));
  // Without ";" the code is the empty text, which fails the integer conversion.
  const int epsg = StrToInt(separator < 0 ? QString() : AText.left(separator));
  const QString wkt = separator < 0 ? QString() : AText.mid(separator + 1);
  TGIS_CSCoordinateSystem *cs = nullptr;
  CoordinateSystemFromEPSGAndWKT(epsg, wkt, cs);
  // The catalogues answer a code they do not hold with the unknown system; a text that names such
  // a code names no system, rather than silently dropping the map's system.
  const bool unheldCode = epsg >= 1 && epsg <= LastCatalogueCode && IsUnknown(cs);
  if (!cs || unheldCode)
    throw Exception(QStringLiteral("Can't create coordinate system. ") + AText);
  if (cs->Error() != 0)
    throw Exception(QStringLiteral("Can't create coordinate system. Error code: %1 ").arg(cs->Error()) + AText);
  return cs;
}

void ConvertExtentToCoordinateSystem(TGIS_CSCoordinateSystem *ATargetCS, TGIS_CSCoordinateSystem *ASourceCS,
                                     const TGIS_Extent &AExtent, TGIS_Extent &AResult, bool AClipToValidity)
{
  if (ATargetCS)
    ATargetCS->SetError(0);
  if (!ASourceCS)
    throw Exception(QStringLiteral("Missing coordinate system!"));
  // A missing target is read as the unknown system: nothing to convert into.
  if (!ATargetCS || IsUnknown(ATargetCS)) {
    AResult = AExtent;
    return;
  }
  if (IsUnknown(ASourceCS)) {
    AResult = AClipToValidity ? GisExtentIntersection(ATargetCS->ValidityExtent(), AExtent) : AExtent;
    return;
  }
  AResult = ATargetCS->ExtentFromCS(ASourceCS, AExtent);
  if (ATargetCS->Error() == 0 && AClipToValidity)
    AResult = GisExtentIntersection(ATargetCS->ValidityExtent(), AResult);
}

bool CanShareMapCoordinateSystem(TGIS_CSCoordinateSystem *ACS, TGIS_CSCoordinateSystem *AOtherCS)
{
  if (!AOtherCS)
    return false;
  if (!ACS || IsUnknown(ACS) || IsUnknown(AOtherCS))
    return true;
  if (!ACS->CanConvert(AOtherCS))
    return false;
  ACS->SetError(0);
  const TGIS_Extent converted = ACS->ExtentFromCS(AOtherCS, AOtherCS->ValidityExtent());
  if (ACS->Error() != 0)
    return false;
  return GisExtentsOverlap(converted, ACS->ValidityExtent());
}

bool IsCoordinateSystemCompatible(TGIS_CSCoordinateSystem *ACS, TGIS_CSCoordinateSystem *AOtherCS)
{
  return (ACS && ACS->IsSame(AOtherCS)) || CanShareMapCoordinateSystem(ACS, AOtherCS);
}
