/*
 * Builds three maps from EPSG codes to ESRI names out of constant tables and keeps one
 * process-wide instance of each. Constructing a kind runs Init, which empties the map under the
 * lock and calls back into the kind's InitEx to add its rows.
 */
#include "gis/cs/GisCsEsriNames.h"

#include "gis/cs/GisCsCatalogues.h"

#include <span>

namespace {

struct TEsriNameRow
{
  int32_t Code;
  const char16_t *Name;
};

constexpr TEsriNameRow EsriDatumRows[] = {
#include "gis/cs/GisCsEsriDatumsData.inc"
};

constexpr TEsriNameRow EsriGeocsRows[] = {
#include "gis/cs/GisCsEsriGeocsData.inc"
};

constexpr TEsriNameRow EsriProjcsRows[] = {
#include "gis/cs/GisCsEsriProjcsData.inc"
};

void FillRows(T_esriNamesMap &_map, std::span<const TEsriNameRow> _rows)
{
  for (const TEsriNameRow &row : _rows)
    _map.Add(row.Code, QString::fromUtf16(row.Name));
}

void FillEsriDatumsMap(T_esriNamesMap &_map)
{
  FillRows(_map, EsriDatumRows);
}

void FillEsriGeocsMap(T_esriNamesMap &_map)
{
  FillRows(_map, EsriGeocsRows);
}

void FillEsriProjcsMap(T_esriNamesMap &_map)
{
  FillRows(_map, EsriProjcsRows);
}

// The slot has to be the one reserved for T: the instance comes back as the base object, and
// static_cast does not check its real type.
template <class T>
T *MapInstance(TGIS_CSCatalogue _slot)
{
  return static_cast<T *>(
      GisCSCatalogueInstance(_slot, []() -> std::unique_ptr<TGIS_Object> { return std::make_unique<T>(); }));
}

} // namespace

// ----- T_esriNamesMap -----

T_esriNamesMap::T_esriNamesMap() : TGIS_CSAbstractList(nullptr, true, false)
{
}

void T_esriNamesMap::Init()
{
  TLock lock(StorageLock());
  Clear();
  InitEx();
}

TGIS_CSAbstract *T_esriNamesMap::Add(int32_t _epsg, const QString &_wkt)
{
  // Init already holds this lock while the rows come in, so it must be one that the same thread
  // can take again.
  TLock lock(StorageLock());
  return TGIS_CSAbstractList::Add(std::make_unique<TGIS_CSAbstract>(_epsg, MakeUniqueWKT(_epsg, _wkt)));
}

// ----- the kinds -----

T_esriDatumsMap::T_esriDatumsMap()
{
  // Called here and not in the base constructor, where InitEx is still pure virtual and the
  // override could not be reached.
  Init();
}

void T_esriDatumsMap::InitEx()
{
  FillEsriDatumsMap(*this);
}

T_esriGeocsMap::T_esriGeocsMap()
{
  Init();
}

void T_esriGeocsMap::InitEx()
{
  FillEsriGeocsMap(*this);
}

T_esriProjcsMap::T_esriProjcsMap()
{
  Init();
}

void T_esriProjcsMap::InitEx()
{
  FillEsriProjcsMap(*this);
}

T_esriDatumsMap *GisEsriDatumsMapInstance()
{
  return MapInstance<T_esriDatumsMap>(gisCSCatalogueEsriDatumsMap);
}

T_esriGeocsMap *GisEsriGeocsMapInstance()
{
  return MapInstance<T_esriGeocsMap>(gisCSCatalogueEsriGeocsMap);
}

T_esriProjcsMap *GisEsriProjcsMapInstance()
{
  return MapInstance<T_esriProjcsMap>(gisCSCatalogueEsriProjcsMap);
}
