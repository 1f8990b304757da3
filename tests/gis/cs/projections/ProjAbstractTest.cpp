/*
 * A pass-through projection, with longitude and latitude as plain x and y in units of the
 * semi-major axis, lets the tests check the arithmetic that all projections inherit from the base
 * class. Forward and inverse each run a base prologue and then a base epilogue with nothing
 * between them, so a wrong result points at those shared steps. A parameter or validity change has
 * to pass through SetupConstants before points see it. Failures show in two places that the tests
 * read together: the Error code, and a marker value written to X and Y. Later tests call the
 * inherited numeric helpers directly, comparing them with closed forms, round trips or a
 * separately written iteration.
 */
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsProjections.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace {


// The shared steps alone: x = lam and y = phi in units of the semi-major axis, inside a validity
// extent that the test chooses. Exposes the shared arithmetic.
class TPlainProj final : public TGIS_CSProjAbstract
{
public:
  TPlainProj(int32_t _epsg, const QString &_wkt) : TGIS_CSProjAbstract(_epsg, _wkt)
  {
    // The set decides which parameters can be stored at all, so it is filled before the set-up
    // runs. Setters for anything outside these three have no effect.
    FParametersSet = {gppCentralMeridian, gppFalseEasting, gppFalseNorthing};
    FDescription = QStringLiteral("  Test Only ");
    // The base constructor cannot reach the override below, because virtual calls there stop at
    // the base class. This call, made once the members have their default values, sets the
    // validity window.
    SetupConstants();
  }

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override { return CopyAs<TPlainProj>(); }

  void Project3D_Ref(TGIS_Point3D &_ptg) override
  {
    double lam = 0, phi = 0;
    // The prologue turns the point into lam, relative to the central meridian, and phi. The
    // epilogue scales them and adds the false origin. A point that fails in the prologue must
    // still hold the marker after the epilogue, which the failure tests check.
    ForwardPrologue(_ptg, lam, phi);
    ForwardEpilogue(_ptg, lam, phi);
  }

  void Unproject3D_Ref(TGIS_Point3D &_ptg) override
  {
    double x = 0, y = 0;
    InversePrologue(_ptg, x, y);
    InverseEpilogue(_ptg, x, y);
  }

  void UseValidity(double _half_width, double _half_height)
  {
    // Limits is left as it is: once UseLongitudeLimits has been called, the longitude limits stay
    // in force and only the half width and half height change here.
    HalfWidth = _half_width;
    HalfHeight = _half_height;
    SetupConstants();
  }

  // Longitude limits (relative to the central meridian) inside the half width.
  void UseLongitudeLimits(double _half_width, double _min_lon, double _max_lon)
  {
    HalfWidth = _half_width;
    MinLon = _min_lon;
    MaxLon = _max_lon;
    Limits = true;
    SetupConstants();
  }

  // While set, every set-up finds the parameters unusable.
  void RejectParameters(bool _reject) { Reject = _reject; }

  using TGIS_CSProjAbstract::AdjustLongitude;
  using TGIS_CSProjAbstract::AuthalicCoefficients;
  using TGIS_CSProjAbstract::AuthalicLatitudeFromQ;
  using TGIS_CSProjAbstract::AuthalicQ;
  using TGIS_CSProjAbstract::ComplexPolynomial;
  using TGIS_CSProjAbstract::ComplexPolynomialDerivative;
  using TGIS_CSProjAbstract::ConformalTs;
  using TGIS_CSProjAbstract::ConformalTsInverse;
  using TGIS_CSProjAbstract::ConformalTsInverseNewton;
  using TGIS_CSProjAbstract::LatitudeFromAuthalic;
  using TGIS_CSProjAbstract::MeridionalCoefficients;
  using TGIS_CSProjAbstract::MeridionalDistance;
  using TGIS_CSProjAbstract::MeridionalDistanceInverse;
  using TGIS_CSProjAbstract::SafeArcCos;
  using TGIS_CSProjAbstract::SafeArcSin;

protected:
  void SetupConstants() override
  {
    // The validity window is centred on the central meridian, so it has to be worked out again at
    // every set-up and not just once in the constructor.
    TGIS_CSProjAbstract::SetupConstants();
    // Reject is read only here, so changing it does nothing until the next set-up. The early
    // return leaves the validity calls out.
    if (Reject) {
      FailSetup();
      return;
    }
    // Both branches use a window that is symmetric about the equator. Only the longitude side can
    // be lopsided, with MinLon and MaxLon counted from the central meridian.
    if (Limits)
      SetValidityLimits(FParameters.GetCentralMeridian(), HalfWidth, MinLon, MaxLon, 0, HalfHeight, -HalfHeight,
                        HalfHeight);
    else
      SetValidity(FParameters.GetCentralMeridian(), HalfWidth, 0, HalfHeight);
  }

private:
  double HalfWidth = GIS_CS_PROJ_HALF_WORLD_WIDTH;
  double HalfHeight = GIS_CS_PROJ_HALF_WORLD_HEIGHT;
  bool Limits = false;
  double MinLon = 0;
  double MaxLon = 0;
  bool Reject = false;
};

TPlainProj MakePlain()
{
  return TPlainProj(-1, QStringLiteral("Plain Test"));
}

bool IsMarker3D(const TGIS_Point3D &_p)
{
  // The comparison is on bits, so a NaN or a value that differs in the last place does not count
  // as the marker. Z and M are not looked at.
  return std::bit_cast<uint64_t>(_p.X) == 0x7FEE42D130773B76ull &&
         std::bit_cast<uint64_t>(_p.Y) == 0x7FEE42D130773B76ull;
}

double WgsSemiMajorAxis()
{
  // The result of the lookup is used without a check, so ellipsoid 7030 must be in the list by the
  // time a test calls this.
  return GisCSEllipsoidListInstance()->ByEPSG(7030)->SemiMajor();
}

} // namespace

TEST(ProjAbstract, ConstructionTakesDatum6030AndTheWorldDefaults)
{
  TPlainProj proj = MakePlain();
  ASSERT_NE(proj.Datum(), nullptr);
  EXPECT_EQ(proj.Datum()->EPSG(), 6030);
  EXPECT_EQ(proj.Ellipsoid()->EPSG(), 7030);
  EXPECT_TRUE(proj.IsRevertible());
  EXPECT_TRUE(proj.IsStandard());
  EXPECT_EQ(proj.Error(), 0);
  // The two leading spaces of the description survive behind a separating space, which makes
  // three, while its trailing space is dropped.
  EXPECT_EQ(proj.Description(), QStringLiteral("Plain Test   Test Only"));
  // The default window stops 0.01 degrees short of the antimeridian and the poles. The extent is
  // in radians, so XMax is about 3.141418.
  EXPECT_NEAR(proj.ValidityExtentWGS().XMax, 179.99 * Pi / 180, 1e-15);
  EXPECT_NEAR(proj.ValidityExtentWGS().YMin, -89.99 * Pi / 180, 1e-15);
}

TEST(ProjAbstract, ParametersOutsideTheSetAreIgnoredAndReadNaN)
{
  TPlainProj proj = MakePlain();
  proj.SetCentralMeridian(0.5);
  proj.SetAzimuth(0.3);
  proj.SetZone(12);
  proj.SetScaleFactor(2);
  EXPECT_EQ(proj.CentralMeridian(), 0.5);
  EXPECT_TRUE(std::isnan(proj.Azimuth()));
  EXPECT_TRUE(std::isnan(proj.GetScaleFactor()));
  // Zone has no NaN to signal that it is unused, so it reads 0 instead.
  EXPECT_EQ(proj.Zone(), 0);

  const TGIS_CSProjParameters params = proj.GetParameters();
  EXPECT_EQ(params.CentralMeridian, 0.5);
  EXPECT_EQ(params.FalseEasting, 0);
  EXPECT_EQ(params.FalseNorthing, 0);
  EXPECT_EQ(params.Zone, 0);
  int nans = 0;
  // A parameter without a floating-point field gives a null member pointer and is skipped. The
  // three parameters in the set hold numbers, so they add nothing to the count.
  for (int i = 0; i < GIS_CS_PROJ_PARAMETER_COUNT; ++i)
    if (const auto field = GisCSProjParameterField(TGIS_CSProjParameter(i)))
      nans += std::isnan(params.*field) ? 1 : 0;
  EXPECT_EQ(nans, 15);  // and Zone 0: the other 16 fields

  // SetParameters stores only what the set takes.
  TGIS_CSProjParameters record = params;
  record.FalseEasting = 1000;
  record.Azimuth = 1;
  record.Zone = 5;
  proj.SetParameters(record);
  EXPECT_EQ(proj.FalseEasting(), 1000);
  EXPECT_TRUE(std::isnan(proj.Azimuth()));
  EXPECT_EQ(proj.Zone(), 0);
}

TEST(ProjAbstract, ForwardScalesAndAddsTheFalseOriginAfterAParameterChange)
{
  TPlainProj proj = MakePlain();
  proj.SetCentralMeridian(0.1);
  proj.SetFalseEasting(1000);
  proj.SetFalseNorthing(-2000);
  TGIS_Point3D p{0.3, 0.4, 12.5, -3};
  proj.Project3D_Ref(p);
  EXPECT_EQ(proj.Error(), 0);
  // With a = 6378137 the easting is (0.3 - 0.1) * a + 1000 = 1276627.4 and the northing is 0.4 * a
  // - 2000 = 2549254.8. Z and M pass through unchanged.
  EXPECT_NEAR(p.X, WgsSemiMajorAxis() * 0.2 + 1000, 1e-7);
  EXPECT_NEAR(p.Y, WgsSemiMajorAxis() * 0.4 - 2000, 1e-7);
  EXPECT_EQ(p.Z, 12.5);
  EXPECT_EQ(p.M, -3);

  proj.Unproject3D_Ref(p);
  EXPECT_EQ(proj.Error(), 0);
  EXPECT_NEAR(p.X, 0.3, 1e-15);
  EXPECT_NEAR(p.Y, 0.4, 1e-15);
}

TEST(ProjAbstract, LatitudesAtAndBeyondThePoles)
{
  TPlainProj proj = MakePlain();
  proj.UseValidity(Pi, 2);  // lets latitudes beyond the poles reach the pole test

  // Rounding can carry a latitude slightly past the pole. An excess of 5e-8 is snapped to exactly
  // HalfPi, hence the exact comparison: unsnapped it would add about 0.3 m. The excess of 2e-7
  // below is too much and fails.
  TGIS_Point3D nearPole{0, HalfPi + 5e-8, 0, 0};
  proj.Project3D_Ref(nearPole);
  EXPECT_EQ(proj.Error(), 0);
  EXPECT_EQ(nearPole.Y, WgsSemiMajorAxis() * HalfPi);

  TGIS_Point3D southNearPole{0, -HalfPi - 5e-8, 0, 0};
  proj.Project3D_Ref(southNearPole);
  EXPECT_EQ(southNearPole.Y, -WgsSemiMajorAxis() * HalfPi);

  TGIS_Point3D beyond{0, HalfPi + 2e-7, 0, 0};
  proj.Project3D_Ref(beyond);
  EXPECT_EQ(proj.Error(), 100);
  EXPECT_TRUE(IsMarker3D(beyond));

  // Within the standard extent the same point is clamped to 89.99 degrees first.
  proj.UseValidity(GIS_CS_PROJ_HALF_WORLD_WIDTH, GIS_CS_PROJ_HALF_WORLD_HEIGHT);
  TGIS_Point3D clamped{0, HalfPi + 2e-7, 0, 0};
  proj.Project3D_Ref(clamped);
  EXPECT_EQ(proj.Error(), 0);
  EXPECT_NEAR(clamped.Y, WgsSemiMajorAxis() * GIS_CS_PROJ_HALF_WORLD_HEIGHT, 1e-6);
}

TEST(ProjAbstract, LongitudesAreBroughtWithinHalfATurnOfTheCentralMeridianBeforeClamping)
{
  TPlainProj proj = MakePlain();
  proj.SetCentralMeridian(-154 * Pi / 180);
  // 172E lies across the antimeridian, 34 degrees west of the central meridian: it is not clamped
  // to the window's eastern edge (25.99E). Whole turns are taken off in either direction.
  const struct
  {
    double Lon;
    double Relative;
  } cases[] = {{172, -34}, {-172, -18}, {-154 + 360 * 3, 0}, {-334.5, -180.5 + 360}, {25, 179}};
  // Relative longitude is Lon + 154, brought within half a turn: 172 gives 326 and then -34, and
  // -334.5 gives -180.5 and then 179.5. The value 25 gives 179, which is still inside the 179.99
  // degree window and so is neither wrapped nor clamped.
  for (const auto &c : cases) {
    TGIS_Point3D p{c.Lon * Pi / 180, 0.2, 0, 0};
    proj.Project3D_Ref(p);
    EXPECT_EQ(proj.Error(), 0) << c.Lon;
    EXPECT_NEAR(p.X, WgsSemiMajorAxis() * c.Relative * Pi / 180, 1e-6) << c.Lon;
  }

  // A narrow window clamps the wrapped longitude to the near edge.
  proj.UseValidity(0.5, 1);
  // The point is 34 degrees, or 0.593 radians, west of the centre, so it stops at the western
  // edge, -0.5. Clamping before wrapping would send it to the eastern edge instead.
  TGIS_Point3D east{172 * Pi / 180, 0.2, 0, 0};
  proj.Project3D_Ref(east);
  EXPECT_NEAR(east.X, WgsSemiMajorAxis() * -0.5, 1e-6);

  // Beyond 10 radians after clamping fails: a wide extent about a far central meridian lets such
  // a longitude through.
  proj.SetCentralMeridian(9);
  proj.UseValidity(20, 1);
  // Longitude 12 is 3 radians from the central meridian, less than half a turn, so it is not
  // wrapped. It also lies inside the window from -11 to 29, which leaves only the limit on
  // magnitude to stop it.
  TGIS_Point3D far{12, 0, 0, 0};
  proj.Project3D_Ref(far);
  EXPECT_EQ(proj.Error(), 100);
  EXPECT_TRUE(IsMarker3D(far));

  // The marker and infinities are no longitudes to wrap.
  for (const double bad : {GIS_CS_PROJ_MARKER, std::numeric_limits<double>::infinity()}) {
    TGIS_Point3D p{bad, 0.2, 0, 0};
    proj.Project3D_Ref(p);
    EXPECT_NE(proj.Error(), 0);
    EXPECT_TRUE(IsMarker3D(p));
  }
  // The window is still 1 radian high here. A marker treated as an ordinary large latitude would
  // be clamped to 1 and give a plausible northing, so it has to be caught before that.
  TGIS_Point3D markerLat{0.1, GIS_CS_PROJ_MARKER, 0, 0};
  proj.Project3D_Ref(markerLat);
  EXPECT_EQ(proj.Error(), 100);
  EXPECT_TRUE(IsMarker3D(markerLat));
}

TEST(ProjAbstract, LongitudeLimitsAreRelativeToTheCentralMeridian)
{
  TPlainProj proj = MakePlain();
  proj.SetCentralMeridian(-154 * Pi / 180);
  proj.UseLongitudeLimits(GIS_CS_PROJ_HALF_WORLD_WIDTH, -GIS_CS_PROJ_HALF_WORLD_WIDTH, 1.0);
  // The limits go in relative to the central meridian, but the extent comes out absolute and is
  // not wrapped: it runs from -333.99 degrees to about -96.7 degrees.
  EXPECT_NEAR(proj.ValidityExtentWGS().XMin, (-154 - 179.99) * Pi / 180, 1e-12);
  EXPECT_NEAR(proj.ValidityExtentWGS().XMax, -154 * Pi / 180 + 1.0, 1e-12);
  TGIS_Point3D west{172 * Pi / 180, 0.2, 0, 0};
  proj.Project3D_Ref(west);
  EXPECT_EQ(proj.Error(), 0);
  EXPECT_NEAR(west.X, WgsSemiMajorAxis() * -34 * Pi / 180, 1e-6);
  TGIS_Point3D east{-80 * Pi / 180, 0.2, 0, 0};  // 74 degrees east: beyond the 1 rad limit
  proj.Project3D_Ref(east);
  EXPECT_NEAR(east.X, WgsSemiMajorAxis() * 1.0, 1e-6);
}

TEST(ProjAbstract, UnusableParametersFailEveryPointUntilASetupSucceeds)
{
  TPlainProj proj = MakePlain();
  proj.RejectParameters(true);
  proj.SetCentralMeridian(0.3);
  // The second pass shows that code 101 lasts. Code 100 belongs to a single point and is cleared
  // by the next good one, while 101 stays until a set-up succeeds.
  for (int i = 0; i < 2; ++i) {
    TGIS_Point3D forward{0.3, 0.4, 0, 0};
    proj.Project3D_Ref(forward);
    EXPECT_EQ(proj.Error(), 101);
    EXPECT_TRUE(IsMarker3D(forward));
    TGIS_Point3D inverse{1000, 2000, 0, 0};
    proj.Unproject3D_Ref(inverse);
    EXPECT_EQ(proj.Error(), 101);
    EXPECT_TRUE(IsMarker3D(inverse));
  }
  // A new datum runs the set-up again, which still fails.
  proj.SetDatum(GisCSDatumListInstance()->ByEPSG(6030));
  // Error is read before any point is projected, so the failure must come from SetDatum itself.
  EXPECT_EQ(proj.Error(), 101);
  TGIS_Point3D again{0.3, 0.4, 0, 0};
  proj.Project3D_Ref(again);
  EXPECT_EQ(proj.Error(), 101);

  proj.RejectParameters(false);
  // Lifting the rejection is not enough, because the failed state remains until something causes a
  // new set-up. Changing a parameter does that.
  proj.SetCentralMeridian(0.1);
  TGIS_Point3D good{0.3, 0.4, 0, 0};
  proj.Project3D_Ref(good);
  EXPECT_EQ(proj.Error(), 0);
  EXPECT_NEAR(good.X, WgsSemiMajorAxis() * 0.2, 1e-6);
}

TEST(ProjAbstract, NaNCoordinatesFailInBothDirections)
{
  TPlainProj proj = MakePlain();
  const TGIS_Point3D inputs[] = {{NaN, 0.3, 0, 0}, {0.3, NaN, 0, 0}, {NaN, NaN, 0, 0}};
  // Each loop works on a copy of the input. With references, the inverse loop would receive
  // markers from the forward loop instead of NaNs.
  for (TGIS_Point3D p : inputs) {
    proj.Project3D_Ref(p);
    EXPECT_EQ(proj.Error(), 100);
    EXPECT_TRUE(IsMarker3D(p));
  }
  for (TGIS_Point3D p : inputs) {
    proj.Unproject3D_Ref(p);
    EXPECT_EQ(proj.Error(), 100);
    EXPECT_TRUE(IsMarker3D(p));
  }
}

TEST(ProjAbstract, TheMarkerGivenToTheInverseFails)
{
  TPlainProj proj = MakePlain();
  const TGIS_Point3D inputs[] = {{GIS_CS_PROJ_MARKER, 0, 0, 0}, {0, GIS_CS_PROJ_MARKER, 0, 0}};
  for (TGIS_Point3D p : inputs) {
    proj.Unproject3D_Ref(p);
    EXPECT_EQ(proj.Error(), 100);
    EXPECT_TRUE(IsMarker3D(p));
  }
  // An inverse result over 100 in magnitude fails too.
  TGIS_Point3D far{WgsSemiMajorAxis() * 150, 0, 0, 0};
  proj.Unproject3D_Ref(far);
  EXPECT_EQ(proj.Error(), 100);
  EXPECT_TRUE(IsMarker3D(far));
  // And the next good point clears the error.
  TGIS_Point3D good{0, 0, 0, 0};
  proj.Unproject3D_Ref(good);
  EXPECT_EQ(proj.Error(), 0);
}

TEST(ProjAbstract, PointAndCopyForms)
{
  TPlainProj proj = MakePlain();
  proj.SetFalseEasting(10);
  const TGIS_Point flat = proj.Project(TGIS_Point{0.1, 0.2});
  EXPECT_NEAR(flat.X, WgsSemiMajorAxis() * 0.1 + 10, 1e-7);
  const TGIS_Point3D source{0.1, 0.2, 7, 8};
  const TGIS_Point3D projected = proj.Project3D(source);
  EXPECT_EQ(projected.X, flat.X);
  EXPECT_EQ(source.X, 0.1);
  EXPECT_EQ(projected.M, 8);
  EXPECT_NEAR(proj.Unproject(flat).Y, 0.2, 1e-15);
  EXPECT_NEAR(proj.Unproject3D(projected).X, 0.1, 1e-15);

  // The copy is made after the false easting was set, so the equal results show that the parameter
  // values are carried over along with the code and the name.
  const std::unique_ptr<TGIS_CSProjAbstract> copy = proj.CreateCopy();
  EXPECT_EQ(copy->EPSG(), proj.EPSG());
  EXPECT_EQ(copy->WKT(), proj.WKT());
  EXPECT_EQ(copy->FalseEasting(), 10);
  EXPECT_EQ(copy->Project(TGIS_Point{0.1, 0.2}).X, flat.X);
}

TEST(ProjAbstract, SetDatumSetsTheConstantsUpAtOnce)
{
  TPlainProj proj = MakePlain();
  proj.SetDatum(GisCSDatumListInstance()->ByEPSG(6035));  // the 6371 km sphere
  EXPECT_EQ(proj.Ellipsoid()->EPSG(), 7035);
  // One radian of longitude on the sphere maps to exactly one radius, so the new ellipsoid is
  // already in use without any parameter change.
  EXPECT_NEAR(proj.Project(TGIS_Point{1, 0}).X, 6371000, 1e-6);
  // A null datum is ignored and the previous one stays.
  proj.SetDatum(nullptr);
  EXPECT_EQ(proj.Datum()->EPSG(), 6035);
}

TEST(ProjAbstract, AdjustLongitude)
{
  // This is about 9.5e-7 more than Pi, yet it is returned unchanged. The small allowance keeps a
  // point on the antimeridian from jumping to the other side through rounding.
  EXPECT_EQ(TPlainProj::AdjustLongitude(3.1415936), 3.1415936);
  EXPECT_EQ(TPlainProj::AdjustLongitude(-3.1415936), -3.1415936);
  EXPECT_NEAR(TPlainProj::AdjustLongitude(3.2), 3.2 - 2 * Pi, 1e-15);
  EXPECT_NEAR(TPlainProj::AdjustLongitude(-7), -7 + 2 * Pi, 1e-15);
  EXPECT_NEAR(TPlainProj::AdjustLongitude(20 * Pi + 0.5), 0.5, 1e-13);
  // A count of turns beyond 32 bits leaves lon + pi.
  EXPECT_EQ(TPlainProj::AdjustLongitude(1e12), 1e12 + Pi);
  EXPECT_TRUE(std::isnan(TPlainProj::AdjustLongitude(NaN)));
}

TEST(ProjAbstract, GuardedInverseTrigonometry)
{
  TPlainProj proj = MakePlain();
  // An argument 5e-15 over 1 counts as rounding and gives the end value without an error. For
  // 1.0001 the end value is still returned, but Error becomes 100, so callers must look at Error
  // as well.
  EXPECT_EQ(proj.SafeArcSin(1.000000000000005), HalfPi);
  EXPECT_EQ(proj.Error(), 0);
  EXPECT_EQ(proj.SafeArcSin(-1.000000000000005), -HalfPi);
  EXPECT_EQ(proj.SafeArcCos(-1.000000000000005), Pi);
  EXPECT_EQ(proj.Error(), 0);
  EXPECT_EQ(proj.SafeArcSin(1.0001), HalfPi);
  EXPECT_EQ(proj.Error(), 100);

  // A fresh object is needed because the first one already carries error 100, which would hide
  // whether SafeArcCos reports its own.
  TPlainProj other = MakePlain();
  EXPECT_EQ(other.SafeArcCos(1.0001), 0);
  EXPECT_EQ(other.Error(), 100);
  EXPECT_DOUBLE_EQ(other.SafeArcCos(0.5), std::acos(0.5));
}

TEST(ProjAbstract, MeridianArcAndItsInverse)
{
  TPlainProj proj = MakePlain();
  const double es = GisCSEllipsoidListInstance()->ByEPSG(7030)->EcntrMajor();
  const TGIS_CSProjMeridianCoefficients en = TPlainProj::MeridionalCoefficients(es);
  // The quarter meridian of WGS 84 is 10001965.729 m.
  EXPECT_NEAR(WgsSemiMajorAxis() * TPlainProj::MeridionalDistance(HalfPi, 1, 0, en), 10001965.729, 1e-3);
  for (const double phi : {-1.4, -0.3, 0.0, 0.7, 1.5}) {
    const double m = TPlainProj::MeridionalDistance(phi, std::sin(phi), std::cos(phi), en);
    EXPECT_NEAR(proj.MeridionalDistanceInverse(m, es, en), phi, 1e-12);
    EXPECT_EQ(proj.Error(), 0);
  }
  // NaN can never meet a convergence test, so the inverse has to end with an error rather than
  // with a latitude.
  proj.MeridionalDistanceInverse(NaN, es, en);
  EXPECT_EQ(proj.Error(), 100);
}

TEST(ProjAbstract, ConformalAndAuthalicLatitudes)
{
  TPlainProj proj = MakePlain();
  const double es = GisCSEllipsoidListInstance()->ByEPSG(7030)->EcntrMajor();
  // EcntrMajor gives the squared eccentricity. The conformal and authalic functions take its root,
  // and the authalic ones also take 1 - es, so the two forms must not be mixed up.
  const double e = std::sqrt(es);
  const TGIS_CSProjAuthalicCoefficients c = TPlainProj::AuthalicCoefficients(es);
  // This is q at the pole, its largest value. Dividing by it turns q into the sine of the authalic
  // latitude, which the asin below relies on.
  const double qp = TPlainProj::AuthalicQ(1, e, 1 - es);
  for (const double phi : {-1.2, -0.01, 0.5, 1.3}) {
    const double ts = TPlainProj::ConformalTs(phi, std::sin(phi), e);
    EXPECT_NEAR(proj.ConformalTsInverse(ts, e), phi, 1e-10);
    const double q = TPlainProj::AuthalicQ(std::sin(phi), e, 1 - es);
    EXPECT_NEAR(TPlainProj::AuthalicLatitudeFromQ(q, e, 1 - es), phi, 1e-10);
    EXPECT_NEAR(TPlainProj::LatitudeFromAuthalic(std::asin(q / qp), c), phi, 1e-8);
  }
  EXPECT_EQ(proj.Error(), 0);
  // Here q cannot exceed qp, which is just under 2, so 2.5 matches no latitude. The function is
  // static and has no Error to set, so the marker is its only signal.
  EXPECT_EQ(TPlainProj::AuthalicLatitudeFromQ(2.5, e, 1 - es), GIS_CS_PROJ_MARKER);
  // On a sphere q is 2 * sin(phi), so a sine of 0.5 gives 1. The eccentricity of 0 needs its own
  // path, as the general formula divides by it.
  EXPECT_EQ(TPlainProj::AuthalicQ(0.5, 0, 1), 1);
}

// The iteration counts a pass that meets the tolerance on its last allowed step as a failure.
TEST(ProjAbstract, ConformalTsInverseByNewtonMatchesTheFixedPoint)
{
  TPlainProj proj = MakePlain();
  const double e = std::sqrt(0.00669438002290);
  for (double deg = -89.999; deg <= 89.999; deg += 0.7) {
    const double phi = deg * Pi / 180;
    const double ts = TPlainProj::ConformalTs(phi, std::sin(phi), e);
    EXPECT_NEAR(proj.ConformalTsInverseNewton(ts, e), phi, 1e-14) << deg;
    EXPECT_NEAR(proj.ConformalTsInverseNewton(ts, e), proj.ConformalTsInverse(ts, e), 1e-12) << deg;
  }
  // ts falls from south to north: 0 is the north pole, 1 the equator, and large values approach
  // the south pole. At 1e12 the latitude is still about 2e-12 short of it, hence the wider
  // tolerance.
  EXPECT_EQ(proj.ConformalTsInverseNewton(0, e), HalfPi);
  EXPECT_NEAR(proj.ConformalTsInverseNewton(1, e), 0, 1e-16);
  EXPECT_NEAR(proj.ConformalTsInverseNewton(1e12, e), -HalfPi, 1e-11);
  EXPECT_NEAR(proj.ConformalTsInverseNewton(0.3, 0), HalfPi - 2 * std::atan(0.3), 1e-15);  // sphere
}

TEST(ProjAbstract, ConformalTsInverseFailsWhenOnlyTheFifteenthStepConverges)
{
  // The number of the step whose change first drops to 1e-10, by the textbook iteration.
  const auto stepsNeeded = [](double _ts, double _e) {
    // The search starts from the latitude that would be exact on a sphere. Each step then puts the
    // latest latitude into the eccentricity term.
    double phi = HalfPi - 2 * std::atan(_ts);
    for (int step = 1; step < 100; ++step) {
      const double con = _e * std::sin(phi);
      const double dphi = HalfPi - 2 * std::atan(_ts * std::pow((1 - con) / (1 + con), _e / 2)) - phi;
      phi += dphi;
      if (std::fabs(dphi) <= 1e-10)
        return step;
    }
    return 100;
  };
  // On a very eccentric ellipsoid the passes grow with ts: find a ts for 14 and one for 15.
  const double e = 0.9;
  // Zero means not found yet, which works because the scan starts at 0.2. The first ts for each
  // step count is kept, and the scan ends once both are known.
  double ts14 = 0, ts15 = 0;
  for (double ts = 0.2; ts < 0.6 && (ts14 == 0 || ts15 == 0); ts += 0.001) {
    const int steps = stepsNeeded(ts, e);
    if (steps == 14 && ts14 == 0)
      ts14 = ts;
    if (steps == 15 && ts15 == 0)
      ts15 = ts;
  }
  // The checks below say nothing about the step limit if the scan found no value, so the test
  // stops here in that case.
  ASSERT_NE(ts14, 0);
  ASSERT_NE(ts15, 0);

  TPlainProj proj = MakePlain();
  // The succeeding value goes first, while Error is still 0. One more step is then enough to turn
  // the result into the marker with error 100.
  EXPECT_NE(proj.ConformalTsInverse(ts14, e), GIS_CS_PROJ_MARKER);
  EXPECT_EQ(proj.Error(), 0);
  EXPECT_EQ(proj.ConformalTsInverse(ts15, e), GIS_CS_PROJ_MARKER);
  EXPECT_EQ(proj.Error(), 100);
}

TEST(ProjAbstract, ComplexPolynomialWithItsDerivative)
{
  // p(z) = z (1 + i z) = z + i z^2; p'(z) = 1 + 2 i z.
  const TGIS_Complex c[] = {{1, 0}, {0, 1}};
  const TGIS_Complex z{1, 1};
  // The count argument is the index of the last coefficient, not their number, so 1 uses both. At
  // z = 1 + i, z^2 is 2i, so p = 1 + i - 2 = -1 + i.
  const TGIS_Complex p = TPlainProj::ComplexPolynomial(z, c, 1);
  EXPECT_EQ(p.r, -1);
  EXPECT_EQ(p.i, 1);
  TGIS_Complex d{};
  const TGIS_Complex p2 = TPlainProj::ComplexPolynomialDerivative(z, c, 1, d);
  EXPECT_EQ(p2.r, -1);
  EXPECT_EQ(p2.i, 1);
  // p'(1 + i) = 1 + 2i - 2 = -1 + 2i. The derivative comes back through the last argument, and
  // small whole numbers allow exact comparison.
  EXPECT_EQ(d.r, -1);
  EXPECT_EQ(d.i, 2);
}
