// The oblique Mercator forms beyond the reference tables.

#include "ProjCct.h"
#include "ProjTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double ObliqueMercatorDms(double _d, double _m, double _s)
{
  return _d + _m / 60 + _s / 3600;
}

// Timbalai 1948 / RSO Borneo: the worked example of the EPSG guidance for variant B.
std::unique_ptr<TGIS_CSProjAbstract> Borneo(int32_t _code)
{
  // One set of parameters is put on whichever code is asked for, so that tests can compare the
  // forms with nothing else differing. Angles go in as radians, hence the factor Deg. The azimuth
  // (53.3158 degrees) and the plane rotation (53.1301 degrees) are separate values, and a mix-up
  // of the two would move the result.
  auto proj = ProjCopy(_code, 6016);
  proj->SetLongitudeOfCenter(115 * Deg);
  proj->SetLatitudeOfCenter(4 * Deg);
  proj->SetAzimuth(ObliqueMercatorDms(53, 18, 56.9537) * Deg);
  proj->SetXYPlaneRotation(ObliqueMercatorDms(53, 7, 48.3685) * Deg);
  proj->SetScaleFactor(0.99984);
  proj->SetFalseEasting(590476.87);
  proj->SetFalseNorthing(442857.65);
  return proj;
}

} // namespace

TEST(ProjObliqueMercator, VariantBWorkedExample)
{
  auto b = Borneo(9815);
  const double lon = ObliqueMercatorDms(115, 48, 19.8196);
  const double lat = ObliqueMercatorDms(5, 23, 14.1129);
  const TGIS_Point p = ProjForward(*b, lon, lat);
  EXPECT_EQ(b->Error(), 0);
  // The expected coordinates are given to the millimetre, so the tolerance is one unit of their
  // last digit.
  EXPECT_NEAR(p.X, 679245.728, 1e-3);
  EXPECT_NEAR(p.Y, 596562.777, 1e-3);
  const TGIS_Point back = b->Unproject(p);
  // ProjForward is fed degrees here, but Unproject called directly answers in radians, which is
  // why the expected values are multiplied by Deg. An error of 1e-9 radians is about 6 mm on the
  // ground.
  EXPECT_NEAR(back.X, lon * Deg, 1e-9);
  EXPECT_NEAR(back.Y, lat * Deg, 1e-9);
}

TEST(ProjObliqueMercator, SwissDefaultsMapTheCentreToTheFalseOrigin)
{
  // No setter is called: the centre (7.4395375, 46.9521917 degrees) and the false origin must come
  // from the class's own defaults.
  auto swiss = ProjCopy(9814, 6004);
  const TGIS_Point centre = ProjForward(*swiss, ObliqueMercatorDms(7, 26, 22.335), ObliqueMercatorDms(46, 57, 7.89));
  EXPECT_NEAR(centre.X, 600000, 1e-3);
  EXPECT_NEAR(centre.Y, 200000, 1e-3);
  const TGIS_Point back = swiss->Unproject(TGIS_Point{600000, 200000});
  // The inverse is compared with the getters, not with the typed degrees, so this half checks that
  // the projection agrees with itself, to a much tighter limit.
  EXPECT_NEAR(back.X, swiss->LongitudeOfCenter(), 1e-12);
  EXPECT_NEAR(back.Y, swiss->LatitudeOfCenter(), 1e-12);
}

TEST(ProjObliqueMercator, VariantsRebuildAfterAParameterChange)
{
  for (const int32_t code : {9815, 9812, 810132}) {
    auto proj = Borneo(code);
    // This first call makes the projection compute with the old false origin. Values kept from it
    // and not refreshed by the setters below would show up as a missing shift.
    const TGIS_Point before = ProjForward(*proj, 116, 5);
    proj->SetFalseEasting(600000);
    proj->SetFalseNorthing(400000);
    const TGIS_Point after = ProjForward(*proj, 116, 5);
    // Only the false origin changed, so the whole plane moves by the same amount: 9523.13 m in X
    // and -42857.65 m in Y.
    EXPECT_NEAR(after.X - before.X, 600000 - 590476.87, 1e-6) << code;
    EXPECT_NEAR(after.Y - before.Y, 400000 - 442857.65, 1e-6) << code;
    const TGIS_Point back = ProjInverse(*proj, after.X, after.Y);
    EXPECT_NEAR(back.X, 116, 1e-9) << code;
    EXPECT_NEAR(back.Y, 5, 1e-9) << code;
    // A copy takes the parameters with it.
    auto copy = proj->CreateCopy();
    // The datum is handed to the copy as a separate step before it is used. The X values must then
    // be equal to the last bit, since the same arithmetic runs on the same parameters.
    copy->SetDatum(proj->Datum());
    EXPECT_EQ(ProjForward(*copy, 116, 5).X, after.X) << code;
  }
}

TEST(ProjObliqueMercator, VariantAFromTheNaturalOriginAndTheSwissRightAngle)
{
  // Variant A differs from B by the constant u0 along the rotated axes.
  auto a = Borneo(9812);
  auto b = Borneo(9815);
  const TGIS_Point pa1 = ProjForward(*a, 114, 3);
  const TGIS_Point pb1 = ProjForward(*b, 114, 3);
  const TGIS_Point pa2 = ProjForward(*a, 117, 6);
  const TGIS_Point pb2 = ProjForward(*b, 117, 6);
  // The offset itself is not stated; it is measured at two points three degrees apart in both
  // directions and must come out the same. An offset that varied would mean the two forms differ
  // in more than their origin.
  EXPECT_NEAR(pa1.X - pb1.X, pa2.X - pb2.X, 1e-6);
  EXPECT_NEAR(pa1.Y - pb1.Y, pa2.Y - pb2.Y, 1e-6);
  // Guards the two checks above, which would also pass with an offset of zero if both codes
  // computed the same variant.
  EXPECT_GT(std::hypot(pa1.X - pb1.X, pa1.Y - pb1.Y), 1000);

  // Exactly 90 degrees on variant A, and +90 on the azimuth centre: the Swiss formulas.
  auto swiss = ProjCopy(9814, 6004);
  for (const int32_t code : {9812, 810132}) {
    auto right = ProjCopy(code, 6004);
    // The centre is read from the Swiss projection in radians and not typed again in degrees,
    // because the results are compared for exact equality and a rounding difference in the input
    // would break that.
    right->SetLongitudeOfCenter(swiss->LongitudeOfCenter());
    right->SetLatitudeOfCenter(swiss->LatitudeOfCenter());
    right->SetAzimuth(90 * Deg);
    right->SetFalseEasting(600000);
    right->SetFalseNorthing(200000);
    const TGIS_Point p = ProjForward(*right, 8.2, 47.3);
    const TGIS_Point q = ProjForward(*swiss, 8.2, 47.3);
    EXPECT_EQ(p.X, q.X) << code;
    EXPECT_EQ(p.Y, q.Y) << code;
  }
}

TEST(ProjObliqueMercator, TwoPointsAcrossTheAntimeridian)
{
  // The two projections differ only in how the second longitude is written: -170 and 190 degrees
  // are one meridian. Plain subtraction from 170 gives -340 in one case and 20 in the other, so
  // the longitude difference has to be reduced to the short way round.
  auto across = ProjCopy(810044, 6030);
  auto beyond = ProjCopy(810044, 6030);
  for (auto *proj : {across.get(), beyond.get()}) {
    proj->SetLatitudeOfOrigin(50 * Deg);
    proj->SetLatitudeOfPoint_1(45 * Deg);
    proj->SetLongitudeOfPoint_1(170 * Deg);
    proj->SetLatitudeOfPoint_2(58 * Deg);
  }
  across->SetLongitudeOfPoint_2(-170 * Deg);
  beyond->SetLongitudeOfPoint_2(190 * Deg);
  for (const TGIS_Point &ll : {TGIS_Point{175, 50}, TGIS_Point{-178, 55}, TGIS_Point{168, 44}}) {
    const TGIS_Point p = ProjForward(*across, ll.X, ll.Y);
    const TGIS_Point q = ProjForward(*beyond, ll.X, ll.Y);
    EXPECT_EQ(across->Error(), 0);
    EXPECT_NEAR(p.X, q.X, 1e-6);
    EXPECT_NEAR(p.Y, q.Y, 1e-6);
  }
}

TEST(ProjObliqueMercator, UnusableCentralLines)
{
  // Refused, naming the parameter to blame.
  const struct
  {
    const char *Name;
    // Degrees; Origin is the latitude of origin, and the loop converts them all to radians.
    double Origin, Lon1, Lat1, Lon2, Lat2;
    TGIS_CSProjParameter Blamed;
  } cases[] = {{"equal latitudes", 45, 0, 30, 40, 30, gppLatitudeOfPoint_2},
               {"coincident points", 45, 10, 30, 10, 30, gppLatitudeOfPoint_2},
               {"a point on the equator", 45, 0, 0, 40, 50, gppLatitudeOfPoint_1},
               {"a point at a pole", 45, 0, 30, 40, 90, gppLatitudeOfPoint_2},
               {"the origin at a pole", -90, 0, 30, 40, 50, gppLatitudeOfOrigin}};
  for (const auto &c : cases) {
    auto proj = ProjCopy(810044, 6030);
    proj->SetLatitudeOfOrigin(c.Origin * Deg);
    proj->SetLongitudeOfPoint_1(c.Lon1 * Deg);
    proj->SetLatitudeOfPoint_1(c.Lat1 * Deg);
    proj->SetLongitudeOfPoint_2(c.Lon2 * Deg);
    proj->SetLatitudeOfPoint_2(c.Lat2 * Deg);
    // The second round checks that the refusal lasts: a failed set-up must not be taken as done,
    // so that a later call returns numbers. Error 101 stands for unusable parameters, unlike the
    // 100 of a point that fails.
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(IsProjMarker(ProjForward(*proj, 10, 40))) << c.Name;
      EXPECT_EQ(proj->Error(), 101) << c.Name;
      EXPECT_TRUE(IsProjMarker(proj->Unproject(TGIS_Point{0, 0}))) << c.Name;
      EXPECT_EQ(proj->Error(), 101) << c.Name;
    }
    EXPECT_EQ(proj->UnusableParameter(), c.Blamed) << c.Name;
  }
  // A centre at a pole fails the variants as well, through their inner projection.
  auto b = Borneo(9815);
  b->SetLatitudeOfCenter(90 * Deg);
  EXPECT_TRUE(IsProjMarker(ProjForward(*b, 10, 40)));
  EXPECT_EQ(b->Error(), 101);
}

TEST(ProjObliqueMercator, NaNAndTheMarkerFail)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int32_t code : {810044, 9815, 9812, 810132, 9814}) {
    auto proj = ProjCopy(code, 6004);
    // Project takes radians. One coordinate is bad and the other is ordinary in each pair, so a
    // check that needs both to be bad would let these through.
    for (const TGIS_Point &in : {TGIS_Point{nan, 0.5}, TGIS_Point{0.1, 1.7e308}}) {
      EXPECT_TRUE(IsProjMarker(proj->Project(in))) << code;
      EXPECT_EQ(proj->Error(), 100) << code;
    }
    for (const TGIS_Point &in : {TGIS_Point{1, nan}, TGIS_Point{1.7e308, 1}}) {
      EXPECT_TRUE(IsProjMarker(proj->Unproject(in))) << code;
      EXPECT_EQ(proj->Error(), 100) << code;
    }
  }
}

// The window of the centre-line forms lies around the centre: a central line running nearly east
// and west crosses the equator up to 90 degrees of longitude away from it. PROJ's cct at points
// within 10 degrees of the centre, for central lines from 60 to 120 degrees (90 itself is the
// Swiss form in these classes), at three latitudes.
TEST(ProjObliqueMercator, CentreLineFormsAgreeWithCctAroundTheCentre)
{
  for (const bool naturalOrigin : {false, true})
    for (const int latitude : {10, 45, 60})
      for (int azimuth = 60; azimuth <= 120; azimuth += 5) {
        // Leaves 12 azimuths, which with three latitudes and two forms makes 72 definitions.
        if (azimuth == 90)
          continue;
        QString definition =
            QStringLiteral("+proj=omerc +ellps=GRS80 +lonc=20 +lat_0=%1 +alpha=%2").arg(latitude).arg(azimuth);
        if (naturalOrigin)
          definition += QStringLiteral(" +no_uoff +gamma=%1").arg(azimuth);
        std::string worst;
        const double miss =
            CctWorstForwardMiss(definition, CctPointsAround({20, double(latitude)}, {-10, -3, 1, 10}), worst);
        EXPECT_LE(miss, 0.001) << definition.toStdString() << ": " << worst;
      }
}

// The two-point form's window lies around the middle of its points, also across the antimeridian.
TEST(ProjObliqueMercator, TwoPointFormAgreesWithCctAlongItsLine)
{
  const struct
  {
    // In both sets the first two points are the defining points themselves; the others lie
    // between, beside and beyond them. The second set has 179.9 and -179.9, close neighbours on
    // either side of the antimeridian.
    const char *Definition;
    std::vector<TGIS_Point> Points;
  } lines[] = {
      {"+proj=omerc +ellps=GRS80 +lat_0=45 +lat_1=44 +lon_1=0 +lat_2=46 +lon_2=40",
       {{0, 44}, {40, 46}, {20, 45}, {-5, 40}, {45, 50}, {10, 35}}},
      {"+proj=omerc +ellps=GRS80 +lat_0=52 +lat_1=50 +lon_1=170 +lat_2=55 +lon_2=-170",
       {{170, 50}, {-170, 55}, {177.07, 52}, {179.9, 53}, {-179.9, 53}, {-175, 52}, {165, 45}, {-160, 60}}},
  };
  for (const auto &line : lines) {
    std::string worst;
    const double miss = CctWorstForwardMiss(QString::fromLatin1(line.Definition), line.Points, worst);
    EXPECT_LE(miss, 0.001) << line.Definition << ": " << worst;
  }
}
