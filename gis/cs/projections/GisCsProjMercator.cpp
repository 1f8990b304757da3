/*
 * Unrolls the globe onto an upright cylinder: x is proportional to the longitude and y depends on
 * the latitude alone. Each conversion runs a prologue, the formula in units of the semi-major
 * axis, and an epilogue that is reached even when the point fails. The Mercator setup settles the
 * ellipsoid first and the scale P_k0 second, and both directions read them. The spherical class
 * reuses it all by supplying two equal axes, while Miller's cylinder has formulas of its own that
 * stay finite at the poles.
 */
#include "gis/cs/projections/GisCsProjMercator.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"

namespace {

// Latitudes within 86.99 degrees: the cylinder's y grows without bound towards the poles.
constexpr double MercatorHalfHeight = 1.5182619163098674;

constexpr double QuarterPi = std::numbers::pi / 4;
constexpr double EllipsoidPoleTolerance = 1e-10;
constexpr double SpherePoleTolerance = 1e-7;
// A standard parallel this close to a pole (radians) is at the pole.
constexpr double PoleParallelTolerance = 1e-12;

constexpr TGIS_CSProjParameterSet MercatorParameters{gppCentralMeridian, gppFalseEasting, gppFalseNorthing,
                                                     gppStandardParallel_1, gppScaleFactor};
constexpr TGIS_CSProjParameterSet MillerParameters{gppCentralMeridian, gppFalseEasting, gppFalseNorthing};

} // namespace

// ----- TGIS_CSProjMercator -----

TGIS_CSProjMercator::TGIS_CSProjMercator(int32_t _epsg, const QString &_wkt, TDeferSetup)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  // Leaves SetupConstants to the public constructors, so that a derived class runs its own
  // override.
  FSubtype = gisProjectionTypeCylindrical;
  FParametersSet = MercatorParameters;
}

TGIS_CSProjMercator::TGIS_CSProjMercator(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjMercator(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjMercator::CreateCopy() const
{
  return CopyAs<TGIS_CSProjMercator>();
}

void TGIS_CSProjMercator::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();

  if (semiMajor != 0 || semiMinor != 0) {
    const double a = semiMajor;
    const double b = semiMinor;
    // Equal axes would divide by zero, so a sphere is passed on as 0.
    const double inverseFlattening = a == b ? 0 : a / (a - b);
    // An ellipsoid is prepared only when the axes differ from those in use. This comes before the
    // scale, which depends on P_es.
    if (a != FEllipsoid->SemiMajor() || b != FEllipsoid->SemiMinor())
      TakeEllipsoid(GisCSEllipsoidListInstance()->Prepare(-1, QString(), a, inverseFlattening));
  }

  // The scale on the standard parallel, unless a scale factor is given; with neither, the true
  // scale of the equator (not whatever an earlier set of parameters left).
  P_k0 = 1;
  // Only the distance from the equator matters: 60 degrees north or south both give a scale of 0.5
  // on the sphere.
  const double phi1 = std::fabs(FParameters.GetStandardParallel_1());
  // A standard parallel at a pole has no length: every point would fall on the central meridian's
  // origin.
  if (phi1 >= HalfPi - PoleParallelTolerance) {
    FailSetup(gppStandardParallel_1);
    return;
  }
  if (phi1 != 0)
    P_k0 = P_es != 0 ? ParallelRadius(std::sin(phi1), std::cos(phi1), P_es) : std::cos(phi1);
  const double scale = FParameters.GetScaleFactor();
  // A factor of 1 or -1 counts as not given. Any other replaces the parallel's scale and is not
  // multiplied by it: 0.9996 with a parallel at 60 degrees gives 0.9996.
  if (std::fabs(scale) != 1)
    P_k0 = scale;

  SetValidity(FParameters.GetCentralMeridian(), GIS_CS_PROJ_HALF_WORLD_WIDTH, 0, MercatorHalfHeight);
}

void TGIS_CSProjMercator::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    if (P_es != 0) {
      // Latitudes beyond a pole are refused along with the pole itself, where the logarithm has no
      // finite value.
      if (std::fabs(phi) > HalfPi || std::fabs(std::fabs(phi) - HalfPi) <= EllipsoidPoleTolerance) {
        FailPoint();
      } else {
        x = P_k0 * lam;
        // ConformalTs is 1 at the equator and falls towards the north pole, so the minus sign
        // makes northings grow northwards.
        y = -P_k0 * std::log(ConformalTs(phi, std::sin(phi), P_e));
      }
    } else {
      if (std::fabs(std::fabs(phi) - HalfPi) <= SpherePoleTolerance) {
        FailPoint();
      } else {
        x = P_k0 * lam;
        // With scale 1, latitude 45 degrees gives ln(tan(67.5)) = 0.8814.
        y = P_k0 * std::log(std::tan(QuarterPi + 0.5 * phi));
      }
    }
  }
  ForwardEpilogue(_ptg, x, y);
}

void TGIS_CSProjMercator::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  double x, y;
  double lam = 0, phi = 0;
  if (InversePrologue(_ptg, x, y)) {
    if (P_es != 0) {
      phi = ConformalTsInverse(std::exp(-y / P_k0), P_e);
      // The marker stands for a latitude that was not found; it must not reach the epilogue as an
      // angle.
      if (phi == GIS_CS_PROJ_MARKER)
        phi = 0;
    } else {
      // Undoes the spherical formula: y = 0.8814 gives exp(-y) = 0.4142, whose arctangent is 22.5
      // degrees, and 90 - 45 = 45.
      phi = HalfPi - 2 * std::atan(std::exp(-y / P_k0));
    }
    // When the point has failed, the longitude stays 0 as well.
    if (Error() == 0)
      lam = x / P_k0;
  }
  InverseEpilogue(_ptg, lam, phi);
}

// ----- TGIS_CSProjMercator_1SP_Spherical -----

TGIS_CSProjMercator_1SP_Spherical::TGIS_CSProjMercator_1SP_Spherical(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjMercator(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjMercator_1SP_Spherical::CreateCopy() const
{
  return CopyAs<TGIS_CSProjMercator_1SP_Spherical>();
}

void TGIS_CSProjMercator_1SP_Spherical::SetupConstants()
{
  // The axes are read from the datum at each setup and must be set before the inherited setup
  // compares them with the ellipsoid in use.
  semiMajor = FDatum->Ellipsoid()->SemiMajor();
  semiMinor = semiMajor;
  TGIS_CSProjMercator::SetupConstants();
}

// ----- TGIS_CSProjMillerCylindrical -----

TGIS_CSProjMillerCylindrical::TGIS_CSProjMillerCylindrical(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  FSubtype = gisProjectionTypeCylindrical;
  FParametersSet = MillerParameters;
  // Set ahead of SetupConstants; the formulas below have no ellipsoidal terms.
  FIsEllipsoid = false;
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjMillerCylindrical::CreateCopy() const
{
  return CopyAs<TGIS_CSProjMillerCylindrical>();
}

void TGIS_CSProjMillerCylindrical::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  SetStandardWorldValidity();
}

void TGIS_CSProjMillerCylindrical::Project3D_Ref(TGIS_Point3D &_ptg)
{
  double lam, phi;
  double x = 0, y = 0;
  if (ForwardPrologue(_ptg, lam, phi)) {
    x = lam;
    // Taking 0.4 of the latitude keeps the tangent finite, so no pole test is needed: 90 degrees
    // gives 1.25 * ln(tan(81)) = 2.303.
    y = 1.25 * std::log(std::tan(QuarterPi + 0.4 * phi));
  }
  ForwardEpilogue(_ptg, x, y);
}

void TGIS_CSProjMillerCylindrical::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  double x, y;
  double lam = 0, phi = 0;
  if (InversePrologue(_ptg, x, y)) {
    lam = x;
    // The factors 0.8 and 2.5 are the reciprocals of 1.25 and 0.4: y = 2.303 leads back to 81
    // degrees, and 2.5 * (81 - 45) = 90.
    phi = 2.5 * (std::atan(std::exp(0.8 * y)) - QuarterPi);
  }
  InverseEpilogue(_ptg, lam, phi);
}
