// Taking a coordinate system apart into MapInfo numbers and writing its CoordSys clause.

#include "gis/core/GisAngles.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsMapinfoCoordSys.h"
#include "gis/cs/GisCsMapinfoLayout.h"
#include "gis/cs/GisCsMapinfoMaps.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsTransform.h"
#include "gis/cs/GisCsUnits.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int32_t WGS84DatumNumber = 104;
constexpr int32_t MetreCode = 9001;
constexpr int32_t DatumParamCount = 8;
constexpr int32_t OtherSystemParamCount = 5;
constexpr double PoleTolerance = 1e-10;
const QString NonEarthClause = QStringLiteral(" CoordSys NonEarth Units \"m\"");

// Azimuthal projections have one number for a polar origin and one for any other.
struct TPolarPair
{
  int32_t Polar;
  int32_t Oblique;
};
constexpr TPolarPair PolarPairs[] = {{4, 29}, {5, 28}};

// Mercator has one number for the equator as its true-scale parallel and one for another parallel;
// the first carries no parallel, so a system with one is written with the second.
constexpr int32_t MercatorNumber = 10;
constexpr int32_t RegionalMercatorNumber = 26;

// Numbers that are written as 8 (transverse Mercator).
constexpr int32_t TransverseMercatorNumbers[] = {21, 22, 23, 24, 34};
constexpr int32_t TransverseMercatorNumber = 8;

// The number of the entry the map gives for the code; _none without one.
int32_t NumberOf(const TGIS_CSAbstractList &_map, int32_t _code, int32_t _none)
{
  const TGIS_CSAbstract *entry = _map.ByEPSG(_code);
  return entry ? StrToIntDef(entry->WKT(), _none) : _none;
}

// Parameters A to G of a geocentric-translation or position-vector transformation, then zeros.
std::vector<double> DatumParams(const TGIS_CSDatum *_datum)
{
  std::vector<double> params(DatumParamCount, 0.0);
  const TGIS_CSTransformAbstract *t = _datum ? _datum->Transform() : nullptr;
  if (t && (t->Method() == 9603 || t->Method() == 9606))
    params = {t->A(), t->B(), t->C(), t->D(), t->E(), t->F(), t->G(), 0.0};
  return params;
}

// The datum number of the geographic system of a projected one. A system the map does not know is
// taken on the catalogue's datum of its ellipsoid alone, which may have a number.
int32_t ProjectedDatumNumber(const TGIS_CSGeographicCoordinateSystem &_geocs)
{
  const TGIS_CSMapinfoDatumsMap &datums = *GisCSMapinfoDatumsMapInstance();
  if (const TGIS_CSAbstract *entry = datums.ByEPSG(_geocs.EPSG()))
    return StrToIntDef(entry->WKT(), 0);
  const TGIS_CSEllipsoid *ellipsoid = _geocs.Datum() ? _geocs.Datum()->Ellipsoid() : nullptr;
  if (!ellipsoid)
    return 0;
  const TGIS_CSDatum *datum = GisCSDatumListInstance()->Prepare(-1, ellipsoid->WKT(), ellipsoid->EPSG(), 0);
  const TGIS_CSAbstract *geocs = GisCSGeographicCoordinateSystemListInstance()->Prepare(
      -1, QStringLiteral("GCS_") + datum->WKT(), datum->EPSG(), 8901, 9122);
  return NumberOf(datums, geocs->EPSG(), 0);
}

int32_t EllipsoidNumber(const TGIS_CSGeographicCoordinateSystem &_geocs)
{
  const TGIS_CSEllipsoid *ellipsoid = _geocs.Datum() ? _geocs.Datum()->Ellipsoid() : nullptr;
  return ellipsoid ? NumberOf(*GisCSMapinfoEllipsoidMapInstance(), ellipsoid->EPSG(), 0) : 0;
}

// The number of the projection of a projected system, in the form its parameters ask for. The code
// the system keeps may be an alias of the one the projection list registers.
int32_t ProjectionNumber(const TGIS_CSProjectedCoordinateSystem &_cs, const TGIS_CSProjAbstract &_projection)
{
  const TGIS_CSProjAbstract *registered = GisCSProjListInstance()->ByEPSG(_cs.ProjectionEPSG());
  const int32_t code = registered ? registered->EPSG() : _cs.ProjectionEPSG();
  const int32_t number = NumberOf(*GisCSMapinfoProjectionsMapInstance(), code, 0);
  if (std::find(std::begin(TransverseMercatorNumbers), std::end(TransverseMercatorNumbers), number) !=
      std::end(TransverseMercatorNumbers))
    return TransverseMercatorNumber;
  if (number == MercatorNumber || number == RegionalMercatorNumber) {
    const double parallel = _projection.GetParameter(gppStandardParallel_1);
    return std::isnan(parallel) || parallel == 0 ? MercatorNumber : RegionalMercatorNumber;
  }
  for (const TPolarPair &pair : PolarPairs) {
    if (number == pair.Polar || number == pair.Oblique) {
      const double latitude = _projection.GetParameter(gppLatitudeOfOrigin);
      return std::fabs(std::fabs(latitude) - HalfPi) < PoleTolerance ? pair.Polar : pair.Oblique;
    }
  }
  return number;
}

// The values of the projection in clause order. A parameter the class does not take is written as 0.
std::vector<double> ProjectionValues(const TGIS_CSProjAbstract &_projection, const TGIS_CSMapinfoLayout &_layout,
                                     double _prime_meridian, const TGIS_CSUnits &_units)
{
  std::vector<double> values;
  for (const TGIS_CSMapinfoSlot &slot : _layout.Slots) {
    double value = _projection.GetParameter(slot.Parameter);
    if (std::isnan(value))
      value = 0;
    switch (slot.Kind) {
    case gisMapinfoAngle:
      value *= RadToDeg;
      break;
    case gisMapinfoLongitude:
      value = (value - _prime_meridian) * RadToDeg;
      break;
    case gisMapinfoLength:
      value = _units.FromBase(value);
      break;
    case gisMapinfoNumber:
      break;
    case gisMapinfoNinety:
      value = 90;
      break;
    }
    values.push_back(value);
  }
  if (_layout.OrderedParallels && values[2] > values[3])
    std::swap(values[2], values[3]);
  return values;
}

void TakeProjectedApart(TGIS_CSProjectedCoordinateSystem &_cs, int32_t &_projection, int32_t &_datum,
                        std::vector<double> &_datum_params, std::vector<double> &_proj_params,
                        int32_t &_ellipsoid, int32_t &_units)
{
  const TGIS_CSGeographicCoordinateSystem &geocs = *_cs.Geocs();
  const TGIS_CSProjAbstract &projection = *_cs.Projection();

  // A unit without a MapInfo name could not be written: such a system is given in metres.
  const TGIS_CSUnits *units = _cs.Units();
  _units = NumberOf(*GisCSMapinfoUnits2MapInstance(), units->EPSG(), -1);
  if (_units < 0 || !GisCSMapinfoUnitsMapInstance()->ByEPSG(units->EPSG())) {
    units = GisCSUnitsListInstance()->ByEPSG(MetreCode);
    _units = NumberOf(*GisCSMapinfoUnits2MapInstance(), MetreCode, 0);
  }

  _datum = ProjectedDatumNumber(geocs);
  _ellipsoid = EllipsoidNumber(geocs);
  _datum_params = DatumParams(geocs.Datum());
  _projection = ProjectionNumber(_cs, projection);
  if (const TGIS_CSMapinfoLayout *layout = _projection > 0 ? GisCSMapinfoLayout(_projection) : nullptr) {
    const double meridian = geocs.PrimeMeridian() ? geocs.PrimeMeridian()->Longitude() : 0;
    _proj_params = ProjectionValues(projection, *layout, meridian, *units);
  }
}

void TakeGeographicApart(const TGIS_CSGeographicCoordinateSystem &_cs, int32_t &_projection, int32_t &_datum,
                         std::vector<double> &_datum_params, int32_t &_ellipsoid)
{
  _projection = 1;
  _datum = NumberOf(*GisCSMapinfoDatumsMapInstance(), _cs.EPSG(), 0);
  if (_datum == 0)
    _ellipsoid = EllipsoidNumber(_cs);
  _datum_params = DatumParams(_cs.Datum());
}

// The name a unit number is written with: the first name of the number's unit (blanks for the
// underscores of the catalogue form); empty for none.
QString UnitName(int32_t _units)
{
  const TGIS_CSAbstract *number = GisCSMapinfoUnits2MapInstance()->ByWKT(QString::number(_units));
  const TGIS_CSAbstract *name = number ? GisCSMapinfoUnitsMapInstance()->ByEPSG(number->EPSG()) : nullptr;
  return name ? name->Description() : QString();
}

QString JoinedValues(const std::vector<double> &_values)
{
  QStringList texts;
  for (const double value : _values)
    texts << GisFloatToStrDot(value);
  return texts.join(QLatin1Char(','));
}

QString Clause(TGIS_CSCoordinateSystem *_cs)
{
  int32_t projection = 0;
  int32_t datum = 0;
  int32_t ellipsoid = 0;
  int32_t units = 0;
  std::vector<double> datumParams;
  std::vector<double> projParams;
  GisCSToMapInfoParams(_cs, projection, datum, datumParams, projParams, ellipsoid, units);
  if (datum <= 0)
    datum = WGS84DatumNumber;
  if (projection == 1)
    return Format(QStringLiteral(" CoordSys Earth Projection %d, %d"), {projection, datum});
  if (projection >= 2) {
    const QString name = UnitName(units);
    if (!name.isEmpty())
      return Format(QStringLiteral(" CoordSys Earth Projection %d, %d, \"%s\", %s"),
                    {projection, datum, name, JoinedValues(projParams)});
  }
  return NonEarthClause;
}

} // namespace

void GisCSToMapInfoParams(TGIS_CSCoordinateSystem *_cs, int32_t &_projection, int32_t &_datum,
                          std::vector<double> &_datum_params, std::vector<double> &_proj_params,
                          int32_t &_ellipsoid, int32_t &_units)
{
  _projection = 0;
  _datum = 0;
  _ellipsoid = 0;
  _units = 0;
  _datum_params.clear();
  _proj_params.clear();
  if (auto *projected = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(_cs)) {
    TakeProjectedApart(*projected, _projection, _datum, _datum_params, _proj_params, _ellipsoid, _units);
  } else if (const auto *geographic = dynamic_cast<const TGIS_CSGeographicCoordinateSystem *>(_cs)) {
    TakeGeographicApart(*geographic, _projection, _datum, _datum_params, _ellipsoid);
  } else {
    _datum_params.assign(DatumParamCount, 0.0);
    _proj_params.assign(OtherSystemParamCount, 0.0);
  }
}

void GisCSToMapInfoCoordSys(TGIS_CSCoordinateSystem *_cs, QString &_coordsys)
{
  try {
    _coordsys = Clause(_cs);
  } catch (...) {
    _coordsys = NonEarthClause;
  }
}
