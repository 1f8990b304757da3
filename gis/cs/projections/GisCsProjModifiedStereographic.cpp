/*
 * Converts between longitude and latitude and plane coordinates by way of a complex polynomial.
 * Forward takes the point stereographically onto a plane and puts the result through the
 * polynomial; Inverse finds the polynomial's root by Newton's iteration and then undoes the
 * stereographic step. The derived forms reuse both and differ in what their constructors and
 * SetupConstants store: the table, the surface and the window. A change of surface must be
 * followed by SetupOrigin, because the stored sine and cosine of the origin depend on the
 * eccentricity. The New Zealand grid has no stereographic step but shares the root finder.
 */
#include "gis/cs/projections/GisCsProjModifiedStereographic.h"

#include "gis/cs/GisCsEllipsoid.h"

namespace {

#include "gis/cs/projections/GisCsProjModifiedStereographicData.inc"

constexpr double Deg = std::numbers::pi / 180;
// Applied to steps in radians and in units of the working radius; on the sphere of 6370997 m it
// comes to about 0.6 mm.
constexpr double Tolerance = 1e-10;
// Passes whose convergence is accepted, in the root and the latitude iterations.
constexpr int IterationPasses = 19;

constexpr double HalfWidth89 = 1.5706217938696971; // 89.99 degrees
// A hundredth of a degree short of a round angle, like the others: 179.99 here, then 44.99, 34.99,
// 19.99 and 9.99 degrees.
constexpr double HalfWidth179 = 3.1414181206645937;
constexpr double HalfWidth44 = 0.7852236304722489;
constexpr double HalfWidth34 = 0.6106907052728159;
constexpr double HalfWidth19 = 0.3488913174736665;
constexpr double HalfWidth9 = 0.17435839227423353;

// The fixed surfaces of the United States forms.
constexpr double UsSphereRadius = 6370997;
constexpr double UsEllipsoidAxis = 6378206.4;
constexpr double UsEllipsoidEs = 0.00676866;

// Radians to units of 100000 seconds of arc, and back.
constexpr double RadiansToSec5 = 2.0626480624709635518;
constexpr double Sec5ToRadians = 0.48481368110953599365;

constexpr TGIS_CSProjParameterSet CentredParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                    gppFalseNorthing};
// Leaves out the central meridian and the latitude of origin, because the table that goes with
// such a form is made for one centre.
constexpr TGIS_CSProjParameterSet FixedCentreParameters{gppFalseEasting, gppFalseNorthing};

// The conformal latitude of phi on the ellipsoid of eccentricity e (phi itself on the sphere).
double ConformalLatitude(double _phi, double _e)
{
  if (_e == 0)
    return _phi;
  const double esinphi = _e * std::sin(_phi);
  // The ellipsoid draws latitudes towards the equator: with a squared eccentricity of 0.00676866,
  // 45 degrees becomes about 44.81.
  return 2 * std::atan(std::tan(0.5 * (_phi + std::numbers::pi / 2)) *
                       std::pow((1 - esinphi) / (1 + esinphi), 0.5 * _e)) -
         std::numbers::pi / 2;
}

// Newton's iteration for the p whose polynomial value is the target, from p = target; the
// polynomial and its derivative come from _value_and_derivative. False when it does not settle
// within the accepted passes.
template <class Polynomial>
bool PolynomialRoot(const TGIS_Complex &_target, Polynomial _value_and_derivative, TGIS_Complex &_p)
{
  _p = _target;
  for (int pass = 0; pass < IterationPasses; ++pass) {
    TGIS_Complex fp;
    TGIS_Complex f = _value_and_derivative(_p, fp);
    // With the target taken off, the wanted p is a zero of f.
    f.r -= _target.r;
    f.i -= _target.i;
    // Where the derivative vanishes this is zero and the steps become NaN; the test below then
    // fails on every later pass and the function returns false.
    const double den = fp.r * fp.r + fp.i * fp.i;
    // The complex quotient -f / fp, written out as f times the conjugate of fp over den. With f =
    // 0.02i and fp = 2i, den is 4 and the step is -0.01 + 0i.
    const double dr = -(f.r * fp.r + f.i * fp.i) / den;
    const double di = -(f.i * fp.r - f.r * fp.i) / den;
    _p.r += dr;
    _p.i += di;
    if (std::fabs(dr) + std::fabs(di) <= Tolerance)
      return true;
  }
  return false;
}

} // namespace

// ----- TGIS_CSProjMillerOblatedStereographic -----

TGIS_CSProjMillerOblatedStereographic::TGIS_CSProjMillerOblatedStereographic(int32_t _epsg, const QString &_wkt,
                                                                             TDeferSetup)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  // Stores defaults without computing anything. A virtual call made here would reach this class's
  // SetupConstants and not the derived one, so each derived constructor adjusts the values first
  // and calls its own.
  FSubtype = gisProjectionTypeAzimuthalModified;
  FParametersSet = CentredParameters;
  FIsEllipsoid = false;
  FParameters.SetCentralMeridian(20 * Deg);
  FParameters.SetLatitudeOfOrigin(18 * Deg);
  // The span views a table of static storage and owns nothing, so switching tables is a cheap
  // assignment.
  Q_zcoeff = MillerOblatedCoefficients;
}

TGIS_CSProjMillerOblatedStereographic::TGIS_CSProjMillerOblatedStereographic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjMillerOblatedStereographic(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

// The members derived from axis and eccentricity change together here, since Forward and Inverse
// read P_e directly. The squared eccentricity must be at least 0 and below 1.
void TGIS_CSProjMillerOblatedStereographic::UseSurface(double _a, double _es)
{
  P_a = _a;
  P_ra = 1 / _a;
  P_es = _es;
  P_e = std::sqrt(_es);
  P_one_es = 1 - _es;
  P_rone_es = 1 / P_one_es;
}

void TGIS_CSProjMillerOblatedStereographic::SetupOrigin()
{
  const double chi0 = ConformalLatitude(P_phi0, P_e);
  Q_schio = std::sin(chi0);
  Q_cchio = std::cos(chi0);
}

void TGIS_CSProjMillerOblatedStereographic::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  // On an ellipsoidal datum the stereographic step works on the conformal sphere.
  SetupOrigin();
  // Around the default 18 degrees the window would reach 107.99 degrees north, beyond the pole, so
  // the last two arguments hold the latitude within 89.99.
  SetValidityLatLimits(FParameters.GetCentralMeridian(), HalfWidth89, FParameters.GetLatitudeOfOrigin(), HalfWidth89,
                       -HalfWidth89, HalfWidth89);
}

void TGIS_CSProjMillerOblatedStereographic::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double chi = ConformalLatitude(_phi, P_e);
  const double sinchi = std::sin(chi);
  const double coschi = std::cos(chi);
  const double coslam = std::cos(_lam);
  // The stereographic scale 2 / (1 + cos c) for a point at angle c from the origin: 1 at the
  // origin, 2 at 90 degrees, where the radius is also 2. It grows without bound at the antipode.
  const double s = 2 / (1 + Q_schio * sinchi + Q_cchio * coschi * coslam);
  const TGIS_Complex z{s * coschi * std::sin(_lam), s * (Q_cchio * sinchi - Q_schio * coschi * coslam)};
  // The last argument is the degree, one less than the number of coefficients.
  const TGIS_Complex p = ComplexPolynomial(z, Q_zcoeff.data(), int(Q_zcoeff.size()) - 1);
  _x = p.r;
  _y = p.i;
}

void TGIS_CSProjMillerOblatedStereographic::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const int n = int(Q_zcoeff.size()) - 1;
  TGIS_Complex p;
  if (!PolynomialRoot(
          {_x, _y},
          [&](const TGIS_Complex &z, TGIS_Complex &d) { return ComplexPolynomialDerivative(z, Q_zcoeff.data(), n, d); },
          p)) {
    // The outputs are left as the caller passed them.
    FailPoint();
    return;
  }
  const double rho = std::hypot(p.r, p.i);
  // At the centre there is no direction to recover, and the division by rho below would be 0 / 0.
  if (std::fabs(rho) <= Tolerance) {
    _lam = 0;
    _phi = P_phi0;
    return;
  }
  // Undoes rho = 2 tan(c / 2): a radius of 2 gives back 90 degrees.
  const double c = 2 * std::atan(0.5 * rho);
  const double sinc = std::sin(c);
  const double cosc = std::cos(c);
  // Sine of the conformal latitude. Rounding can carry the sum slightly past 1, where a plain
  // arcsine gives NaN.
  const double chi = SafeArcSin(cosc * Q_schio + p.i * sinc * Q_cchio / rho);
  double phi = chi;
  bool settled = false;
  // Gets the geodetic latitude from chi by feeding the latest phi into the eccentricity term. From
  // chi = 44.81 degrees the first pass adds about 0.19 degrees; on the sphere the factor is 1 and
  // the first pass settles it.
  for (int pass = 0; pass < IterationPasses && !settled; ++pass) {
    const double esinphi = P_e * std::sin(phi);
    const double dphi =
        2 * std::atan(std::tan(0.5 * (HalfPi + chi)) * std::pow((1 + esinphi) / (1 - esinphi), 0.5 * P_e)) - HalfPi -
        phi;
    phi += dphi;
    settled = std::fabs(dphi) <= Tolerance;
  }
  if (!settled) {
    FailPoint();
    return;
  }
  _phi = phi;
  // Both terms carry the factor rho, which saves a division, and atan2 keeps the quadrant for
  // points more than 90 degrees of longitude from the centre.
  _lam = std::atan2(p.r * sinc, rho * Q_cchio * cosc - p.i * Q_schio * sinc);
}

// ----- TGIS_CSProjLeeOblatedStereographic -----

TGIS_CSProjLeeOblatedStereographic::TGIS_CSProjLeeOblatedStereographic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TDeferSetup())
{
  FParameters.SetCentralMeridian(-165 * Deg);
  FParameters.SetLatitudeOfOrigin(-10 * Deg);
  Q_zcoeff = LeeOblatedCoefficients;
  SetupConstants();
}

void TGIS_CSProjLeeOblatedStereographic::SetupConstants()
{
  TGIS_CSProjMillerOblatedStereographic::SetupConstants();
  // Longitude is limited too: 89.99 degrees west of -165 would be -254.99, across the
  // antimeridian, so the window stops at -179.99.
  SetValidityLimits(FParameters.GetCentralMeridian(), HalfWidth89, -HalfWidth179, HalfWidth179,
                    FParameters.GetLatitudeOfOrigin(), HalfWidth89, -HalfWidth89, HalfWidth89);
}

// ----- TGIS_CSProjGS48 -----

TGIS_CSProjGS48::TGIS_CSProjGS48(int32_t _epsg, const QString &_wkt) : TGIS_CSProjFormulas(_epsg, _wkt, TDeferSetup())
{
  FParametersSet = FixedCentreParameters;
  FDescription = QStringLiteral("(Modified Stereographic For 48 U.S.)");
  FParameters.SetCentralMeridian(-96 * Deg);
  FParameters.SetLatitudeOfOrigin(39 * Deg);
  Q_zcoeff = GS48Coefficients;
  SetupConstants();
}

void TGIS_CSProjGS48::SetupConstants()
{
  TGIS_CSProjMillerOblatedStereographic::SetupConstants();
  // Comes after the base setup so that the datum's axis and eccentricity are replaced; SetupOrigin
  // then runs again because its first result used the datum's eccentricity.
  UseSurface(UsSphereRadius, 0);
  SetupOrigin();
  SetValidity(FParameters.GetCentralMeridian(), HalfWidth44, FParameters.GetLatitudeOfOrigin(), HalfWidth44);
}

// ----- TGIS_CSProjGS50 -----

namespace {

// The fixed ellipsoid for an ellipsoidal datum, else the fixed sphere; the table that goes with it.
std::span<const TGIS_Complex> UseUsSurface(TGIS_CSEllipsoid *_datum_ellipsoid,
                                           std::span<const TGIS_Complex> _ellipsoid_table,
                                           std::span<const TGIS_Complex> _sphere_table, double &_a, double &_es)
{
  // Both branches set the axis and the squared eccentricity, so callers may pass them
  // uninitialised. Table and surface have to be taken as a pair.
  if (_datum_ellipsoid->EcntrMajor() != 0) {
    _a = UsEllipsoidAxis;
    _es = UsEllipsoidEs;
    return _ellipsoid_table;
  }
  _a = UsSphereRadius;
  _es = 0;
  return _sphere_table;
}

} // namespace

TGIS_CSProjGS50::TGIS_CSProjGS50(int32_t _epsg, const QString &_wkt) : TGIS_CSProjFormulas(_epsg, _wkt, TDeferSetup())
{
  FParametersSet = FixedCentreParameters;
  FIsEllipsoid = true;
  FDescription = QStringLiteral("(Modified Stereographic For 50 U.S.)");
  FParameters.SetCentralMeridian(-120 * Deg);
  FParameters.SetLatitudeOfOrigin(45 * Deg);
  SetupConstants();
}

void TGIS_CSProjGS50::SetupConstants()
{
  TGIS_CSProjMillerOblatedStereographic::SetupConstants();
  double a, es;
  // Chosen on every setup and not in the constructor, as the choice hangs on the current
  // ellipsoid.
  Q_zcoeff = UseUsSurface(FEllipsoid, GS50EllipsoidCoefficients, GS50SphereCoefficients, a, es);
  UseSurface(a, es);
  SetupOrigin();
  SetValidity(FParameters.GetCentralMeridian(), HalfWidth34, FParameters.GetLatitudeOfOrigin(), HalfWidth34);
}

// ----- TGIS_CSProjModifiedStererographicsForAlaska -----

TGIS_CSProjModifiedStererographicsForAlaska::TGIS_CSProjModifiedStererographicsForAlaska(int32_t _epsg,
                                                                                         const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TDeferSetup())
{
  FIsEllipsoid = true;
  FParameters.SetCentralMeridian(-152 * Deg);
  FParameters.SetLatitudeOfOrigin(64 * Deg);
  SetupConstants();
}

void TGIS_CSProjModifiedStererographicsForAlaska::SetupConstants()
{
  TGIS_CSProjMillerOblatedStereographic::SetupConstants();
  double a, es;
  Q_zcoeff = UseUsSurface(FEllipsoid, AlaskaEllipsoidCoefficients, AlaskaSphereCoefficients, a, es);
  UseSurface(a, es);
  SetupOrigin();
  // From 64 degrees the window runs from 44.01 to 83.99. This form keeps the base's parameter set
  // with the centre in it, and the latitude limits matter once the centre is moved nearer a pole.
  SetValidityLatLimits(FParameters.GetCentralMeridian(), HalfWidth19, FParameters.GetLatitudeOfOrigin(), HalfWidth19,
                       -HalfWidth89, HalfWidth89);
}

// ----- TGIS_CSProjNewZealandMapGrid -----

TGIS_CSProjNewZealandMapGrid::TGIS_CSProjNewZealandMapGrid(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt)
{
  FParametersSet = CentredParameters;
  FIsSpheroid = false;
  FParameters.SetCentralMeridian(173 * Deg);
  FParameters.SetLatitudeOfOrigin(-41 * Deg);
  FParameters.SetFalseEasting(2510000);
  FParameters.SetFalseNorthing(6023150);
  SetupConstants();
}

void TGIS_CSProjNewZealandMapGrid::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  // Stays near the centre, 31.01 to 50.99 degrees south by default, since the truncated series
  // below hold only around their point of expansion.
  SetValidity(FParameters.GetCentralMeridian(), HalfWidth9, FParameters.GetLatitudeOfOrigin(), HalfWidth9);
}

void TGIS_CSProjNewZealandMapGrid::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // One degree north of the origin gives 0.036.
  const double d = (_phi - P_phi0) * RadiansToSec5;
  constexpr int last = int(std::size(NewZealandTpsi)) - 1;
  // Horner's scheme from the highest coefficient down. The series has no constant term, so its
  // last factor d is applied in the next call and the origin maps to zero.
  double psi = NewZealandTpsi[last];
  for (int k = last - 1; k >= 0; --k)
    psi = NewZealandTpsi[k] + d * psi;
  // Real parts run north and imaginary parts east, which is why x is read from the imaginary part
  // and y from the real one.
  const TGIS_Complex p = ComplexPolynomial({d * psi, _lam}, NewZealandBf, int(std::size(NewZealandBf)) - 1);
  _x = p.i;
  _y = p.r;
}

void TGIS_CSProjNewZealandMapGrid::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  constexpr int n = int(std::size(NewZealandBf)) - 1;
  TGIS_Complex p;
  if (!PolynomialRoot(
          {_y, _x},
          [](const TGIS_Complex &z, TGIS_Complex &d) { return ComplexPolynomialDerivative(z, NewZealandBf, n, d); },
          p)) {
    FailPoint();
    return;
  }
  // The same scheme on the isometric difference p.r, whose missing factor is applied with the
  // change back to radians.
  constexpr int last = int(std::size(NewZealandTphi)) - 1;
  double sum = NewZealandTphi[last];
  for (int k = last - 1; k >= 0; --k)
    sum = NewZealandTphi[k] + p.r * sum;
  _lam = p.i;
  _phi = P_phi0 + p.r * sum * Sec5ToRadians;
}
