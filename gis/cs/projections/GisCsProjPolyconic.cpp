/*
 * Projects between latitude and longitude and the American polyconic grid, with separate formulas
 * for the ellipsoid (P_es not zero) and the sphere. Forward is closed: it places each point on the
 * circular arc of its parallel. Inverse has to find the latitude by Newton steps, then takes the
 * longitude from it, and calls FailPoint when the steps do not settle. Both rely on Q_ml0 from
 * SetupConstants, whose sign differs between the two cases.
 */
#include "gis/cs/projections/GisCsProjPolyconic.h"

namespace {

constexpr double Tolerance = 1e-10;
constexpr double EllipsoidTolerance = 1e-12;
// Passes whose convergence is accepted by the inverse latitude iterations.
constexpr int EllipsoidPasses = 19;
constexpr int SpherePasses = 9;

constexpr double HalfWidth59 = 1.0470230182713982; // 59.99 degrees
constexpr double HalfWidth89 = 1.5706217938696971;

constexpr TGIS_CSProjParameterSet PolyconicParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                      gppFalseNorthing};

} // namespace

TGIS_CSProjPolyconicAmerican::TGIS_CSProjPolyconicAmerican(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeConic;
  FParametersSet = PolyconicParameters;
  SetupConstants();
}

void TGIS_CSProjPolyconicAmerican::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  if (P_es != 0) {
    Q_en = MeridionalCoefficients(P_es);
    Q_ml0 = MeridionalDistance(P_phi0, std::sin(P_phi0), std::cos(P_phi0), Q_en);
  } else {
    Q_ml0 = -P_phi0;
  }
  SetValidity(FParameters.GetCentralMeridian(), HalfWidth59, 0, HalfWidth89);
}

void TGIS_CSProjPolyconicAmerican::Forward(double _lam, double _phi, double &_x, double &_y)
{
  if (P_es != 0) {
    // The cone's radius grows without bound towards the equator, so the parallel is drawn there as
    // the straight line it tends to.
    if (std::fabs(_phi) <= Tolerance) {
      _x = _lam;
      _y = -Q_ml0;
      return;
    }
    const double s = std::sin(_phi);
    const double c = std::cos(_phi);
    // ms is the radius of the parallel's arc. At a pole it is set to 0, which shrinks the parallel
    // to a point.
    const double ms = std::fabs(c) > Tolerance ? ParallelRadius(s, c, P_es) / s : 0;
    const double e = _lam * s;
    _x = ms * std::sin(e);
    _y = MeridionalDistance(_phi, s, c, Q_en) - Q_ml0 + ms * (1 - std::cos(e));
  } else {
    if (std::fabs(_phi) <= Tolerance) {
      _x = _lam;
      // Q_ml0 is already negative for a northern origin, so it is used unchanged where the
      // ellipsoid branch negates it: an origin at 30 degrees gives y = -0.5236.
      _y = Q_ml0;
      return;
    }
    const double cot = 1 / std::tan(_phi);
    const double e = _lam * std::sin(_phi);
    _x = std::sin(e) * cot;
    _y = _phi - P_phi0 + cot * (1 - std::cos(e));
  }
}

void TGIS_CSProjPolyconicAmerican::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  if (P_es != 0) {
    // Moves y to count from the equator, as the meridian arc ml does.
    const double y = _y + Q_ml0;
    if (std::fabs(y) <= Tolerance) {
      _lam = _x;
      _phi = 0;
      return;
    }
    const double r = y * y + _x * _x;
    double phi = y;
    bool settled = false;
    for (int pass = 0; pass < EllipsoidPasses && !settled; ++pass) {
      const double s = std::sin(phi);
      const double c = std::cos(phi);
      // cq below divides by the cosine, so a latitude that reaches a pole cannot be solved.
      if (std::fabs(c) < EllipsoidTolerance) {
        FailPoint();
        return;
      }
      const double s2ph = s * c;
      const double q = std::sqrt(1 - P_es * s * s);
      const double cq = s * q / c;
      const double ml = MeridionalDistance(phi, s, c, Q_en);
      const double mlb = ml * ml + r;
      const double p = P_one_es / (q * q * q);
      // Newton step on the condition that the point lies on the arc of latitude phi: cq * (x^2 +
      // (y - ml)^2) = 2 * (y - ml), with cq the inverse of the arc's radius. The denominator
      // carries the opposite sign of the slope, so the step is added, while the sphere's is
      // subtracted.
      const double dphi = (ml + ml + cq * mlb - 2 * y * (cq * ml + 1)) /
                          (P_es * s2ph * (mlb - 2 * y * ml) / cq + 2 * (y - ml) * (cq * p - 1 / s2ph) - p - p);
      phi += dphi;
      settled = std::fabs(dphi) <= EllipsoidTolerance;
    }
    if (!settled) {
      FailPoint();
      return;
    }
    const double s = std::sin(phi);
    _phi = phi;
    // The arcsine recovers longitude times sin(phi), which is unique only up to 90 degrees; inside
    // the 59.99-degree half-width it stays below that.
    _lam = std::asin(_x * std::tan(phi) * std::sqrt(1 - P_es * s * s)) / s;
  } else {
    const double y = P_phi0 + _y;
    if (std::fabs(y) <= Tolerance) {
      _lam = _x;
      _phi = 0;
      return;
    }
    const double b = _x * _x + y * y;
    double phi = y;
    bool settled = false;
    for (int pass = 0; pass < SpherePasses && !settled; ++pass) {
      const double t = std::tan(phi);
      // The same arc condition on the sphere, where the meridian arc is phi itself and the inverse
      // radius is tan(phi).
      const double dphi = (y * (phi * t + 1) - phi - 0.5 * (phi * phi + b) * t) / ((phi - y) / t - 1);
      phi -= dphi;
      settled = std::fabs(dphi) < Tolerance;
    }
    if (!settled) {
      FailPoint();
      return;
    }
    _phi = phi;
    _lam = std::asin(_x * std::tan(phi)) / std::sin(phi);
  }
}
