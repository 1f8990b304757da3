// Building a coordinate system from MapInfo numbers.

#include "gis/core/GisAngles.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsMapinfoCoordSys.h"
#include "gis/cs/GisCsMapinfoLayout.h"
#include "gis/cs/GisCsMapinfoMaps.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjectedList.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/cs/GisCsUnknown.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr std::size_t DatumParamCount = 8;
// The ellipsoid number of WGS 84, taken for a geographic clause that names no datum.
const QString WGS84EllipsoidNumber = QStringLiteral("29");
constexpr int32_t GeocentricTranslations = 9603;
constexpr int32_t PositionVector = 9606;
constexpr int32_t CoordinateFrameRotation = 9607;
// A half circle has 180 * 3600 = 648000 arc-seconds, so one is about 4.848e-6 radians.
constexpr double ArcSecondToRadian = std::numbers::pi / 648000;
constexpr double PartsPerMillion = 1e6;

// A result of 0 marks a missing entry, so callers test the code before using it.
int32_t CodeOf(const TGIS_CSAbstractList &_map, const QString &_key)
{
  const TGIS_CSAbstract *entry = _map.ByWKT(_key);
  return entry ? entry->EPSG() : 0;
}

// The geographic system on a datum the datum map lacks, from the ellipsoid number and the datum's
// values (three shifts in metres, three rotations in arc-seconds, the scale in parts per million,
// the prime meridian); nil when they describe none.
TGIS_CSGeographicCoordinateSystem *CustomDatumGeocs(int32_t _projection, int32_t _datum, int32_t _ellipsoid,
                                                    const std::vector<double> &_datum_params)
{
  // A copy, since the values are converted in place below.
  std::vector<double> values = _datum_params;
  int32_t method = 0;
  int32_t ellipsoid = 0;
  if (_projection == 1 && _datum == 0 && _ellipsoid == -1) {
    // A geographic clause without a datum is on WGS 84, with no shift.
    ellipsoid = CodeOf(*GisCSMapinfoEllipsoidMapInstance(), WGS84EllipsoidNumber);
    method = PositionVector;
    values.assign(DatumParamCount, 0.0);
  } else {
    ellipsoid = CodeOf(*GisCSMapinfoEllipsoidMapInstance(), QString::number(_ellipsoid));
    // The code below reads indexes up to 7. The clause reader passes an empty list unless the
    // datum is 999 or 9999, so another number that the datum map lacks ends here.
    if (values.size() < DatumParamCount)
      return nullptr;
    // Covers the rotations, the scale and the eighth value. Datum 999 gives only three shifts and
    // the reader pads the rest with zeros, so it takes plain translations; a scale alone is enough
    // to select the other method.
    const bool rotated = std::any_of(values.begin() + 3, values.begin() + 8, [](double v) { return v != 0; });
    method = rotated ? CoordinateFrameRotation : GeocentricTranslations;
    if (rotated) {
      for (std::size_t i = 3; i < 6; ++i)
        values[i] *= ArcSecondToRadian;
      // A scale of 2.5 becomes 2.5e-6; the eighth value is passed on as given.
      values[6] /= PartsPerMillion;
    }
  }
  if (ellipsoid <= 0)
    return nullptr;

  const TGIS_CSDatum *datum = GisCSDatumListInstance()->PrepareEx(-1, QString(), ellipsoid, method, 0, values[0],
                                                                  values[1], values[2], values[3], values[4],
                                                                  values[5], values[6], values[7], 0, 0);
  return GisCSGeographicCoordinateSystemListInstance()->Prepare(-1, QStringLiteral("GCS_") + datum->WKT(),
                                                                datum->EPSG(), 8901, 9122);
}

TGIS_CSGeographicCoordinateSystem *DatumGeocs(int32_t _projection, int32_t _datum, int32_t _ellipsoid,
                                              const std::vector<double> &_datum_params)
{
  // A listed number wins, and the ellipsoid and datum values are then ignored.
  if (const TGIS_CSAbstract *entry = GisCSMapinfoDatumsMapInstance()->ByWKT(QString::number(_datum)))
    return GisCSGeographicCoordinateSystemListInstance()->ByEPSG(entry->EPSG());
  return CustomDatumGeocs(_projection, _datum, _ellipsoid, _datum_params);
}

// The unit a clause names by number or by name.
const TGIS_CSUnits *ClauseUnits(const QString &_units)
{
  // Numbers are tried before names; the name map is searched only when the first lookup gives 0.
  int32_t code = CodeOf(*GisCSMapinfoUnits2MapInstance(), _units);
  if (code == 0)
    code = CodeOf(*GisCSMapinfoUnitsMapInstance(), _units);
  return code > 0 ? GisCSUnitsListInstance()->ByEPSG(code) : nullptr;
}

// The projection's parameters from the clause values: its defaults, the values in their places
// (angles to radians, the false origin to metres), then the layout's fixed values.
TGIS_CSProjParameters ClauseParameters(int32_t _projection, const TGIS_CSMapinfoLayout *_layout,
                                       const std::vector<double> &_values, const TGIS_CSUnits &_units)
{
  // Here _projection is the catalogue code, not the MapInfo number that selected the layout.
  TGIS_CSProjParameters params = TGIS_CSProjectedCoordinateSystemList::DefaultParams(_projection);
  if (!_layout)
    return params;
  // Stops at the shorter list: the clause reader passes six values, of which a layout with one
  // slot takes the first. Parameters beyond a short list keep their defaults.
  for (std::size_t i = 0; i < _layout->Slots.size() && i < _values.size(); ++i) {
    const TGIS_CSMapinfoSlot &slot = _layout->Slots[i];
    double value = _values[i];
    switch (slot.Kind) {
    case gisMapinfoAngle:
    case gisMapinfoLongitude:
      value *= DegToRad;
      break;
    case gisMapinfoLength:
      value = _units.ToBase(value);
      break;
    case gisMapinfoNumber:
      break;
    case gisMapinfoNinety:
      // Skips the assignment after the switch; with a break, 90 would overwrite the central
      // meridian set from the first slot.
      continue;
    }
    params.*GisCSProjParameterField(slot.Parameter) = value;
  }
  // The layouts with this flag have no offset slots, so without this step the projection's default
  // offsets would remain.
  if (_layout->ZeroFalseOrigin) {
    params.FalseEasting = 0;
    params.FalseNorthing = 0;
  }
  if (_layout->UnitScaleFactor)
    params.ScaleFactor = 1;
  // Has to follow the loop, which stores the azimuth already converted to radians.
  if (_layout->RotationIsAzimuth)
    params.XYPlaneRotation = params.Azimuth;
  return params;
}

} // namespace

// Resolves the geographic system first, then the projection and unit, and prepares a projected
// system from them. A number that leads nowhere gives the unknown system rather than null.
TGIS_CSCoordinateSystem *GisCSFromMapInfoNumbers(int32_t _projection, int32_t _datum, int32_t _ellipsoid,
                                                  const QString &_units, const std::vector<double> &_proj_params,
                                                  const std::vector<double> &_datum_params)
{
  TGIS_CSCoordinateSystem *unknown = GisCSUnknownCoordinateSystemInstance();
  const int32_t number = GisCSMapinfoBaseNumber(_projection);
  if (number <= 0)
    return unknown;
  // Takes the reduced number, so that 1001 is treated as the geographic projection 1 just as 1
  // itself is.
  TGIS_CSGeographicCoordinateSystem *geocs = DatumGeocs(number, _datum, _ellipsoid, _datum_params);
  // A geographic system needs no projection or unit, so it is returned before either is looked up.
  if (number == 1 || !geocs)
    return geocs ? geocs : unknown;

  const int32_t code = CodeOf(*GisCSMapinfoProjectionsMapInstance(), QString::number(number));
  const TGIS_CSProjAbstract *projection = code > 0 ? GisCSProjListInstance()->ByEPSG(code) : nullptr;
  const TGIS_CSUnits *units = ClauseUnits(_units);
  if (!projection || !units)
    return unknown;

  // Defaults go by the catalogue code and the layout by the MapInfo number, so the two must not be
  // exchanged.
  const TGIS_CSProjParameters params = ClauseParameters(code, GisCSMapinfoLayout(number), _proj_params, *units);
  const QString name = Format(QStringLiteral("MapInfo_%s_%s"), {projection->WKT(), geocs->WKT()});
  return GisCSProjectedCoordinateSystemListInstance()->Prepare(-1, name, geocs->EPSG(), units->EPSG(), code, params);
}
