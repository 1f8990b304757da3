/*
 * Maps longitude and latitude to an oblique conformal plane and back, in units of the semi-major
 * axis. SetupConstants fits a conformal sphere at the latitude of origin and derives the
 * coefficients of a cubic correction; both directions read these constants. Forward takes the
 * latitude to the sphere, expands in powers of the longitude and adds the correction last. Inverse
 * removes the correction first and then works back to the ellipsoid.
 */
#include "gis/cs/projections/GisCsProjLaborde.h"

namespace {

constexpr double QuarterPi = std::numbers::pi / 4;
constexpr double HalfWidth9 = 0.17435839227423353; // 9.99 degrees
// Steps of the inverse latitude iteration, and the correction it must get below.
constexpr int InverseSteps = 21;
constexpr double InverseTolerance = 1e-7;

constexpr double DefaultLatitudeOfOrigin = -0.3298672286269283; // -18.9 degrees
constexpr double DefaultCentralMeridian = 0.8104825445196536;   // 46.43722917 degrees
constexpr double DefaultAzimuth = 0.3298672286269283;           // 18.9 degrees

constexpr TGIS_CSProjParameterSet LabordeParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                    gppFalseNorthing,   gppAzimuth,          gppXYPlaneRotation};

} // namespace

TGIS_CSProjLabordeMadagaskar::TGIS_CSProjLabordeMadagaskar(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeCylindrical;
  FParametersSet = LabordeParameters;
  // The defaults go in before SetupConstants, which derives its constants from them.
  FParameters.SetLatitudeOfOrigin(DefaultLatitudeOfOrigin);
  FParameters.SetCentralMeridian(DefaultCentralMeridian);
  FParameters.SetAzimuth(DefaultAzimuth);
  SetupConstants();
}

void TGIS_CSProjLabordeMadagaskar::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  // The scale factor is not a parameter of this projection: it is 1 throughout.
  const double s = std::sin(P_phi0);
  double t = 1 - P_es * s * s;
  // n and r are the radii of curvature at the origin, across and along the meridian, over the
  // semi-major axis; their geometric mean is the sphere's radius.
  const double n = 1 / std::sqrt(t);
  const double r = P_one_es * n / t;
  Q_kRg = std::sqrt(n * r);
  Q_p0s = std::atan(std::sqrt(r / n) * std::tan(P_phi0));
  Q_A = s / std::sin(Q_p0s);
  t = P_e * s;
  // This constant makes the latitude of origin land exactly on Q_p0s, so Forward gives y = 0 there
  // on the central meridian.
  Q_C = 0.5 * P_e * Q_A * std::log((1 + t) / (1 - t)) - Q_A * std::log(std::tan(QuarterPi + 0.5 * P_phi0)) +
        std::log(std::tan(QuarterPi + 0.5 * Q_p0s));
  const double azimuth = FParameters.GetAzimuth();
  const double cb = 1 / (12 * Q_kRg * Q_kRg);
  // The azimuth enters doubled: 18.9 degrees gives 1 - cos(37.8) = 0.210 and sin(37.8) = 0.613,
  // each times cb. At azimuth 0 both vanish and no correction remains.
  Q_Ca = (1 - std::cos(2 * azimuth)) * cb;
  Q_Cb = std::sin(2 * azimuth) * cb;
  // Q_Cc + i Q_Cd is three times the square of Q_Ca + i Q_Cb, the next coefficient of the reversed
  // series.
  Q_Cc = 3 * (Q_Ca * Q_Ca - Q_Cb * Q_Cb);
  Q_Cd = 6 * Q_Ca * Q_Cb;
  // With the default origin the latitudes run from 28.89 to 8.91 degrees south.
  SetValidity(FParameters.GetCentralMeridian(), HalfWidth9, FParameters.GetLatitudeOfOrigin(), HalfWidth9);
}

void TGIS_CSProjLabordeMadagaskar::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double v1 = Q_A * std::log(std::tan(QuarterPi + 0.5 * _phi));
  const double t = P_e * std::sin(_phi);
  const double v2 = 0.5 * P_e * Q_A * std::log((1 + t) / (1 - t));
  const double ps = 2 * (std::atan(std::exp(v1 - v2 + Q_C)) - QuarterPi);
  const double i1 = ps - Q_p0s;
  const double c = std::cos(ps);
  const double s = std::sin(ps);
  const double i4 = Q_A * c;
  const double i2 = 0.5 * Q_A * i4 * s;
  const double i3 = i2 * Q_A * Q_A * (5 * c * c - s * s) / 12;
  double i6 = i4 * Q_A * Q_A;
  const double i5 = i6 * (c * c - s * s) / 6;
  i6 *= Q_A * Q_A * (5 * c * c * c * c + s * s * (s * s - 18 * c * c)) / 120;
  const double l2 = _lam * _lam;
  // x holds the odd powers of the longitude and y the even ones, so points mirrored about the
  // central meridian differ only in the sign of x until the correction is added.
  double x = Q_kRg * _lam * (i4 + l2 * (i5 + l2 * i6));
  double y = Q_kRg * (i1 + l2 * (i2 + l2 * i3));
  // With z = y + ix, c2 and c1 are the real and imaginary parts of z cubed; the two lines below
  // add (Q_Ca + i Q_Cb) times that cube.
  const double c1 = 3 * x * y * y - x * x * x;
  const double c2 = y * y * y - 3 * x * x * y;
  x += Q_Ca * c1 + Q_Cb * c2;
  y += Q_Ca * c2 - Q_Cb * c1;
  _x = x;
  _y = y;
}

void TGIS_CSProjLabordeMadagaskar::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double x = _x;
  const double y = _y;
  const double v1 = 3 * x * y * y - x * x * x;
  const double v2 = y * y * y - 3 * x * x * y;
  // v4 and v3 are the real and imaginary parts of the fifth power of y + ix. The correction is
  // undone by a series cut after this power, not by iteration.
  const double v3 = x * (5 * y * y * y * y + x * x * (x * x - 10 * y * y));
  const double v4 = y * (5 * x * x * x * x + y * y * (y * y - 10 * x * x));
  const double xc = x - Q_Ca * v1 - Q_Cb * v2 + Q_Cc * v3 + Q_Cd * v4;
  const double yc = y + Q_Cb * v1 - Q_Ca * v2 - Q_Cd * v3 + Q_Cc * v4;

  const double ps = Q_p0s + yc / Q_kRg;
  // The first guess shifts the sphere's latitude by the difference between the two latitudes of
  // origin.
  double pe = ps + P_phi0 - Q_p0s;
  double t = 0;
  for (int step = 0; step < InverseSteps; ++step) {
    const double esinpe = P_e * std::sin(pe);
    // t is how far the sphere latitude of the guess falls short of ps; adding it to pe closes the
    // gap step by step.
    t = ps - 2 * (std::atan(std::exp(Q_A * std::log(std::tan(QuarterPi + 0.5 * pe)) -
                                     0.5 * P_e * Q_A * std::log((1 + esinpe) / (1 - esinpe)) + Q_C)) -
                  QuarterPi);
    pe += t;
    if (std::fabs(t) < InverseTolerance)
      break;
  }
  // A latitude still moving after the last step is no result.
  if (!(std::fabs(t) < InverseTolerance)) {
    // The negated test brings a NaN here too.
    FailPoint();
    return;
  }

  double esinpe = P_e * std::sin(pe);
  esinpe = 1 - esinpe * esinpe;
  const double re = P_one_es / (esinpe * std::sqrt(esinpe));
  const double tp = std::tan(ps);
  const double t2 = tp * tp;
  const double s = Q_kRg * Q_kRg;
  double d = re * Q_kRg;
  // The coefficients below expand about the foot of the point on the central meridian: latitude pe
  // on the ellipsoid, ps on the sphere.
  const double i7 = tp / (2 * d);
  const double i8 = tp * (5 + 3 * t2) / (24 * d * s);
  d = std::cos(ps) * Q_kRg * Q_A;
  const double i9 = 1 / d;
  d *= s;
  const double i10 = (1 + 2 * t2) / (6 * d);
  const double i11 = (5 + t2 * (28 + 24 * t2)) / (120 * d * s);
  const double x2 = xc * xc;
  _phi = pe + x2 * (i8 * x2 - i7);
  _lam = xc * (i9 + x2 * (i11 * x2 - i10));
}
