/*
 * Projects the ellipsoid conformally onto a sphere, turns the sphere so that its pole lies on the
 * axis of an oblique cone, and rolls the cone out into polar coordinates about its apex. The
 * forward call then takes one of three ways to the map plane: scales and a rotation, swapped and
 * negated axes, or a polynomial correction in metres. The inverse undoes these steps in reverse
 * order, iterating for the latitude. SetupConstants must run before any point is projected; the
 * derived classes differ only in their plane parameters and in the flags they raise after it.
 */
#include "gis/cs/projections/GisCsProjKrovak.h"

namespace {

constexpr double QuarterPi = std::numbers::pi / 4;

// The defaults (radians).
constexpr double PseudoParallel = 1.3700834628155487;  // 78.5 degrees
constexpr double ConeAzimuth = 0.5286277629901536;     // 30.288139752777777 degrees
// 24 degrees 50 minutes.
constexpr double CentreLongitude = 0.43342343091192514;
// 49.5 degrees.
constexpr double CentreLatitude = 0.8639379797371931;
constexpr double DefaultScale = 0.9999;

// Validity: longitude 17 +- 9.99 degrees, latitude 49 +- 9.99 degrees.
constexpr double ValidityLongitude = 0.29670597283903605;
constexpr double ValidityLatitude = 0.8552113334772214;
constexpr double ValidityHalfSize = 0.17435839227423353;

// The latitude iteration: accepted within nine steps at 1e-12.
constexpr int LatitudeSteps = 9;
constexpr double LatitudeTolerance = 1e-12;

// The modified form's correction (EPSG method 1042).
constexpr double X0 = 1089000;
constexpr double Y0 = 654000;
constexpr double C1 = 0.02946529277;
constexpr double C2 = 0.02515965696;
constexpr double C3 = 1.193845912e-07;
constexpr double C4 = -4.668270147e-07;
constexpr double C5 = 9.233980362e-12;
constexpr double C6 = 1.523735715e-12;
constexpr double C7 = 1.696780024e-18;
constexpr double C8 = 4.408314235e-18;
constexpr double C9 = -8.331083518e-24;
constexpr double C10 = -3.689471323e-24;
constexpr double ModifiedFalseOrigin = 5000000;

constexpr TGIS_CSProjParameterSet PlainParameters{
    gppFalseEasting, gppFalseNorthing, gppPseudoStandardParallel_1, gppScaleFactor, gppLongitudeOfCenter,
    gppLatitudeOfCenter, gppAzimuth, gppXScale, gppYScale, gppXYPlaneRotation};
constexpr TGIS_CSProjParameterSet FixedPlaneParameters{gppFalseEasting,     gppFalseNorthing,
                                                       gppPseudoStandardParallel_1, gppScaleFactor,
                                                       gppLongitudeOfCenter, gppLatitudeOfCenter, gppAzimuth};

// The correction (dX, dY) at (Xr, Yr), metres relative to (X0, Y0).
void Correction(double _xr, double _yr, double &_dx, double &_dy)
{
  // Up to the third power dX + i dY is a polynomial in Xr + i Yr with the coefficients C3 + i C4,
  // C5 + i C6 and C7 + i C8; the fourth-power terms pair with other signs, so the rows cannot be
  // folded into one complex loop. At Xr = 100000, Yr = 0 the dX terms are 0.0295 + 0.0119 + 0.0923
  // + 0.0017 - 0.0004 = 0.135 m.
  const double xr2 = _xr * _xr;
  const double yr2 = _yr * _yr;
  const double quartic = xr2 * xr2 + yr2 * yr2 - 6 * xr2 * yr2;
  _dx = C1 + C3 * _xr - C4 * _yr - 2 * C6 * _xr * _yr + C5 * (xr2 - yr2) + C7 * _xr * (xr2 - 3 * yr2) -
        C8 * _yr * (3 * xr2 - yr2) + 4 * C9 * _xr * _yr * (xr2 - yr2) + C10 * quartic;
  _dy = C2 + C3 * _yr + C4 * _xr + 2 * C5 * _xr * _yr + C6 * (xr2 - yr2) + C8 * _xr * (xr2 - 3 * yr2) +
        C7 * _yr * (3 * xr2 - yr2) - 4 * C10 * _xr * _yr * (xr2 - yr2) + C9 * quartic;
}

} // namespace

// ----- TGIS_CSProjKrovak -----

TGIS_CSProjKrovak::TGIS_CSProjKrovak(int32_t _epsg, const QString &_wkt, TDeferSetup)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  // Fills in defaults without computing anything. A virtual call in a constructor reaches only the
  // class under construction, so a setup run from here would miss the flags of the derived
  // classes; each public constructor therefore calls it in its own body.
  FSubtype = gisProjectionTypeConic;
  FParametersSet = PlainParameters;
  FParameters.SetPseudoStandardParallel_1(PseudoParallel);
  FParameters.SetScaleFactor(DefaultScale);
  FParameters.SetAzimuth(ConeAzimuth);
  FParameters.SetLongitudeOfCenter(CentreLongitude);
  FParameters.SetLatitudeOfCenter(CentreLatitude);
  FParameters.SetXScale(-1);
  FParameters.SetYScale(1);
  FParameters.SetXYPlaneRotation(std::numbers::pi / 2);
}

TGIS_CSProjKrovak::TGIS_CSProjKrovak(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjKrovak(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjKrovak::CreateCopy() const
{
  return CopyAs<TGIS_CSProjKrovak>();
}

void TGIS_CSProjKrovak::UseFixedPlane(double _false_origin)
{
  // The plane scales and rotation leave the parameter set and become neutral. The inverse branches
  // for Q_mod and Q_north do not apply Q_kx and Q_ky, so they rely on these ones.
  FParametersSet = FixedPlaneParameters;
  FParameters.SetXScale(1);
  FParameters.SetYScale(1);
  FParameters.SetXYPlaneRotation(0);
  FParameters.SetFalseEasting(_false_origin);
  FParameters.SetFalseNorthing(_false_origin);
}

void TGIS_CSProjKrovak::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  // Absent (0) plane scales are 1.
  if (FParameters.GetXScale() == 0)
    FParameters.SetXScale(1);
  if (FParameters.GetYScale() == 0)
    FParameters.SetYScale(1);
  // Cleared on every setup. The derived overrides raise their flags after this method returns;
  // raised earlier, they would be lost here.
  Q_north = false;
  Q_mod = false;
  // A record without pseudo standard parallel and azimuth takes the Czech and Slovak values.
  if (FParameters.GetPseudoStandardParallel_1() == 0 && FParameters.GetAzimuth() == 0) {
    FParameters.SetPseudoStandardParallel_1(PseudoParallel);
    FParameters.SetAzimuth(ConeAzimuth);
  }
  P_k0 = FParameters.GetScaleFactor();
  Q_phi1 = FParameters.GetPseudoStandardParallel_1();
  Q_am = FParameters.GetAzimuth();
  Q_lonc = FParameters.GetLongitudeOfCenter();
  Q_phic = FParameters.GetLatitudeOfCenter();
  // A cone centred on a pole has no oblique sphere to lean on: its constants are 0 / 0.
  if (std::fabs(std::fabs(Q_phic) - 2 * QuarterPi) < LatitudeTolerance) {
    FailSetup(gppLatitudeOfCenter);
    return;
  }
  Q_kx = FParameters.GetXScale();
  Q_ky = FParameters.GetYScale();
  const double rotation = FParameters.GetXYPlaneRotation();
  Q_sinrot = std::sin(rotation);
  Q_cosrot = std::cos(rotation);
  Q_sinam = std::sin(Q_am);
  Q_cosam = std::cos(Q_am);
  Q_sinphic = std::sin(Q_phic);
  Q_cosphic = std::cos(Q_phic);

  const double cos2 = Q_cosphic * Q_cosphic;
  // Exponent of the mapping from ellipsoid to sphere; it is 1 when P_es is 0.
  Q_alph = std::sqrt(1 + P_es * cos2 * cos2 / (1 - P_es));
  Q_u0 = std::asin(Q_sinphic / Q_alph);
  const double esinphic = P_e * Q_sinphic;
  Q_g = std::pow((1 + esinphic) / (1 - esinphic), 0.5 * Q_alph * P_e);
  // Chosen so that the centre latitude lands exactly on Q_u0: at Q_phic the power and Q_g cancel
  // in ConeForward, leaving tan(Q_u0 / 2 + 45 degrees).
  Q_k1 = Q_g * std::tan(0.5 * Q_u0 + QuarterPi) / std::pow(std::tan(0.5 * Q_phic + QuarterPi), Q_alph);
  // The sphere's radius in units of the semi-major axis: the geometric mean of the two radii of
  // curvature at the centre latitude.
  Q_n0 = std::sqrt(1 - P_es) / (1 - P_es * Q_sinphic * Q_sinphic);
  Q_n = std::sin(Q_phi1);
  // A parallel of 0 would flatten the cone into a cylinder: Q_ro0 divides by its tangent and
  // ConeInverse by its sine.
  if (Q_phi1 == 0) {
    FailSetup(gppPseudoStandardParallel_1);
    return;
  }
  Q_ro0 = P_k0 * Q_n0 / std::tan(Q_phi1);
  // The window is fixed and does not follow the centre or parallel parameters: it is centred on 17
  // degrees of longitude, not on the default cone centre.
  SetValidity(ValidityLongitude, ValidityHalfSize, ValidityLatitude, ValidityHalfSize);
}

void TGIS_CSProjKrovak::ConeForward(double _lam, double _phi, double &_xp, double &_yp) const
{
  const double esinphi = P_e * std::sin(_phi);
  // Latitude on the sphere; the second power removes the effect of the eccentricity.
  const double u = 2 * (std::atan(Q_k1 * std::pow(std::tan(0.5 * _phi + QuarterPi), Q_alph) /
                                  std::pow((1 + esinphi) / (1 - esinphi), 0.5 * Q_alph * P_e)) -
                        QuarterPi);
  // Counted positive to the west of the centre meridian, which makes yp grow westwards.
  const double v = Q_alph * (Q_lonc - _lam);
  // Latitude and longitude about the cone's pole. On the centre meridian v is 0 and t = u + Q_am:
  // a u of 48.21 degrees gives 48.21 + 30.29 = 78.5, the default pseudo parallel, where the two
  // powers in r cancel and r = Q_ro0.
  const double t = std::asin(Q_cosam * std::sin(u) + Q_sinam * std::cos(u) * std::cos(v));
  const double d = std::asin(std::cos(u) * std::sin(v) / std::cos(t));
  // The cone rolls out to less than a full circle: with the default parallel Q_n is 0.98, so 10
  // degrees of d become 9.8 in the plane.
  const double theta = Q_n * d;
  const double r = Q_ro0 * std::pow(std::tan(0.5 * Q_phi1 + QuarterPi), Q_n) / std::pow(std::tan(0.5 * t + QuarterPi), Q_n);
  _xp = r * std::cos(theta);
  _yp = r * std::sin(theta);
}

bool TGIS_CSProjKrovak::ConeInverse(double _xp, double _yp, double &_lam, double &_phi)
{
  const double rho = std::sqrt(_xp * _xp + _yp * _yp);
  // The apex of the cone is the pole of the oblique sphere: the conformal latitude there is a
  // right angle, and every direction is the same (d = 0).
  const double theta = std::atan2(_yp, _xp);
  const double d = rho == 0 ? 0 : theta / std::sin(Q_phi1);
  const double t =
      rho == 0 ? 2 * QuarterPi
               : 2 * (std::atan(std::pow(Q_ro0 / rho, 1 / Q_n) * std::tan(0.5 * Q_phi1 + QuarterPi)) - QuarterPi);
  const double u = std::asin(Q_cosam * std::sin(t) - Q_sinam * std::cos(t) * std::cos(d));
  const double v = std::asin(std::cos(t) * std::sin(d) / std::cos(u));
  _lam = Q_lonc - v / Q_alph;
  // Solving the forward formula for the latitude leaves the eccentricity factor dependent on the
  // latitude itself. k holds the part that stays constant, and the loop starts from the sphere's
  // latitude, which is already the answer when P_e is 0.
  const double k = std::pow(Q_k1, -1 / Q_alph) * std::pow(std::tan(0.5 * u + QuarterPi), 1 / Q_alph);
  double phi = u;
  for (int step = 0; step < LatitudeSteps; ++step) {
    const double esinphi = P_e * std::sin(phi);
    const double next = 2 * (std::atan(k * std::pow((1 + esinphi) / (1 - esinphi), 0.5 * P_e)) - QuarterPi);
    // A NaN never passes this test, so it also ends in the false return after the last step. By
    // then _lam is already written but _phi is not.
    const bool done = std::fabs(next - phi) < LatitudeTolerance;
    phi = next;
    if (done) {
      _phi = phi;
      return true;
    }
  }
  return false;
}

void TGIS_CSProjKrovak::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  double x = 0, y = 0;
  if (!ForwardPrologue(_ptg, lam, phi)) {
    ForwardEpilogue(_ptg, x, y);
    return;
  }
  double xp, yp;
  ConeForward(lam, phi, xp, yp);
  xp *= Q_kx;
  yp *= Q_ky;
  if (Q_mod) {
    // The correction's coefficients are for metres, so the cone's coordinates are scaled up here
    // and back down for the epilogue.
    const double xm = P_a * xp;
    const double ym = P_a * yp;
    double dx, dy;
    Correction(xm - X0, ym - Y0, dx, dy);
    // Westing first; FE goes with X and FN with Y.
    x = ym - dy;
    y = xm - dx;
    ForwardEpilogue(_ptg, x * P_ra, y * P_ra);
    // Negating after the epilogue turns the false origin's sign too: a westing of 650000 with
    // 5000000 added comes out as -5650000. A failed point is left alone, so that its marker keeps
    // its value.
    if (Q_north && FError == 0) {
      _ptg.X = -_ptg.X;
      _ptg.Y = -_ptg.Y;
    }
    return;
  }
  if (Q_north) {
    ForwardEpilogue(_ptg, yp, xp);
    if (FError == 0) {
      _ptg.X = -_ptg.X;
      _ptg.Y = -_ptg.Y;
    }
    return;
  }
  // With the default scales -1 and 1 and the rotation of 90 degrees this gives x = -yp and y = -xp
  // of the unscaled cone point, the same axes as the Q_north branch.
  ForwardEpilogue(_ptg, xp * Q_cosrot - yp * Q_sinrot, yp * Q_cosrot + xp * Q_sinrot);
}

void TGIS_CSProjKrovak::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  // The negated forms take their input back through the prologue negated; the marker stays.
  TGIS_Point3D input = _ptg;
  const bool marker = _ptg.X == GIS_CS_PROJ_MARKER || _ptg.Y == GIS_CS_PROJ_MARKER;
  // The sign must be turned before the prologue takes the false origin off, the mirror of the
  // forward order.
  if (!marker && Q_north) {
    input.X = -input.X;
    input.Y = -input.Y;
  }
  double x, y;
  double lam = 0, phi = 0;
  if (!InversePrologue(input, x, y)) {
    InverseEpilogue(_ptg, lam, phi);
    return;
  }
  double xp, yp;
  if (Q_mod) {
    // x, y are (X - FE) / a and (Y - FN) / a: the westing and the southing.
    const double xs = x * P_a;
    const double ys = y * P_a;
    double dx, dy;
    // The correction is evaluated at the already corrected point instead of being iterated. At 100
    // km from the origin it changes by about 2e-6 per metre, so a shift of 0.135 m alters it by
    // less than a micrometre. The forward path subtracts it; here it is added.
    Correction(ys - X0, xs - Y0, dx, dy);
    xp = (ys + dx) * P_ra;
    yp = (xs + dy) * P_ra;
  } else if (Q_north) {
    yp = x;
    xp = y;
  } else {
    // The transposed rotation turns the plane back. With the defaults it yields xp = -y and yp =
    // -x.
    xp = (x * Q_cosrot + y * Q_sinrot) * Q_kx;
    yp = (y * Q_cosrot - x * Q_sinrot) * Q_ky;
  }
  if (!ConeInverse(xp, yp, lam, phi)) {
    FailPoint();
    // ConeInverse may have left a longitude behind; both are cleared so that no half result
    // reaches the epilogue.
    lam = phi = 0;
  }
  InverseEpilogue(_ptg, lam, phi);
}

// ----- TGIS_CSProjKrovakNorthOriented -----

TGIS_CSProjKrovakNorthOriented::TGIS_CSProjKrovakNorthOriented(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjKrovak(_epsg, _wkt, TDeferSetup())
{
  // Must come after the base constructor, which sets the default plane, and before the setup,
  // which reads these parameters.
  UseFixedPlane(0);
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjKrovakNorthOriented::CreateCopy() const
{
  return CopyAs<TGIS_CSProjKrovakNorthOriented>();
}

void TGIS_CSProjKrovakNorthOriented::SetupConstants()
{
  TGIS_CSProjKrovak::SetupConstants();
  Q_north = true;
}

// ----- TGIS_CSProjKrovakModified -----

TGIS_CSProjKrovakModified::TGIS_CSProjKrovakModified(int32_t _epsg, const QString &_wkt, TDeferSetup)
    : TGIS_CSProjKrovak(_epsg, _wkt, TDeferSetup())
{
  // Leaves the setup to the constructors that delegate here, so the north-oriented class can run
  // its own override instead.
  UseFixedPlane(ModifiedFalseOrigin);
}

TGIS_CSProjKrovakModified::TGIS_CSProjKrovakModified(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjKrovakModified(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjKrovakModified::CreateCopy() const
{
  return CopyAs<TGIS_CSProjKrovakModified>();
}

void TGIS_CSProjKrovakModified::SetupConstants()
{
  TGIS_CSProjKrovak::SetupConstants();
  Q_mod = true;
}

// ----- TGIS_CSProjKrovakModifiedNorthOriented -----

TGIS_CSProjKrovakModifiedNorthOriented::TGIS_CSProjKrovakModifiedNorthOriented(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjKrovakModified(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjKrovakModifiedNorthOriented::CreateCopy() const
{
  return CopyAs<TGIS_CSProjKrovakModifiedNorthOriented>();
}

void TGIS_CSProjKrovakModifiedNorthOriented::SetupConstants()
{
  // Leaves Q_mod raised, so with Q_north both are set: points take the correction branch and are
  // negated at its end.
  TGIS_CSProjKrovakModified::SetupConstants();
  Q_north = true;
}
