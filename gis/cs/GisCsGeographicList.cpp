/*
 * Fills the geographic catalogue from a built-in table and finds or makes systems in it by value.
 * A list with its own storage replays the table row by row through the same add, alias and fix
 * calls that callers can use, while a view relies on the storage it was given. Prepare is the
 * lookup for callers who hold component codes: it tries code or name, then values, then code
 * alone, and adds an entry only when all three miss. Refilling and preparing both hold the storage
 * lock throughout.
 */
#include "gis/cs/GisCsGeographicList.h"

#include "gis/cs/GisCsCatalogues.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsUnits.h"

namespace {

// One step of filling the catalogue: a system added, an alias (with its own code, or -1 for an
// automatic one) of a system, or a system given a new name and definition after the aliases.
enum TGeocsStep { GeocsAdd, GeocsAlias, GeocsFix };

// One table row, whose Step decides which fields are read: GeocsAlias uses Code, Name and Master,
// while the other two steps use everything except Master.
struct TGeocsRow
{
  TGeocsStep Step;
  int32_t Code;
  const char16_t *Name;
  int32_t Datum;
  int32_t PrimeMeridian;
  int32_t Units;
  int32_t Area;
  int32_t Master;
};

// The included rows are positional initialisers, so reordering the fields of TGeocsRow means
// reordering the data as well.
constexpr TGeocsRow BuiltInSystems[] = {
#include "gis/cs/GisCsGeographicData.inc"
};

// ESRI names carry it before the name (GCS_WGS_1984).
const QString ESRIPrefix = QStringLiteral("GCS_");
constexpr qsizetype MaxNameLength = 8192;

// The code of the catalogue entry a component code finds (an alias code gives its master's), or
// the code itself when its catalogue has no entry for it.
template <class Entry>
int32_t ComponentCode(const Entry *_entry, int32_t _code)
{
  return _entry ? _entry->EPSG() : _code;
}

} // namespace

TGIS_CSGeographicCoordinateSystemList::TGIS_CSGeographicCoordinateSystemList()
    : TGIS_CSGeographicCoordinateSystemList(GisCSGeographicCoordinateSystemListInstance())
{
}

TGIS_CSGeographicCoordinateSystemList::TGIS_CSGeographicCoordinateSystemList(
    TGIS_CSGeographicCoordinateSystemList *_lst)
    : TGIS_CSTypedList(_lst, true, false)
{
  // A view must not run Init, since Clear would empty the storage it shares.
  if (bOwn)
    Init();
}

void TGIS_CSGeographicCoordinateSystemList::Init()
{
  TLock lock(StorageLock());
  Clear();
  // Row order matters: a GeocsFix row needs its system added by an earlier row, or Fix raises.
  for (const TGeocsRow &row : BuiltInSystems) {
    const QString name = QString::fromUtf16(row.Name);
    switch (row.Step) {
    case GeocsAdd:
      // The table has no axis column: every built-in system is latitude first.
      Add(row.Code, name, row.Datum, row.PrimeMeridian, row.Units, true, row.Area);
      break;
    case GeocsAlias:
      AddAlias(row.Code, name, row.Master);
      break;
    case GeocsFix:
      Fix(row.Code, name, row.Datum, row.PrimeMeridian, row.Units, true, row.Area);
      break;
    }
  }
}

TGIS_CSGeographicCoordinateSystem *TGIS_CSGeographicCoordinateSystemList::Add(int32_t _epsg, const QString &_wkt,
                                                                              int32_t _datum,
                                                                              int32_t _prime_meridian,
                                                                              int32_t _units)
{
  return Add(_epsg, _wkt, _datum, _prime_meridian, _units, true, 0);
}

TGIS_CSGeographicCoordinateSystem *TGIS_CSGeographicCoordinateSystemList::Add(int32_t _epsg, const QString &_wkt,
                                                                              int32_t _datum,
                                                                              int32_t _prime_meridian,
                                                                              int32_t _units, bool _reversed,
                                                                              int32_t _area)
{
  // The constructor throws for a missing datum, meridian or unit before the list is touched, so
  // such a failure adds nothing.
  auto system = std::make_unique<TGIS_CSGeographicCoordinateSystem>(_epsg, _wkt, _datum, _prime_meridian, _units,
                                                                    _reversed, _area);
  return static_cast<TGIS_CSGeographicCoordinateSystem *>(TGIS_CSAbstractList::Add(std::move(system)));
}

TGIS_CSGeographicCoordinateSystem *TGIS_CSGeographicCoordinateSystemList::Prepare(int32_t _epsg, const QString &_wkt,
                                                                                  int32_t _datum,
                                                                                  int32_t _prime_meridian,
                                                                                  int32_t _units)
{
  return Prepare(_epsg, _wkt, _datum, _prime_meridian, _units, true, 0);
}

TGIS_CSGeographicCoordinateSystem *TGIS_CSGeographicCoordinateSystemList::Prepare(int32_t _epsg, const QString &_wkt,
                                                                                  int32_t _datum,
                                                                                  int32_t _prime_meridian,
                                                                                  int32_t _units, bool _reversed,
                                                                                  int32_t _area)
{
  // Held from the first lookup to the final Add, so two threads preparing the same new values
  // cannot both miss and add it twice.
  TLock lock(StorageLock());
  // Systems hold master entries, so alias codes are translated before comparing. A code unknown to
  // its catalogue stays as it is and, if no system is found, makes the constructor called by Add
  // throw.
  const int32_t datum = ComponentCode(GisCSDatumListInstance()->ByEPSG(_datum), _datum);
  const int32_t meridian = ComponentCode(GisCSPrimeMeridianListInstance()->ByEPSG(_prime_meridian), _prime_meridian);
  const int32_t units = ComponentCode(GisCSUnitsListInstance()->ByEPSG(_units), _units);
  const QString name = GisCSNormalizeName(_wkt);

  // Axis order and area are not compared, so the system returned may differ from _reversed.
  const auto matches = [&](const TGIS_CSGeographicCoordinateSystem &_cs) {
    return _cs.Datum() && _cs.PrimeMeridian() && _cs.Units() && _cs.Datum()->EPSG() == datum &&
           _cs.PrimeMeridian()->EPSG() == meridian && _cs.Units()->EPSG() == units;
  };

  // Here an empty normalised name, not only an empty text, skips the lookups by name.
  TGIS_CSGeographicCoordinateSystem *candidate = ByCodeOrName(_epsg, name, name, ESRIPrefix, MaxNameLength);
  if (candidate && matches(*candidate))
    return candidate;

  // Unlike the other catalogues' searches by value, this one examines position 0 too.
  if (TGIS_CSGeographicCoordinateSystem *cs = FirstByValue<TGIS_CSGeographicCoordinateSystem>(matches, 0))
    return cs;

  // Reached when no system has the values. For example, 4326 asked for with a datum, meridian and
  // unit that no entry combines still gives the 4326 system, with its own values.
  if (TGIS_CSGeographicCoordinateSystem *byCode = ByEPSG(_epsg))
    return byCode;
  // The requested _epsg is dropped in favour of an automatic code. A later call with the same
  // components finds this entry by value instead of adding another.
  return Add(-1, name.isEmpty() ? QStringLiteral("Custom_GCS") : name, datum, meridian, units, _reversed, _area);
}

// Moving the entry to the end can change which of several systems with equal components Prepare
// meets first.
TGIS_CSGeographicCoordinateSystem *TGIS_CSGeographicCoordinateSystemList::Fix(int32_t _epsg, const QString &_wkt,
                                                                              int32_t _datum,
                                                                              int32_t _prime_meridian,
                                                                              int32_t _units, bool _reversed,
                                                                              int32_t _area)
{
  return FixEntry(_epsg, _wkt, _datum, _prime_meridian, _units, _reversed, _area);
}

// Default-constructed lists are views of this one, so a system added through one of them is found
// through the others.
TGIS_CSGeographicCoordinateSystemList *GisCSGeographicCoordinateSystemListInstance()
{
  return GisCSCatalogue<TGIS_CSGeographicCoordinateSystemList>(gisCSCatalogueGeographicSystems);
}
