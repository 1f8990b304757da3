/*
 * Implements what the projection classes share: set-up, parameter access, the window of validity,
 * and the series and iterations their formulas need. SetupConstants turns FDatum and FParameters
 * into the P_ fields; setting a parameter only marks the object as modified, so the P_ fields keep
 * their old values until the set-up runs again. Single points and batches go through Project3D_Ref
 * and Unproject3D_Ref, which do nothing at this level. Numeric helpers report failure through
 * FError, the marker value or both, so a caller must know which one it uses.
 */
#include "gis/cs/GisCsProjections.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"

#include <algorithm>
#include <limits>

namespace {

// The datum a projection starts on: "not specified, based on the WGS 84 ellipsoid".
constexpr int32_t DefaultDatumCode = 6030;

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// An argument of asin or acos this far beyond 1 is rounding, not a failed point.
constexpr double ArcDomainTolerance = 1.00000000000001;

// Step limits of the latitude iterations; a step that converges on the last pass still fails.
constexpr int AuthalicSteps = 10;
constexpr int ConformalSteps = 15;
constexpr int MeridionalSteps = 15;

} // namespace

// Only the datum and its ellipsoid are set here; the P_ constants wait for SetupConstants. A datum
// list without the default code makes construction throw.
TGIS_CSProjAbstract::TGIS_CSProjAbstract(int32_t _epsg, const QString &_wkt) : TGIS_CSAbstract(_epsg, _wkt)
{
  FDatum = GisCSDatumListInstance()->ByEPSG(DefaultDatumCode);
  if (!FDatum)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_DATUM_NOEXIST), QString(), DefaultDatumCode);
  FEllipsoid = FDatum->Ellipsoid();
}

TGIS_CSProjAbstract::~TGIS_CSProjAbstract() = default;

QString TGIS_CSProjAbstract::GetDescription() const
{
  // Trimming removes the joining space when either part is empty.
  return (TGIS_CSAbstract::GetDescription() + QLatin1Char(' ') + FDescription).trimmed();
}

// Derives the ellipsoid constants from the semi-major axis and the squared eccentricity. A squared
// eccentricity of 0.0067 gives P_e about 0.0819, P_one_es 0.9933 and P_rone_es about 1.0067; a
// sphere gives 0, 1 and 1.
void TGIS_CSProjAbstract::TakeEllipsoid(TGIS_CSEllipsoid *_ellipsoid)
{
  FEllipsoid = _ellipsoid;
  P_a = _ellipsoid->SemiMajor();
  P_es = _ellipsoid->EcntrMajor();
  P_e = std::sqrt(P_es);
  P_ra = 1 / P_a;
  // Also for a (nearly) spherical ellipsoid: formulas that still run on the ellipsoid then see
  // the values of this one, not of an earlier datum.
  P_one_es = 1 - P_es;
  P_rone_es = 1 / P_one_es;
}

namespace {

constexpr TGIS_CSProjParameter LatitudeParameters[] = {
    gppLatitudeOfOrigin, gppStandardParallel_1, gppStandardParallel_2, gppPseudoStandardParallel_1,
    gppLatitudeOfCenter, gppLatitudeOfPoint_1,  gppLatitudeOfPoint_2};

// Radians: a latitude given in degrees as 90 and converted stays within it.
constexpr double LatitudeDomainTolerance = 1e-10;

} // namespace

// Rebuilds the constants from the current datum and parameters. The flags and the error are reset
// before the latitudes are checked, so the reset cannot wipe what the check reports. Only
// latitudes in the class's parameter set count: 90 degrees passes, 91 degrees (1.588 radians)
// fails, and the first failure ends the check.
void TGIS_CSProjAbstract::SetupConstants()
{
  TakeEllipsoid(FDatum->Ellipsoid());
  P_lam0 = FParameters.GetCentralMeridian();
  P_phi0 = FParameters.GetLatitudeOfOrigin();
  P_x0 = FParameters.GetFalseEasting();
  P_y0 = FParameters.GetFalseNorthing();
  bParamsModified = false;
  bParamsUnusable = false;
  FUnusableParameter = GIS_CS_PROJ_PARAMETER_COUNT;
  FError = 0;
  // A latitude beyond a pole describes no place: the set-up fails rather than give numbers.
  for (const TGIS_CSProjParameter latitude : LatitudeParameters)
    if (FParametersSet.Contains(latitude) && std::fabs(FParameters.Get(latitude)) > HalfPi + LatitudeDomainTolerance) {
      FailSetup(latitude);
      return;
    }
}

void TGIS_CSProjAbstract::Project3D_Ref(TGIS_Point3D &)
{
}

void TGIS_CSProjAbstract::Unproject3D_Ref(TGIS_Point3D &)
{
}

// Runs the 3D operation with the other two coordinates at 0. Unlike ProjectPoints it does not look
// at FError, so a failed point comes back as Project3D_Ref left it.
TGIS_Point TGIS_CSProjAbstract::Project(const TGIS_Point &_ptg)
{
  TGIS_Point3D point{_ptg.X, _ptg.Y, 0, 0};
  Project3D_Ref(point);
  return {point.X, point.Y};
}

TGIS_Point TGIS_CSProjAbstract::Unproject(const TGIS_Point &_ptg)
{
  TGIS_Point3D point{_ptg.X, _ptg.Y, 0, 0};
  Unproject3D_Ref(point);
  return {point.X, point.Y};
}

namespace {

// A point whose operation set Error carries the marker, whatever the operation left in it.
void MarkFailed(TGIS_Point3D &_ptg, std::int32_t _error)
{
  // Only X and Y are overwritten; the other coordinates of a failed point stay.
  if (_error != 0) {
    _ptg.X = GIS_CS_PROJ_MARKER;
    _ptg.Y = GIS_CS_PROJ_MARKER;
  }
}

} // namespace

// Works in place. The loop does not clear FError between points, so it relies on Project3D_Ref
// setting it afresh for each one; otherwise one failure would mark the points after it too.
void TGIS_CSProjAbstract::ProjectPoints(std::span<TGIS_Point3D> _points)
{
  for (TGIS_Point3D &point : _points) {
    Project3D_Ref(point);
    MarkFailed(point, FError);
  }
}

void TGIS_CSProjAbstract::UnprojectPoints(std::span<TGIS_Point3D> _points)
{
  for (TGIS_Point3D &point : _points) {
    Unproject3D_Ref(point);
    MarkFailed(point, FError);
  }
}

TGIS_Point3D TGIS_CSProjAbstract::Project3D(const TGIS_Point3D &_ptg)
{
  TGIS_Point3D point = _ptg;
  Project3D_Ref(point);
  return point;
}

TGIS_Point3D TGIS_CSProjAbstract::Unproject3D(const TGIS_Point3D &_ptg)
{
  TGIS_Point3D point = _ptg;
  Unproject3D_Ref(point);
  return point;
}

// Null leaves the present datum in place. The pointer is kept, not a copy, so the datum must
// outlive its use here. The rebuild also brings in parameter changes still waiting for a set-up.
void TGIS_CSProjAbstract::SetDatum(TGIS_CSDatum *_datum)
{
  if (!_datum)
    return;
  FDatum = _datum;
  SetupConstants();
}

// A parameter outside the class's set reads as NaN; the zone, an integer with no NaN, reads as 0.
double TGIS_CSProjAbstract::GetParameter(TGIS_CSProjParameter _param) const
{
  if (!FParametersSet.Contains(_param))
    return _param == gppZone ? 0 : NaN;
  return FParameters.Get(_param);
}

// A parameter the class does not use is ignored without a report. An accepted value reaches the P_
// constants only at the next SetupConstants, which also clears the modified flag.
void TGIS_CSProjAbstract::SetParameter(TGIS_CSProjParameter _param, double _value)
{
  if (!FParametersSet.Contains(_param))
    return;
  FParameters.Set(_param, _value);
  bParamsModified = true;
}

std::int32_t TGIS_CSProjAbstract::GetZone() const
{
  return FParametersSet.Contains(gppZone) ? FParameters.GetZone() : 0;
}

void TGIS_CSProjAbstract::SetZone(std::int32_t _value)
{
  if (!FParametersSet.Contains(gppZone))
    return;
  FParameters.SetZone(_value);
  bParamsModified = true;
}

TGIS_CSProjParameters TGIS_CSProjAbstract::GetParameters() const
{
  TGIS_CSProjParameters result;
  for (int i = 0; i < GIS_CS_PROJ_PARAMETER_COUNT; ++i) {
    const auto param = TGIS_CSProjParameter(i);
    // The zone has no double field, so the lookup yields null for it and it is filled in after the
    // loop.
    if (const auto field = GisCSProjParameterField(param))
      result.*field = GetParameter(param);
  }
  result.Zone = GetZone();
  return result;
}

// Takes only the fields in the class's set and leaves the rest of FParameters alone, so NaN in
// unused fields of the given record does no harm. The constants are not rebuilt here.
void TGIS_CSProjAbstract::SetParameters(const TGIS_CSProjParameters &_params)
{
  for (int i = 0; i < GIS_CS_PROJ_PARAMETER_COUNT; ++i) {
    const auto param = TGIS_CSProjParameter(i);
    if (!FParametersSet.Contains(param))
      continue;
    if (const auto field = GisCSProjParameterField(param))
      FParameters.Set(param, _params.*field);
    else
      FParameters.SetZone(_params.Zone);
  }
  bParamsModified = true;
}

// Copies the whole record without filtering it by the parameter set and, unlike SetParameters,
// rebuilds the constants at once. The object keeps its own datum.
void TGIS_CSProjAbstract::TakeParametersOf(const TGIS_CSProjAbstract &_source)
{
  FParameters = _source.FParameters;
  SetupConstants();
}

// ----- validity -----

void TGIS_CSProjAbstract::SetValidity(double _lon0, double _half_width, double _lat0, double _half_height)
{
  FValidityOriginWGS = {_lon0, _lat0};
  // The window is the origin plus and minus the half sizes: longitude 15 with a half width of 3
  // degrees runs from 12 to 18. It is not wrapped, so a bound may lie beyond 180 degrees.
  FValidityExtentWGS = {_lon0 - _half_width, _lat0 - _half_height, _lon0 + _half_width, _lat0 + _half_height};
  // Each new window closes the pole again, so OpenValidityAtPole has to be called after the window
  // is set.
  FOpenPole = 0;
}

// The limits can only narrow the window: origin 0 with a half height of 90 and limits of -80 and
// 84 degrees gives -80 to 84.
void TGIS_CSProjAbstract::SetValidityLatLimits(double _lon0, double _half_width, double _lat0, double _half_height,
                                               double _min_lat, double _max_lat)
{
  SetValidity(_lon0, _half_width, _lat0, _half_height);
  FValidityExtentWGS.YMin = std::max(FValidityExtentWGS.YMin, _min_lat);
  FValidityExtentWGS.YMax = std::min(FValidityExtentWGS.YMax, _max_lat);
}

void TGIS_CSProjAbstract::SetValidityLimits(double _lon0, double _half_width, double _min_lon, double _max_lon,
                                            double _lat0, double _half_height, double _min_lat, double _max_lat)
{
  SetValidity(_lon0, _half_width, _lat0, _half_height);
  // Limits relative to the central meridian: absolute ones would cut a window that crosses the
  // antimeridian (a central meridian far from Greenwich) at 180 degrees.
  FValidityExtentWGS.XMin = _lon0 + std::max(-_half_width, _min_lon);
  // With a central meridian of 177, a half width of 10 and limits of -180 and 180 degrees, the
  // window is 167 to 187, uncut at the antimeridian.
  FValidityExtentWGS.XMax = _lon0 + std::min(_half_width, _max_lon);
  // Latitudes are also held to the poles: an origin of 80 with a half height of 20 degrees would
  // reach 100 and stops at 90.
  FValidityExtentWGS.YMin = std::max({FValidityExtentWGS.YMin, _min_lat, -HalfPi});
  FValidityExtentWGS.YMax = std::min({FValidityExtentWGS.YMax, _max_lat, HalfPi});
}

void TGIS_CSProjAbstract::SetStandardWorldValidity()
{
  // Reads the central meridian from FParameters rather than P_lam0, so it does not depend on the
  // constants being up to date.
  SetValidity(FParameters.GetCentralMeridian(), GIS_CS_PROJ_HALF_WORLD_WIDTH, 0, GIS_CS_PROJ_HALF_WORLD_HEIGHT);
}

// A positive value opens the north pole, a negative one the south; 0 only records that none is
// open. All meridians meet at a pole, so the window there must span a full turn of longitude
// around its origin. The latitude bound on the other side stays as it was.
void TGIS_CSProjAbstract::OpenValidityAtPole(int _pole)
{
  FOpenPole = _pole;
  if (_pole == 0)
    return;
  if (_pole > 0)
    FValidityExtentWGS.YMax = HalfPi;
  else
    FValidityExtentWGS.YMin = -HalfPi;
  FValidityExtentWGS.XMin = FValidityOriginWGS.X - Pi;
  FValidityExtentWGS.XMax = FValidityOriginWGS.X + Pi;
}

// ----- shared arithmetic -----

double TGIS_CSProjAbstract::WrapLongitude(double _lon)
{
  // The result lies from -180 up to but not including 180 degrees: 190 shifts to 370, loses one
  // turn and ends at -170, while 180 itself becomes -180.
  const double shifted = _lon + Pi;
  const double turns = std::floor(shifted / TwoPi);
  // A count that does not fit 32 bits (or NaN) leaves the value computed so far.
  if (!(turns >= std::numeric_limits<int32_t>::min() && turns <= std::numeric_limits<int32_t>::max()))
    return shifted;
  return shifted - TwoPi * int32_t(turns) - Pi;
}

// Moves the longitude by whole turns to within half a turn of the centre, without forcing it into
// the usual range: -179 around a centre of 177 degrees becomes 181. A turn count out of range, or
// NaN, returns the longitude unchanged.
double TGIS_CSProjAbstract::NearestTurn(double _lon, double _centre)
{
  const double turns = std::floor((_lon - _centre + Pi) / TwoPi);
  if (!(turns >= std::numeric_limits<int32_t>::min() && turns <= std::numeric_limits<int32_t>::max()))
    return _lon;
  return _lon - TwoPi * turns;
}

// For a nearly spherical ellipsoid the logarithm term tends to 0/0, so the spherical limit is
// used: latitude 30 degrees gives 1.
double TGIS_CSProjAbstract::AuthalicQ(double _sinphi, double _e, double _one_es)
{
  if (_e < 1e-7)
    return 2 * _sinphi;
  const double esinphi = _e * _sinphi;
  return _one_es *
         (_sinphi / (1 - esinphi * esinphi) - std::log((1 - esinphi) / (1 + esinphi)) / (2 * _e));
}

// Starts from the spherical latitude, asin(q/2), and improves it by Newton steps on AuthalicQ.
// Failure shows only as the marker; FError is not touched. The negated range test turns away NaN
// as well as values beyond 2.
double TGIS_CSProjAbstract::AuthalicLatitudeFromQ(double _q, double _e, double _one_es)
{
  if (!(std::fabs(_q / 2) <= 1))
    return GIS_CS_PROJ_MARKER;
  double phi = std::asin(_q / 2);
  if (_e < 1e-7)
    return phi;
  int counter = AuthalicSteps;
  for (;;) {
    const double sinphi = std::sin(phi);
    const double cosphi = std::cos(phi);
    const double esinphi = _e * sinphi;
    const double com = 1 - esinphi * esinphi;
    const double dphi = com * com / (2 * cosphi) *
                        (_q / _one_es - sinphi / com + std::log((1 - esinphi) / (1 + esinphi)) / (2 * _e));
    phi += dphi;
    --counter;
    // Written as a negation so that a NaN step ends the loop too.
    if (!(std::fabs(dphi) > 1e-10) || counter == 0)
      break;
  }
  return counter > 0 ? phi : GIS_CS_PROJ_MARKER;
}

// Series in the squared eccentricity for the length of the meridian arc. They depend on nothing
// else, so one set serves every point on an ellipsoid. A sphere gives 1, 0, 0, 0, 0, which makes
// the distance equal to the latitude.
TGIS_CSProjMeridianCoefficients TGIS_CSProjAbstract::MeridionalCoefficients(double _es)
{
  const double es2 = _es * _es;
  return {
      1 - _es * (0.25 + _es * (0.046875 + _es * (0.01953125 + _es * 0.01068115234375))),
      _es * (0.75 - _es * (0.046875 + _es * (0.01953125 + _es * 0.01068115234375))),
      es2 * (0.46875 - _es * (0.01302083333333333333 + _es * 0.00712076822916666666)),
      es2 * _es * (0.36458333333333333333 - _es * 0.00569661458333333333),
      es2 * es2 * 0.3076171875,
  };
}

// Newton iteration starting from the distance itself, which is already the latitude on a sphere.
// The factor after the difference is the reciprocal of the arc's slope, (1 - es) / (1 - es
// sin^2)^1.5. Convergence is tested inside each pass, so the last pass can still succeed. Failure
// sets FError but returns the last estimate, not the marker.
double TGIS_CSProjAbstract::MeridionalDistanceInverse(double _m, double _es, const TGIS_CSProjMeridianCoefficients &_en)
{
  const double k = 1 / (1 - _es);
  double phi = _m;
  for (int i = 0; i < MeridionalSteps; ++i) {
    const double s = std::sin(phi);
    double t = 1 - _es * s * s;
    t = (MeridionalDistance(phi, s, std::cos(phi), _en) - _m) * (t * std::sqrt(t)) * k;
    phi -= t;
    if (std::fabs(t) < 1e-7)
      return phi;
  }
  FError = GIS_CS_PROJ_ERROR_POINT;
  return phi;
}

// Fixed-point iteration from the spherical latitude: each pass recomputes the ellipsoidal
// correction with the latest one. A _ts of 1 gives the equator and 0 the north pole, each settling
// on the first pass. Failure sets FError and returns the marker.
double TGIS_CSProjAbstract::ConformalTsInverse(double _ts, double _e)
{
  const double halfE = 0.5 * _e;
  double phi = HalfPi - 2 * std::atan(_ts);
  int counter = ConformalSteps;
  for (;;) {
    const double esinphi = _e * std::sin(phi);
    const double dphi = HalfPi - 2 * std::atan(_ts * std::pow((1 - esinphi) / (1 + esinphi), halfE)) - phi;
    phi += dphi;
    --counter;
    if (!(std::fabs(dphi) > 1e-10) || counter == 0)
      break;
  }
  if (counter > 0)
    return phi;
  FError = GIS_CS_PROJ_ERROR_POINT;
  return GIS_CS_PROJ_MARKER;
}

double TGIS_CSProjAbstract::ConformalTsInverseNewton(double _ts, double _e)
{
  // tau' = tan(conformal latitude) as a function of tau = tan(latitude):
  //   tau' = tau sqrt(1 + sigma^2) - sigma sqrt(1 + tau^2), sigma = sinh(e atanh(e tau / sqrt(1 + tau^2)))
  //   d tau' / d tau = (1 - e^2) sqrt(1 + tau'^2) sqrt(1 + tau^2) / (1 + (1 - e^2) tau^2)
  constexpr int steps = 5;
  const double rootEpsilon = std::sqrt(std::numeric_limits<double>::epsilon());
  // Turns _ts into the tangent of the conformal latitude: 0.5 gives 0.5 * (2 - 0.5) = 0.75, 1
  // gives 0, and 0 gives infinity, which the next test sends straight to the pole.
  const double taup = 0.5 * (1 / _ts - _ts);
  const double oneEs = 1 - _e * _e;
  // Beyond this the first guess is already exact in double precision (and infinities stay).
  if (!(std::fabs(taup) < 2 / rootEpsilon))
    return std::atan(taup);
  // About 1.5e-9, scaled up with large tangents. Newton steps roughly square the error, so after a
  // step this small the rest is near the precision of a double.
  const double tolerance = rootEpsilon / 10 * std::max(1.0, std::fabs(taup));
  // Near the equator the slope of tau' is 1 - e^2, so this guess is almost exact there.
  double tau = taup / oneEs;
  for (int i = 0; i < steps; ++i) {
    // |tau| stays below 2 / sqrt(epsilon): the squares cannot overflow.
    const double tau1 = std::sqrt(1 + tau * tau);
    const double sigma = std::sinh(_e * std::atanh(_e * tau / tau1));
    const double taupa = std::sqrt(1 + sigma * sigma) * tau - sigma * tau1;
    const double dtau = (taup - taupa) * (1 + oneEs * tau * tau) / (oneEs * tau1 * std::sqrt(1 + taupa * taupa));
    tau += dtau;
    if (!(std::fabs(dtau) >= tolerance))
      return std::atan(tau);
  }
  FError = GIS_CS_PROJ_ERROR_POINT;
  return GIS_CS_PROJ_MARKER;
}

// Clamps instead of returning NaN: 1.000000000000005 counts as rounding and gives half pi, while
// 1.1 gives the same value but sets FError. NaN sets it too. FError is never cleared here, so the
// caller must reset it before the point.
double TGIS_CSProjAbstract::SafeArcSin(double _x)
{
  if (std::fabs(_x) < 1)
    return std::asin(_x);
  if (!(std::fabs(_x) <= ArcDomainTolerance))
    FError = GIS_CS_PROJ_ERROR_POINT;
  return _x < 0 ? -HalfPi : HalfPi;
}

// Same rule as SafeArcSin, with the clamped results 0 for the upper end and pi for the lower.
double TGIS_CSProjAbstract::SafeArcCos(double _x)
{
  if (std::fabs(_x) < 1)
    return std::acos(_x);
  if (!(std::fabs(_x) <= ArcDomainTolerance))
    FError = GIS_CS_PROJ_ERROR_POINT;
  return _x < 0 ? Pi : 0;
}

// Weights of sin 2b, sin 4b and sin 6b in LatitudeFromAuthalic, cut off after the cube of the
// squared eccentricity. On a sphere they are all 0 and the latitude comes back unchanged.
TGIS_CSProjAuthalicCoefficients TGIS_CSProjAbstract::AuthalicCoefficients(double _es)
{
  const double es2 = _es * _es;
  const double es3 = es2 * _es;
  return {
      _es * 0.33333333333333333332 + es2 * 0.17222222222222222222 + es3 * 0.10257936507936507936,
      es2 * 0.06388888888888888888 + es3 * 0.06640211640211640211,
      es3 * 0.01641501294219154443,
  };
}

double TGIS_CSProjAbstract::LatitudeFromAuthalic(double _beta, const TGIS_CSProjAuthalicCoefficients &_c)
{
  return _beta + _c[0] * std::sin(2 * _beta) + _c[1] * std::sin(4 * _beta) + _c[2] * std::sin(6 * _beta);
}

// Polishes a latitude that is already close, with the same Newton step as AuthalicLatitudeFromQ
// but at most three of them. It reports no failure: the best value reached is returned.
double TGIS_CSProjAbstract::RefineLatitudeFromQ(double _phi, double _q, double _e, double _one_es)
{
  if (_e < 1e-7)
    return _phi;
  double phi = _phi;
  for (int step = 0; step < 3; ++step) {
    const double cosphi = std::cos(phi);
    // The step divides by the cosine, which vanishes at the poles, so there the estimate is kept
    // as it is.
    if (std::fabs(cosphi) < 1e-9)
      break;
    const double sinphi = std::sin(phi);
    const double esinphi = _e * sinphi;
    const double com = 1 - esinphi * esinphi;
    const double dphi = com * com / (2 * cosphi) *
                        (_q / _one_es - sinphi / com + std::log((1 - esinphi) / (1 + esinphi)) / (2 * _e));
    phi += dphi;
    // Newton's steps square the error: after a step below 1e-8 the next one would move the latitude
    // by less than the last digit of a double, so it is not taken.
    if (std::fabs(dphi) < 1e-8)
      break;
  }
  return phi;
}

namespace {

TGIS_Complex Multiply(const TGIS_Complex &_a, const TGIS_Complex &_b)
{
  return {_a.r * _b.r - _a.i * _b.i, _a.r * _b.i + _a.i * _b.r};
}

TGIS_Complex Add(const TGIS_Complex &_a, const TGIS_Complex &_b)
{
  return {_a.r + _b.r, _a.i + _b.i};
}

} // namespace

// Sums _c[k] z^(k+1) for k from 0 to _n by Horner's rule, so _c must hold _n + 1 entries and the
// result is 0 at z = 0. With _n = 1, coefficients 2 and 3 and z = 2, the sum goes 3, 8, and the
// result is 16.
TGIS_Complex TGIS_CSProjAbstract::ComplexPolynomial(const TGIS_Complex &_z, const TGIS_Complex *_c, int _n)
{
  TGIS_Complex sum = _c[_n];
  for (int k = _n - 1; k >= 0; --k)
    sum = Add(_c[k], Multiply(_z, sum));
  return Multiply(_z, sum);
}

TGIS_Complex TGIS_CSProjAbstract::ComplexPolynomialDerivative(const TGIS_Complex &_z, const TGIS_Complex *_c, int _n,
                                                              TGIS_Complex &_derivative)
{
  // p(z) = z q(z) with q = C0 + z (C1 + ...); p'(z) = q(z) + z q'(z). One Horner pass carries q
  // and q' together.
  TGIS_Complex q = _c[_n];
  TGIS_Complex dq{0, 0};
  for (int k = _n - 1; k >= 0; --k) {
    // dq must be updated first because it needs q from before this step. With coefficients 2 and 3
    // and z = 2, dq becomes 3 and q becomes 8, giving the derivative 8 + 2 * 3 = 14.
    dq = Add(q, Multiply(_z, dq));
    q = Add(_c[k], Multiply(_z, q));
  }
  _derivative = Add(q, Multiply(_z, dq));
  return Multiply(_z, q);
}
