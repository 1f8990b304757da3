#include "gis/cs/GisCsMapinfoMaps.h"

#include "gis/cs/GisCsCatalogues.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsProjList.h"

#include <algorithm>
#include <span>

namespace {

struct TNumberRow
{
  int32_t Number;
  int32_t Code;
};

struct TNameRow
{
  const char16_t *Name;
  int32_t Code;
};

// A code of 0 stands for an ellipsoid that the catalogue prepares from the name and the two values.
struct TEllipsoidRow
{
  int32_t Number;
  int32_t Code;
  const char16_t *Name;
  double SemiMajor;
  double InverseFlattening;
};

// IsDatum: the code is a datum's, and the row stands for the geographic system prepared on it.
struct TDatumRow
{
  int32_t Number;
  bool IsDatum;
  int32_t Code;
};

constexpr TNumberRow ProjectionRows[] = {
#include "gis/cs/GisCsMapinfoProjectionsData.inc"
};

constexpr TDatumRow DatumRows[] = {
#include "gis/cs/GisCsMapinfoDatumsData.inc"
};

constexpr TNameRow UnitNameRows[] = {
#include "gis/cs/GisCsMapinfoUnitsData.inc"
};

constexpr TNumberRow UnitNumberRows[] = {
#include "gis/cs/GisCsMapinfoUnits2Data.inc"
};

constexpr TEllipsoidRow EllipsoidRows[] = {
#include "gis/cs/GisCsMapinfoEllipsoidsData.inc"
};

// The geographic system a datum row stands for when its datum is missing: WGS 84.
constexpr int32_t FallbackGeocs = 4326;

QString NumberText(int32_t _number)
{
  return QString::number(_number);
}

// The code under which the projection list keeps the class registered as _code: the master's for an
// alias code. Read from the registrations, so that it holds also for a class not built in.
int32_t RegisteredProjectionCode(int32_t _code)
{
  const std::span<const TGIS_CSProjRegistration> rows = GisCSProjRegistrations();
  int32_t code = _code;
  for (std::size_t step = 0; step < rows.size(); ++step) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto &_row) { return _row.Code == code; });
    if (row == rows.end() || row->Master <= 0)
      break;
    code = row->Master;
  }
  return code;
}

// The geographic system the catalogue prepares for the datum of the code; nil without that datum.
int32_t PreparedGeocs(int32_t _datum)
{
  const TGIS_CSDatum *datum = GisCSDatumListInstance()->ByEPSG(_datum);
  if (!datum)
    return 0;
  const TGIS_CSAbstract *geocs = GisCSGeographicCoordinateSystemListInstance()->Prepare(
      -1, QStringLiteral("GCS_") + datum->WKT(), datum->EPSG(), 8901, 9122);
  return geocs ? geocs->EPSG() : 0;
}

} // namespace

// ----- TGIS_CSMapinfoMap -----

TGIS_CSMapinfoMap::TGIS_CSMapinfoMap(TGIS_CSMapinfoMap *_lst) : TGIS_CSAbstractList(_lst, false, true)
{
}

void TGIS_CSMapinfoMap::Init()
{
  TLock lock(StorageLock());
  Clear();
  InitEx();
}

TGIS_CSAbstract *TGIS_CSMapinfoMap::Add(int32_t _epsg, const QString &_wkt)
{
  TLock lock(StorageLock());
  return TGIS_CSAbstractList::Add(std::make_unique<TGIS_CSAbstract>(_epsg, MakeUniqueWKT(_epsg, _wkt)));
}

// ----- the kinds -----

TGIS_CSMapinfoProjectionsMap::TGIS_CSMapinfoProjectionsMap()
    : TGIS_CSMapinfoProjectionsMap(GisCSMapinfoProjectionsMapInstance())
{
}

TGIS_CSMapinfoProjectionsMap::TGIS_CSMapinfoProjectionsMap(TGIS_CSMapinfoProjectionsMap *_lst)
    : TGIS_CSMapinfoMap(_lst)
{
  if (bOwn)
    Init();
}

void TGIS_CSMapinfoProjectionsMap::InitEx()
{
  for (const TNumberRow &row : ProjectionRows)
    Add(RegisteredProjectionCode(row.Code), NumberText(row.Number));
}

TGIS_CSMapinfoDatumsMap::TGIS_CSMapinfoDatumsMap() : TGIS_CSMapinfoDatumsMap(GisCSMapinfoDatumsMapInstance())
{
}

TGIS_CSMapinfoDatumsMap::TGIS_CSMapinfoDatumsMap(TGIS_CSMapinfoDatumsMap *_lst) : TGIS_CSMapinfoMap(_lst)
{
  if (bOwn)
    Init();
}

void TGIS_CSMapinfoDatumsMap::InitEx()
{
  // The rows whose datum is missing stand in for WGS 84 and are filled last, so that the lookup by
  // code finds WGS 84's own row (104) rather than a stand-in that precedes it.
  std::vector<int32_t> standIns;
  for (const TDatumRow &row : DatumRows) {
    const int32_t code = row.IsDatum ? PreparedGeocs(row.Code) : row.Code;
    if (code > 0)
      Add(code, NumberText(row.Number));
    else
      standIns.push_back(row.Number);
  }
  for (const int32_t number : standIns)
    Add(FallbackGeocs, NumberText(number));
}

TGIS_CSMapinfoUnitsMap::TGIS_CSMapinfoUnitsMap() : TGIS_CSMapinfoUnitsMap(GisCSMapinfoUnitsMapInstance())
{
}

TGIS_CSMapinfoUnitsMap::TGIS_CSMapinfoUnitsMap(TGIS_CSMapinfoUnitsMap *_lst) : TGIS_CSMapinfoMap(_lst)
{
  if (bOwn)
    Init();
}

void TGIS_CSMapinfoUnitsMap::InitEx()
{
  for (const TNameRow &row : UnitNameRows)
    Add(row.Code, QString::fromUtf16(row.Name));
}

TGIS_CSMapinfoUnits2Map::TGIS_CSMapinfoUnits2Map() : TGIS_CSMapinfoUnits2Map(GisCSMapinfoUnits2MapInstance())
{
}

TGIS_CSMapinfoUnits2Map::TGIS_CSMapinfoUnits2Map(TGIS_CSMapinfoUnits2Map *_lst) : TGIS_CSMapinfoMap(_lst)
{
  if (bOwn)
    Init();
}

void TGIS_CSMapinfoUnits2Map::InitEx()
{
  for (const TNumberRow &row : UnitNumberRows)
    Add(row.Code, NumberText(row.Number));
}

TGIS_CSMapinfoEllipsoidMap::TGIS_CSMapinfoEllipsoidMap()
    : TGIS_CSMapinfoEllipsoidMap(GisCSMapinfoEllipsoidMapInstance())
{
}

TGIS_CSMapinfoEllipsoidMap::TGIS_CSMapinfoEllipsoidMap(TGIS_CSMapinfoEllipsoidMap *_lst) : TGIS_CSMapinfoMap(_lst)
{
  if (bOwn)
    Init();
}

void TGIS_CSMapinfoEllipsoidMap::InitEx()
{
  for (const TEllipsoidRow &row : EllipsoidRows) {
    int32_t code = row.Code;
    if (code == 0)
      code = GisCSEllipsoidListInstance()
                 ->Prepare(-1, QString::fromUtf16(row.Name), row.SemiMajor, row.InverseFlattening)
                 ->EPSG();
    Add(code, NumberText(row.Number));
  }
}

// ----- the process-wide maps -----

TGIS_CSMapinfoProjectionsMap *GisCSMapinfoProjectionsMapInstance()
{
  return GisCSCatalogue<TGIS_CSMapinfoProjectionsMap>(gisCSCatalogueMapinfoProjectionsMap);
}

TGIS_CSMapinfoDatumsMap *GisCSMapinfoDatumsMapInstance()
{
  return GisCSCatalogue<TGIS_CSMapinfoDatumsMap>(gisCSCatalogueMapinfoDatumsMap);
}

TGIS_CSMapinfoUnitsMap *GisCSMapinfoUnitsMapInstance()
{
  return GisCSCatalogue<TGIS_CSMapinfoUnitsMap>(gisCSCatalogueMapinfoUnitsMap);
}

TGIS_CSMapinfoUnits2Map *GisCSMapinfoUnits2MapInstance()
{
  return GisCSCatalogue<TGIS_CSMapinfoUnits2Map>(gisCSCatalogueMapinfoUnits2Map);
}

TGIS_CSMapinfoEllipsoidMap *GisCSMapinfoEllipsoidMapInstance()
{
  return GisCSCatalogue<TGIS_CSMapinfoEllipsoidMap>(gisCSCatalogueMapinfoEllipsoidMap);
}
