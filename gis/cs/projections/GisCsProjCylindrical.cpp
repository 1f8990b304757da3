/*
 * Cylindrical projections that share one course: the prologue turns the point into working
 * coordinates, the class applies its formula, and the epilogue finishes the point. The epilogue
 * also runs when the prologue refuses the point or the formula fails, and then receives the zeros
 * the results started with unless they were already set. SetupConstants derives what the formulas
 * need from the parameters and has to run after those are in place, which is why the constructors
 * call it last. The two fixed-parallel classes add no formulas; they only hand their parallel to
 * the equal-area cylinder.
 */
#include "gis/cs/projections/GisCsProjCylindrical.h"

namespace {

// Cassini: longitudes within 79.99 degrees of the central meridian, where the series holds.
constexpr double CassiniHalfWidth = 1.3960888686702642;
// Central cylinder: latitudes within 79.99 degrees; y grows without bound towards the poles.
constexpr double CentralHalfHeight = 1.3960888686702642;
constexpr double CentralPoleDistance = 0.1745329251994329577;  // 10 degrees

constexpr double BehrmannParallel = 0.5235987755982989;         // 30 degrees
constexpr double GallOrthographicParallel = 0.7853981633974483; // 45 degrees

// Cassini's series fractions.
constexpr double C1 = 0.16666666666666666666;
// C1 to C5 are 1/6, 1/120, 1/24, 1/3 and 1/15.
constexpr double C2 = 0.00833333333333333333;
constexpr double C3 = 0.04166666666666666666;
constexpr double C4 = 0.33333333333333333332;
constexpr double C5 = 0.06666666666666666666;

constexpr double PoleTolerance = 1e-7;

constexpr TGIS_CSProjParameterSet CassiniParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                    gppFalseNorthing};
constexpr TGIS_CSProjParameterSet CentralParameters{gppCentralMeridian, gppFalseEasting, gppFalseNorthing};
constexpr TGIS_CSProjParameterSet ParallelParameters{gppCentralMeridian, gppFalseEasting, gppFalseNorthing,
                                                     gppStandardParallel_1};

} // namespace

// ----- TGIS_CSProjCassini -----

TGIS_CSProjCassini::TGIS_CSProjCassini(int32_t _epsg, const QString &_wkt) : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeCylindrical;
  FParametersSet = CassiniParameters;
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjCassini::CreateCopy() const
{
  return CopyAs<TGIS_CSProjCassini>();
}

void TGIS_CSProjCassini::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  if (P_es != 0) {
    Q_en = MeridionalCoefficients(P_es);
    // Needs Q_en from the line before. On the sphere neither is used: the formulas there work with
    // P_phi0 directly.
    Q_m0 = MeridionalDistance(P_phi0, std::sin(P_phi0), std::cos(P_phi0), Q_en);
  }
  SetValidity(FParameters.GetCentralMeridian(), CassiniHalfWidth, 0, GIS_CS_PROJ_HALF_WORLD_HEIGHT);
}

void TGIS_CSProjCassini::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    const double sinphi = std::sin(phi);
    const double cosphi = std::cos(phi);
    if (P_es != 0) {
      const double m = MeridionalDistance(phi, sinphi, cosphi, Q_en);
      // The radius of curvature across the meridian, in units of the major semi-axis.
      const double n = 1 / std::sqrt(1 - P_es * sinphi * sinphi);
      const double tn = std::tan(phi);
      const double t = tn * tn;
      const double a1 = lam * cosphi;
      const double c = P_es * cosphi * cosphi / (1 - P_es);
      const double a2 = a1 * a1;
      // A - T A^3/6 - (8 - T + 8C) T A^5/120: the fifth-order term subtracts.
      x = n * a1 * (1 - a2 * t * (C1 + (8 - t + 8 * c) * a2 * C2));
      // The bracket holds the origin's arc minus the rise of the curve away from the central
      // meridian, so on that meridian, where a2 is 0, y is simply m - Q_m0.
      y = m - (Q_m0 - n * tn * a2 * (0.5 + (5 - t + 6 * c) * a2 * C3));
    } else {
      // On the equator with the origin at latitude 0, lam = 0.5 gives x = 0.5 and y = 0.
      x = std::asin(cosphi * std::sin(lam));
      y = std::atan2(std::tan(phi), std::cos(lam)) - P_phi0;
    }
  }
  ForwardEpilogue(_ptg, x, y);
}

void TGIS_CSProjCassini::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  double x, y;
  double lam = 0, phi = 0;
  if (InversePrologue(_ptg, x, y)) {
    if (P_es != 0) {
      // The latitude on the central meridian that has the same y. The series below starts from it
      // and corrects for the distance x.
      const double ph1 = MeridionalDistanceInverse(Q_m0 + y, P_es, Q_en);
      const double tn = std::tan(ph1);
      const double t = tn * tn;
      const double sinph1 = std::sin(ph1);
      double r = 1 / (1 - P_es * sinph1 * sinph1);
      const double n = std::sqrt(r);
      // Turns r into the radius of curvature along the meridian. n has to be taken from the
      // earlier value of r first.
      r *= (1 - P_es) * n;
      const double dd = x / n;
      const double d2 = dd * dd;
      phi = ph1 - (n * tn / r) * d2 * (0.5 - (1 + 3 * t) * d2 * C3);
      lam = dd * (1 + t * d2 * (-C4 + (1 + 3 * t) * d2 * C5)) / std::cos(ph1);
    } else {
      const double dd = y + P_phi0;
      // The rotation of the sphere undone: dd is the angle along the central meridian and x the
      // angle away from it.
      phi = std::asin(std::sin(dd) * std::cos(x));
      lam = std::atan2(std::tan(x), std::cos(dd));
    }
  }
  InverseEpilogue(_ptg, lam, phi);
}

// ----- TGIS_CSProjCentralCylindrical -----

TGIS_CSProjCentralCylindrical::TGIS_CSProjCentralCylindrical(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeCylindrical;
  FParametersSet = CentralParameters;
  FIsEllipsoid = false;
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjCentralCylindrical::CreateCopy() const
{
  return CopyAs<TGIS_CSProjCentralCylindrical>();
}

void TGIS_CSProjCentralCylindrical::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  // The limit of 79.99 degrees stays just inside the 80 degrees at which Project3D_Ref starts to
  // fail points.
  SetValidity(FParameters.GetCentralMeridian(), GIS_CS_PROJ_HALF_WORLD_WIDTH, 0, CentralHalfHeight);
}

void TGIS_CSProjCentralCylindrical::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    // Latitudes beyond 80 degrees are refused. At 45 degrees y is 1, and at 79.99 degrees it is
    // already about 5.67.
    if (std::fabs(std::fabs(phi) - HalfPi) < CentralPoleDistance) {
      FailPoint();
    } else {
      x = lam;
      y = std::tan(phi);
    }
  }
  ForwardEpilogue(_ptg, x, y);
}

void TGIS_CSProjCentralCylindrical::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  double x, y;
  double lam = 0, phi = 0;
  if (InversePrologue(_ptg, x, y)) {
    lam = x;
    // The arc tangent accepts any y, so this direction has no failing case of its own.
    phi = std::atan(y);
  }
  InverseEpilogue(_ptg, lam, phi);
}

// ----- TGIS_CSProjEqualAreaCylindrical -----

TGIS_CSProjEqualAreaCylindrical::TGIS_CSProjEqualAreaCylindrical(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeCylindrical;
  FParametersSet = ParallelParameters;
  SetupConstants();
}

TGIS_CSProjEqualAreaCylindrical::TGIS_CSProjEqualAreaCylindrical(int32_t _epsg, const QString &_wkt,
                                                                 double _parallel)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeCylindrical;
  // The parameter set leaves out the standard parallel, but its value is still stored in
  // FParameters, so SetupConstants reads it the same way for both constructors. It must be stored
  // before that call.
  FParametersSet = CentralParameters;
  FParameters.SetStandardParallel_1(_parallel);
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjEqualAreaCylindrical::CreateCopy() const
{
  return CopyAs<TGIS_CSProjEqualAreaCylindrical>();
}

void TGIS_CSProjEqualAreaCylindrical::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  const double phits = FParameters.GetStandardParallel_1();
  P_k0 = std::cos(phits);
  // The cosine is negative for a parallel beyond a pole, which fails the set-up.
  if (P_k0 < 0) {
    FailSetup();
    return;
  }
  if (P_es != 0) {
    const double sinphits = std::sin(phits);
    // On the ellipsoid the scale is the radius of the parallel, not just its cosine. P_e must be
    // set before AuthalicQ uses it.
    P_k0 /= std::sqrt(1 - P_es * sinphits * sinphits);
    P_e = std::sqrt(P_es);
    Q_apa = AuthalicCoefficients(P_es);
    Q_qp = AuthalicQ(1, P_e, P_one_es);
  }
  SetStandardWorldValidity();
}

void TGIS_CSProjEqualAreaCylindrical::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    x = P_k0 * lam;
    // On the sphere q is twice the sine of the latitude, so half of q takes the place of the sine
    // on the ellipsoid.
    y = P_es != 0 ? 0.5 * AuthalicQ(std::sin(phi), P_e, P_one_es) / P_k0 : std::sin(phi) / P_k0;
  }
  ForwardEpilogue(_ptg, x, y);
}

void TGIS_CSProjEqualAreaCylindrical::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  double x, y;
  double lam = 0, phi = 0;
  if (InversePrologue(_ptg, x, y)) {
    // Leaves the sine of the latitude on the sphere, or half of q on the ellipsoid.
    y *= P_k0;
    // Lets rounding at the pole through: on the sphere 1.00000005 becomes the pole below, while
    // 1.0000002 fails.
    if (std::fabs(y) - PoleTolerance > 1) {
      FailPoint();
    } else if (P_es != 0) {
      // The ratio of q to its value at the pole is the sine of the authalic latitude. The series
      // turns that into a geodetic latitude, which is then refined against q itself.
      const double d = 2 * y / Q_qp;
      if (std::fabs(d) > 1)
        FailPoint();
      else
        phi = RefineLatitudeFromQ(LatitudeFromAuthalic(std::asin(d), Q_apa), d * Q_qp, P_e, P_one_es);
    } else {
      phi = std::fabs(y) >= 1 ? (y < 0 ? -HalfPi : HalfPi) : std::asin(y);
    }
    lam = x / P_k0;
  }
  InverseEpilogue(_ptg, lam, phi);
}

// ----- TGIS_CSProjBehrmann, TGIS_CSProjGallOrthographic -----

TGIS_CSProjBehrmann::TGIS_CSProjBehrmann(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjEqualAreaCylindrical(_epsg, _wkt, BehrmannParallel)
{
}

// Overridden so that the copy is made as this class and not as the general equal-area cylinder it
// inherits from.
std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjBehrmann::CreateCopy() const
{
  return CopyAs<TGIS_CSProjBehrmann>();
}

// On the sphere the poles lie at y = 1.414, with x reduced to 0.707 times the longitude.
TGIS_CSProjGallOrthographic::TGIS_CSProjGallOrthographic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjEqualAreaCylindrical(_epsg, _wkt, GallOrthographicParallel)
{
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjGallOrthographic::CreateCopy() const
{
  return CopyAs<TGIS_CSProjGallOrthographic>();
}

// ----- TGIS_CSProjPlateCarree -----

TGIS_CSProjPlateCarree::TGIS_CSProjPlateCarree(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeCylindrical;
  FParametersSet = ParallelParameters;
  FIsEllipsoid = false;
  FDescription = QStringLiteral("Equidistant Cylindrical");
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjPlateCarree::CreateCopy() const
{
  return CopyAs<TGIS_CSProjPlateCarree>();
}

void TGIS_CSProjPlateCarree::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  SetStandardWorldValidity();
  // With a parallel of 60 degrees this is 0.5, so x is half the longitude while y remains the
  // latitude. Unproject3D_Ref divides by it.
  Q_rc = std::cos(FParameters.GetStandardParallel_1());
  if (Q_rc < 0)
    FailSetup();
}

void TGIS_CSProjPlateCarree::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    x = Q_rc * lam;
    y = phi;
  }
  ForwardEpilogue(_ptg, x, y);
}

void TGIS_CSProjPlateCarree::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  double x, y;
  double lam = 0, phi = 0;
  if (InversePrologue(_ptg, x, y)) {
    lam = x / Q_rc;
    phi = y;
  }
  InverseEpilogue(_ptg, lam, phi);
}
