/*
 * Projects the sphere onto a cone in one of seven modes, which TGIS_CSProjEuler stores and the
 * derived classes pass in with their default parallels. SetupConstants turns the two parallels
 * into the cone constant Q_n and the radius terms. Forward makes a radius from latitude and an
 * angle from longitude, and Inverse undoes both with the same terms, so they must be rebuilt after
 * a parallel changes. Murdoch II and the perspective conic then set tighter validity limits.
 */
#include "gis/cs/projections/GisCsProjSimpleConic.h"

namespace {

constexpr double Tolerance = 1e-10;
constexpr double ParallelTolerance = 1e-7;

// In radians, 179.99, 89.99 and 69.99 degrees, and 34.99 for Limit34: a hundredth of a degree
// short of the round angles.
constexpr double HalfWidth179 = 3.1414181206645937;
constexpr double HalfWidth89 = 1.5706217938696971;
constexpr double HalfWidth69 = 1.2215559434708312;
constexpr double Limit34 = 0.6106907052728159;

constexpr double Deg29_5 = 0.5148721293383273;
constexpr double Deg45_5 = 0.7941248096574199;
constexpr double Deg30 = 0.5235987755982989;
constexpr double Deg60 = 1.0471975511965979;

constexpr TGIS_CSProjParameterSet ConicParameters{gppCentralMeridian, gppLatitudeOfOrigin,   gppFalseEasting,
                                                  gppFalseNorthing,   gppStandardParallel_1, gppStandardParallel_2};

} // namespace

// ----- TGIS_CSProjEuler -----

TGIS_CSProjEuler::TGIS_CSProjEuler(int32_t _epsg, const QString &_wkt, TMode _mode, double _phi1, double _phi2)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  // The setup is left to the public constructors: called from here, a virtual call would stop at
  // this class's SetupConstants and miss the overrides that set other limits.
  FSubtype = gisProjectionTypeConic;
  FParametersSet = ConicParameters;
  FIsEllipsoid = false;
  FParameters.SetStandardParallel_1(_phi1);
  FParameters.SetStandardParallel_2(_phi2);
  Q_mode = _mode;
}

TGIS_CSProjEuler::TGIS_CSProjEuler(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjEuler(_epsg, _wkt, ModeEuler, Deg30, Deg60)
{
  SetupConstants();
}

double TGIS_CSProjEuler::MeanParallel() const
{
  return 0.5 * (FParameters.GetStandardParallel_1() + FParameters.GetStandardParallel_2());
}

void TGIS_CSProjEuler::SetWorldValidity()
{
  SetValidityLatLimits(FParameters.GetCentralMeridian(), HalfWidth179, MeanParallel(), HalfWidth179, -HalfWidth89,
                       HalfWidth89);
}

void TGIS_CSProjEuler::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  const double phi1 = FParameters.GetStandardParallel_1();
  const double phi2 = FParameters.GetStandardParallel_2();
  Q_sig = 0.5 * (phi1 + phi2);
  // del may be negative, as with the 60 and 30 degree defaults of Vitkovsky I. The formulas below
  // use it in even forms such as sin(del) / del or cos(del), so the order of the parallels makes
  // no difference.
  double del = 0.5 * (phi2 - phi1);
  // Equal parallels would make ratios such as sin(del) / del 0 / 0, and parallels mirrored about
  // the equator, such as -30 and 30, would flatten the cone into a cylinder with Q_n = 0.
  if (std::fabs(del) < ParallelTolerance || std::fabs(Q_sig) < ParallelTolerance) {
    FailSetup();
    return;
  }
  switch (Q_mode) {
  case ModeEuler: {
    Q_n = std::sin(Q_sig) * std::sin(del) / del;
    // Q_n needs the full del, so the halving comes after it. For 30 and 60 degrees Q_n is about
    // 0.699 and Q_rho_c is 0.994 + 0.785, about 1.780.
    del *= 0.5;
    Q_rho_c = del / (std::tan(del) * std::tan(Q_sig)) + Q_sig;
    Q_rho_0 = Q_rho_c - P_phi0;
    break;
  }
  case ModeMurdoch_I:
    Q_rho_c = std::sin(del) / (del * std::tan(Q_sig)) + Q_sig;
    Q_rho_0 = Q_rho_c - P_phi0;
    Q_n = std::sin(Q_sig);
    break;
  case ModeMurdoch_II: {
    const double s = std::sqrt(std::cos(del));
    Q_rho_c = s / std::tan(Q_sig);
    Q_rho_0 = Q_rho_c + std::tan(Q_sig - P_phi0);
    Q_n = s * std::sin(Q_sig);
    break;
  }
  case ModeMurdoch_III:
    Q_rho_c = del / (std::tan(del) * std::tan(Q_sig)) + Q_sig;
    Q_rho_0 = Q_rho_c - P_phi0;
    Q_n = std::sin(Q_sig) * std::sin(del) * std::tan(del) / (del * del);
    break;
  case ModePerspective:
    Q_n = std::sin(Q_sig);
    Q_c2 = std::cos(del);
    Q_c1 = 1 / std::tan(Q_sig);
    if (std::fabs(P_phi0 - Q_sig) - Tolerance >= HalfPi) {
      FailSetup();
      return;
    }
    Q_rho_0 = Q_c2 * (Q_c1 - std::tan(P_phi0 - Q_sig));
    break;
  case ModeTissot: {
    Q_n = std::sin(Q_sig);
    const double s = std::cos(del);
    Q_rho_c = Q_n / s + s / Q_n;
    Q_rho_0 = std::sqrt((Q_rho_c - 2 * std::sin(P_phi0)) / Q_n);
    break;
  }
  case ModeVitkovsky_I: {
    const double s = std::tan(del);
    Q_n = std::sin(Q_sig) * s / del;
    Q_rho_c = del / (s * std::tan(Q_sig)) + Q_sig;
    Q_rho_0 = Q_rho_c - P_phi0;
    break;
  }
  }
  SetWorldValidity();
}

void TGIS_CSProjEuler::Forward(double _lam, double _phi, double &_x, double &_y)
{
  double rho;
  switch (Q_mode) {
  case ModeMurdoch_II:
    rho = Q_rho_c + std::tan(Q_sig - _phi);
    break;
  case ModePerspective:
    // The perspective radius is infinite 90 degrees from the mean parallel. With parallels 29.5
    // and 45.5 the mean is 37.5, so latitudes from -52.5 southwards fail.
    if ((_phi <= Q_sig - HalfPi && Q_sig > 0) || (_phi >= Q_sig + HalfPi && Q_sig < 0)) {
      FailPoint();
      return;
    }
    rho = Q_c2 * (Q_c1 - std::tan(_phi - Q_sig));
    break;
  default:
    rho = Q_rho_c - _phi;
    break;
  }
  const double angle = Q_n * _lam;
  _x = rho * std::sin(angle);
  _y = Q_rho_0 - rho * std::cos(angle);
}

void TGIS_CSProjEuler::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  double x = _x;
  double y = Q_rho_0 - _y;
  double rho = std::hypot(x, y);
  // With a southern mean parallel Q_n is negative and Forward works with negative radii, while
  // hypot gives a positive one. Turning all three signs brings the angle back to the one Forward
  // used.
  if (Q_n < 0) {
    rho = -rho;
    x = -x;
    y = -y;
  }
  _lam = std::atan2(x, y) / Q_n;
  switch (Q_mode) {
  case ModePerspective:
    _phi = std::atan(Q_c1 - rho / Q_c2) + Q_sig;
    break;
  case ModeMurdoch_II:
    _phi = Q_sig - std::atan(rho - Q_rho_c);
    break;
  default:
    _phi = Q_rho_c - rho;
    break;
  }
}

// ----- the derived conics -----

TGIS_CSProjTissot::TGIS_CSProjTissot(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, ModeTissot, Deg29_5, Deg45_5)
{
  SetupConstants();
}

TGIS_CSProjMurdoch_I::TGIS_CSProjMurdoch_I(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, ModeMurdoch_I, Deg29_5, Deg45_5)
{
  SetupConstants();
}

TGIS_CSProjMurdoch_II::TGIS_CSProjMurdoch_II(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, ModeMurdoch_II, Deg29_5, Deg45_5)
{
  SetupConstants();
}

void TGIS_CSProjMurdoch_II::SetupConstants()
{
  // The base setup goes first, since it sets wider limits that the call below must replace. One
  // side reaches 89.99 degrees and the other stops at 34.99, mirrored for a southern mean
  // parallel.
  TGIS_CSProjEuler::SetupConstants();
  const double sigma = MeanParallel();
  const double lower = sigma >= 0 ? -Limit34 : -HalfWidth89;
  const double upper = sigma >= 0 ? HalfWidth89 : Limit34;
  SetValidityLatLimits(FParameters.GetCentralMeridian(), HalfWidth179, sigma, HalfWidth89, lower, upper);
}

TGIS_CSProjMurdoch_III::TGIS_CSProjMurdoch_III(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, ModeMurdoch_III, Deg29_5, Deg45_5)
{
  SetupConstants();
}

TGIS_CSProjVitkovsky_I::TGIS_CSProjVitkovsky_I(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, ModeVitkovsky_I, Deg60, Deg30)
{
  SetupConstants();
}

TGIS_CSProjPerspectiveConic::TGIS_CSProjPerspectiveConic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, ModePerspective, Deg29_5, Deg45_5)
{
  SetupConstants();
}

void TGIS_CSProjPerspectiveConic::SetupConstants()
{
  TGIS_CSProjEuler::SetupConstants();
  const double sigma = MeanParallel();
  // 69.99 degrees is well inside the 90 at which the perspective radius becomes infinite.
  SetValidityLatLimits(FParameters.GetCentralMeridian(), sigma >= 0 ? HalfWidth179 : HalfWidth89, sigma, HalfWidth69,
                       -HalfWidth89, HalfWidth89);
}
