#include "gis/cs/GisCsGeographic.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsEsriNames.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsTransform.h"
#include "gis/cs/GisCsUnits.h"

#include "gis/core/GisAngles.h"
#include "platform/rtl/Format.h"

#include <numbers>

namespace {

constexpr double RadToArcSecond = RadToDeg * 3600;
constexpr double ScaleToPpm = 1000000;

constexpr int32_t MethodGeocentricTranslations = 9603;
constexpr int32_t MethodPositionVector = 9606;
constexpr int32_t MethodCoordinateFrame = 9607;

// The name a map holds for the code, else the object's own name.
QString EsriName(const TGIS_CSAbstractList &_map, const TGIS_CSAbstract &_object)
{
  const TGIS_CSAbstract *entry = _map.ByEPSG(_object.EPSG());
  return entry ? entry->WKT() : _object.WKT();
}

// The seven values of a TOWGS84 clause in the position-vector convention: translations in metres,
// rotations in arc-seconds, scale in parts per million. Transformations of other methods (grid
// offsets, Molodensky-Badekas) have no such clause.
QString ToWGS84Clause(const TGIS_CSTransformAbstract *_transform)
{
  QStringList values;
  if (!_transform) {
    values.fill(QStringLiteral("0"), 7);
  } else {
    const int32_t method = _transform->Method();
    if (method == MethodGeocentricTranslations) {
      values = {GisFloatToStrDot(_transform->A()), GisFloatToStrDot(_transform->B()),
                GisFloatToStrDot(_transform->C())};
      for (int i = 0; i < 4; ++i)
        values << QStringLiteral("0");
    } else if (method == MethodPositionVector || method == MethodCoordinateFrame) {
      const double sign = method == MethodCoordinateFrame ? -1 : 1;
      values = {GisFloatToStrDot(_transform->A()),
                GisFloatToStrDot(_transform->B()),
                GisFloatToStrDot(_transform->C()),
                GisFloatToStrDot(sign * _transform->D() * RadToArcSecond),
                GisFloatToStrDot(sign * _transform->E() * RadToArcSecond),
                GisFloatToStrDot(sign * _transform->F() * RadToArcSecond),
                GisFloatToStrDot(_transform->G() * ScaleToPpm)};
    } else {
      return QString();
    }
  }
  return Format(QStringLiteral(",TOWGS84[%s,%s,%s,%s,%s,%s,%s]"),
                {values[0], values[1], values[2], values[3], values[4], values[5], values[6]});
}

// The TOWGS84 clause a datum writes. A catalogue datum is named by its ESRI name, which readers of
// .prj files take to their own definition of it, as ESRI's texts, which carry no TOWGS84, are read:
// a clause there (seven zeros for a datum without shift) makes readers take the system for a
// different one. A datum made from a text's own TOWGS84 has no name anyone knows: its clause is
// all that says where it lies.
QString DatumClause(const TGIS_CSDatum &_datum)
{
  if (_datum.EPSG() < GIS_CS_AUTO_EPSG_BASE)
    return QString();
  return ToWGS84Clause(_datum.Transform());
}

} // namespace

TGIS_CSGeographicCoordinateSystem::TGIS_CSGeographicCoordinateSystem(int32_t _epsg, const QString &_wkt,
                                                                     int32_t _datum, int32_t _prime_meridian,
                                                                     int32_t _units)
    : TGIS_CSGeographicCoordinateSystem(_epsg, _wkt, _datum, _prime_meridian, _units, true, 0)
{
}

TGIS_CSGeographicCoordinateSystem::TGIS_CSGeographicCoordinateSystem(int32_t _epsg, const QString &_wkt,
                                                                     int32_t _datum, int32_t _prime_meridian,
                                                                     int32_t _units, bool _reversed_coordinates,
                                                                     int32_t)
    : TGIS_CSCoordinateSystem(_epsg, _wkt)
{
  FReversedCoordinates = _reversed_coordinates;
  FDatum = GisCSDatumListInstance()->ByEPSG(_datum);
  if (!FDatum)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_DATUM_NOEXIST), QString(), _datum);
  FPrimeMeridian = GisCSPrimeMeridianListInstance()->ByEPSG(_prime_meridian);
  if (!FPrimeMeridian)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_PRIMEMERIDIAN_NOEXIST), QString(), _prime_meridian);
  FUnits = GisCSUnitsListInstance()->ByEPSG(_units);
  if (!FUnits)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_UNITS_NOEXIST), QString(), _units);
}

void TGIS_CSGeographicCoordinateSystem::Assign(const TGIS_CSAbstract &_source)
{
  if (&_source == this)
    return;
  TGIS_CSCoordinateSystem::Assign(_source);
  if (const auto *source = dynamic_cast<const TGIS_CSGeographicCoordinateSystem *>(&_source)) {
    FDatum = source->FDatum;
    FPrimeMeridian = source->FPrimeMeridian;
    FUnits = source->FUnits;
  }
}

QString TGIS_CSGeographicCoordinateSystem::GetFullWKT() const
{
  // The geographic map first, then the datum map: the order in which they are first made.
  const QString name = EsriName(*GisEsriGeocsMapInstance(), *this);
  const QString datumName = EsriName(*GisEsriDatumsMapInstance(), *FDatum);
  const TGIS_CSEllipsoid *ellipsoid = FDatum->Ellipsoid();
  const QString none;
  return Format(QStringLiteral("GEOGCS[\"%s\",DATUM[\"%s\",SPHEROID[\"%s\",%s,%s%s]%s%s],PRIMEM[\"%s\",%s%s],"
                               "UNIT[\"%s\",%s%s]%s]"),
                {name, datumName, ellipsoid->WKT(), GisFloatToStrDot(ellipsoid->SemiMajor()),
                 GisFloatToStrDot(ellipsoid->InverseFlattering()), none, DatumClause(*FDatum), none,
                 FPrimeMeridian->WKT(), GisFloatToStrDot(FPrimeMeridian->Longitude() * RadToDeg), none,
                 FUnits->WKT(), GisFloatToStrDot(FUnits->Factor()), none, none});
}

TGIS_Extent TGIS_CSGeographicCoordinateSystem::GetValidityExtentWGS() const
{
  return {-std::numbers::pi, -std::numbers::pi / 2, std::numbers::pi, std::numbers::pi / 2};
}

TGIS_Point TGIS_CSGeographicCoordinateSystem::ToGeocs(const TGIS_Point &_ptg)
{
  return _ptg;
}

TGIS_Point3D TGIS_CSGeographicCoordinateSystem::ToGeocs3D(const TGIS_Point3D &_ptg)
{
  return _ptg;
}

TGIS_Point TGIS_CSGeographicCoordinateSystem::FromGeocs(const TGIS_Point &_ptg)
{
  return _ptg;
}

TGIS_Point3D TGIS_CSGeographicCoordinateSystem::FromGeocs3D(const TGIS_Point3D &_ptg)
{
  return _ptg;
}

void TGIS_CSGeographicCoordinateSystem::ToWGS3D_Ref(TGIS_Point3D &_ptg)
{
  _ptg.X = _ptg.X * FUnits->Factor() + FPrimeMeridian->Longitude();
  _ptg.Y = _ptg.Y * FUnits->Factor();
  FDatum->ToWGS3D_Ref(_ptg);
}

void TGIS_CSGeographicCoordinateSystem::FromWGS3D_Ref(TGIS_Point3D &_ptg)
{
  FDatum->FromWGS3D_Ref(_ptg);
  _ptg.X = (_ptg.X - FPrimeMeridian->Longitude()) / FUnits->Factor();
  _ptg.Y = _ptg.Y / FUnits->Factor();
}

TGIS_Extent TGIS_CSGeographicCoordinateSystem::ExtentFromWGS(const TGIS_Extent &_extent)
{
  TGIS_Point3D corners[2] = {{_extent.XMin, _extent.YMin, 0, 0}, {_extent.XMax, _extent.YMax, 0, 0}};
  for (TGIS_Point3D &c : corners)
    FromWGS3D_Ref(c);
  return {corners[0].X, corners[0].Y, corners[1].X, corners[1].Y};
}

TGIS_Extent TGIS_CSGeographicCoordinateSystem::ExtentToWGS(const TGIS_Extent &_extent)
{
  TGIS_Point3D corners[2] = {{_extent.XMin, _extent.YMin, 0, 0}, {_extent.XMax, _extent.YMax, 0, 0}};
  for (TGIS_Point3D &c : corners)
    ToWGS3D_Ref(c);
  return {corners[0].X, corners[0].Y, corners[1].X, corners[1].Y};
}
