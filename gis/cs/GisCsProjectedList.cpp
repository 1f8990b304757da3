/*
 * Fills the catalogue of projected systems from step tables and finds or adds systems by
 * definition. Init applies the tables in a fixed order under the storage lock, each row adding a
 * system, adding an alias or fixing an entry. Add and Fix take the false origin in the system's
 * unit and turn it into metres, while their InMetres forms, which the table rows and Prepare use,
 * expect metres already. Prepare compares a definition with the stored systems through Matches and
 * adds a new one only when neither the definition nor the code is found.
 */
#include "gis/cs/GisCsProjectedList.h"

#include "gis/core/GisAngles.h"
#include "gis/cs/GisCsCatalogues.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjectedSteps.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/cs/projections/GisCsProjLambertConformalConic.h"

#include "platform/rtl/Math.h"

#include <QSet>

#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <utility>

namespace {

// ESRI names carry it before the name (PCS_...).
const QString ESRIPrefix = QStringLiteral("PCS_");
constexpr qsizetype MaxNameLength = 8192;

// Tolerances of the match of Prepare: metres for the false origin, radians or plain numbers else.
constexpr double FalseOriginTolerance = 0.01;
// As an angle this is about 0.02 arc seconds, or some 0.6 m on the ground; as a scale factor it
// lets 0.9996 and 0.99960005 pass as equal.
constexpr double ValueTolerance = 1e-7;

// The code of the catalogue entry a component code finds (an alias code gives its master's), or
// the code itself when its catalogue has no entry for it.
template <class Entry>
int32_t ComponentCode(const Entry *_entry, int32_t _code)
{
  return _entry ? _entry->EPSG() : _code;
}

// The parameters with the false origin turned from the unit of that code into metres; unchanged
// when the unit is unknown (the system's constructor then reports it).
TGIS_CSProjParameters FalseOriginInMetres(const TGIS_CSProjParameters &_parameters, int32_t _units)
{
  TGIS_CSProjParameters result = _parameters;
  if (const TGIS_CSUnits *unit = GisCSUnitsListInstance()->ByEPSG(_units)) {
    // With a unit of 0.3048 m, a false easting of 2000000 becomes 609600. The other parameters do
    // not depend on the linear unit.
    result.FalseEasting = unit->ToBase(_parameters.FalseEasting);
    result.FalseNorthing = unit->ToBase(_parameters.FalseNorthing);
  }
  return result;
}

// Whether the projection's two standard parallels may be given in either order: Lambert's
// conformal cone through two parallels is the same cone whichever is named first (ESRI's .prj of
// EPSG 31287 gives 46, 49 for the catalogue's 49, 46).
bool ParallelsAreASet(const TGIS_CSProjAbstract &_class)
{
  // Both parallels must be among the parameters the class uses; a cone defined by one parallel has
  // nothing to swap.
  return dynamic_cast<const TGIS_CSProjLambertConformalConic *>(&_class) &&
         _class.ParametersSet().Contains(gppStandardParallel_1) &&
         _class.ParametersSet().Contains(gppStandardParallel_2);
}

// Whether the system holds the definition: see Prepare. _class is the projection class of the
// normalised projection code. With _parallelsAsSet, the standard parallels of a cone whose
// parallels are a set (ParallelsAreASet) may be given the other way round.
bool Matches(const TGIS_CSProjectedCoordinateSystem &_cs, int32_t _geogcs, int32_t _units, int32_t _projection,
             const TGIS_CSProjAbstract &_class, const TGIS_CSProjParameters &_parameters, bool _parallelsAsSet)
{
  const TGIS_CSGeographicCoordinateSystem *geocs = _cs.Geocs();
  const TGIS_CSUnits *units = _cs.Units();
  if (!geocs || !units || geocs->EPSG() != _geogcs || units->EPSG() != _units)
    return false;
  // The stored code may be an alias, so it is looked up again and the entry's own code compared;
  // _projection has to arrive resolved in the same way.
  const TGIS_CSProjAbstract *projection = GisCSProjListInstance()->ByEPSG(_cs.ProjectionEPSG());
  if (!projection || projection->EPSG() != _projection || _class.ParametersSet() != _cs.ProjectionParamsSet())
    return false;

  // Stored longitudes contain this offset and given ones do not, so it is taken off again before
  // they are compared.
  const double meridian = geocs->PrimeMeridian() ? geocs->PrimeMeridian()->Longitude() : 0;
  const TGIS_CSProjParametersInternal &stored = _cs.ProjectionParams();
  const auto close = [](double _value, double _given) { return std::fabs(_value - _given) < ValueTolerance; };
  // The standard parallels of a cone given the other way round are compared crosswise.
  TGIS_CSProjParameters given = _parameters;
  // With 49 and 46 stored and 46 and 49 given, the direct comparison fails and the crosswise one
  // holds, so the given pair is swapped and the loop below finds both equal. A pair that already
  // fits stays as it is, and a NaN makes the comparisons false, so nothing is swapped.
  if (_parallelsAsSet && ParallelsAreASet(_class)) {
    const double stored1 = stored.Get(gppStandardParallel_1);
    const double stored2 = stored.Get(gppStandardParallel_2);
    if (!(close(stored1, given.StandardParallel_1) && close(stored2, given.StandardParallel_2)) &&
        close(stored1, given.StandardParallel_2) && close(stored2, given.StandardParallel_1))
      std::swap(given.StandardParallel_1, given.StandardParallel_2);
  }
  // Only parameters the stored projection uses are compared; values given for others do not
  // prevent a match.
  for (int i = 0; i < GIS_CS_PROJ_PARAMETER_COUNT; ++i) {
    const auto param = TGIS_CSProjParameter(i);
    if (!_cs.ProjectionParamsSet().Contains(param))
      continue;
    // The zone is an integer without a double field, so it is compared exactly and must not reach
    // the field access below.
    if (param == gppZone) {
      if (stored.GetZone() != given.Zone)
        return false;
      continue;
    }
    // A parameter that the projection uses but the definition leaves out rules the system out; no
    // default is assumed for it.
    const double givenValue = given.*GisCSProjParameterField(param);
    if (std::isnan(givenValue))
      return false;
    double value = stored.Get(param);
    if (GisCSProjParameterIsLongitude(param))
      value -= meridian;
    const bool falseOrigin = param == gppFalseEasting || param == gppFalseNorthing;
    // Written as a negated less-than so that a stored NaN, for which the comparison is false,
    // counts as a mismatch. A false easting of 500000.004 still matches 500000.
    if (!(std::fabs(value - givenValue) < (falseOrigin ? FalseOriginTolerance : ValueTolerance)))
      return false;
  }
  return true;
}

} // namespace

// Values are read by parameter ordinal, and only angles are scaled: 9 as a central meridian
// becomes about 0.15708, while a scale factor or false origin passes unchanged. A NaN stays NaN
// through the multiplication, so it still means not given.
TGIS_CSProjParameters CSProjParametersFromDegrees(const TGIS_CSProjDegrees &_values)
{
  TGIS_CSProjParameters result{};
  for (int i = 0; i < GIS_CS_PROJ_PARAMETER_COUNT; ++i) {
    const auto param = TGIS_CSProjParameter(i);
    const double value = _values[std::size_t(i)];
    if (param == gppZone)
      result.Zone = int32_t(Round(value));
    else
      result.*GisCSProjParameterField(param) = GisCSProjParameterIsAngle(param) ? value * DegToRad : value;
  }
  return result;
}

// ----- TGIS_CSProjectedCoordinateSystemList -----

TGIS_CSProjectedCoordinateSystemList::TGIS_CSProjectedCoordinateSystemList()
    : TGIS_CSProjectedCoordinateSystemList(GisCSProjectedCoordinateSystemListInstance())
{
}

TGIS_CSProjectedCoordinateSystemList::TGIS_CSProjectedCoordinateSystemList(
    TGIS_CSProjectedCoordinateSystemList *_lst)
    : TGIS_CSTypedList(_lst, true, false)
{
  // Init starts with Clear, so it must run only for a list that owns its storage; otherwise it
  // would empty entries that another list holds.
  if (bOwn)
    Init();
}

void TGIS_CSProjectedCoordinateSystemList::Init()
{
  // Held over the whole refill, so code that takes the same lock meets neither the emptied nor a
  // half-filled list.
  TLock lock(StorageLock());
  Clear();
  const TGIS_CSProjectedSteps &steps = GisCSProjectedSteps();
  InitEpsgSystems(steps.EpsgSystems);
  InitEsriSystems(steps.EsriSystems);
  // After both sets of systems, because the aliases are tested against the names stored so far;
  // run earlier, the test would miss names that the systems take later.
  InitEsriAliases(steps.EsriAliases);
  InitWebMercator(steps.WebMercator);
}

void TGIS_CSProjectedCoordinateSystemList::InitEpsgSystems(std::span<const TGIS_CSProjectedRow> _rows)
{
  AddRows(_rows);
}

void TGIS_CSProjectedCoordinateSystemList::InitEsriSystems(std::span<const TGIS_CSProjectedRow> _rows)
{
  AddRows(_rows);
}

void TGIS_CSProjectedCoordinateSystemList::InitEsriAliases(std::span<const TGIS_CSProjectedRow> _rows)
{
  // Continuing the trailing number of a taken name would store, for instance, the second alias of
  // NAD_1983_CSRS_MTM_3 as NAD_1983_CSRS_MTM_11, the ESRI name of another system, which would then
  // lead there.
  QSet<QString> given;
  // Names of the whole table are collected before the first alias is stored, in upper case so that
  // letter case makes no difference.
  given.reserve(qsizetype(_rows.size()));
  for (const TGIS_CSProjectedRow &row : _rows)
    given.insert(QString::fromUtf16(row.Name).toUpper());
  // The first test sees names already stored, the second also those of rows still to come, which a
  // derived name could otherwise take from them.
  const auto taken = [this, &given](const QString &_name) {
    return ByWKT(_name) != nullptr || given.contains(_name.toUpper());
  };
  for (const TGIS_CSProjectedRow &row : _rows) {
    QString name = QString::fromUtf16(row.Name);
    // Only a row with a negative code gives way when its name is in use. An alias with a code of
    // its own keeps the name as written, even if another entry has it.
    if (row.Code < 0 && ByWKT(name))
      name = DeriveUniqueWKT(name, taken);
    AddAlias(row.Code, name, row.Master);
  }
}

void TGIS_CSProjectedCoordinateSystemList::InitWebMercator(std::span<const TGIS_CSProjectedRow> _rows)
{
  AddRows(_rows);
}

void TGIS_CSProjectedCoordinateSystemList::AddRows(std::span<const TGIS_CSProjectedRow> _rows)
{
  // Rows are applied in table order, so an alias or a fix can refer to an entry that an earlier
  // row has added.
  for (const TGIS_CSProjectedRow &row : _rows) {
    const QString name = QString::fromUtf16(row.Name);
    switch (row.Step) {
    case gisCSProjectedRowAdd:
      // The rows give angles in degrees but the false origin already in metres. Going through Add
      // would multiply the false origin by the unit's factor a second time.
      AddInMetres(row.Code, name, row.Geogcs, row.Units, row.Projection, CSProjParametersFromDegrees(row.Values),
                  row.Reversed, row.Area);
      break;
    case gisCSProjectedRowAlias:
      AddAlias(row.Code, name, row.Master);
      break;
    case gisCSProjectedRowFix:
      FixInMetres(row.Code, name, row.Geogcs, row.Units, row.Projection, CSProjParametersFromDegrees(row.Values),
                  row.Reversed, row.Area);
      break;
    }
  }
}

TGIS_CSProjectedCoordinateSystem *TGIS_CSProjectedCoordinateSystemList::Add(int32_t _epsg, const QString &_wkt,
                                                                            int32_t _geogcs, int32_t _units,
                                                                            int32_t _projection,
                                                                            const TGIS_CSProjParameters &_parameters)
{
  return Add(_epsg, _wkt, _geogcs, _units, _projection, _parameters, false, 0);
}

TGIS_CSProjectedCoordinateSystem *TGIS_CSProjectedCoordinateSystemList::Add(int32_t _epsg, const QString &_wkt,
                                                                            int32_t _geogcs, int32_t _units,
                                                                            int32_t _projection,
                                                                            const TGIS_CSProjParameters &_parameters,
                                                                            bool _reversed, int32_t _area)
{
  return AddInMetres(_epsg, _wkt, _geogcs, _units, _projection, FalseOriginInMetres(_parameters, _units), _reversed,
                     _area);
}

TGIS_CSProjectedCoordinateSystem *TGIS_CSProjectedCoordinateSystemList::AddInMetres(
    int32_t _epsg, const QString &_wkt, int32_t _geogcs, int32_t _units, int32_t _projection,
    const TGIS_CSProjParameters &_parameters, bool _reversed, int32_t _area)
{
  return AddEntry(_epsg, _wkt, _geogcs, _units, _projection, _parameters, _reversed, _area);
}

TGIS_CSProjectedCoordinateSystem *TGIS_CSProjectedCoordinateSystemList::Fix(int32_t _epsg, const QString &_wkt,
                                                                            int32_t _geogcs, int32_t _units,
                                                                            int32_t _projection,
                                                                            const TGIS_CSProjParameters &_parameters,
                                                                            bool _reversed, int32_t _area)
{
  // The same conversion as in Add, so a definition given to either method is stored with the same
  // metres.
  return FixInMetres(_epsg, _wkt, _geogcs, _units, _projection, FalseOriginInMetres(_parameters, _units), _reversed,
                     _area);
}

TGIS_CSProjectedCoordinateSystem *TGIS_CSProjectedCoordinateSystemList::FixInMetres(
    int32_t _epsg, const QString &_wkt, int32_t _geogcs, int32_t _units, int32_t _projection,
    const TGIS_CSProjParameters &_parameters, bool _reversed, int32_t _area)
{
  return FixEntry(_epsg, _wkt, _geogcs, _units, _projection, _parameters, _reversed, _area);
}

TGIS_CSProjectedCoordinateSystem *TGIS_CSProjectedCoordinateSystemList::Prepare(
    int32_t _epsg, const QString &_wkt, int32_t _geogcs, int32_t _units, int32_t _projection,
    const TGIS_CSProjParameters &_parameters)
{
  return Prepare(_epsg, _wkt, _geogcs, _units, _projection, _parameters, false, 0);
}

// Tries, in this order, the system found by code or name if it holds the definition, the first
// system that holds it, the system with the code whatever its parameters, and a new system. The
// false origin is expected in metres, since both Matches and AddInMetres take it so.
TGIS_CSProjectedCoordinateSystem *TGIS_CSProjectedCoordinateSystemList::Prepare(
    int32_t _epsg, const QString &_wkt, int32_t _geogcs, int32_t _units, int32_t _projection,
    const TGIS_CSProjParameters &_parameters, bool _reversed, int32_t _area)
{
  // Covers the search and the addition together, so two callers with the same new definition
  // cannot both miss it and add it twice.
  TLock lock(StorageLock());
  // Component codes are replaced by those of the entries found, because Matches compares them with
  // the entries' own codes; an alias code would otherwise match nothing.
  const int32_t geogcs = ComponentCode(GisCSGeographicCoordinateSystemListInstance()->ByEPSG(_geogcs), _geogcs);
  const TGIS_CSProjAbstract *projectionClass = GisCSProjListInstance()->ByEPSG(_projection);
  const int32_t projection = ComponentCode(projectionClass, _projection);
  const int32_t units = ComponentCode(GisCSUnitsListInstance()->ByEPSG(_units), _units);
  const QString name = GisCSNormalizeName(_wkt);

  // An empty normalised name, not only an empty text, skips the lookups by name.
  TGIS_CSProjectedCoordinateSystem *candidate = ByCodeOrName(_epsg, name, name, ESRIPrefix, MaxNameLength);
  // The definition as given first; only where no system holds it so, a cone's two standard
  // parallels in the other order (a system matched in order before stays the one found).
  for (const bool parallelsAsSet : {false, true}) {
    // Where the parallels are not a set, a second pass would only repeat the first. An unknown
    // projection also ends here, as nothing can match it.
    if (parallelsAsSet && !(projectionClass && ParallelsAreASet(*projectionClass)))
      break;
    const auto matches = [&](const TGIS_CSProjectedCoordinateSystem &_cs) {
      return projectionClass && Matches(_cs, geogcs, units, projection, *projectionClass, _parameters, parallelsAsSet);
    };
    // Several systems can hold the same definition, so the one the caller pointed at by code or
    // name is preferred to the first in the list.
    if (candidate && matches(*candidate))
      return candidate;
    if (TGIS_CSProjectedCoordinateSystem *cs = FirstByValue<TGIS_CSProjectedCoordinateSystem>(matches, 0))
      return cs;
  }
  // Reached when no system holds the definition: a known code then decides, and the caller gets
  // the catalogue's parameters instead of those passed in.
  if (TGIS_CSProjectedCoordinateSystem *byCode = ByEPSG(_epsg))
    return byCode;
  return AddInMetres(-1, name.isEmpty() ? QStringLiteral("Custom_PCS") : name, geogcs, units, projection,
                     _parameters, _reversed, _area);
}

TGIS_CSProjParameters TGIS_CSProjectedCoordinateSystemList::EmptyParams()
{
  constexpr double n = std::numeric_limits<double>::quiet_NaN();
  // The values stand in the order of the parameter ordinals. The eighth is the zone, an integer
  // that cannot hold NaN, so 0 stands there instead.
  return {n, n, n, n, n, n, n, 0, n, n, n, n, n, n, n, n, n, n, n};
}

TGIS_CSProjParameters TGIS_CSProjectedCoordinateSystemList::DefaultParams(int32_t _proj_epsg)
{
  // The defaults are those of the list's own projection object, with angles in radians; an unknown
  // code gives the empty set.
  if (const TGIS_CSProjAbstract *projection = GisCSProjListInstance()->ByEPSG(_proj_epsg))
    return projection->GetParameters();
  return EmptyParams();
}

TGIS_CSProjParameters TGIS_CSProjectedCoordinateSystemList::DefaultParamsForUTM(int32_t _zone)
{
  constexpr int32_t TransverseMercator = 9807;
  constexpr int32_t Zones = 60;
  TGIS_CSProjParameters result = DefaultParams(TransverseMercator);
  // Positive zones are north and negative ones south. Zone 0 and anything beyond 60 either way
  // return the plain defaults, with no error raised.
  if (_zone == 0 || _zone < -Zones || _zone > Zones)
    return result;
  const int32_t zone = _zone < 0 ? -_zone : _zone;
  // Zones are 6 degrees wide (pi / 30) and counted eastwards from 180 west, with the meridian in
  // the middle: zone 33 gives 32.5 * 6 - 180 = 15 degrees east, and zone 1 gives 177 west.
  result.CentralMeridian = ((zone - 1) + 0.5) * std::numbers::pi / 30 - std::numbers::pi;
  result.LatitudeOfOrigin = 0;
  result.FalseEasting = 500000;
  // Southern zones start from 10000000 m at the equator, so that northings south of it stay
  // positive.
  result.FalseNorthing = _zone > 0 ? 0 : 10000000;
  result.ScaleFactor = 0.9996;
  return result;
}

TGIS_CSProjectedCoordinateSystemList *GisCSProjectedCoordinateSystemListInstance()
{
  return GisCSCatalogue<TGIS_CSProjectedCoordinateSystemList>(gisCSCatalogueProjectedSystems);
}
