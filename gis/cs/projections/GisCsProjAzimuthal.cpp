/*
 * Converts between longitude/latitude and plane coordinates for the azimuthal equidistant,
 * gnomonic, Lambert equal-area and Airy projections, the last one forward only. Each constructor
 * ends in SetupConstants, which classifies the latitude of origin as polar, equatorial or oblique
 * and caches the Q_ constants; the point methods then branch on that aspect, so SetupConstants
 * must run again before further points whenever the origin or ellipsoid changes. The equidistant
 * and equal-area classes have ellipsoidal and spherical formulas, while the other two are
 * spherical and wrap theirs between a prologue and an epilogue. Angles are in radians and the
 * formulas assume a unit radius. A point without an image goes to FailPoint.
 */
#include "gis/cs/projections/GisCsProjAzimuthal.h"

namespace {

using Aspect = TGIS_CSProjAspect;

// Serves both as an angle and as a length on the unit sphere; on the Earth it is about 0.6 mm.
constexpr double Tolerance = 1e-10;
constexpr double AiryTolerance = 1e-7;
constexpr double Pi = std::numbers::pi;
constexpr double QuarterPi = Pi / 4;

// Validity half sizes and limits (radians).
constexpr double Deg179_99 = GIS_CS_PROJ_HALF_WORLD_WIDTH;
constexpr double Deg89_99 = GIS_CS_PROJ_HALF_WORLD_HEIGHT;
constexpr double Deg69_99 = 1.2215559434708312;
constexpr double Deg59_99 = 1.0470230182713982;
constexpr double Deg169_99 = 2.966885195465161;
constexpr double Deg45 = 0.7853981633974483;
constexpr double Deg0_01 = 0.00017453292519943296;

// The gnomonic projection fails 80 degrees or more from its centre.
constexpr double GnomonicLimit = 0.1745329251994329577;

constexpr TGIS_CSProjParameterSet AzimuthalParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                      gppFalseNorthing};
constexpr TGIS_CSProjParameterSet AiryParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                 gppFalseNorthing, gppAzimuth};

// The tolerance decides how close to a pole still counts as polar: -1.5707963 is 2.7e-8 short of
// the pole, so it is Oblique with Tolerance but SouthPole with AiryTolerance. The pole test comes
// first, and the sign of _phi0 picks the pole.
Aspect AspectOf(double _phi0, double _tolerance)
{
  if (std::fabs(std::fabs(_phi0) - Pi / 2) < _tolerance)
    return _phi0 < 0 ? Aspect::SouthPole : Aspect::NorthPole;
  return std::fabs(_phi0) < _tolerance ? Aspect::Equatorial : Aspect::Oblique;
}

bool Polar(Aspect _mode)
{
  return _mode == Aspect::NorthPole || _mode == Aspect::SouthPole;
}

// qp - |q| of a latitude _colatitude from its pole, given that difference as computed (_gap): near the
// pole the difference of the two loses its last digits (20 cm within a metre of the pole), where the
// first terms of its series in u = 1 - |sin phi| are exact.
double AuthalicGapNearPole(double _colatitude, double _gap, double _es)
{
  if (_colatitude > 1e-5)  // 64 m: beyond, the difference keeps 0.1 mm
    return _gap;
  // The half-angle form of 1 - cos avoids subtracting nearly equal numbers. At a co-latitude of
  // 1e-6 u is 5e-13, of which 1 - cos would keep only three or four digits.
  const double s = std::sin(0.5 * _colatitude);
  const double u = 2 * s * s;
  const double one_es = 1 - _es;
  // Taylor series of q at the pole, with u measured from |sin phi| = 1. On a sphere it reduces to
  // 2u.
  return 2 * u / one_es - 4 * _es * u * u / (one_es * one_es);
}

// The latitude from the sine of its authalic latitude: the series' sines of 2, 4 and 6 times the
// authalic latitude follow from that sine by the double- and triple-angle rules, which saves three
// sines on every inverse point.
double LatitudeFromAuthalicSine(double _sinBeta, const TGIS_CSProjAuthalicCoefficients &_c)
{
  // The product (1 - s)(1 + s) keeps digits that 1 - s * s loses near the poles. The argument must
  // lie in [-1, 1], or the root is NaN; InverseEllipsoid checks this before calling.
  const double cosBeta = std::sqrt((1 - _sinBeta) * (1 + _sinBeta));
  const double sin2 = 2 * _sinBeta * cosBeta;
  const double cos2 = (1 - _sinBeta) * (1 + _sinBeta) - _sinBeta * _sinBeta;
  const double sin4 = 2 * sin2 * cos2;
  // Triple-angle rule applied to twice the authalic latitude: sin 3a = 3 sin a - 4 sin^3 a, with
  // sin a = sin2.
  const double sin6 = sin2 * (3 - 4 * sin2 * sin2);
  return std::asin(_sinBeta) + _c[0] * sin2 + _c[1] * sin4 + _c[2] * sin6;
}

// +1 for the north polar aspect, -1 for the south polar one, 0 otherwise.
int PoleOf(Aspect _mode)
{
  return _mode == Aspect::NorthPole ? 1 : _mode == Aspect::SouthPole ? -1 : 0;
}

} // namespace

// ----- TGIS_CSProjAzimuthalEquidistant -----

TGIS_CSProjAzimuthalEquidistant::TGIS_CSProjAzimuthalEquidistant(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeAzimuthal;
  FParametersSet = AzimuthalParameters;
  FDescription = QStringLiteral("Equal Area");
  // While the base constructor runs, a virtual call cannot reach this override, so the constants
  // are filled from here.
  SetupConstants();
}

// Prepares what the four point methods read: the aspect, the sine and cosine of the origin, and on
// an ellipsoid either the meridian arc of the pole or the constants of the geodesic series.
void TGIS_CSProjAzimuthalEquidistant::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  Q_mode = AspectOf(P_phi0, Tolerance);
  switch (Q_mode) {
  case Aspect::NorthPole:
  case Aspect::SouthPole:
    // Exact values instead of std::sin and std::cos, which would leave a residue of about 6e-17 in
    // the cosine at the pole.
    Q_sinph0 = P_phi0 < 0 ? -1 : 1;
    Q_cosph0 = 0;
    break;
  case Aspect::Equatorial:
    Q_sinph0 = 0;
    Q_cosph0 = 1;
    break;
  case Aspect::Oblique:
    Q_sinph0 = std::sin(P_phi0);
    Q_cosph0 = std::cos(P_phi0);
    break;
  }
  if (P_es != 0) {
    Q_en = MeridionalCoefficients(P_es);
    if (Q_mode == Aspect::NorthPole) {
      Q_Mp = MeridionalDistance(HalfPi, 1, 0, Q_en);
    } else if (Q_mode == Aspect::SouthPole) {
      // The arc is signed, so it is negative here. InverseEllipsoid relies on this when it adds
      // the distance from the south pole, where the north polar case subtracts it.
      Q_Mp = MeridionalDistance(-HalfPi, -1, 0, Q_en);
    } else {
      // Radius of curvature in the prime vertical at the origin, as a multiple of the semi-major
      // axis; it is 1 when the origin is on the equator.
      Q_N1 = 1 / std::sqrt(1 - P_es * Q_sinph0 * Q_sinph0);
      Q_He = P_e / std::sqrt(1 - P_es);
      // Q_G needs Q_He before it is multiplied by Q_cosph0, so these two statements cannot be
      // swapped.
      Q_G = Q_sinph0 * Q_He;
      Q_He *= Q_cosph0;
    }
  }
  const double meridian = FParameters.GetCentralMeridian();
  const double origin = FParameters.GetLatitudeOfOrigin();
  switch (Q_mode) {
  case Aspect::NorthPole:
    SetValidityLimits(meridian, Deg179_99, -Deg179_99, Deg179_99, 0, Deg179_99, -Deg59_99, Deg89_99);
    break;
  case Aspect::SouthPole:
    SetValidityLimits(meridian, Deg179_99, -Deg179_99, Deg179_99, 0, Deg179_99, -Deg89_99, Deg59_99);
    break;
  case Aspect::Equatorial:
    SetValidityLimits(meridian, Deg89_99, -Deg179_99, Deg179_99, origin, Deg89_99, -Deg89_99, Deg89_99);
    break;
  case Aspect::Oblique:
    SetValidityLimits(meridian, Deg69_99, -Deg89_99, Deg89_99, origin, Deg69_99, -Deg89_99, Deg89_99);
    break;
  }
  OpenValidityAtPole(PoleOf(Q_mode));
}

// Polar aspects take the distance from the pole as a difference of meridian arcs. The others find
// the azimuth and angular distance of the point from the centre, turn the angle into a length with
// a series, and resolve it into x and y.
void TGIS_CSProjAzimuthalEquidistant::ForwardEllipsoid(double _lam, double _phi, double &_x, double &_y)
{
  const double sinphi = std::sin(_phi);
  const double cosphi = std::cos(_phi);
  if (Polar(Q_mode)) {
    // Seen from the north pole the central meridian runs down the map, so y is negative at _lam =
    // 0; from the south pole it runs up.
    const double coslam = Q_mode == Aspect::NorthPole ? -std::cos(_lam) : std::cos(_lam);
    const double rho = std::fabs(Q_Mp - MeridionalDistance(_phi, sinphi, cosphi, Q_en));
    _x = rho * std::sin(_lam);
    _y = rho * coslam;
    return;
  }
  // The azimuth is undefined at the centre. The outputs are not written here, so the result is the
  // centre only if the caller starts them at zero.
  if (std::fabs(_lam) < Tolerance && std::fabs(_phi - P_phi0) < Tolerance)
    return;
  const double coslam = std::cos(_lam);
  // An auxiliary latitude that lets the azimuth and angle from the centre follow from spherical
  // formulas. Numerator and denominator are both scaled by cosphi, so atan2 needs no division that
  // would fail at a pole.
  const double t = std::atan2(P_one_es * sinphi + P_es * Q_N1 * Q_sinph0 * std::sqrt(1 - P_es * sinphi * sinphi),
                              cosphi);
  const double cost = std::cos(t);
  const double sint = std::sin(t);
  const double az = std::atan2(std::sin(_lam) * cost, Q_cosph0 * sint - Q_sinph0 * coslam * cost);
  const double cosaz = std::cos(az);
  const double sinaz = std::sin(az);
  // Both forms give the same angle; the choice avoids dividing by a vanishing sine. Due north or
  // south sinaz is 0 and cosaz is 1 or -1, so the first form applies.
  const double s = std::fabs(sinaz) < Tolerance ? SafeArcSin((Q_cosph0 * sint - Q_sinph0 * coslam * cost) / cosaz)
                                                : SafeArcSin(std::sin(_lam) * cost / sinaz);
  const double h = Q_He * cosaz;
  const double h2 = h * h;
  // Geodesic distance from the centre as a nested polynomial in s. With no eccentricity Q_G and h
  // vanish, leaving Q_N1 * s.
  const double c =
      Q_N1 * s *
      (1 + s * s *
               (-h2 * (1 - h2) / 6 +
                s * (Q_G * h * (1 - 2 * h2 * h2) / 8 +
                     s * ((h2 * (4 - 7 * h2) - 3 * Q_G * Q_G * (1 - 7 * h2)) / 120 - s * Q_G * h / 48))));
  _x = c * sinaz;
  _y = c * cosaz;
}

// The distance from the centre keeps its true length and only the direction is projected. Points
// other than the antipode have an image inside a disk of radius Pi.
void TGIS_CSProjAzimuthalEquidistant::ForwardSphere(double _lam, double _phi, double &_x, double &_y)
{
  double sinphi = std::sin(_phi);
  const double cosphi = std::cos(_phi);
  double coslam = std::cos(_lam);
  if (Polar(Q_mode)) {
    double phi = _phi;
    if (Q_mode == Aspect::NorthPole) {
      // Mirrors the north case onto the south one, so one formula serves both: latitude 60 north
      // becomes -60 degrees, and rho = 90 - 60 = 30 degrees, or 0.5236.
      phi = -phi;
      coslam = -coslam;
    }
    if (std::fabs(phi - HalfPi) < Tolerance) {
      FailPoint();  // the antipodal pole
      return;
    }
    const double rho = HalfPi + phi;
    _x = rho * std::sin(_lam);
    _y = rho * coslam;
    return;
  }
  // cz is the cosine of the distance from the centre and is used only to detect the antipode,
  // where c / sin(c) has no limit and the image is a whole circle.
  const double cz = Q_mode == Aspect::Equatorial ? cosphi * coslam : Q_sinph0 * sinphi + Q_cosph0 * cosphi * coslam;
  if (cz < 0 && std::fabs(cz + 1) < Tolerance) {
    FailPoint();  // the antipode
    return;
  }
  // The distance from the centre by the haversine: near the centre the cosine has no digits left
  // for it, and a point some 90 m away would fall on the centre.
  const double phi0 = Q_mode == Aspect::Equatorial ? 0 : P_phi0;
  const double halfDphi = std::sin((_phi - phi0) / 2);
  const double halfLam = std::sin(_lam / 2);
  const double haversine = halfDphi * halfDphi + Q_cosph0 * cosphi * halfLam * halfLam;
  // Rounding can lift the root just above 1, where asin would return NaN. Example on the equator
  // 90 degrees from the centre: haversine 0.5, c = 2 * asin(0.7071) = 1.5708, k = 1.5708, so x =
  // 1.5708.
  const double c = 2 * std::asin(std::min(1.0, std::sqrt(haversine)));
  // c / sin(c) tends to 1 at the centre, where the division itself would be 0 / 0.
  const double k = c < Tolerance ? 1 : c / std::sin(c);
  _x = k * cosphi * std::sin(_lam);
  _y = Q_mode == Aspect::Equatorial ? k * sinphi : k * (Q_cosph0 * sinphi - Q_sinph0 * cosphi * coslam);
}

// Polar aspects turn the distance back into a meridian arc and invert it. The others rebuild the
// auxiliary latitude psi from azimuth and distance, take the longitude from it, and then convert
// it to the geodetic latitude.
void TGIS_CSProjAzimuthalEquidistant::InverseEllipsoid(double _x, double _y, double &_lam, double &_phi)
{
  const double c = std::hypot(_x, _y);
  if (c < Tolerance) {
    _lam = 0;
    _phi = P_phi0;
    return;
  }
  if (Q_mode == Aspect::NorthPole) {
    _phi = MeridionalDistanceInverse(Q_Mp - c, P_es, Q_en);
    _lam = std::atan2(_x, -_y);
    return;
  }
  if (Q_mode == Aspect::SouthPole) {
    _phi = MeridionalDistanceInverse(Q_Mp + c, P_es, Q_en);
    _lam = std::atan2(_x, _y);
    return;
  }
  const double az = std::atan2(_x, _y);
  const double t = Q_cosph0 * std::cos(az);
  double b = P_es * t / P_one_es;
  // Uses b before the next line rescales it; the order matters.
  const double a = -b * t;
  b *= 3 * (1 - a) * Q_sinph0;
  const double d = c / Q_N1;
  // The angle that corresponds to the geodesic length. When P_es is 0, a and b are 0 as well and e
  // equals d.
  const double e = d * (1 - d * d * (a * (1 + a) / 6 + b * (1 + 3 * a) * d / 24));
  const double f = 1 - e * e * (a / 2 + b * e / 6);
  const double psi = SafeArcSin(Q_sinph0 * std::cos(e) + t * std::sin(e));
  _lam = SafeArcSin(std::sin(az) * std::sin(e) / std::cos(psi));
  const double tanpsi = std::tan(psi);
  _phi = std::fabs(psi) < Tolerance ? 0
                                    : std::atan((1 - P_es * f * Q_sinph0 / std::sin(psi)) * tanpsi / P_one_es);
}

void TGIS_CSProjAzimuthalEquidistant::InverseSphere(double _x, double _y, double &_lam, double &_phi)
{
  double x = _x;
  double y = _y;
  double c = std::hypot(x, y);
  if (c > Pi) {
    // The whole sphere fills a disk of radius Pi. An overshoot within Tolerance is treated as
    // rounding and pulled back to the rim; anything larger has no source point.
    if (c - Tolerance > Pi) {
      FailPoint();
      return;
    }
    c = Pi;
  } else if (c < Tolerance) {
    _lam = 0;
    _phi = P_phi0;
    return;
  }
  switch (Q_mode) {
  case Aspect::NorthPole:
    _phi = HalfPi - c;
    _lam = std::atan2(x, -y);
    return;
  case Aspect::SouthPole:
    _phi = c - HalfPi;
    _lam = std::atan2(x, y);
    return;
  case Aspect::Equatorial:
  case Aspect::Oblique: {
    const double sinc = std::sin(c);
    const double cosc = std::cos(c);
    if (Q_mode == Aspect::Equatorial) {
      _phi = SafeArcSin(y * sinc / c);
      x *= sinc;
      y = cosc * c;
    } else {
      // The latitude must be computed before x and y are overwritten, since it reads the original
      // y.
      _phi = SafeArcSin(cosc * Q_sinph0 + y * sinc * Q_cosph0 / c);
      // After these two steps x and y are the sine and cosine of the longitude times the same
      // factor, c * cos(phi0) * cos(phi), which atan2 cancels.
      y = (cosc - Q_sinph0 * std::sin(_phi)) * c;
      x *= sinc * Q_cosph0;
    }
    _lam = y == 0 ? 0 : std::atan2(x, y);
    return;
  }
  }
}

// ----- TGIS_CSProjGnomic -----

TGIS_CSProjGnomic::TGIS_CSProjGnomic(int32_t _epsg, const QString &_wkt) : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeAzimuthal;
  FParametersSet = AzimuthalParameters;
  FIsEllipsoid = false;
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjGnomic::CreateCopy() const
{
  return CopyAs<TGIS_CSProjGnomic>();
}

void TGIS_CSProjGnomic::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  Q_mode = AspectOf(P_phi0, Tolerance);
  Q_sinph0 = std::sin(P_phi0);
  Q_cosph0 = std::cos(P_phi0);
  SetValidity(FParameters.GetCentralMeridian(), Deg59_99, FParameters.GetLatitudeOfOrigin(), Deg59_99);
}

// Divides the orthographic coordinates by cz, the cosine of the distance from the centre. On the
// equator 45 degrees from the centre, sin(lam) and cz are both 0.7071, so x = 1.
void TGIS_CSProjGnomic::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  // A refused or failed point reaches the epilogue with these zeros, because ForwardEpilogue runs
  // on every path.
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    const double sinphi = std::sin(phi);
    const double cosphi = std::cos(phi);
    const double coslam = std::cos(lam);
    double cz = 0;
    switch (Q_mode) {
    case Aspect::NorthPole:
      cz = sinphi;
      break;
    case Aspect::SouthPole:
      cz = -sinphi;
      break;
    case Aspect::Equatorial:
      cz = cosphi * coslam;
      break;
    case Aspect::Oblique:
      cz = Q_sinph0 * sinphi + Q_cosph0 * cosphi * coslam;
      break;
    }
    // Also rejects the horizon and the far hemisphere, where cz is zero or negative, so the
    // divisions below never meet zero.
    if (cz < GnomonicLimit) {
      FailPoint();
    } else {
      x = cosphi * std::sin(lam) / cz;
      switch (Q_mode) {
      case Aspect::NorthPole:
        y = -cosphi * coslam / cz;
        break;
      case Aspect::SouthPole:
        y = cosphi * coslam / cz;
        break;
      case Aspect::Equatorial:
        y = sinphi / cz;
        break;
      case Aspect::Oblique:
        y = (Q_cosph0 * sinphi - Q_sinph0 * cosphi * coslam) / cz;
        break;
      }
    }
  }
  ForwardEpilogue(_ptg, x, y);
}

// The distance on the plane is the tangent of the angle from the centre, so atan recovers that
// angle; latitude and longitude then follow as on the sphere.
void TGIS_CSProjGnomic::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  double x, y;
  double lam = 0, phi = 0;
  if (InversePrologue(_ptg, x, y)) {
    const double rh = std::hypot(x, y);
    const double z = std::atan(rh);
    const double sinz = std::sin(z);
    // z comes from atan of a non-negative number and stays within 90 degrees, so the positive root
    // is the right sign.
    const double cosz = std::sqrt(1 - sinz * sinz);
    // At the centre the direction is undefined: the latitude is the origin's and lam keeps its
    // initial 0. This also avoids dividing by rh.
    if (std::fabs(rh) <= Tolerance) {
      phi = P_phi0;
    } else {
      // Rounding may push the sine slightly past 1 near a pole; the result is then the pole itself
      // instead of NaN.
      const auto clampedAsin = [](double _v) { return std::fabs(_v) >= 1 ? (_v > 0 ? HalfPi : -HalfPi) : std::asin(_v); };
      switch (Q_mode) {
      case Aspect::NorthPole:
        phi = HalfPi - z;
        y = -y;
        break;
      case Aspect::SouthPole:
        phi = z - HalfPi;
        break;
      case Aspect::Equatorial:
        phi = clampedAsin(y * sinz / rh);
        y = cosz * rh;
        x *= sinz;
        break;
      case Aspect::Oblique:
        phi = clampedAsin(cosz * Q_sinph0 + y * sinz * Q_cosph0 / rh);
        y = (cosz - Q_sinph0 * std::sin(phi)) * rh;
        x *= sinz * Q_cosph0;
        break;
      }
      lam = std::atan2(x, y);
    }
  }
  InverseEpilogue(_ptg, lam, phi);
}

// ----- TGIS_CSProjLambertAzimuthalEqualArea -----

TGIS_CSProjLambertAzimuthalEqualArea::TGIS_CSProjLambertAzimuthalEqualArea(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeAzimuthal;
  FParametersSet = AzimuthalParameters;
  FDescription = QStringLiteral("(Lambert)");
  SetupConstants();
}

// On an ellipsoid the projection goes through an authalic sphere, whose latitudes preserve area,
// and this prepares that sphere's radius, the origin's authalic latitude and the axis factors. On
// a sphere only the oblique aspect needs constants.
void TGIS_CSProjLambertAzimuthalEqualArea::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  Q_mode = AspectOf(P_phi0, Tolerance);
  if (P_es != 0) {
    P_e = std::sqrt(P_es);
    Q_qp = AuthalicQ(1, P_e, P_one_es);
    Q_mmf = 0.5 / P_one_es;
    Q_apa = AuthalicCoefficients(P_es);
    switch (Q_mode) {
    case Aspect::NorthPole:
    case Aspect::SouthPole:
      Q_dd = 1;
      break;
    case Aspect::Equatorial:
      // Radius of the sphere with the ellipsoid's area, in units of the semi-major axis. For a
      // vanishing eccentricity Q_qp tends to 2 and this radius to 1.
      Q_rq = std::sqrt(0.5 * Q_qp);
      Q_dd = 1 / Q_rq;
      Q_xmf = 1;
      Q_ymf = 0.5 * Q_qp;
      break;
    case Aspect::Oblique: {
      const double sinphi0 = std::sin(P_phi0);
      Q_rq = std::sqrt(0.5 * Q_qp);
      Q_sinb1 = AuthalicQ(sinphi0, P_e, P_one_es) / Q_qp;
      Q_cosb1 = std::sqrt(1 - Q_sinb1 * Q_sinb1);
      // Stretches x and shrinks y by the same ratio so that the scale at the centre is equal in
      // all directions. Q_xmf * Q_ymf stays Q_rq squared, here and in the equatorial case, and
      // this keeps areas true; change the two factors only together.
      Q_dd = std::cos(P_phi0) / (std::sqrt(1 - P_es * sinphi0 * sinphi0) * Q_rq * Q_cosb1);
      Q_ymf = Q_rq / Q_dd;
      Q_xmf = Q_rq * Q_dd;
      break;
    }
    }
  } else if (Q_mode == Aspect::Oblique) {
    Q_sinph0 = std::sin(P_phi0);
    Q_cosph0 = std::cos(P_phi0);
  }
  const double meridian = FParameters.GetCentralMeridian();
  switch (Q_mode) {
  case Aspect::NorthPole:
    SetValidityLimits(meridian, Deg179_99, -Deg179_99, Deg179_99, Deg45, Deg179_99, Deg0_01, Deg89_99);
    break;
  case Aspect::SouthPole:
    SetValidityLimits(meridian, Deg179_99, -Deg179_99, Deg179_99, -Deg45, Deg179_99, -Deg89_99, -Deg0_01);
    break;
  case Aspect::Equatorial:
  case Aspect::Oblique:
    SetValidityLimits(meridian, Deg169_99, -Deg179_99, Deg179_99, FParameters.GetLatitudeOfOrigin(), Deg89_99,
                      -Deg179_99, Deg179_99);
    break;
  }
  OpenValidityAtPole(PoleOf(Q_mode));
}

// Polar aspects use the square root of the q difference from the pole as the radius. The others
// apply the spherical formula to the authalic latitude and then scale each axis.
void TGIS_CSProjLambertAzimuthalEqualArea::ForwardEllipsoid(double _lam, double _phi, double &_x, double &_y)
{
  const double coslam = std::cos(_lam);
  const double sinlam = std::sin(_lam);
  double q = AuthalicQ(std::sin(_phi), P_e, P_one_es);
  double sinb = 0, cosb = 0, b = 0;
  if (!Polar(Q_mode)) {
    sinb = q / Q_qp;
    cosb = std::sqrt(1 - sinb * sinb);
  }
  switch (Q_mode) {
  case Aspect::NorthPole:
    // In the polar aspects b is only the test for the opposite pole, where it becomes 0.
    b = HalfPi + _phi;
    // From here q holds the squared distance from the pole, no longer the q of the latitude. In
    // the south q is negative, so there it is added to Q_qp.
    q = AuthalicGapNearPole(HalfPi - _phi, Q_qp - q, P_es);
    break;
  case Aspect::SouthPole:
    b = _phi - HalfPi;
    q = AuthalicGapNearPole(HalfPi + _phi, Q_qp + q, P_es);
    break;
  case Aspect::Equatorial:
    b = 1 + cosb * coslam;
    break;
  case Aspect::Oblique:
    b = 1 + Q_sinb1 * sinb + Q_cosb1 * cosb * coslam;
    break;
  }
  if (std::fabs(b) < Tolerance) {
    FailPoint();
    return;
  }
  switch (Q_mode) {
  case Aspect::NorthPole:
  case Aspect::SouthPole:
    // At the pole itself q is 0 and the outputs are left as the caller set them.
    if (q > 0) {
      const double r = std::sqrt(q);
      _x = r * sinlam;
      _y = Q_mode == Aspect::SouthPole ? r * coslam : -r * coslam;
    }
    return;
  case Aspect::Equatorial: {
    const double r = std::sqrt(2 / b);
    _x = Q_xmf * r * cosb * sinlam;
    _y = Q_ymf * r * sinb;
    return;
  }
  case Aspect::Oblique: {
    const double r = std::sqrt(2 / b);
    _x = Q_xmf * r * cosb * sinlam;
    _y = Q_ymf * r * (Q_cosb1 * sinb - Q_sinb1 * cosb * coslam);
    return;
  }
  }
}

// The radius is the chord from the centre to the point, 2 * sin(c / 2), which is what makes the
// projection equal-area; the antipode is refused.
void TGIS_CSProjLambertAzimuthalEqualArea::ForwardSphere(double _lam, double _phi, double &_x, double &_y)
{
  const double sinphi = std::sin(_phi);
  const double cosphi = std::cos(_phi);
  double coslam = std::cos(_lam);
  if (Polar(Q_mode)) {
    if (Q_mode == Aspect::NorthPole)
      coslam = -coslam;
    if (std::fabs(_phi + P_phi0) < Tolerance) {
      FailPoint();  // the antipodal pole
      return;
    }
    const double t = QuarterPi - 0.5 * _phi;
    // Half the angle from the pole is t in the north and 90 degrees - t in the south, hence the
    // cosine there. Latitude 30 north gives t = 30 degrees and r = 1; 30 south in the south aspect
    // gives t = 60 degrees and again r = 1.
    const double r = 2 * (Q_mode == Aspect::SouthPole ? std::cos(t) : std::sin(t));
    _x = r * std::sin(_lam);
    _y = r * coslam;
    return;
  }
  const double k =
      Q_mode == Aspect::Equatorial ? 1 + cosphi * coslam : 1 + Q_sinph0 * sinphi + Q_cosph0 * cosphi * coslam;
  // k is 1 plus the cosine of the distance from the centre, so it reaches 0 at the antipode, where
  // r would grow without bound.
  if (k <= Tolerance) {
    FailPoint();
    return;
  }
  const double r = std::sqrt(2 / k);
  _x = r * cosphi * std::sin(_lam);
  _y = Q_mode == Aspect::Equatorial ? r * sinphi : r * (Q_cosph0 * sinphi - Q_sinph0 * cosphi * coslam);
}

// Recovers ab, the sine of the authalic latitude, from the distance to the centre, then turns it
// into a geodetic latitude by a series and a refining step. The polar aspects finish inside their
// own branch; the others share the last lines.
void TGIS_CSProjLambertAzimuthalEqualArea::InverseEllipsoid(double _x, double _y, double &_lam, double &_phi)
{
  double x = _x;
  double y = _y;
  double ab = 0;
  if (Polar(Q_mode)) {
    if (Q_mode == Aspect::NorthPole)
      y = -y;
    const double q = x * x + y * y;
    if (q == 0) {
      _lam = 0;
      _phi = P_phi0;
      return;
    }
    // The squared distance is Q_qp minus |q|, so this is the sine of the authalic latitude. A
    // point with q equal to Q_qp gives 0, the equator.
    ab = 1 - q / Q_qp;
    if (Q_mode == Aspect::SouthPole)
      ab = -ab;
    // Written as a negation so that a NaN, for which every comparison is false, fails as well.
    if (!(std::fabs(ab) <= 1)) {
      FailPoint();
      return;
    }
    // The authalic latitude from its co-latitude: asin (ab) loses the last digits of ab near the pole
    // (10 cm within a metre of it), and so would the refining steps, where the series is exact.
    const double colatitude = 2 * std::asin(std::sqrt(0.5 * q / Q_qp));
    // The sign of ab puts the latitude in the right hemisphere for either pole, also for points
    // beyond the equator.
    const double phi = LatitudeFromAuthalic(std::copysign(HalfPi - colatitude, ab), Q_apa);
    _lam = std::atan2(x, y);
    _phi = colatitude < 1e-4 ? phi : RefineLatitudeFromQ(phi, ab * Q_qp, P_e, P_one_es);
    return;
  } else {
    // Undoes the axis factors of the forward formulas, so that both coordinates are on the
    // authalic sphere of radius Q_rq.
    x /= Q_dd;
    y *= Q_dd;
    const double rho = std::hypot(x, y);
    if (rho < Tolerance) {
      _lam = 0;
      _phi = P_phi0;
      return;
    }
    // Beyond the disk of the whole ellipsoid (2 rq): no point maps there.
    const double half = 0.5 * rho / Q_rq;
    // Also keeps 1 - half from going negative under the square root below.
    if (half > 1) {
      FailPoint();
      return;
    }
    // The sine and cosine of twice asin(half), without the arc: the double-angle rules.
    const double sCe = 2 * half * std::sqrt((1 - half) * (1 + half));
    const double cCe = 1 - 2 * half * half;
    x *= sCe;
    if (Q_mode == Aspect::Oblique) {
      ab = cCe * Q_sinb1 + y * sCe * Q_cosb1 / rho;
      y = rho * Q_cosb1 * cCe - y * Q_sinb1 * sCe;
    } else {
      ab = y * sCe / rho;
      y = rho * cCe;
    }
  }
  // Rounding can carry ab past 1; the square root and asin in LatitudeFromAuthalicSine need it
  // within range.
  if (!(std::fabs(ab) <= 1)) {
    FailPoint();
    return;
  }
  _lam = std::atan2(x, y);
  _phi = RefineLatitudeFromQ(LatitudeFromAuthalicSine(ab, Q_apa), ab * Q_qp, P_e, P_one_es);
}

// Inverts the chord length to the angle z from the centre and solves for latitude and longitude as
// in the other spherical inverses.
void TGIS_CSProjLambertAzimuthalEqualArea::InverseSphere(double _x, double _y, double &_lam, double &_phi)
{
  double x = _x;
  double y = _y;
  const double rh = std::hypot(x, y);
  // The whole sphere maps into a disk of radius 2, so a larger distance has no source point. At rh
  // = 1 the angle is 2 * asin(0.5) = 60 degrees.
  if (rh / 2 > 1) {
    FailPoint();
    return;
  }
  const double z = 2 * std::asin(rh / 2);
  const double sinz = std::sin(z);
  const double cosz = std::cos(z);
  switch (Q_mode) {
  case Aspect::NorthPole:
    y = -y;
    _phi = HalfPi - z;
    break;
  case Aspect::SouthPole:
    _phi = z - HalfPi;
    break;
  case Aspect::Equatorial:
    _phi = std::fabs(rh) <= Tolerance ? 0 : std::asin(y * sinz / rh);
    x *= sinz;
    y = cosz * rh;
    break;
  case Aspect::Oblique:
    _phi = std::fabs(rh) <= Tolerance ? P_phi0 : std::asin(cosz * Q_sinph0 + y * sinz * Q_cosph0 / rh);
    x *= sinz * Q_cosph0;
    y = (cosz - std::sin(_phi) * Q_sinph0) * rh;
    break;
  }
  // The polar aspects are exempt because there y = 0 is the meridian 90 degrees either side of the
  // central one, and atan2 must tell the two apart.
  _lam = y == 0 && !Polar(Q_mode) ? 0 : std::atan2(x, y);
}

// ----- TGIS_CSProjAiry -----

TGIS_CSProjAiry::TGIS_CSProjAiry(int32_t _epsg, const QString &_wkt) : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeMiscellanous;
  FParametersSet = AiryParameters;
  FIsRevertible = false;
  FIsEllipsoid = false;
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjAiry::CreateCopy() const
{
  return CopyAs<TGIS_CSProjAiry>();
}

void TGIS_CSProjAiry::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  // The latitude of the limiting circle; every value takes the same formula (also between 0 and
  // 45 degrees).
  const double phib = FParameters.GetAzimuth();
  Q_am1 = phib;
  const double beta = 0.5 * (HalfPi - phib);
  // log(cos(beta)) / tan(beta)^2 tends to -0.5 as beta goes to 0, where the formula would be 0 /
  // 0. A limit latitude of 0 gives beta = 45 degrees and Q_Cb = -0.3466.
  if (std::fabs(beta) < AiryTolerance) {
    Q_Cb = -0.5;
  } else {
    const double tanbeta = std::tan(beta);
    Q_Cb = std::log(std::cos(beta)) / (tanbeta * tanbeta);
  }
  Q_mode = AspectOf(P_phi0, AiryTolerance);
  Q_p_halfpi = Q_mode == Aspect::NorthPole ? HalfPi : Q_mode == Aspect::SouthPole ? -HalfPi : 0;
  Q_sinph0 = std::sin(P_phi0);
  Q_cosph0 = std::cos(P_phi0);
  SetStandardWorldValidity();
  OpenValidityAtPole(PoleOf(Q_mode));
}

// Covers the hemisphere around the centre. The polar aspects work from half the angle to the pole,
// the others from the cosine of the distance; both describe the same radius.
void TGIS_CSProjAiry::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    const double sinlam = std::sin(lam);
    const double coslam = std::cos(lam);
    if (Polar(Q_mode)) {
      double a = std::fabs(Q_p_halfpi - phi);
      // Points more than 90 degrees from the pole are refused, with a little slack so that
      // rounding does not drop the equator.
      if (a - AiryTolerance > HalfPi) {
        FailPoint();
      } else {
        a *= 0.5;
        // At the pole the logarithm and tangent are both 0, so x and y keep their zeros.
        if (a > AiryTolerance) {
          const double t = std::tan(a);
          // With Q_Cb = -0.3466 and a point 60 degrees from the pole, a is 30 degrees, t = 0.5774
          // and k = 0.898.
          const double k = -2 * (std::log(std::cos(a)) / t + t * Q_Cb);
          x = k * sinlam;
          y = Q_mode == Aspect::NorthPole ? -k * coslam : k * coslam;
        }
      }
    } else {
      const double sinphi = std::sin(phi);
      const double cosphi = std::cos(phi);
      double cz = cosphi * coslam;
      if (Q_mode == Aspect::Oblique)
        cz = Q_sinph0 * sinphi + Q_cosph0 * cz;
      if (cz < -AiryTolerance) {
        FailPoint();
      } else {
        const double s = 1 - cz;
        double k;
        if (std::fabs(s) <= AiryTolerance) {
          // The limit of the general formula at the centre, where -log(t) / s tends to 0.5.
          k = 0.5 - Q_Cb;
        } else {
          const double t = 0.5 * (1 + cz);
          // For the same 60 degrees from an equatorial centre, cz = 0.5, s = 0.5 and t = 0.75, so
          // k = 1.037; multiplied by sin 60 degrees this is again 0.898.
          k = -std::log(t) / s - Q_Cb / t;
        }
        x = k * cosphi * sinlam;
        y = Q_mode == Aspect::Oblique ? k * (Q_cosph0 * sinphi - Q_sinph0 * cosphi * coslam) : k * sinphi;
      }
    }
  }
  ForwardEpilogue(_ptg, x, y);
}
