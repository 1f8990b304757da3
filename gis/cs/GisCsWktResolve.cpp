// How the WKT reader turns what it read into catalogue entries (T_Parser::resolveGeogcs and
// T_Parser::resolveProjcs).

#include "gis/core/GisAngles.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjectedList.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/cs/GisCsWktParser.h"

#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <memory>

namespace {

constexpr int32_t WGS84Geogcs = 4326;
constexpr int32_t Metre = 9001;
constexpr int32_t Degree = 9102;
constexpr int32_t PositionVector = 9606;
constexpr int32_t HotineVariantA = 9812;
constexpr int32_t HotineVariantB = 9815;
constexpr int32_t HotineAzimuthCenter = 810132;

// Two angles of a text that are the same value written twice.
constexpr double SameAngleTolerance = 1e-9;

// Projection names that other writers give to methods the registry knows under another name or
// code, and when the name means that method.
enum TNameRule {
  AlwaysMeant,
  // GDAL writes variant A of the Hotine oblique Mercator under the plain name, which this kernel
  // writes, always with its AUTHORITY, for variant B.
  MeantWithoutAuthority,
  // GDAL writes variant B under the name of the azimuth-center form, with a rectified grid angle
  // other than the azimuth (the azimuth-center form has none).
  MeantWhenRotationIsNotAzimuth,
  // GDAL writes the polar stereographic with a latitude of true scale (variant B) under the name
  // of variant A, that latitude as its latitude of origin; variant A's origin is a pole.
  MeantWhenOriginIsNoPole,
};

struct TProjectionName
{
  const char16_t *Name;
  int32_t Method;
  TNameRule Rule;
};

constexpr TProjectionName ProjectionNames[] = {
    {u"Lambert_Conformal_Conic_2SP_Belgium", 9803, AlwaysMeant},
    {u"Rectified_Skew_Orthomorphic_Center", HotineVariantB, AlwaysMeant},
    {u"Hotine_Oblique_Mercator_Azimuth_Center", HotineVariantB, MeantWhenRotationIsNotAzimuth},
    {u"Hotine_Oblique_Mercator", HotineVariantA, MeantWithoutAuthority},
    {u"Polar_Stereographic", 9829, MeantWhenOriginIsNoPole},
    {u"Stereographic_North_Pole", 9829, AlwaysMeant},
    {u"Stereographic_South_Pole", 9829, AlwaysMeant},
    // ESRI's names of the Cassini-Soldner, the polar stereographic with its scale at the pole and
    // the azimuthal equidistant.
    {u"Cassini", 9806, AlwaysMeant},
    {u"Polar_Stereographic_Variant_A", 9810, AlwaysMeant},
    {u"Azimuthal_Equidistant", 810003, AlwaysMeant},
    // GDAL's names of EPSG methods that ESRI lacks, in the ESRI texts it writes.
    {u"Transverse_Mercator_South_Orientated", 9808, AlwaysMeant},
    {u"Lambert_Conic_Conformal_(West_Orientated)", 9826, AlwaysMeant},
    {u"Lambert_Conic_Near-Conformal", 9817, AlwaysMeant},
    {u"Bonne_(South_Orientated)", 9828, AlwaysMeant},
    {u"Polar_Stereographic_(variant_C)", 9830, AlwaysMeant},
    {u"Krovak_Modified_(North_Orientated)", 1043, AlwaysMeant},
    {u"Mercator_(1SP)_(Spherical)", 9841, AlwaysMeant},
    {u"Mercator_Variant_A", 9804, AlwaysMeant},
};

// Projection origins and the projection-centre parameters that some writers give in their place
// (GDAL's latitude_of_center and longitude_of_center of Albers and the Lambert azimuthal).
struct TOriginFromCentre
{
  TGIS_CSProjParameter Origin;
  TGIS_CSProjParameter Centre;
};

constexpr TOriginFromCentre OriginsFromCentres[] = {
    {gppCentralMeridian, gppLongitudeOfCenter},
    {gppLatitudeOfOrigin, gppLatitudeOfCenter},
};

double &Field(TGIS_CSProjParameters &_params, TGIS_CSProjParameter _param)
{
  return _params.*GisCSProjParameterField(_param);
}

double Field(const TGIS_CSProjParameters &_params, TGIS_CSProjParameter _param)
{
  return _params.*GisCSProjParameterField(_param);
}

// _angular: radians of the text's angular unit.
bool NameRuleHolds(TNameRule _rule, const T_Projcs &_projcs, double _angular)
{
  switch (_rule) {
  case AlwaysMeant:
    return true;
  case MeantWithoutAuthority:
    return _projcs.Projection.EPSG <= 0;
  case MeantWhenOriginIsNoPole: {
    const double origin = std::fabs(_projcs.Parameters.LatitudeOfOrigin) * _angular;
    return !std::isnan(origin) && std::fabs(origin - HalfPi) > SameAngleTolerance;
  }
  case MeantWhenRotationIsNotAzimuth: {
    const double rotation = _projcs.Parameters.XYPlaneRotation;
    const double azimuth = _projcs.Parameters.Azimuth;
    return !std::isnan(rotation) && !std::isnan(azimuth) && std::fabs(rotation - azimuth) > SameAngleTolerance;
  }
  }
  return false;
}

// The registered class of the PROJECTION: by the names of other writers, by its own name, or by
// its AUTHORITY when that names another method (except variant B named for the azimuth-center
// form, which keeps the class of the name); nil when none is registered.
const TGIS_CSProjAbstract *ProjectionClass(const T_Projcs &_projcs, double _angular)
{
  TGIS_CSProjList *registry = GisCSProjListInstance();
  const TGIS_CSProjAbstract *result = nullptr;
  bool mapped = false;
  for (const TProjectionName &entry : ProjectionNames) {
    if (SameText(_projcs.Projection.WKT, QString::fromUtf16(entry.Name)) &&
        NameRuleHolds(entry.Rule, _projcs, _angular)) {
      result = registry->ByEPSG(entry.Method);
      mapped = true;
      break;
    }
  }
  if (!mapped)
    result = registry->ByWKT(_projcs.Projection.WKT);

  const int32_t authority = _projcs.Projection.EPSG;
  const bool keepsNamedClass = authority == HotineVariantB && result && result->EPSG() == HotineAzimuthCenter;
  if (authority > 0 && (!result || result->EPSG() != authority) && !keepsNamedClass)
    result = registry->ByEPSG(authority);
  return result;
}

// The parameters as the text gave them with the gaps its writer meant to fill: a one-parallel cone
// written without its second parallel (ESRI's Lambert conformal conic of 27572) has it on the first.
TGIS_CSProjParameters CompletedParameters(const TGIS_CSProjParameters &_read, const TGIS_CSProjAbstract &_class)
{
  TGIS_CSProjParameters result = _read;
  if (_class.ParametersSet().Contains(gppStandardParallel_2) && std::isnan(result.StandardParallel_2))
    result.StandardParallel_2 = result.StandardParallel_1;
  return result;
}

// Empty when the projection takes the parameters on the geographic system's datum; else which
// parameter it refuses, with its value in the text's angular unit where it is an angle.
QString RefusedParameters(const TGIS_CSProjAbstract &_projection, const TGIS_CSProjParameters &_parameters,
                          int32_t _geogcs, double _angular)
{
  const TGIS_CSGeographicCoordinateSystem *geographic = GisCSGeographicCoordinateSystemListInstance()->ByEPSG(_geogcs);
  if (!geographic)
    return QString();
  const std::unique_ptr<TGIS_CSProjAbstract> trial = _projection.CreateCopy();
  trial->SetParameters(_parameters);
  trial->SetDatum(geographic->Datum());
  if (!trial->ParamsUnusable())
    return QString();
  const int blamed = trial->UnusableParameter();
  if (blamed >= GIS_CS_PROJ_PARAMETER_COUNT)
    return QStringLiteral("parameters of projection \"%1\" that it cannot take").arg(_projection.WKT());
  const auto param = TGIS_CSProjParameter(blamed);
  double value = Field(_parameters, param);
  if (GisCSProjParameterIsAngle(param))
    value /= _angular;
  return QStringLiteral("parameter \"%1\" (%2) out of the domain of projection \"%3\"")
      .arg(QString::fromUtf16(GisCSProjParameterWKTName(param)), GisFloatToStrDot(value), _projection.WKT());
}

} // namespace

void T_Parser::resolveGeogcs()
{
  TGIS_CSGeographicCoordinateSystemList *catalogue = GisCSGeographicCoordinateSystemListInstance();
  if (Geogcs.EPSG > 0) {
    if (const TGIS_CSGeographicCoordinateSystem *cs = catalogue->ByEPSG(Geogcs.EPSG)) {
      Geogcs.EPSG = cs->EPSG();
      Geogcs.WKT = cs->WKT();
      // The angles of the text are in the unit it wrote; a text without one has the system's.
      if (Geogcs.Units.Factor <= 0)
        Geogcs.Units.Factor = cs->Units()->Factor();
      bGeogcsResolved = true;
      return;
    }
  }

  TGIS_CSUnitsList *units = GisCSUnitsListInstance();
  const TGIS_CSUnits *unit = nullptr;
  if (Geogcs.Units.EPSG > 0)
    unit = units->ByEPSG(Geogcs.Units.EPSG);
  else if (!Geogcs.Units.WKT.isEmpty() && Geogcs.Units.Factor > 0)
    unit = units->Prepare(Geogcs.Units.EPSG, Geogcs.Units.WKT, QString(), gisCSUnitsTypeAngular, Geogcs.Units.Factor);
  else
    unit = units->ByEPSG(Degree);
  if (!unit)
    return;
  Geogcs.Units = {unit->WKT(), unit->EPSG(), unit->Factor()};

  const TGIS_CSEllipsoid *ellipsoid = nullptr;
  T_Spheroid &spheroid = Geogcs.Spheroid;
  if (spheroid.EPSG > 0)
    ellipsoid = GisCSEllipsoidListInstance()->ByEPSG(spheroid.EPSG);
  else if (!spheroid.WKT.isEmpty() && spheroid.SemiMajor > 0 && spheroid.InverseFlattering >= 0)
    ellipsoid = GisCSEllipsoidListInstance()->Prepare(spheroid.EPSG, spheroid.WKT, spheroid.SemiMajor,
                                                      spheroid.InverseFlattering);
  if (!ellipsoid)
    return;
  spheroid.EPSG = ellipsoid->EPSG();
  spheroid.WKT = ellipsoid->WKT();

  const TGIS_CSPrimeMeridian *meridian = nullptr;
  T_Primem &primem = Geogcs.Primem;
  if (primem.EPSG > 0)
    meridian = GisCSPrimeMeridianListInstance()->ByEPSG(primem.EPSG);
  else if (!primem.WKT.isEmpty())
    meridian = GisCSPrimeMeridianListInstance()->Prepare(primem.EPSG, primem.WKT, primem.Longitude * DegToRad);
  if (!meridian)
    return;
  primem.EPSG = meridian->EPSG();
  primem.WKT = meridian->WKT();

  const TGIS_CSDatum *datum = nullptr;
  T_Datum &d = Geogcs.Datum;
  if (d.EPSG > 0) {
    datum = GisCSDatumListInstance()->ByEPSG(d.EPSG);
  } else if (!d.WKT.isEmpty()) {
    const T_ToWgs84 &t = d.TOWGS84;
    if (t.Any)
      datum = GisCSDatumListInstance()->PrepareEx(d.EPSG, d.WKT, spheroid.EPSG, PositionVector, -1, t.A, t.B, t.C,
                                                  t.D, t.E, t.F, t.G, 0, 0, 0);
    else
      datum = GisCSDatumListInstance()->Prepare(d.EPSG, d.WKT, spheroid.EPSG, -1);
  }
  if (!datum)
    return;
  d.EPSG = datum->EPSG();
  d.WKT = datum->WKT();
  if (const TGIS_CSEllipsoid *own = datum->Ellipsoid()) {
    spheroid.EPSG = own->EPSG();
    spheroid.WKT = own->WKT();
  }

  const TGIS_CSGeographicCoordinateSystem *cs =
      catalogue->Prepare(Geogcs.EPSG, Geogcs.WKT, d.EPSG, primem.EPSG, Geogcs.Units.EPSG);
  Geogcs.EPSG = cs->EPSG();
  Geogcs.WKT = cs->WKT();
  bGeogcsResolved = true;
}

void T_Parser::resolveProjcs()
{
  TGIS_CSProjectedCoordinateSystemList *catalogue = GisCSProjectedCoordinateSystemListInstance();
  if (Projcs.EPSG > 0) {
    if (const TGIS_CSProjectedCoordinateSystem *cs = catalogue->ByEPSG(Projcs.EPSG)) {
      Projcs.EPSG = cs->EPSG();
      Projcs.WKT = cs->WKT();
      return;
    }
  }

  TGIS_CSUnitsList *units = GisCSUnitsListInstance();
  const TGIS_CSUnits *unit = nullptr;
  if (Projcs.Units.EPSG > 0)
    unit = units->ByEPSG(Projcs.Units.EPSG);
  else if (!Projcs.Units.WKT.isEmpty() && Projcs.Units.Factor > 0)
    unit = units->Prepare(Projcs.Units.EPSG, Projcs.Units.WKT, QString(), gisCSUnitsTypeLinear, Projcs.Units.Factor);
  else
    unit = units->ByEPSG(Metre);
  if (!unit)
    return;
  Projcs.Units = {unit->WKT(), unit->EPSG(), unit->Factor()};

  // The text's angular unit; degrees where it gave no GEOGCS (the system then stands on WGS 84).
  const double textAngular = bGeogcsRead && Geogcs.Units.Factor > 0 ? Geogcs.Units.Factor : DegToRad;
  const TGIS_CSProjAbstract *projection = ProjectionClass(Projcs, textAngular);
  if (!projection)
    UnknownNames.prepend(QStringLiteral("projection method \"%1\"").arg(Projcs.Projection.WKT));
  // A definition with a method or a value the reader does not know would be another system.
  if (!UnknownNames.isEmpty())
    return;
  Projcs.Projection.EPSG = projection->EPSG();
  Projcs.Projection.WKT = projection->WKT();

  // A GEOGCS that was read but not resolved leaves nothing to build on; without one the system
  // stands on WGS 84.
  if (bGeogcsRead && !bGeogcsResolved)
    return;
  if (!bGeogcsRead) {
    const TGIS_CSGeographicCoordinateSystem *wgs84 =
        GisCSGeographicCoordinateSystemListInstance()->ByEPSG(WGS84Geogcs);
    Geogcs.EPSG = wgs84->EPSG();
    Geogcs.WKT = wgs84->WKT();
    Geogcs.Units = {wgs84->Units()->WKT(), wgs84->Units()->EPSG(), wgs84->Units()->Factor()};
    const TGIS_CSPrimeMeridian *meridian = wgs84->PrimeMeridian();
    Geogcs.Primem.EPSG = meridian->EPSG();
    Geogcs.Primem.WKT = meridian->WKT();
    Geogcs.Primem.Longitude = meridian->Longitude() * RadToDeg;
    const TGIS_CSDatum *datum = wgs84->Datum();
    Geogcs.Datum.EPSG = datum->EPSG();
    Geogcs.Datum.WKT = datum->WKT();
    const TGIS_CSEllipsoid *ellipsoid = datum->Ellipsoid();
    Geogcs.Spheroid = {ellipsoid->WKT(), ellipsoid->EPSG(), ellipsoid->SemiMajor(), ellipsoid->InverseFlattering()};
  }

  const TGIS_CSProjParameters read = CompletedParameters(Projcs.Parameters, *projection);
  const TGIS_CSProjParameters defaults = projection->GetParameters();
  const double angular = Geogcs.Units.Factor;
  const double linear = Projcs.Units.Factor;
  TGIS_CSProjParameters parameters = read;
  for (int i = 0; i < GIS_CS_PROJ_PARAMETER_COUNT; ++i) {
    const auto param = TGIS_CSProjParameter(i);
    if (param == gppZone)
      continue;
    double &value = Field(parameters, param);
    if (std::isnan(value))
      value = Field(defaults, param);
    else if (GisCSProjParameterIsAngle(param))
      value *= angular;
    else if (param == gppFalseEasting || param == gppFalseNorthing)
      value *= linear;
  }
  if (parameters.Zone == 0)
    parameters.Zone = defaults.Zone;

  if (std::isnan(read.XYPlaneRotation) && projection->EPSG() == HotineVariantA && !std::isnan(read.Azimuth))
    parameters.XYPlaneRotation = read.Azimuth * angular;

  // A class that takes an origin but no projection centre reads a given centre as its origin,
  // unless the text gave the origin (a value other than the class's default); one that takes a
  // centre but no origin (Krovak) reads a given origin, when the text gave no centre, as its centre.
  const TGIS_CSProjParameterSet set = projection->ParametersSet();
  for (const TOriginFromCentre &pair : OriginsFromCentres) {
    const double centre = Field(read, pair.Centre);
    const double origin = Field(read, pair.Origin);
    if (set.Contains(pair.Centre) && !set.Contains(pair.Origin)) {
      if (std::isnan(centre) && !std::isnan(origin))
        Field(parameters, pair.Centre) = origin * angular;
      continue;
    }
    if (!set.Contains(pair.Origin) || set.Contains(pair.Centre) || std::isnan(centre))
      continue;
    if (std::isnan(origin) || Field(parameters, pair.Origin) == Field(defaults, pair.Origin))
      Field(parameters, pair.Origin) = centre * angular;
  }
  // A class whose parallel is its origin (Bonne) reads a latitude of origin, given without a
  // standard parallel, as that parallel (EPSG's "latitude of natural origin").
  if (set.Contains(gppStandardParallel_1) && !set.Contains(gppLatitudeOfOrigin) &&
      std::isnan(read.StandardParallel_1) && !std::isnan(read.LatitudeOfOrigin))
    parameters.StandardParallel_1 = read.LatitudeOfOrigin * angular;

  const int32_t geogcs = Geogcs.EPSG > 0 ? Geogcs.EPSG : WGS84Geogcs;
  // Parameters the projection cannot take (a latitude beyond a pole, a cone of no opening) make no
  // system: the text is refused as one of an unknown method is, rather than give wrong numbers.
  Refusal = RefusedParameters(*projection, parameters, geogcs, angular);
  if (!Refusal.isEmpty())
    return;
  const TGIS_CSProjectedCoordinateSystem *cs =
      catalogue->Prepare(-1, Projcs.WKT, geogcs, Projcs.Units.EPSG, Projcs.Projection.EPSG, parameters);
  Projcs.EPSG = cs->EPSG();
  Projcs.WKT = cs->WKT();
}
