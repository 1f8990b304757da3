/*
 * Interpolates Robinson's projection with one cubic per 5 degrees of latitude, using one table for
 * the width and one for the height. Forward picks the row and evaluates both cubics. Inverse finds
 * the row whose heights enclose |y|, solves its cubic by Newton steps and then divides x by the
 * width at that latitude. Both work on absolute values and put the sign back afterwards.
 */
#include "gis/cs/projections/GisCsProjRobinson.h"

#include <algorithm>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Tolerance = 1e-7;

struct TRobinsonRow
{
  double c0, c1, c2, c3;
};

#include "gis/cs/projections/GisCsProjRobinsonData.inc"

constexpr int RobinsonLastInterval = 17;
constexpr double RobinsonFXC = 0.8487;
constexpr double RobinsonFYC = 1.3523;
constexpr double RobinsonRowsPerRadian = 11.459155902616464176;  // 180 / (5 pi)
constexpr double RobinsonRowRadians = 0.08726646259971647884;    // 5 degrees
constexpr double RadiansToDegrees = 57.295779513082320877;
constexpr double DegreesToRadians = 0.017453292519943295769;
// The interpolation's Newton steps converge within a few; the cap only keeps a hang out.
constexpr int RobinsonStepCap = 100;

double Cubic(const TRobinsonRow &_row, double _t)
{
  return _row.c0 + _t * (_row.c1 + _t * (_row.c2 + _t * _row.c3));
}

double CubicDerivative(const TRobinsonRow &_row, double _t)
{
  return _row.c1 + _t * (2 * _row.c2 + 3 * _t * _row.c3);
}

} // namespace

TGIS_CSProjRobinson::TGIS_CSProjRobinson(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypeCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS)
{
  SetupConstants();
}

void TGIS_CSProjRobinson::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double aphi = std::fabs(_phi);
  // Latitude 90 would give row 18, which has no interval above it, so it is held at 17 and t
  // becomes 5, the far end of that row. Latitude 12 gives row 2 and t = 2.
  const int i = std::min(int(std::floor(aphi * RobinsonRowsPerRadian)), RobinsonLastInterval);
  const double t = (aphi - i * RobinsonRowRadians) * RadiansToDegrees;
  _x = Cubic(RobinsonX[i], t) * RobinsonFXC * _lam;
  _y = Cubic(RobinsonY[i], t) * RobinsonFYC;
  if (_phi < 0)
    _y = -_y;
}

void TGIS_CSProjRobinson::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  double lam = _x / RobinsonFXC;
  const double a = std::fabs(_y / RobinsonFYC);
  if (a >= 1) {
    _phi = _y >= 0 ? HalfPi : -HalfPi;
    lam /= RobinsonX[RobinsonLastInterval + 1].c0;
  } else {
    // 18 * a assumes evenly spaced heights and may be off, so the loops walk to the row whose
    // height is at or below a while the next one lies above it.
    int i = std::clamp(int(std::floor(18 * a)), 0, RobinsonLastInterval);
    while (i > 0 && RobinsonY[i].c0 > a)
      --i;
    while (i < RobinsonLastInterval && RobinsonY[i + 1].c0 <= a)
      ++i;
    // The root of the row's cubic less a, from the linear guess.
    TRobinsonRow row = RobinsonY[i];
    double t = 5 * (a - row.c0) / (RobinsonY[i + 1].c0 - row.c0);
    // The shift is made on a copy, so the shared table keeps its value, and it leaves the
    // derivative unchanged.
    row.c0 -= a;
    for (int step = 0; step < RobinsonStepCap; ++step) {
      const double dt = Cubic(row, t) / CubicDerivative(row, t);
      t -= dt;
      if (std::fabs(dt) < Tolerance)
        break;
    }
    _phi = (5 * i + t) * DegreesToRadians;
    if (_y < 0)
      _phi = -_phi;
    lam /= Cubic(RobinsonX[i], t);
  }
  // Beyond the outer meridian the point is off the map, not on its edge.
  if (std::fabs(lam) > Pi)
    FailPoint();
  _lam = lam;
}
