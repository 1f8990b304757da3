/*
 * Implements oblique Mercator projections, which run along a slanting central line. The two-point
 * class holds the Hotine equations and also serves a centre with an azimuth once UseCentreLine has
 * switched it over; the Swiss class goes through a conformal sphere turned so that the centre lies
 * on its equator. The remaining classes calculate no points themselves: their SetupConstants has
 * BuildInner create one of those two, and their projecting methods pass points to it and copy its
 * error state. They rebuild the inner projection when a parameter has changed.
 */
#include "gis/cs/projections/GisCsProjObliqueMercator.h"

namespace {

constexpr double Tolerance = 1e-10;
// Looser than Tolerance, about 0.6 m on the ground as an angle. It also decides when a latitude
// counts as the equator and an azimuth as a right angle.
constexpr double PoleTolerance = 1e-7;
constexpr double Pi = std::numbers::pi;
constexpr double QuarterPi = Pi / 4;

// Validity: 59.99 degrees around the map's centre (the central point, or the middle of the two
// points); 44.99 around the Swiss centre.
constexpr double HotineHalfSize = 1.0470230182713982;
constexpr double SwissHalfSize = 0.7852236304722489;

// The Swiss inverse accepts a latitude met within five steps.
constexpr int SwissSteps = 5;

constexpr TGIS_CSProjParameterSet TwoPointParameters{
    gppLatitudeOfOrigin,    gppFalseEasting,      gppFalseNorthing,        gppScaleFactor,
    gppLongitudeOfPoint_1, gppLatitudeOfPoint_1, gppLongitudeOfPoint_2, gppLatitudeOfPoint_2};
// Has no plane rotation, because the form that uses it turns the grid by the azimuth.
constexpr TGIS_CSProjParameterSet CentreParameters{gppFalseEasting,     gppFalseNorthing, gppScaleFactor,
                                                   gppLongitudeOfCenter, gppLatitudeOfCenter, gppAzimuth};
constexpr TGIS_CSProjParameterSet VariantParameters{gppFalseEasting,     gppFalseNorthing,    gppScaleFactor,
                                                    gppLongitudeOfCenter, gppLatitudeOfCenter, gppAzimuth,
                                                    gppXYPlaneRotation};
// Has no azimuth: the central line of this form crosses the centre at a right angle to the
// meridian.
constexpr TGIS_CSProjParameterSet SwissParameters{gppFalseEasting, gppFalseNorthing, gppScaleFactor,
                                                  gppLongitudeOfCenter, gppLatitudeOfCenter};

// The defaults (radians).
constexpr double Deg45 = 0.7853981633974483;
constexpr double Deg60 = 1.0471975511965979;
constexpr double Deg80 = 1.3962634015954636;
constexpr double Deg90 = 1.5707963267948966;
constexpr double SwissCentreLongitude = 0.12984442420058764;  // 7 26 22.335
constexpr double SwissCentreLatitude = 0.819470335616595;     // 46 57 07.89
constexpr double SwissFalseEasting = 600000;
constexpr double SwissFalseNorthing = 200000;

bool AtPole(double _phi)
{
  return std::fabs(std::fabs(_phi) - Pi / 2) <= Tolerance;
}

// Accepts +90 degrees alone; -90 and 270 degrees take the general Hotine path.
bool IsRightAngle(double _azimuth)
{
  return std::fabs(_azimuth - Deg90) < PoleTolerance;
}

} // namespace

// ----- TGIS_CSProjHotineObliqueMercatorTwoPoint -----

TGIS_CSProjHotineObliqueMercatorTwoPoint::TGIS_CSProjHotineObliqueMercatorTwoPoint(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeCylindrical;
  FParametersSet = TwoPointParameters;
  FParameters.SetLatitudeOfOrigin(Deg45);
  FParameters.SetLongitudeOfPoint_1(Pi);
  FParameters.SetLatitudeOfPoint_1(Deg80);
  FParameters.SetLongitudeOfPoint_2(0);
  FParameters.SetLatitudeOfPoint_2(Deg60);
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjHotineObliqueMercatorTwoPoint::CreateCopy() const
{
  return CopyAs<TGIS_CSProjHotineObliqueMercatorTwoPoint>();
}

// Switches this object to the centre-and-azimuth mode and stores its parameters. Nothing is
// computed here; the modified flag records that the constants no longer match.
void TGIS_CSProjHotineObliqueMercatorTwoPoint::UseCentreLine(double _lonc, double _latc, double _alpha, double _gamma,
                                                              double _scale, double _fe, double _fn,
                                                              bool _natural_origin)
{
  Q_azi = true;
  Q_naturalOrigin = _natural_origin;
  FParameters.SetLongitudeOfCenter(_lonc);
  FParameters.SetLatitudeOfCenter(_latc);
  FParameters.SetAzimuth(_alpha);
  FParameters.SetXYPlaneRotation(_gamma);
  FParameters.SetScaleFactor(_scale);
  FParameters.SetFalseEasting(_fe);
  FParameters.SetFalseNorthing(_fn);
  bParamsModified = true;
}

// The conformal function of the latitude raised to Q_bl, so Q_bl must be set before the first
// call. On the sphere Q_bl is 1 and no power is needed: latitude 0 gives 1, and 45 degrees gives
// 0.4142.
double TGIS_CSProjHotineObliqueMercatorTwoPoint::TsPowB(double _phi) const
{
  if (P_es != 0)
    return std::pow(ConformalTs(_phi, std::sin(_phi), P_e), Q_bl);
  return std::tan(0.5 * (HalfPi - _phi));
}

void TGIS_CSProjHotineObliqueMercatorTwoPoint::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  P_k0 = FParameters.GetScaleFactor();
  double phi0;
  if (Q_azi) {
    Q_lamc = FParameters.GetLongitudeOfCenter();
    phi0 = FParameters.GetLatitudeOfCenter();
    Q_alpha = FParameters.GetAzimuth();
  } else {
    phi0 = FParameters.GetLatitudeOfOrigin();
    const double phi1 = FParameters.GetLatitudeOfPoint_1();
    const double phi2 = FParameters.GetLatitudeOfPoint_2();
    // Equal latitudes (coincident points among them) give no line; the second point is blamed.
    if (std::fabs(phi1) <= Tolerance || AtPole(phi1)) {
      // On the sphere a first point on the equator would make ff equal to 1 further down, and ff -
      // 1 / ff, a divisor, zero.
      FailSetup(gppLatitudeOfPoint_1);
      return;
    }
    // Equal latitudes would make h and l equal and the divisor p zero.
    if (std::fabs(phi1 - phi2) <= Tolerance || AtPole(phi2)) {
      FailSetup(gppLatitudeOfPoint_2);
      return;
    }
    Q_lam1 = FParameters.GetLongitudeOfPoint_1();
    Q_phi1 = phi1;
    Q_lam2 = FParameters.GetLongitudeOfPoint_2();
    Q_phi2 = phi2;
  }
  // The cosine of this latitude is a divisor below.
  if (AtPole(phi0)) {
    FailSetup(Q_azi ? gppLatitudeOfCenter : gppLatitudeOfOrigin);
    return;
  }
  P_phi0 = phi0;

  const double com = P_es > 0 ? std::sqrt(1 - P_es) : 1;
  double d, f;
  // At the equator the general formulas come to these same values. Setting them directly keeps
  // rounding out of d * d - 1, which is zero there.
  if (std::fabs(phi0) <= PoleTolerance) {
    Q_bl = 1 / com;
    Q_al = P_k0;
    Q_el = d = f = 1;
  } else {
    const double s0 = std::sin(phi0);
    const double c0 = std::cos(phi0);
    if (P_es != 0) {
      const double c02 = c0 * c0;
      Q_bl = std::sqrt(1 + P_es * c02 * c02 / (1 - P_es));
      const double c = 1 - P_es * s0 * s0;
      Q_al = com * Q_bl * P_k0 / c;
      d = com * Q_bl / (c0 * std::sqrt(c));
    } else {
      Q_bl = 1;
      Q_al = P_k0;
      d = 1 / c0;
    }
    f = d;
    // d is at least 1 in exact arithmetic, so the test only catches rounding. On the sphere at 45
    // degrees d is 1.4142 and f is 2.4142, or 0.4142 in the south; Q_el is 1 in both cases.
    if (d * d - 1 > 0) {
      const double root = std::sqrt(d * d - 1);
      f += phi0 < 0 ? -root : root;
    }
    Q_el = f * TsPowB(phi0);
  }

  double gamma0;
  if (Q_azi) {
    // The angle at which the central line crosses the equator. On the sphere, 45 degrees of
    // latitude and an azimuth of 60 give 37.76 degrees.
    gamma0 = std::asin(std::sin(Q_alpha) / d);
    // P_lam0 is the longitude of that crossing, in the same example 50.77 degrees west of the
    // centre.
    P_lam0 = Q_lamc - std::asin(0.5 * (f - 1 / f) * std::tan(gamma0)) / Q_bl;
  } else {
    const double h = TsPowB(Q_phi1);
    const double l = TsPowB(Q_phi2);
    const double j = (Q_el * Q_el - h * l) / (Q_el * Q_el + h * l);
    const double p = (l - h) / (l + h);
    // Points on either side of the antimeridian: the second is taken a turn further.
    if (Q_lam1 - Q_lam2 < -Pi)
      Q_lam2 -= 2 * Pi;
    else if (Q_lam1 - Q_lam2 > Pi)
      Q_lam2 += 2 * Pi;
    // For points at 170 and -170 degrees the second has become 190, so the mean is 180 and not 0.
    // The result is brought back into the normal range of longitudes.
    P_lam0 = AdjustLongitude(0.5 * (Q_lam1 + Q_lam2) - std::atan(j * std::tan(0.5 * Q_bl * (Q_lam1 - Q_lam2)) / p) / Q_bl);
    const double ff = Q_el / h;
    gamma0 = std::atan(2 * std::sin(Q_bl * AdjustLongitude(Q_lam1 - P_lam0)) / (ff - 1 / ff));
    // The relation of the other branch turned round: here the crossing angle is known and the
    // azimuth at the origin's latitude follows.
    Q_alpha = std::asin(d * std::sin(gamma0));
  }
  Q_gamma = gamma0;
  Q_singam = std::sin(gamma0);
  Q_cosgam = std::cos(gamma0);
  Q_sinrot = std::sin(Q_alpha);
  Q_cosrot = std::cos(Q_alpha);
  // The distance along the central line from the equator crossing to the centre, in the example an
  // angle of 63.43 degrees. Q_cosrot must still be the cosine of the azimuth at this point.
  Q_u_0 = std::fabs(Q_al * std::atan(SafeSqrt(d * d - 1) / Q_cosrot) / Q_bl);
  if (phi0 < 0)
    Q_u_0 = -Q_u_0;
  // Coordinates then count from the equator crossing.
  if (Q_naturalOrigin)
    Q_u_0 = 0;
  // The centre-line forms turn the grid by XYPlaneRotation (none when absent); the two-point form
  // has no such parameter and rectifies its grid by the azimuth of the central line, so that north
  // points up at the centre.
  const double rotation = Q_azi ? FParameters.GetXYPlaneRotation() : Q_alpha;
  // Replaced only now, after Q_u_0 has used the cosine of the azimuth. An equal rotation leaves
  // the stored pair as it is.
  if (rotation != Q_alpha) {
    Q_sinrot = std::sin(rotation);
    Q_cosrot = std::cos(rotation);
  }
  // The window lies around the map's centre, not around P_lam0: where the central line crosses the
  // equator can be 90 degrees of longitude away from it (a line running nearly east-west).
  const TGIS_Point centre =
      Q_azi ? TGIS_Point{Q_lamc, phi0} : TGIS_Point{0.5 * (Q_lam1 + Q_lam2), 0.5 * (Q_phi1 + Q_phi2)};
  // The half size applies on both axes, and the last two arguments keep the latitudes on the
  // globe.
  SetValidityLatLimits(centre.X, HotineHalfSize, centre.Y, HotineHalfSize, -GIS_CS_PROJ_HALF_WORLD_HEIGHT,
                       GIS_CS_PROJ_HALF_WORLD_HEIGHT);
}

void TGIS_CSProjHotineObliqueMercatorTwoPoint::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  // Stay zero for a point that the prologue refuses or that fails below, so the epilogue gets
  // defined values.
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    const double v = std::sin(Q_bl * lam);
    double u, us;
    // At a pole TsPowB tends to zero or infinity and the general expressions lose their meaning;
    // these are their limits.
    if (std::fabs(std::fabs(phi) - HalfPi) <= PoleTolerance) {
      u = phi < 0 ? -Q_singam : Q_singam;
      us = Q_al * phi / Q_bl;
    } else {
      const double q = Q_el / TsPowB(phi);
      const double s = 0.5 * (q - 1 / q);
      // Here s and half of q + 1 / q are a hyperbolic sine and cosine. The value of u is zero on
      // the central line and tends to 1 or -1 far to the side.
      u = 2 * (s * Q_singam - v * Q_cosgam) / (q + 1 / q);
      const double c = std::cos(Q_bl * lam);
      us = std::fabs(c) < Tolerance ? Q_al * Q_bl * lam : Q_al * std::atan2(s * Q_cosgam + v * Q_singam, c) / Q_bl;
    }
    if (std::fabs(std::fabs(u) - 1) <= PoleTolerance) {
      FailPoint();  // a pole of the central line
    } else {
      // The distance across the central line: 0 for u = 0, and about 0.549 for u = -0.5 with Q_al
      // and Q_bl at 1. At u = 1 or -1 the logarithm is infinite, hence the test before it.
      const double vs = Q_al * std::log((1 - u) / (1 + u)) / (2 * Q_bl);
      us -= Q_u_0;
      // Turns distances across and along the line into the map's axes. With no rotation x is vs
      // and y is us; with 90 degrees x is us and y is -vs.
      x = vs * Q_cosrot + us * Q_sinrot;
      y = us * Q_cosrot - vs * Q_sinrot;
    }
  }
  ForwardEpilogue(_ptg, x, y);
}

void TGIS_CSProjHotineObliqueMercatorTwoPoint::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  double x, y;
  double lam = 0, phi = 0;
  if (InversePrologue(_ptg, x, y)) {
    const double vs = x * Q_cosrot - y * Q_sinrot;
    // The offset is put back after the rotation is undone, the reverse of the forward order.
    const double us = y * Q_cosrot + x * Q_sinrot + Q_u_0;
    const double q = std::exp(-Q_bl * vs / Q_al);
    const double s = 0.5 * (q - 1 / q);
    const double v = std::sin(Q_bl * us / Q_al);
    const double u = 2 * (v * Q_cosgam + s * Q_singam) / (q + 1 / q);
    // The division by 1 - u would fail at the north pole. A pole has no longitude of its own, so
    // lam stays 0.
    if (std::fabs(std::fabs(u) - 1) < PoleTolerance) {
      phi = u >= 0 ? HalfPi : -HalfPi;
    } else {
      // This is what TsPowB gave for the latitude. On the sphere u = 0 and Q_el = 1 give t = 1,
      // which is latitude 0.
      const double t = Q_el / std::sqrt((1 + u) / (1 - u));
      if (P_es != 0) {
        // Newton's steps on the tangent of the latitude: two where the fixed point takes five.
        phi = ConformalTsInverseNewton(std::pow(t, 1 / Q_bl), P_e);
        if (phi == GIS_CS_PROJ_MARKER)
          phi = 0;
      } else {
        phi = HalfPi - 2 * std::atan(t);
      }
      lam = -std::atan2(s * Q_cosgam - v * Q_singam, std::cos(Q_bl * us / Q_al)) / Q_bl;
    }
  }
  InverseEpilogue(_ptg, lam, phi);
}

// ----- TGIS_CSProjSwissObliqueMercator -----

TGIS_CSProjSwissObliqueMercator::TGIS_CSProjSwissObliqueMercator(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeCylindrical;
  FParametersSet = SwissParameters;
  FIsSpheroid = false;
  FParameters.SetLongitudeOfCenter(SwissCentreLongitude);
  FParameters.SetLatitudeOfCenter(SwissCentreLatitude);
  FParameters.SetFalseEasting(SwissFalseEasting);
  FParameters.SetFalseNorthing(SwissFalseNorthing);
  FParameters.SetScaleFactor(1);
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjSwissObliqueMercator::CreateCopy() const
{
  return CopyAs<TGIS_CSProjSwissObliqueMercator>();
}

void TGIS_CSProjSwissObliqueMercator::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  P_lam0 = FParameters.GetLongitudeOfCenter();
  const double phi0 = FParameters.GetLatitudeOfCenter();
  P_phi0 = phi0;
  P_k0 = FParameters.GetScaleFactor();
  Q_hlf_e = 0.5 * P_e;
  const double cp = std::cos(phi0) * std::cos(phi0);
  // Ratio of longitudes on the conformal sphere to those on the ellipsoid: about 1.00073 for the
  // default centre on an ellipsoid of squared eccentricity 0.006674.
  Q_c = std::sqrt(1 + P_es * cp * cp * P_rone_es);
  Q_sinp0 = std::sin(phi0) / Q_c;
  // The centre's latitude on that sphere, about 46.91 degrees in the same case against 46.95 on
  // the ellipsoid.
  const double phip0 = SafeArcSin(Q_sinp0);
  Q_cosp0 = std::cos(phip0);
  const double sp = P_e * std::sin(phi0);
  // Chosen so that the forward formula takes phi0 exactly to phip0; it therefore needs Q_c and
  // phip0 first.
  Q_K = std::log(std::tan(QuarterPi + 0.5 * phip0)) -
        Q_c * (std::log(std::tan(QuarterPi + 0.5 * phi0)) - Q_hlf_e * std::log((1 + sp) / (1 - sp)));
  // Radius of the conformal sphere in units of the axis, times the scale factor: the geometric
  // mean of the two radii of curvature at the centre.
  Q_kR = P_k0 * std::sqrt(1 - P_es) / (1 - sp * sp);
  SetValidityLatLimits(P_lam0, SwissHalfSize, phi0, SwissHalfSize, -GIS_CS_PROJ_HALF_WORLD_HEIGHT,
                       GIS_CS_PROJ_HALF_WORLD_HEIGHT);
}

void TGIS_CSProjSwissObliqueMercator::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    const double sp = P_e * std::sin(phi);
    // First stage, from the ellipsoid to the conformal sphere. The exponential undoes the
    // logarithm after the eccentricity term, Q_c and Q_K have been applied.
    const double phip =
        2 * std::atan(std::exp(Q_c * (std::log(std::tan(QuarterPi + 0.5 * phi)) - Q_hlf_e * std::log((1 + sp) / (1 - sp))) +
                               Q_K)) -
        HalfPi;
    const double lamp = Q_c * lam;
    const double cp = std::cos(phip);
    // Second stage, the turn that brings the centre to the equator. At the centre the two products
    // cancel, so x and y are both zero there.
    const double phipp = SafeArcSin(Q_cosp0 * std::sin(phip) - Q_sinp0 * cp * std::cos(lamp));
    // The arcsine covers 90 degrees either side of the centre, enough for the window of 44.99
    // degrees.
    const double lampp = SafeArcSin(cp * std::sin(lamp) / std::cos(phipp));
    x = Q_kR * lampp;
    // Last stage, an ordinary Mercator on the turned sphere.
    y = Q_kR * std::log(std::tan(QuarterPi + 0.5 * phipp));
  }
  ForwardEpilogue(_ptg, x, y);
}

void TGIS_CSProjSwissObliqueMercator::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  double x, y;
  double lam = 0, phi = 0;
  if (InversePrologue(_ptg, x, y)) {
    const double phipp = 2 * (std::atan(std::exp(y / Q_kR)) - QuarterPi);
    const double lampp = x / Q_kR;
    const double cp = std::cos(phipp);
    const double phip = SafeArcSin(Q_cosp0 * std::sin(phipp) + Q_sinp0 * cp * std::cos(lampp));
    const double lamp = SafeArcSin(cp * std::sin(lampp) / std::cos(phip));
    // The part of the latitude equation that stays fixed while phi is refined.
    const double k = (Q_K - std::log(std::tan(QuarterPi + 0.5 * phip))) / Q_c;
    // The spherical latitude is a close start, only minutes of arc away near the centre.
    phi = phip;
    bool converged = false;
    for (int step = 0; step < SwissSteps && !converged; ++step) {
      const double esp = P_e * std::sin(phi);
      // A Newton step: the remaining difference of isometric latitudes divided by its derivative
      // (1 - es) / ((1 - esp * esp) cos phi), written as a product.
      const double delta = (k + std::log(std::tan(QuarterPi + 0.5 * phi)) - Q_hlf_e * std::log((1 + esp) / (1 - esp))) *
                           (1 - esp * esp) * std::cos(phi) * P_rone_es;
      phi -= delta;
      converged = std::fabs(delta) < Tolerance;
    }
    if (!converged) {
      FailPoint();
      phi = 0;
    }
    lam = lamp / Q_c;
  }
  InverseEpilogue(_ptg, lam, phi);
}

// ----- TGIS_CSProjHotineObliqueMercator (variant B) -----

TGIS_CSProjHotineObliqueMercator::TGIS_CSProjHotineObliqueMercator(int32_t _epsg, const QString &_wkt, TDeferSetup)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  // Leaves SetupConstants to the caller, because derived classes change defaults and build a
  // different inner projection.
  FSubtype = gisProjectionTypeCylindrical;
  FParametersSet = VariantParameters;
  FParameters.SetLongitudeOfCenter(0);
  FParameters.SetLatitudeOfCenter(Deg45);
  FParameters.SetAzimuth(Deg60);
  FParameters.SetXYPlaneRotation(Deg60);
}

TGIS_CSProjHotineObliqueMercator::TGIS_CSProjHotineObliqueMercator(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjHotineObliqueMercator(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

TGIS_CSProjHotineObliqueMercator::~TGIS_CSProjHotineObliqueMercator() = default;

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjHotineObliqueMercator::CreateCopy() const
{
  return CopyAs<TGIS_CSProjHotineObliqueMercator>();
}

void TGIS_CSProjHotineObliqueMercator::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  // Keeps azimuth and grid rotation separate, and counts coordinates from the centre.
  BuildInner(InnerFromCentre, FParameters.GetAzimuth(), FParameters.GetXYPlaneRotation());
}

// Creates the projection that does the work, hands it the current parameters and datum, and takes
// over its error and validity window. For the Swiss kind the azimuth and rotation arguments are
// not used.
void TGIS_CSProjHotineObliqueMercator::BuildInner(TInner _kind, double _alpha, double _gamma)
{
  std::unique_ptr<TGIS_CSProjAbstract> inner;
  if (_kind == InnerSwiss) {
    inner = std::make_unique<TGIS_CSProjSwissObliqueMercator>(0, QString());
    inner->SetLongitudeOfCenter(FParameters.GetLongitudeOfCenter());
    inner->SetLatitudeOfCenter(FParameters.GetLatitudeOfCenter());
    inner->SetFalseEasting(FParameters.GetFalseEasting());
    inner->SetFalseNorthing(FParameters.GetFalseNorthing());
    inner->SetScaleFactor(FParameters.GetScaleFactor());
  } else {
    auto twoPoint = std::make_unique<TGIS_CSProjHotineObliqueMercatorTwoPoint>(0, QString());
    // UseCentreLine replaces the two default points the constructor has just set up.
    twoPoint->UseCentreLine(FParameters.GetLongitudeOfCenter(), FParameters.GetLatitudeOfCenter(), _alpha, _gamma,
                            FParameters.GetScaleFactor(), FParameters.GetFalseEasting(),
                            FParameters.GetFalseNorthing(), _kind == InnerFromNaturalOrigin);
    inner = std::move(twoPoint);
  }
  // The inner projection has to work on this object's ellipsoid and must have it before its state
  // is read below.
  inner->SetDatum(FDatum);
  // A parameter that the inner setup refuses shows up as this object's own error.
  FError = inner->Error();
  FValidityExtentWGS = inner->ValidityExtentWGS();
  FValidityOriginWGS = inner->ValidityOriginWGS();
  // Comes last, since inner is null after the move. The former inner projection is destroyed here.
  Q_prj = std::move(inner);
}

void TGIS_CSProjHotineObliqueMercator::Project3D_Ref(TGIS_Point3D &_ptg)
{
  // A parameter changed since the inner projection was made: make it again.
  if (bParamsModified)
    SetupConstants();
  Q_prj->Project3D_Ref(_ptg);
  // Callers look at this object's error, so the outcome of each point is copied from the inner
  // one.
  FError = Q_prj->Error();
}

void TGIS_CSProjHotineObliqueMercator::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  if (bParamsModified)
    SetupConstants();
  Q_prj->Unproject3D_Ref(_ptg);
  FError = Q_prj->Error();
}

// ----- TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin (variant A) -----

TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin::TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin(
    int32_t _epsg, const QString &_wkt, TDeferSetup)
    : TGIS_CSProjHotineObliqueMercator(_epsg, _wkt, TDeferSetup())
{
}

TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin::TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin(
    int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin::CreateCopy() const
{
  return CopyAs<TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin>();
}

void TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin::SetupConstants()
{
  // Calls the root class and not the direct parent, whose setup would build an inner projection
  // just to have it replaced.
  TGIS_CSProjAbstract::SetupConstants();
  const double alpha = FParameters.GetAzimuth();
  // The Swiss form counts from the centre, so at a right angle the false easting and northing
  // apply there and not at the equator crossing.
  if (IsRightAngle(alpha))
    BuildInner(InnerSwiss, alpha, alpha);
  else
    BuildInner(InnerFromNaturalOrigin, alpha, FParameters.GetXYPlaneRotation());
}

// ----- TGIS_CSProjHotineObliqueMercatorAzimuthCenter -----

TGIS_CSProjHotineObliqueMercatorAzimuthCenter::TGIS_CSProjHotineObliqueMercatorAzimuthCenter(int32_t _epsg,
                                                                                             const QString &_wkt)
    : TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin(_epsg, _wkt, TDeferSetup())
{
  FParametersSet = CentreParameters;
  FParameters.SetXYPlaneRotation(0);
  // With this default the first setup chooses the Swiss form.
  FParameters.SetAzimuth(Deg90);
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjHotineObliqueMercatorAzimuthCenter::CreateCopy() const
{
  return CopyAs<TGIS_CSProjHotineObliqueMercatorAzimuthCenter>();
}

void TGIS_CSProjHotineObliqueMercatorAzimuthCenter::SetupConstants()
{
  // Passes over both parent setups, which would build an inner projection of their own choice
  // first.
  TGIS_CSProjAbstract::SetupConstants();
  // +90 degrees is the Swiss form (as the Swiss systems are written); any other azimuth is the
  // central line through the centre with the grid turned by the azimuth itself, coordinates
  // from the centre.
  const double alpha = FParameters.GetAzimuth();
  if (IsRightAngle(alpha))
    BuildInner(InnerSwiss, alpha, alpha);
  else
    BuildInner(InnerFromCentre, alpha, alpha);
}
