#include "gis/cs/projections/GisCsProjBonne.h"

namespace {

constexpr double Tolerance = 1e-10;

constexpr TGIS_CSProjParameterSet BonneParameters{gppCentralMeridian, gppFalseEasting, gppFalseNorthing,
                                                  gppStandardParallel_1};
constexpr TGIS_CSProjParameterSet WernerParameters{gppCentralMeridian, gppFalseEasting, gppFalseNorthing};

constexpr double DefaultStandardParallel = 0.5235987755982989; // 30 degrees
constexpr double WernerStandardParallel = 1.5707963267948966;  // the north pole

} // namespace

// ----- TGIS_CSProjBonne -----

TGIS_CSProjBonne::TGIS_CSProjBonne(int32_t _epsg, const QString &_wkt, TDeferSetup) : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeConic;
  FParametersSet = BonneParameters;
  FParameters.SetStandardParallel_1(DefaultStandardParallel);
}

TGIS_CSProjBonne::TGIS_CSProjBonne(int32_t _epsg, const QString &_wkt) : TGIS_CSProjBonne(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

void TGIS_CSProjBonne::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  Q_south = 1;
  Q_phi1 = FParameters.GetStandardParallel_1();
  if (std::fabs(Q_phi1) < Tolerance) {
    FailSetup();
    return;
  }
  if (P_es != 0) {
    Q_en = MeridionalCoefficients(P_es);
    const double s = std::sin(Q_phi1);
    const double c = std::cos(Q_phi1);
    Q_m1 = MeridionalDistance(Q_phi1, s, c, Q_en);
    Q_am1 = c / (std::sqrt(1 - P_es * s * s) * s);
  } else {
    Q_cphi1 = std::fabs(Q_phi1) + Tolerance < HalfPi ? 1 / std::tan(Q_phi1) : 0;
  }
  SetStandardWorldValidity();
}

void TGIS_CSProjBonne::Forward(double _lam, double _phi, double &_x, double &_y)
{
  if (P_es != 0) {
    const double s = std::sin(_phi);
    const double c = std::cos(_phi);
    const double rh = Q_am1 + Q_m1 - MeridionalDistance(_phi, s, c, Q_en);
    const double e = c * _lam / (rh * std::sqrt(1 - P_es * s * s));
    _x = Q_south * rh * std::sin(e);
    _y = Q_south * (Q_am1 - rh * std::cos(e));
  } else {
    const double rh = Q_cphi1 + Q_phi1 - _phi;
    if (std::fabs(rh) <= Tolerance)
      return; // the apex: the false origin
    const double e = _lam * std::cos(_phi) / rh;
    _x = Q_south * rh * std::sin(e);
    _y = Q_south * (Q_cphi1 - rh * std::cos(e));
  }
}

void TGIS_CSProjBonne::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  // The south-oriented form mirrors about the false origin; doing it here, on the point without
  // its false origin, keeps the marker recognisable and uses the constants just set up.
  const double x = Q_south * _x;
  double y = Q_south * _y;
  if (P_es != 0) {
    y = Q_am1 - y;
    const double rh = ArcRadius(x, y);
    _phi = MeridionalDistanceInverse(Q_am1 + Q_m1 - rh, P_es, Q_en);
    if (std::fabs(_phi) < HalfPi) {
      const double s = std::sin(_phi);
      _lam = rh * ArcAngle(x, y) * std::sqrt(1 - P_es * s * s) / std::cos(_phi);
    } else if (std::fabs(std::fabs(_phi) - HalfPi) <= Tolerance) {
      _lam = 0;
    } else {
      FailPoint();
    }
  } else {
    y = Q_cphi1 - y;
    const double rh = ArcRadius(x, y);
    _phi = Q_cphi1 + Q_phi1 - rh;
    if (std::fabs(_phi) > HalfPi)
      FailPoint();
    else if (std::fabs(std::fabs(_phi) - HalfPi) <= Tolerance)
      _lam = 0;
    else
      _lam = rh * ArcAngle(x, y) / std::cos(_phi);
  }
}

// With a southern standard parallel the arcs' radii are negative: the radius and the angle along
// the arc take the sign of the standard parallel, as in the forward.
double TGIS_CSProjBonne::ArcRadius(double _x, double _y) const
{
  const double rh = std::hypot(_x, _y);
  return Q_phi1 < 0 ? -rh : rh;
}

double TGIS_CSProjBonne::ArcAngle(double _x, double _y) const
{
  return Q_phi1 < 0 ? std::atan2(-_x, -_y) : std::atan2(_x, _y);
}

// ----- TGIS_CSProjBonneSouthOriented -----

TGIS_CSProjBonneSouthOriented::TGIS_CSProjBonneSouthOriented(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

void TGIS_CSProjBonneSouthOriented::SetupConstants()
{
  TGIS_CSProjBonne::SetupConstants();
  Q_south = -1;
}

// ----- TGIS_CSProjWerner -----

TGIS_CSProjWerner::TGIS_CSProjWerner(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TDeferSetup())
{
  FParametersSet = WernerParameters;
  // Not a parameter of Werner's: stored once, never changed through the parameter setters.
  FParameters.SetStandardParallel_1(WernerStandardParallel);
  SetupConstants();
}
