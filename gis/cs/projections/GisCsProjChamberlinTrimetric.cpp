/*
 * Places a point on the plane from its great-circle distances to three control points. Set-up
 * shifts the control points by the central meridian, measures the triangle's sides and lays the
 * triangle out flat. Forward then measures the point from each corner, turns each distance into a
 * plane offset through the law of cosines, and averages the three results. Both stages rely on the
 * cyclic order of the corners, where each one stores the side leading to the next.
 */
#include "gis/cs/projections/GisCsProjChamberlinTrimetric.h"

namespace {

constexpr double Tolerance = 1e-10;

// The fixed control points (latitude, longitude), radians: (55, 150), (55, 35), (10, 92.5) degrees.
struct TFixedPoint
{
  double phi;
  double lam;
};
constexpr TFixedPoint ControlPoints[3] = {
    {0.9599310885968813, 2.6179938779914944},
    {0.9599310885968813, 0.6108652381980153},
    {0.17453292519943295, 1.614429558094755},
};

constexpr TGIS_CSProjParameterSet ChamberlinParameters{gppCentralMeridian, gppFalseEasting, gppFalseNorthing};

// Cycles 0, 1, 2, 0, so the side stored with control point 2 runs back to point 0.
constexpr int Next(int _i)
{
  return _i == 2 ? 0 : _i + 1;
}

} // namespace

TGIS_CSProjChamberlinTrimetric::TGIS_CSProjChamberlinTrimetric(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FParametersSet = ChamberlinParameters;
  // The class defines no Inverse.
  FIsRevertible = false;
  FIsEllipsoid = false;
  SetupConstants();
}

TGIS_CSProjChamberlinTrimetric::TVector
TGIS_CSProjChamberlinTrimetric::DistanceAndAzimuth(double _dphi, double _cosphi_a, double _sinphi_a, double _cosphi_b,
                                                   double _sinphi_b, double _dlam)
{
  TVector v;
  const double cdl = std::cos(_dlam);
  // For points 1e-9 apart the cosine rounds to 1 and the arc cosine would give 0, while the
  // half-angle form keeps the distance. It is used when both differences are at most 1 radian.
  if (std::fabs(_dphi) > 1 || std::fabs(_dlam) > 1) {
    v.r = SafeArcCos(_sinphi_a * _sinphi_b + _cosphi_a * _cosphi_b * cdl);
  } else {
    // Half-angle form: more accurate for short distances.
    const double dp = std::sin(0.5 * _dphi);
    const double dl = std::sin(0.5 * _dlam);
    v.r = 2 * SafeArcSin(std::sqrt(dp * dp + _cosphi_a * _cosphi_b * dl * dl));
  }
  // An azimuth has no meaning at zero distance. The distance is set to exactly 0 here, which lets
  // the callers test r == 0 without a tolerance.
  if (std::fabs(v.r) > Tolerance)
    v.Az = std::atan2(_cosphi_b * std::sin(_dlam), _cosphi_a * _sinphi_b - _sinphi_a * _cosphi_b * cdl);
  else
    v.r = v.Az = 0;
  return v;
}

double TGIS_CSProjChamberlinTrimetric::LawOfCosines(double _b, double _c, double _a)
{
  // Sides b and c must not be 0; the callers rule that out beforehand. With all sides 1 the
  // argument is 0.5 and the angle 60 degrees.
  return SafeArcCos(0.5 * (_b * _b + _c * _c - _a * _a) / (_b * _c));
}

void TGIS_CSProjChamberlinTrimetric::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  // The control longitudes are taken from the fixed values at every set-up, so that a new central
  // meridian moves them once, however often the parameters are set.
  for (int i = 0; i < 3; ++i) {
    TControlPoint &c = Q_c[i];
    c.phi = ControlPoints[i].phi;
    c.lam = AdjustLongitude(ControlPoints[i].lam - FParameters.GetCentralMeridian());
    c.cosphi = std::cos(c.phi);
    c.sinphi = std::sin(c.phi);
  }
  // A separate loop, because each side needs the sines and cosines of the next corner, which must
  // all be filled in first.
  for (int i = 0; i < 3; ++i) {
    TControlPoint &c = Q_c[i];
    const TControlPoint &n = Q_c[Next(i)];
    c.v = DistanceAndAzimuth(n.phi - c.phi, c.cosphi, c.sinphi, n.cosphi, n.sinphi, n.lam - c.lam);
    if (c.v.r == 0) {
      FailSetup();
      return;
    }
  }
  Q_beta_0 = LawOfCosines(Q_c[0].v.r, Q_c[2].v.r, Q_c[1].v.r);
  Q_beta_1 = LawOfCosines(Q_c[0].v.r, Q_c[1].v.r, Q_c[2].v.r);
  Q_beta_2 = std::numbers::pi - Q_beta_0;
  // In the plane the side from point 0 to point 1 is horizontal and centred on x = 0, and point 2
  // lies on y = 0.
  Q_c[0].y = Q_c[1].y = Q_c[2].v.r * std::sin(Q_beta_0);
  // Q_p_x and Q_p_y are the sums of the three corners' coordinates: x of points 0 and 1 cancel
  // out, and their equal y values add up. Forward adds three offsets to these sums and divides by
  // 3.
  Q_p_y = 2 * Q_c[0].y;
  Q_c[2].y = 0;
  Q_c[1].x = 0.5 * Q_c[0].v.r;
  Q_c[0].x = -Q_c[1].x;
  Q_p_x = Q_c[2].x = Q_c[0].x + Q_c[2].v.r * std::cos(Q_beta_0);
  SetStandardWorldValidity();
}

void TGIS_CSProjChamberlinTrimetric::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double sinphi = std::sin(_phi);
  const double cosphi = std::cos(_phi);
  std::array<TVector, 3> v;
  for (int i = 0; i < 3; ++i) {
    const TControlPoint &c = Q_c[i];
    v[i] = DistanceAndAzimuth(_phi - c.phi, c.cosphi, c.sinphi, cosphi, sinphi, _lam - c.lam);
    if (v[i].r == 0) {
      // The point is a control point.
      _x = c.x;
      _y = c.y;
      return;
    }
    // The difference of two azimuths can leave the range of plus or minus pi, and its sign is
    // needed below.
    v[i].Az = AdjustLongitude(v[i].Az - c.v.Az);
  }
  double x = Q_p_x;
  double y = Q_p_y;
  for (int i = 0; i < 3; ++i) {
    // The law of cosines gives an angle without a sign, so the sign is taken from the azimuth
    // relative to the side towards the next corner.
    double a = LawOfCosines(Q_c[i].v.r, v[i].r, v[Next(i)].r);
    if (v[i].Az < 0)
      a = -a;
    switch (i) {
    case 0:
      x += v[i].r * std::cos(a);
      y -= v[i].r * std::sin(a);
      break;
    case 1:
      a = Q_beta_1 - a;
      x -= v[i].r * std::cos(a);
      y -= v[i].r * std::sin(a);
      break;
    default:
      a = Q_beta_2 - a;
      x += v[i].r * std::cos(a);
      y += v[i].r * std::sin(a);
      break;
    }
  }
  _x = x / 3;
  _y = y / 3;
}
