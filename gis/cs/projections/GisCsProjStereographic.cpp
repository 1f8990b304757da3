/*
 * Projects points onto a plane touching or cutting the globe, and back, with a set-up that reduces
 * each aspect to a few constants. The derived polar classes first rewrite the latitude of origin
 * or the standard parallel, then call the shared SetupConstants, which picks the aspect and fills
 * Q_akm1, Q_sinX1, Q_cosX1 and Q_mf. The forward and inverse methods read these constants and do
 * not change them, so a parameter change takes effect only after another set-up. The double
 * projection at the end keeps its own constants and goes through an intermediate sphere.
 */
#include "gis/cs/projections/GisCsProjStereographic.h"

namespace {

// Serves both as an angle in radians, when an aspect or convergence is tested, and as a plain
// number, when a denominator or a radius is compared with zero.
constexpr double Tolerance = 1e-10;
constexpr double QuarterPi = std::numbers::pi / 4;

// Validity: polar aspects down to 59.99 degrees on the far side of the equator; the other
// aspects within 159.99 degrees of the central meridian; the Gaussian form within 89.99.
constexpr double PolarFarLatitude = 1.0470230182713982;
constexpr double AspectHalfWidth = 2.7923522702657277;

// The ellipsoidal inverse accepts a latitude met within seven passes; the Gaussian sphere's within
// twenty, to a tighter tolerance.
constexpr int ConformalPasses = 7;
constexpr int GaussianPasses = 20;
constexpr double GaussianTolerance = 1e-14;

// The universal polar stereographic.
constexpr double UpsScale = 0.994;
constexpr double UpsFalseOrigin = 2000000;

constexpr TGIS_CSProjParameterSet StereographicParameters{gppCentralMeridian,    gppLatitudeOfOrigin,
                                                          gppFalseEasting,       gppFalseNorthing,
                                                          gppStandardParallel_1, gppScaleFactor};
constexpr TGIS_CSProjParameterSet OriginScaleParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                        gppFalseNorthing, gppScaleFactor};
// Leaves out the latitude of origin and the scale factor: variants B and C take the pole from the
// sign of the standard parallel, and the scale from its latitude.
constexpr TGIS_CSProjParameterSet ParallelParameters{gppCentralMeridian, gppFalseEasting, gppFalseNorthing,
                                                     gppStandardParallel_1};

// tan((pi/2 + phi) / 2) ((1 - e sin phi) / (1 + e sin phi))^(e/2): 2 atan of it less pi/2 is the
// conformal latitude.
double ConformalFactor(double _phi, double _sinphi, double _e)
{
  const double esinphi = _e * _sinphi;
  return std::tan(QuarterPi + 0.5 * _phi) * std::pow((1 - esinphi) / (1 + esinphi), 0.5 * _e);
}

double ConformalLatitude(double _phi, double _e)
{
  // Latitude 0 gives a factor of 1 and so a result of 0 for any eccentricity; with _e = 0 the
  // power is 1 and the result is _phi itself.
  return 2 * std::atan(ConformalFactor(_phi, std::sin(_phi), _e)) - 2 * QuarterPi;
}

// Zero counts as north, so a latitude on the equator still yields a pole.
double PoleOf(double _value)
{
  return _value >= 0 ? 2 * QuarterPi : -2 * QuarterPi;
}

} // namespace

// ----- TGIS_CSProjStereographic -----

TGIS_CSProjStereographic::TGIS_CSProjStereographic(int32_t _epsg, const QString &_wkt, TDeferSetup)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeAzimuthal;
  FParametersSet = StereographicParameters;
}

// The deferred constructor lets a derived class fill in its parameters and flags before any
// set-up. A virtual call made while this base is being constructed would reach only this class's
// SetupConstants, not the derived one.
TGIS_CSProjStereographic::TGIS_CSProjStereographic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjStereographic(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

// Works in a fixed order: the aspect, the latitude of true scale, the scale constant Q_akm1 for
// that aspect and figure, and last the validity window. Q_phits matters to the polar aspects only;
// the others have their true scale, times the scale factor, at the origin.
void TGIS_CSProjStereographic::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  P_k0 = FParameters.GetScaleFactor();
  const double phits = FParameters.GetStandardParallel_1();
  const double phi0 = P_phi0;
  if (std::fabs(std::fabs(phi0) - HalfPi) < Tolerance)
    Q_mode = phi0 >= 0 ? NorthPole : SouthPole;
  else
    Q_mode = std::fabs(phi0) <= Tolerance ? Equatorial : Oblique;
  const bool polar = Q_mode == NorthPole || Q_mode == SouthPole;
  // A polar aspect given no latitude of true scale (absent reads 0) has its true scale, times the
  // scale factor, at the pole: the form of a polar system that names only its origin and scale
  // factor, such as UPS written as a plain stereographic. Variants B and C always give theirs.
  Q_phits = polar && phits == 0 && !Q_parallelAlwaysGiven ? HalfPi : std::fabs(phits);
  // At the pole the quotients used below for Q_akm1 become 0 / 0, so their limit is written out
  // instead. For polar aspects that limit is also the only form in which the scale factor takes
  // part.
  const bool trueScaleAtPole = std::fabs(Q_phits - HalfPi) < Tolerance;

  // Cleared first because only one branch assigns it, and a repeated set-up would otherwise keep
  // an earlier distance.
  Q_mf = 0;
  if (P_es != 0) {
    if (polar) {
      const double sints = std::sin(Q_phits);
      if (Q_originOnParallel)
        Q_mf = std::cos(Q_phits) / std::sqrt(1 - P_es * sints * sints);
      // With P_e = 0 both powers are 1 and the first form becomes 2 P_k0, the spherical value. The
      // second form makes the radius at Q_phits equal to the radius of that parallel on the
      // ellipsoid.
      if (trueScaleAtPole)
        Q_akm1 = 2 * P_k0 / std::sqrt(std::pow(1 + P_e, 1 + P_e) * std::pow(1 - P_e, 1 - P_e));
      else
        Q_akm1 = std::cos(Q_phits) / ConformalTs(Q_phits, sints, P_e) / std::sqrt(1 - P_es * sints * sints);
    } else {
      const double sinphi0 = std::sin(phi0);
      const double x1 = ConformalLatitude(phi0, P_e);
      // The cosine over the root is the radius of the origin's parallel on the ellipsoid.
      // ForwardEllipsoid divides by Q_cosX1, the same radius on the conformal sphere, and the
      // ratio brings the scale at the origin to P_k0.
      Q_akm1 = 2 * P_k0 * std::cos(phi0) / std::sqrt(1 - P_es * sinphi0 * sinphi0);
      Q_sinX1 = std::sin(x1);
      Q_cosX1 = std::cos(x1);
    }
  } else {
    if (polar) {
      // The quotient equals 1 + sin(Q_phits): 60 degrees gives 0.5 / 0.26795 = 1.8660, and the
      // value rises to 2 towards the pole.
      Q_akm1 = trueScaleAtPole ? 2 * P_k0 : std::cos(Q_phits) / std::tan(QuarterPi - 0.5 * Q_phits);
    } else {
      Q_akm1 = 2 * P_k0;
      Q_sinX1 = std::sin(phi0);
      Q_cosX1 = std::cos(phi0);
    }
  }

  const double meridian = FParameters.GetCentralMeridian();
  if (Q_mode == NorthPole)
    SetValidityLimits(meridian, GIS_CS_PROJ_HALF_WORLD_WIDTH, -GIS_CS_PROJ_HALF_WORLD_WIDTH,
                      GIS_CS_PROJ_HALF_WORLD_WIDTH, 0, GIS_CS_PROJ_HALF_WORLD_WIDTH, -PolarFarLatitude,
                      GIS_CS_PROJ_HALF_WORLD_HEIGHT);
  else if (Q_mode == SouthPole)
    SetValidityLimits(meridian, GIS_CS_PROJ_HALF_WORLD_WIDTH, -GIS_CS_PROJ_HALF_WORLD_WIDTH,
                      GIS_CS_PROJ_HALF_WORLD_WIDTH, 0, GIS_CS_PROJ_HALF_WORLD_WIDTH, -GIS_CS_PROJ_HALF_WORLD_HEIGHT,
                      PolarFarLatitude);
  else
    SetValidityLimits(meridian, AspectHalfWidth, -GIS_CS_PROJ_HALF_WORLD_WIDTH, GIS_CS_PROJ_HALF_WORLD_WIDTH,
                      FParameters.GetLatitudeOfOrigin(), GIS_CS_PROJ_HALF_WORLD_HEIGHT,
                      -GIS_CS_PROJ_HALF_WORLD_HEIGHT, GIS_CS_PROJ_HALF_WORLD_HEIGHT);
  // The pole is the centre of a polar map, so the window must not treat it as an edge.
  if (polar)
    OpenValidityAtPole(Q_mode == NorthPole ? 1 : -1);
}

void TGIS_CSProjStereographic::ForwardEllipsoid(double _lam, double _phi, double &_x, double &_y)
{
  const double sinlam = std::sin(_lam);
  const double coslam = std::cos(_lam);
  switch (Q_mode) {
  case NorthPole: {
    const double rho = Q_akm1 * ConformalTs(_phi, std::sin(_phi), P_e);
    _x = rho * sinlam;
    // In variant C a point on the standard parallel at longitude 0 has rho equal to Q_mf, so y is
    // 0 there and the pole lies at y = Q_mf.
    _y = Q_mf - rho * coslam;
    return;
  }
  case SouthPole: {
    // The south aspect is the north one with the latitude mirrored; the signs of y are swapped to
    // match, so longitude 0 runs up from the pole instead of down.
    const double rho = Q_akm1 * ConformalTs(-_phi, -std::sin(_phi), P_e);
    _x = rho * sinlam;
    _y = rho * coslam - Q_mf;
    return;
  }
  case Equatorial:
  case Oblique: {
    const double chi = ConformalLatitude(_phi, P_e);
    const double sinchi = std::sin(chi);
    const double coschi = std::cos(chi);
    // The bracket is 1 plus the cosine of the angular distance from the centre: 2 at the centre
    // and 0 at the antipode. The equatorial form is the oblique one with Q_sinX1 = 0 and Q_cosX1 =
    // 1.
    const double denominator = Q_mode == Equatorial ? 1 + coschi * coslam
                                                    : Q_cosX1 * (1 + Q_sinX1 * sinchi + Q_cosX1 * coschi * coslam);
    // The antipode of the centre lies at infinity.
    if (denominator <= Tolerance) {
      FailPoint();
      return;
    }
    const double a = Q_akm1 / denominator;
    _x = a * coschi * sinlam;
    _y = Q_mode == Equatorial ? a * sinchi : a * (Q_cosX1 * sinchi - Q_sinX1 * coschi * coslam);
    return;
  }
  }
}

void TGIS_CSProjStereographic::ForwardSphere(double _lam, double _phi, double &_x, double &_y)
{
  const double sinlam = std::sin(_lam);
  const double coslam = std::cos(_lam);
  switch (Q_mode) {
  case NorthPole: {
    const double a = Q_akm1 * std::tan(QuarterPi - 0.5 * _phi);
    _x = a * sinlam;
    _y = -a * coslam;
    return;
  }
  case SouthPole: {
    const double a = Q_akm1 * std::tan(QuarterPi + 0.5 * _phi);
    _x = a * sinlam;
    _y = a * coslam;
    return;
  }
  case Equatorial:
  case Oblique: {
    const double sinphi = std::sin(_phi);
    const double cosphi = std::cos(_phi);
    // No division by Q_cosX1 as on the ellipsoid, because the spherical Q_akm1 carries no cosine
    // of the origin. With P_k0 = 1 on the equator, 90 degrees from the centre, d is 1 and x is 2.
    const double d = Q_mode == Equatorial ? 1 + cosphi * coslam : 1 + Q_sinX1 * sinphi + Q_cosX1 * cosphi * coslam;
    if (d <= Tolerance) {
      FailPoint();
      return;
    }
    const double a = Q_akm1 / d;
    _x = a * cosphi * sinlam;
    _y = Q_mode == Equatorial ? a * sinphi : a * (Q_cosX1 * sinphi - Q_sinX1 * cosphi * coslam);
    return;
  }
  }
}

void TGIS_CSProjStereographic::InverseEllipsoid(double _x, double _y, double &_lam, double &_phi)
{
  // The shift of variant C has to come off before rho is taken, since rho is measured from the
  // pole.
  double y = Q_mode == SouthPole ? _y + Q_mf : Q_mode == NorthPole ? _y - Q_mf : _y;
  double x = _x;
  const double rho = std::hypot(x, y);
  double tp, phil, halfpi, halfe;
  if (Q_mode == NorthPole || Q_mode == SouthPole) {
    if (Q_mode == NorthPole)
      y = -y;
    // The three negative values tp, halfpi and halfe turn the loop's formula into pi/2 - 2
    // atan(...), so one loop serves the polar and the other aspects.
    tp = -rho / Q_akm1;
    // This start lies as far beyond the pole as the conformal latitude lies before it. The loop
    // takes only its sine, which is the same for both.
    phil = HalfPi - 2 * std::atan(tp);
    halfpi = -HalfPi;
    halfe = -0.5 * P_e;
  } else {
    // Here t is the angular distance from the centre on the conformal sphere: rho Q_cosX1 / Q_akm1
    // is tan(t / 2), the reverse of the division in ForwardEllipsoid.
    const double t = 2 * std::atan2(rho * Q_cosX1, Q_akm1);
    const double cost = std::cos(t);
    const double sint = std::sin(t);
    // At the centre rho is 0 and the second term would be 0 / 0, so it is left out.
    phil = rho == 0 ? std::asin(cost * Q_sinX1) : std::asin(cost * Q_sinX1 + y * sint * Q_cosX1 / rho);
    tp = std::tan(0.5 * (HalfPi + phil));
    x *= sint;
    // From here x and y hold the two arguments of the longitude's arctangent and no longer
    // coordinates; phil needs the original y and so is found first.
    y = rho * Q_cosX1 * cost - y * Q_sinX1 * sint;
    halfpi = HalfPi;
    halfe = 0.5 * P_e;
  }
  for (int pass = 0; pass < ConformalPasses; ++pass) {
    const double esinphi = P_e * std::sin(phil);
    const double phi = 2 * std::atan(tp * std::pow((1 + esinphi) / (1 - esinphi), halfe)) - halfpi;
    // Two successive latitudes must agree to 1e-10 radians, which is under a millimetre on the
    // Earth.
    if (std::fabs(phil - phi) < Tolerance) {
      _phi = Q_mode == SouthPole ? -phi : phi;
      // The north aspect has negated y, so a zero may be -0 here, and atan2(0, -0) would return pi
      // for the pole instead of 0.
      _lam = x == 0 && y == 0 ? 0 : std::atan2(x, y);
      return;
    }
    phil = phi;
  }
  FailPoint();
}

void TGIS_CSProjStereographic::InverseSphere(double _x, double _y, double &_lam, double &_phi)
{
  double x = _x;
  double y = _y;
  const double rho = std::hypot(x, y);
  // On the sphere rho is Q_akm1 tan(c / 2), with c the angular distance from the centre. A
  // quotient of 1 therefore means 90 degrees, and points farther out fail.
  if (rho / Q_akm1 > 1) {
    FailPoint();
    return;
  }
  const double c = 2 * std::atan(rho / Q_akm1);
  const double sinc = std::sin(c);
  const double cosc = std::cos(c);
  _lam = 0;
  switch (Q_mode) {
  case NorthPole:
  case SouthPole:
    if (Q_mode == NorthPole)
      y = -y;
    // Near the centre the latitude is set to the origin's directly, rather than through an
    // arcsine, which loses precision close to 1.
    _phi = std::fabs(rho) <= Tolerance ? P_phi0 : std::asin(Q_mode == NorthPole ? cosc : -cosc);
    _lam = x == 0 && y == 0 ? 0 : std::atan2(x, y);
    return;
  case Equatorial:
    _phi = std::fabs(rho) <= Tolerance ? 0 : std::asin(y * sinc / rho);
    if (cosc != 0 || x != 0)
      _lam = std::atan2(x * sinc, cosc * rho);
    return;
  case Oblique: {
    _phi = std::fabs(rho) <= Tolerance ? P_phi0 : std::asin(cosc * Q_sinX1 + y * sinc * Q_cosX1 / rho);
    // By the cosine rule this is cos(phi) cos(phi0) cos(lam), so with the x term below it gives
    // the longitude in its full range of quadrants.
    const double c2 = cosc - std::sin(_phi) * Q_sinX1;
    if (c2 != 0 || x != 0)
      _lam = std::atan2(x * sinc * Q_cosX1, c2 * rho);
    return;
  }
  }
}

// ----- TGIS_CSProjPolarStereographic -----

TGIS_CSProjPolarStereographic::TGIS_CSProjPolarStereographic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjStereographic(_epsg, _wkt, TDeferSetup())
{
  FParametersSet = OriginScaleParameters;
  FIsSpheroid = false;
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjPolarStereographic::CreateCopy() const
{
  return CopyAs<TGIS_CSProjPolarStereographic>();
}

void TGIS_CSProjPolarStereographic::SetupConstants()
{
  // The latitude of origin given is the latitude of true scale; the set-up writes the pole back.
  // A pole found there with a latitude of true scale of the same hemisphere was written by an
  // earlier set-up (or came with a copy of this object's parameters): the latitude of true scale
  // stays, so that setting up again, or a copy, gives the same projection.
  const double origin = FParameters.GetLatitudeOfOrigin();
  const double kept = FParameters.GetStandardParallel_1();
  // An origin of 71 degrees first becomes a standard parallel of 71 and an origin of 90; the next
  // set-up finds 90 with 71 and keeps it. An origin of 90 with no parallel stores 90, the case of
  // true scale at the pole. The exact comparison holds because PoleOf wrote the same value.
  const bool writtenBack = origin == PoleOf(origin) && kept != 0 && (kept > 0) == (origin > 0);
  if (!writtenBack)
    FParameters.SetStandardParallel_1(origin);
  FParameters.SetLatitudeOfOrigin(PoleOf(origin));
  TGIS_CSProjStereographic::SetupConstants();
}

// ----- TGIS_CSProjPolarStereographic_B -----

TGIS_CSProjPolarStereographic_B::TGIS_CSProjPolarStereographic_B(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjStereographic(_epsg, _wkt, TDeferSetup())
{
  FParametersSet = ParallelParameters;
  FIsSpheroid = false;
  // Has to be set before SetupConstants runs, or a standard parallel of 0 would be read as absent
  // and true scale would move from the equator to the pole.
  Q_parallelAlwaysGiven = true;
  FParameters.SetLatitudeOfOrigin(-HalfPi);
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjPolarStereographic_B::CreateCopy() const
{
  return CopyAs<TGIS_CSProjPolarStereographic_B>();
}

void TGIS_CSProjPolarStereographic_B::SetupConstants()
{
  // Derived anew at each set-up, so a parallel changed from 71 to -71 degrees moves the origin to
  // the south pole. The base set-up then uses only its absolute value.
  FParameters.SetLatitudeOfOrigin(PoleOf(FParameters.GetStandardParallel_1()));
  TGIS_CSProjStereographic::SetupConstants();
}

// ----- TGIS_CSProjPolarStereographic_C -----

TGIS_CSProjPolarStereographic_C::TGIS_CSProjPolarStereographic_C(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjStereographic(_epsg, _wkt, TDeferSetup())
{
  FParametersSet = ParallelParameters;
  FIsSpheroid = false;
  Q_originOnParallel = true;
  Q_parallelAlwaysGiven = true;
  FParameters.SetLatitudeOfOrigin(HalfPi);
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjPolarStereographic_C::CreateCopy() const
{
  return CopyAs<TGIS_CSProjPolarStereographic_C>();
}

void TGIS_CSProjPolarStereographic_C::SetupConstants()
{
  FParameters.SetLatitudeOfOrigin(PoleOf(FParameters.GetStandardParallel_1()));
  TGIS_CSProjStereographic::SetupConstants();
}

// ----- TGIS_CSProjUniversalPolarStereographic -----

TGIS_CSProjUniversalPolarStereographic::TGIS_CSProjUniversalPolarStereographic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjStereographic(_epsg, _wkt, TDeferSetup())
{
  FParametersSet = TGIS_CSProjParameterSet{gppLatitudeOfOrigin};
  FDescription = QStringLiteral("(UPS)");
  FParameters.SetCentralMeridian(0);
  FParameters.SetScaleFactor(UpsScale);
  FParameters.SetFalseEasting(UpsFalseOrigin);
  FParameters.SetFalseNorthing(UpsFalseOrigin);
  // True scale at the pole selects the form of Q_akm1 that includes the scale factor; with another
  // parallel UpsScale would have no effect.
  FParameters.SetStandardParallel_1(HalfPi);
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjUniversalPolarStereographic::CreateCopy() const
{
  return CopyAs<TGIS_CSProjUniversalPolarStereographic>();
}

void TGIS_CSProjUniversalPolarStereographic::SetupConstants()
{
  // Only the hemisphere of the given latitude counts: 0 or 45 degrees means the north pole, -1
  // degree the south pole.
  FParameters.SetLatitudeOfOrigin(PoleOf(FParameters.GetLatitudeOfOrigin()));
  TGIS_CSProjStereographic::SetupConstants();
}

// ----- TGIS_CSProjObliqueStereographic -----

TGIS_CSProjObliqueStereographic::TGIS_CSProjObliqueStereographic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeAzimuthal;
  FParametersSet = OriginScaleParameters;
  FIsSpheroid = false;
  FDescription = QStringLiteral("(Rousilhe)");
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjObliqueStereographic::CreateCopy() const
{
  return CopyAs<TGIS_CSProjObliqueStereographic>();
}

void TGIS_CSProjObliqueStereographic::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  P_k0 = FParameters.GetScaleFactor();
  const double phi0 = P_phi0;
  const double sinphi0 = std::sin(phi0);
  const double cos2 = std::cos(phi0) * std::cos(phi0);
  const double esinphi0 = P_e * sinphi0;
  // The radius of the intermediate sphere, the geometric mean of the ellipsoid's two radii of
  // curvature at the origin, in units of the semi-major axis.
  const double rc = std::sqrt(1 - P_es) / (1 - P_es * sinphi0 * sinphi0);
  Q_en_e = P_e;
  // Becomes 1 on a sphere or at a pole; elsewhere it is slightly larger and stretches longitudes
  // on the intermediate sphere.
  Q_en_C = std::sqrt(1 + P_es * cos2 * cos2 / (1 - P_es));
  Q_phic0 = std::asin(sinphi0 / Q_en_C);
  Q_en_ratexp = 0.5 * P_e * Q_en_C;
  const double eccentricityTerm = std::pow((1 - esinphi0) / (1 + esinphi0), Q_en_ratexp);
  // At the south pole both tangents are 0 and the sphere's latitude is the pole too (C is 1): their
  // ratio tends to 1, where the quotient would give NaN.
  const bool southPole = 0.5 * phi0 + QuarterPi < Tolerance;
  // Chosen so that Project3D_Ref carries the latitude of origin exactly to Q_phic0, which puts the
  // origin at the centre of the second projection.
  Q_en_K = southPole ? 1 / eccentricityTerm
                     : std::tan(0.5 * Q_phic0 + QuarterPi) /
                           (std::pow(std::tan(0.5 * phi0 + QuarterPi), Q_en_C) * eccentricityTerm);
  Q_sinc0 = std::sin(Q_phic0);
  Q_cosc0 = std::cos(Q_phic0);
  Q_r2 = 2 * rc;
  SetValidityLimits(FParameters.GetCentralMeridian(), GIS_CS_PROJ_HALF_WORLD_HEIGHT, -GIS_CS_PROJ_HALF_WORLD_WIDTH,
                    GIS_CS_PROJ_HALF_WORLD_WIDTH, 0, GIS_CS_PROJ_HALF_WORLD_HEIGHT, -GIS_CS_PROJ_HALF_WORLD_WIDTH,
                    GIS_CS_PROJ_HALF_WORLD_WIDTH);
  // Centred on a pole, the pole is the centre of the map and no edge to keep points from.
  if (std::fabs(std::fabs(phi0) - HalfPi) < Tolerance)
    OpenValidityAtPole(phi0 > 0 ? 1 : -1);
}

void TGIS_CSProjObliqueStereographic::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  // These stay 0 if the prologue turns the point down, since the epilogue runs in either case.
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    const double esinphi = Q_en_e * std::sin(phi);
    const double phig = 2 * std::atan(Q_en_K * std::pow(std::tan(0.5 * phi + QuarterPi), Q_en_C) *
                                      std::pow((1 - esinphi) / (1 + esinphi), Q_en_ratexp)) -
                        HalfPi;
    const double lamg = Q_en_C * lam;
    const double sinc = std::sin(phig);
    const double cosc = std::cos(phig);
    const double cosl = std::cos(lamg);
    // At the centre the bracket is 2, so k is P_k0 times the radius of the sphere.
    const double k = P_k0 * Q_r2 / (1 + Q_sinc0 * sinc + Q_cosc0 * cosc * cosl);
    x = k * cosc * std::sin(lamg);
    y = k * (Q_cosc0 * sinc - Q_sinc0 * cosc * cosl);
  }
  ForwardEpilogue(_ptg, x, y);
}

void TGIS_CSProjObliqueStereographic::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  double x, y;
  double lam = 0, phi = 0;
  if (InversePrologue(_ptg, x, y)) {
    x /= P_k0;
    y /= P_k0;
    const double rho = std::hypot(x, y);
    // The values for the centre itself, where the formulas below would divide by rho = 0.
    double phig = Q_phic0;
    double lamg = 0;
    if (rho != 0) {
      const double c = 2 * std::atan2(rho, Q_r2);
      const double sinc = std::sin(c);
      const double cosc = std::cos(c);
      phig = std::asin(cosc * Q_sinc0 + y * sinc * Q_cosc0 / rho);
      lamg = std::atan2(x * sinc, rho * Q_cosc0 * cosc - y * Q_sinc0 * sinc);
    }
    lam = lamg / Q_en_C;
    // The part of the inverse that does not depend on the latitude sought, computed once outside
    // the loop.
    const double num = std::pow(std::tan(0.5 * phig + QuarterPi) / Q_en_K, 1 / Q_en_C);
    phi = phig;
    int pass = 0;
    // Fixed-point iteration starting from the latitude on the sphere. The newest value is stored
    // before the test, and the break skips the increment, so convergence on the last pass still
    // counts and only a full run without it fails.
    for (; pass < GaussianPasses; ++pass) {
      const double esinphi = Q_en_e * std::sin(phi);
      // The exponent is Q_en_ratexp / Q_en_C, which is half the eccentricity, negated because the
      // term has moved to the other side.
      const double next = 2 * std::atan(num * std::pow((1 - esinphi) / (1 + esinphi), -0.5 * Q_en_e)) - HalfPi;
      const bool done = std::fabs(next - phi) < GaussianTolerance;
      phi = next;
      if (done)
        break;
    }
    if (pass == GaussianPasses)
      FailPoint();
  }
  InverseEpilogue(_ptg, lam, phi);
}
