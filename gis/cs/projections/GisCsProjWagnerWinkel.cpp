#include "gis/cs/projections/GisCsProjWagnerWinkel.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Tolerance = 1e-7;

constexpr TGIS_CSProjParameterSet WithParallel{gppCentralMeridian, gppFalseEasting, gppFalseNorthing,
                                               gppStandardParallel_1};
constexpr TGIS_CSProjParameterSet WithOriginAndParallel{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                        gppFalseNorthing, gppStandardParallel_1};

} // namespace

// ----- Wagner II -----

TGIS_CSProjWagner_II::TGIS_CSProjWagner_II(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjWagner_II::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // At the pole the angle is close to 60 degrees, whose cosine of 0.5 makes the pole a line half
  // as long as the equator.
  const double phi = SafeArcSin(0.88022 * std::sin(0.8855 * _phi));
  _x = 0.92483 * _lam * std::cos(phi);
  _y = 1.38725 * phi;
}

void TGIS_CSProjWagner_II::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double phi = _y / 1.38725;
  _lam = _x / (0.92483 * std::cos(phi));
  _phi = SafeArcSin(std::sin(phi) / 0.88022) / 0.8855;
}

// ----- Wagner III -----

TGIS_CSProjWagner_III::TGIS_CSProjWagner_III(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeCylindrical, WithParallel)
{
  SetupConstants();
}

void TGIS_CSProjWagner_III::SetupConstants()
{
  TGIS_CSProjWorldAbstract::SetupConstants();
  const double ts = FParameters.GetStandardParallel_1();
  // Chosen so that the standard parallel keeps its true length: at a latitude of ts, x becomes lam
  // * cos(ts).
  Q_C_x = std::cos(ts) / std::cos(2 * ts / 3);
}

void TGIS_CSProjWagner_III::Forward(double _lam, double _phi, double &_x, double &_y)
{
  _x = Q_C_x * _lam * std::cos(2 * _phi / 3);
  _y = _phi;
}

void TGIS_CSProjWagner_III::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  _phi = _y;
  // Up to the poles the cosine's argument stays within 60 degrees, so that factor does not fall
  // below 0.5.
  _lam = _x / (Q_C_x * std::cos(2 * _y / 3));
}

// ----- Winkel I -----

TGIS_CSProjWinkel_I::TGIS_CSProjWinkel_I(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeCylindrical, WithParallel)
{
  SetupConstants();
}

void TGIS_CSProjWinkel_I::SetupConstants()
{
  TGIS_CSProjWorldAbstract::SetupConstants();
  Q_cosphi1 = std::cos(FParameters.GetStandardParallel_1());
}

void TGIS_CSProjWinkel_I::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // The mean of a width that shrinks with the latitude and one fixed by the standard parallel.
  _x = 0.5 * _lam * (std::cos(_phi) + Q_cosphi1);
  _y = _phi;
}

void TGIS_CSProjWinkel_I::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  _phi = _y;
  _lam = 2 * _x / (std::cos(_y) + Q_cosphi1);
}

// ----- Winkel II -----

namespace {
// Steps of the forward iteration; one that settles only on the last takes the pole.
constexpr int WinkelIISteps = 10;
} // namespace

TGIS_CSProjWinkel_II::TGIS_CSProjWinkel_II(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeCylindrical, WithOriginAndParallel)
{
  FIsRevertible = false;
  SetupConstants();
}

void TGIS_CSProjWinkel_II::SetupConstants()
{
  TGIS_CSProjWorldAbstract::SetupConstants();
  Q_cosphi1 = std::cos(FParameters.GetStandardParallel_1());
}

void TGIS_CSProjWinkel_II::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // Newton's method solves phi + sin(phi) = k, starting from 1.8 times the latitude.
  const double k = Pi * std::sin(_phi);
  double phi = 1.8 * _phi;
  int settledAt = 0;
  for (int step = 1; step <= WinkelIISteps; ++step) {
    // The divisor is the derivative, which tends to 0 as phi nears pi, the solution for a pole.
    // Convergence slows there, which is why an unsettled iteration is read as a pole.
    const double v = (phi + std::sin(phi) - k) / (1 + std::cos(phi));
    phi -= v;
    if (std::fabs(v) < Tolerance) {
      settledAt = step;
      break;
    }
  }
  if (settledAt == 0 || settledAt == WinkelIISteps)
    phi = phi < 0 ? -HalfPi : HalfPi;
  else
    phi *= 0.5;
  _x = 0.5 * _lam * (std::cos(phi) + Q_cosphi1);
  // The mean of pi / 2 * sin(phi) and the latitude itself; at the north pole both are pi / 2, and
  // so is y.
  _y = 0.25 * Pi * (std::sin(phi) + 2 * _phi / Pi);
}
