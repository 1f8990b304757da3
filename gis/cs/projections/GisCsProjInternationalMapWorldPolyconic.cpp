#include "gis/cs/projections/GisCsProjInternationalMapWorldPolyconic.h"

namespace {

constexpr double Deg = std::numbers::pi / 180;
constexpr double Tolerance = 1e-10;
constexpr int InverseSteps = 100;

constexpr double HalfWidth34 = 0.6106907052728159; // 34.99 degrees
constexpr double HalfWidth89 = 1.5706217938696971;

constexpr TGIS_CSProjParameterSet ImwParameters{gppCentralMeridian, gppLatitudeOfOrigin,   gppFalseEasting,
                                                gppFalseNorthing,   gppStandardParallel_1, gppStandardParallel_2};

} // namespace

TGIS_CSProjInternationalMapWorldPolyconic::TGIS_CSProjInternationalMapWorldPolyconic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeConic;
  FParametersSet = ImwParameters;
  FIsSpheroid = false;
  FDescription = QStringLiteral("(International Map of the World Polyconic)");
  FParameters.SetStandardParallel_1(30 * Deg);
  FParameters.SetStandardParallel_2(45 * Deg);
  SetupConstants();
}

void TGIS_CSProjInternationalMapWorldPolyconic::ParallelArc(double _phi, double &_x, double &_y, double &_sinphi,
                                                            double &_radius) const
{
  _sinphi = std::sin(_phi);
  // The equator is no arc but the straight line its arcs tend to: radius infinite (kept as 0,
  // the mark ArcPoint reads), the point at the true-scale meridian at x = lam1.
  if (_phi == 0) {
    _radius = 0;
    ArcPoint(Q_lam_1, _sinphi, _radius, _x, _y);
    return;
  }
  _radius = 1 / (std::tan(_phi) * std::sqrt(1 - P_es * _sinphi * _sinphi));
  ArcPoint(Q_lam_1, _sinphi, _radius, _x, _y);
}

void TGIS_CSProjInternationalMapWorldPolyconic::ArcPoint(double _lam, double _sinphi, double _radius, double &_x,
                                                         double &_y)
{
  if (_radius == 0) {
    _x = _lam;
    _y = 0;
    return;
  }
  const double f = _lam * _sinphi;
  _x = _radius * std::sin(f);
  _y = _radius * (1 - std::cos(f));
}

void TGIS_CSProjInternationalMapWorldPolyconic::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  double phi1 = FParameters.GetStandardParallel_1();
  double phi2 = FParameters.GetStandardParallel_2();
  // A parallel of 0 is the equator, a value like any other (absent reads 0 as well); equal or
  // opposite parallels span no zone.
  if (std::fabs(0.5 * (phi2 - phi1)) < Tolerance || std::fabs(0.5 * (phi2 + phi1)) < Tolerance) {
    FailSetup(gppStandardParallel_2);
    return;
  }
  if (phi2 < phi1)
    std::swap(phi1, phi2);
  Q_phi_1 = phi1;
  Q_phi_2 = phi2;

  const double meanDegrees = std::fabs(0.5 * (phi1 + phi2)) / Deg;
  Q_lam_1 = (meanDegrees <= 60 ? 2 : meanDegrees > 76 ? 8 : 4) * Deg;

  double x1, y1, x2, t2;
  ParallelArc(phi1, x1, y1, Q_sphi_1, Q_R_1);
  ParallelArc(phi2, x2, t2, Q_sphi_2, Q_R_2);
  Q_en = MeridionalCoefficients(P_es);
  const double m1 = MeridionalDistance(phi1, std::sin(phi1), std::cos(phi1), Q_en);
  const double m2 = MeridionalDistance(phi2, std::sin(phi2), std::cos(phi2), Q_en);
  double t = m2 - m1;
  const double s = x2 - x1;
  const double y2 = std::sqrt(t * t - s * s) + y1;
  Q_C2 = y2 - t2;
  t = 1 / t;
  Q_P = (m2 * y1 - m1 * y2) * t;
  Q_Q = (y2 - y1) * t;
  Q_Pp = (m2 * x1 - m1 * x2) * t;
  Q_Qp = (x2 - x1) * t;

  SetValidityLatLimits(FParameters.GetCentralMeridian(), HalfWidth34, 0.5 * (phi1 + phi2), HalfWidth34, -HalfWidth89,
                       HalfWidth89);
}

void TGIS_CSProjInternationalMapWorldPolyconic::PlanePoint(double _lam, double _phi, double &_x, double &_y,
                                                           double &_yc) const
{
  const double sp = std::sin(_phi);
  const double m = MeridionalDistance(_phi, sp, std::cos(_phi), Q_en);
  const double xa = Q_Pp + Q_Qp * m;
  const double ya = Q_P + Q_Q * m;
  // The parallel's arc: radius r (negative south of the equator; infinite on it, where the arc is a
  // straight line), centre on the central meridian, through (xa, ya).
  const double r = 1 / (std::tan(_phi) * std::sqrt(1 - P_es * sp * sp));
  const double c = ya - ArcSag(r, xa * xa / r);
  // The meridian: the straight line through its points on the two standard parallels.
  double xb, yb, xc;
  ArcPoint(_lam, Q_sphi_2, Q_R_2, xb, yb);
  yb += Q_C2;
  ArcPoint(_lam, Q_sphi_1, Q_R_1, xc, _yc);
  const double d = (xb - xc) / (yb - _yc);
  // Where the meridian meets the parallel's arc.
  const double b0 = xc + d * (c - _yc);
  const double x = (b0 + d * ArcSag(r, 2 * d * b0 + b0 * b0 / r)) / (1 + d * d);
  _x = x;
  _y = c + ArcSag(r, x * x / r);
}

double TGIS_CSProjInternationalMapWorldPolyconic::ArcSag(double _r, double _a_over_r)
{
  const double t = 1 - _a_over_r / _r;
  if (t >= 0)
    return _a_over_r / (1 + std::sqrt(t));
  // Beyond the arc: the absolute value under the root keeps the result real where the published
  // form fails.
  return _r - std::copysign(std::fabs(_r) * std::sqrt(-t), _r);
}

void TGIS_CSProjInternationalMapWorldPolyconic::Forward(double _lam, double _phi, double &_x, double &_y)
{
  double yc;
  PlanePoint(_lam, _phi, _x, _y, yc);
}

void TGIS_CSProjInternationalMapWorldPolyconic::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  // From the northern parallel; when that is the equator (the other parallel south of it) its
  // plane point tells nothing of the latitude (y = 0 for every longitude), so from between the two.
  double phi = Q_phi_2 != 0 ? Q_phi_2 : 0.5 * Q_phi_1;
  double lam = _x / std::cos(phi);
  // Each pass corrects both from the plane point of the last estimate; it ends when both
  // coordinates of that plane point agree (on the central meridian x agrees from the first pass,
  // while the latitude still needs its corrections).
  for (int step = 0; step < InverseSteps; ++step) {
    double tx, ty, yc;
    PlanePoint(lam, phi, tx, ty, yc);
    if (ty != yc)
      phi = Q_phi_1 + (phi - Q_phi_1) * (_y - yc) / (ty - yc);
    lam = tx != 0 ? lam * _x / tx : 0;
    if (std::fabs(tx - _x) <= Tolerance && std::fabs(ty - _y) <= Tolerance) {
      _lam = lam;
      _phi = phi;
      return;
    }
  }
  FailPoint();
}
