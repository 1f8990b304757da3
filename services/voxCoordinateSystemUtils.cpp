#include "services/voxCoordinateSystemUtils.h"

#include "gis/cs/GisCsUnknown.h"

namespace {

// Codes above this one are the automatic codes of systems made at run time.
constexpr int LastCatalogueCode = 6999999;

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
