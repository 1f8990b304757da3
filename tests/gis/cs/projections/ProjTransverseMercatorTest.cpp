/*
 * Checks three transverse Mercator forms against one another and against closed formulas: 9807,
 * its south-oriented twin 9808, and 810063, UTM driven by a zone number. Each test takes fresh
 * copies of list entries, sets parameters, projects points given in degrees and compares the
 * inverse in radians. Zone33AsTM is the yardstick that UTM has to reproduce from the zone alone. A
 * failure shows in two places, as the marker in both coordinates and as a code from Error(), so
 * the tests read Error() right after the call it belongs to.
 */
#include "ProjFixtures.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsProjList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Setters act on the copy, so the list entry shared by other tests keeps its defaults. The code
// must be registered, because the lookup result is dereferenced at once.
std::unique_ptr<TGIS_CSProjAbstract> TransverseMercatorCopy(int32_t _code)
{
  return GisCSProjListInstance()->ByEPSG(_code)->CreateCopy();
}

// The sign carries the hemisphere: 33 is the northern zone, -33 the southern one with 10000000 m
// added to the northing. Zone 0 leaves the choice to the first projected point.
std::unique_ptr<TGIS_CSProjAbstract> Utm(int32_t _zone)
{
  auto utm = TransverseMercatorCopy(810063);
  utm->SetZone(_zone);
  return utm;
}

// The transverse Mercator of UTM zone 33 on WGS 84.
std::unique_ptr<TGIS_CSProjAbstract> Zone33AsTM()
{
  // Zone n has its central meridian at 6n - 183 degrees: 6 * 33 - 183 = 15. The false northing
  // keeps its default, which matches a northern zone.
  auto tm = TransverseMercatorCopy(9807);
  tm->SetCentralMeridian(15 * Deg);
  tm->SetScaleFactor(0.9996);
  tm->SetFalseEasting(500000);
  return tm;
}

TGIS_Point ForwardTransverseMercator(TGIS_CSProjAbstract &_proj, double _lon_deg, double _lat_deg)
{
  return _proj.Project(TGIS_Point{_lon_deg * Deg, _lat_deg * Deg});
}

// The comparison is exact because the marker is an assigned constant, not a computed coordinate.
bool IsTransverseMercatorMarker(const TGIS_Point &_p)
{
  return _p.X == GIS_CS_PROJ_MARKER && _p.Y == GIS_CS_PROJ_MARKER;
}

} // namespace

TEST(ProjTransverseMercator, CentralMeridianAtTheEquatorIsTheFalseOrigin)
{
  auto tm = Zone33AsTM();
  const TGIS_Point p = ForwardTransverseMercator(*tm, 15, 0);
  EXPECT_NEAR(p.X, 500000, 1e-9);
  EXPECT_NEAR(p.Y, 0, 1e-9);
  // Off the axis the full series is at work; 1e-9 rad on the way back is about 6 mm on the ground.
  const TGIS_Point q = ForwardTransverseMercator(*tm, 17.25, 48.2);
  const TGIS_Point back = tm->Unproject(q);
  EXPECT_NEAR(back.X, 17.25 * Deg, 1e-9);
  EXPECT_NEAR(back.Y, 48.2 * Deg, 1e-9);
}

TEST(ProjTransverseMercator, LongitudesBeyondTheZoneAndLatitudesBeyondThePolesAreClamped)
{
  auto tm = Zone33AsTM();
  // An offset of 85 degrees from the central meridian has to give the very coordinates of 79.99.
  // Input outside the window is pulled to its edge rather than refused, so Error() stays 0.
  const TGIS_Point edge = ForwardTransverseMercator(*tm, 15 + 79.99, 30);
  const TGIS_Point far = ForwardTransverseMercator(*tm, 15 + 85, 30);
  EXPECT_EQ(tm->Error(), 0);
  EXPECT_EQ(far.X, edge.X);
  EXPECT_EQ(far.Y, edge.Y);

  const TGIS_Point top = ForwardTransverseMercator(*tm, 16, 89.99);
  const TGIS_Point beyond = ForwardTransverseMercator(*tm, 16, 100);
  EXPECT_EQ(tm->Error(), 0);
  EXPECT_EQ(beyond.Y, top.Y);
}

TEST(ProjTransverseMercator, UtmZonesAreTheirTransverseMercator)
{
  auto tm = Zone33AsTM();
  auto north = Utm(33);
  auto south = Utm(-33);
  // The second point lies south of the equator and still goes through the northern zone: the
  // zone's sign, not the latitude, decides about the 10000000 m.
  for (const TGIS_Point &ll : {TGIS_Point{13.1, 45.5}, TGIS_Point{17.9, -12.25}, TGIS_Point{15, 0}}) {
    const TGIS_Point expected = ForwardTransverseMercator(*tm, ll.X, ll.Y);
    const TGIS_Point n = ForwardTransverseMercator(*north, ll.X, ll.Y);
    const TGIS_Point s = ForwardTransverseMercator(*south, ll.X, ll.Y);
    // The zone's central meridian is computed, so the last bits may differ.
    EXPECT_NEAR(n.X, expected.X, 1e-6);
    EXPECT_NEAR(n.Y, expected.Y, 1e-6);
    EXPECT_NEAR(s.X, expected.X, 1e-6);
    EXPECT_NEAR(s.Y, expected.Y + 10000000, 1e-6);
  }
  EXPECT_NEAR(north->Unproject(ForwardTransverseMercator(*north, 13.1, 45.5)).X, 13.1 * Deg, 1e-9);
}

TEST(ProjTransverseMercator, UtmZoneZeroChoosesTheZoneOfTheFirstPoint)
{
  auto utm = Utm(0);
  EXPECT_EQ(utm->Error(), 101);
  // (-3 + 180) / 6 = 29.5, so the point falls in zone 30. Choosing it clears the 101 that stood
  // while there was no zone.
  const TGIS_Point first = ForwardTransverseMercator(*utm, -3, 40);
  EXPECT_EQ(utm->Error(), 0);
  EXPECT_EQ(utm->Zone(), 30);
  EXPECT_NEAR(first.X, 500000, 1e-6);  // -3 degrees is zone 30's central meridian

  // By itself 10 degrees would be zone 32, but the zone of the first point is kept; otherwise one
  // data set would be split over several grids.
  const TGIS_Point later = ForwardTransverseMercator(*utm, 10, 40);
  EXPECT_EQ(utm->Zone(), 30);
  const TGIS_Point inZone30 = ForwardTransverseMercator(*Utm(30), 10, 40);
  EXPECT_EQ(later.X, inZone30.X);

  // (20 + 180) / 6 = 33.3 gives zone 34, negative because the latitude is. The northing is
  // 10000000 less some 3750000 m.
  auto southern = Utm(0);
  const TGIS_Point s = ForwardTransverseMercator(*southern, 20, -33.9);
  EXPECT_EQ(southern->Zone(), -34);
  EXPECT_GT(s.Y, 6000000);

  // At 180 degrees the division gives 360 / 6 + 1 = 61, which has to be held at 60, while -180
  // belongs to zone 1.
  auto dateLine = Utm(0);
  ForwardTransverseMercator(*dateLine, 180, 10);
  EXPECT_EQ(dateLine->Zone(), 60);
  auto west = Utm(0);
  ForwardTransverseMercator(*west, -180, 10);
  EXPECT_EQ(west->Zone(), 1);
}

TEST(ProjTransverseMercator, UtmZonesOutOfRangeAreLimited)
{
  // The last value is the smallest int32_t, whose negation overflows, so limiting by magnitude has
  // to cope with it. It is written as a difference because 2147483648 does not fit an int.
  const struct
  {
    int32_t Given;
    int32_t Used;
  } cases[] = {{61, 60}, {-75, -60}, {1000000, 60}, {-2147483647 - 1, -60}};
  for (const auto &c : cases) {
    auto given = Utm(c.Given);
    const TGIS_Point p = ForwardTransverseMercator(*given, 178, -5);
    EXPECT_EQ(given->Error(), 0) << c.Given;
    EXPECT_EQ(given->Zone(), c.Used) << c.Given;
    const TGIS_Point q = ForwardTransverseMercator(*Utm(c.Used), 178, -5);
    EXPECT_EQ(p.X, q.X) << c.Given;
    EXPECT_EQ(p.Y, q.Y) << c.Given;
  }
}

TEST(ProjTransverseMercator, UtmWithoutAZoneCannotInvert)
{
  auto utm = Utm(0);
  // A projected point carries no longitude to choose a zone from, so the inverse cannot do what
  // the forward does.
  const TGIS_Point p = utm->Unproject(TGIS_Point{500000, 4400000});
  EXPECT_TRUE(IsTransverseMercatorMarker(p));
  EXPECT_NE(utm->Error(), 0);

  // A NaN first point chooses no zone and fails.
  const TGIS_Point nan = utm->Project(TGIS_Point{std::nan(""), 0.5});
  EXPECT_TRUE(IsTransverseMercatorMarker(nan));
  EXPECT_EQ(utm->Error(), 100);
  EXPECT_EQ(utm->Zone(), 0);
}

TEST(ProjTransverseMercator, UtmTakesOnlyItsZone)
{
  auto utm = Utm(33);
  // One radian is about 57 degrees, so the easting at 15 degrees would be far from 500000 if the
  // setter took hold. NaN in the parameters marks a value the class does not use.
  utm->SetCentralMeridian(1);
  utm->SetFalseEasting(7);
  const TGIS_CSProjParameters params = utm->GetParameters();
  EXPECT_EQ(params.Zone, 33);
  EXPECT_TRUE(std::isnan(params.CentralMeridian));
  EXPECT_TRUE(std::isnan(params.FalseEasting));
  EXPECT_TRUE(std::isnan(params.ScaleFactor));
  EXPECT_NEAR(ForwardTransverseMercator(*utm, 15, 0).X, 500000, 1e-6);

  // A copy keeps the zone.
  auto copy = utm->CreateCopy();
  EXPECT_EQ(copy->Zone(), 33);
  EXPECT_EQ(ForwardTransverseMercator(*copy, 16, 50).X, ForwardTransverseMercator(*utm, 16, 50).X);
}

TEST(ProjTransverseMercator, MarkerAndNaNFailEveryForm)
{
  for (const int32_t code : {9807, 9808, 810063}) {
    auto proj = TransverseMercatorCopy(code);
    // With a zone set, the UTM form fails because of the point and not for want of a zone. Each
    // coordinate is spoiled alone, so checking only one of them would not pass.
    proj->SetZone(33);
    for (const TGIS_Point &in : {TGIS_Point{GIS_CS_PROJ_MARKER, 0}, TGIS_Point{0, GIS_CS_PROJ_MARKER},
                                 TGIS_Point{std::nan(""), 0}, TGIS_Point{0, std::nan("")}}) {
      EXPECT_TRUE(IsTransverseMercatorMarker(proj->Unproject(in))) << code;
      EXPECT_EQ(proj->Error(), 100) << code;
    }
    EXPECT_TRUE(IsTransverseMercatorMarker(proj->Project(TGIS_Point{0.1, std::nan("")}))) << code;
    EXPECT_EQ(proj->Error(), 100) << code;
  }
}

TEST(ProjTransverseMercator, SouthOrientedCountsWestAndSouthFromTheFalseOrigin)
{
  auto tm = TransverseMercatorCopy(9807);
  auto so = TransverseMercatorCopy(9808);
  tm->SetCentralMeridian(29 * Deg);
  so->SetCentralMeridian(29 * Deg);
  // The point lies east and south of the origin, so plain.X is positive and plain.Y negative. With
  // both false offsets at 0, turning the axes is a pure change of sign and compares exactly.
  const TGIS_Point plain = ForwardTransverseMercator(*tm, 30.5, -26.2);
  const TGIS_Point turned = ForwardTransverseMercator(*so, 30.5, -26.2);
  EXPECT_EQ(turned.X, -plain.X);
  EXPECT_EQ(turned.Y, -plain.Y);

  so->SetFalseEasting(1000);
  so->SetFalseNorthing(2000);
  // At the origin the turned offsets vanish and the false values appear with their own sign, so
  // they are added after the turn.
  const TGIS_Point origin = ForwardTransverseMercator(*so, 29, 0);
  EXPECT_NEAR(origin.X, 1000, 1e-9);
  EXPECT_NEAR(origin.Y, 2000, 1e-9);
  EXPECT_EQ(so->FalseEasting(), 1000);  // the stored values are the ones set
  EXPECT_EQ(so->FalseNorthing(), 2000);
  const TGIS_Point back = so->Unproject(ForwardTransverseMercator(*so, 30.5, -26.2));
  EXPECT_NEAR(back.X, 30.5 * Deg, 1e-9);
  EXPECT_NEAR(back.Y, -26.2 * Deg, 1e-9);
}

TEST(ProjTransverseMercator, SphereFormulasOnASphericalDatum)
{
  auto tm = TransverseMercatorCopy(9807);
  tm->SetDatum(GisCSDatumListInstance()->ByEPSG(6035));
  // On the central meridian y is the meridian arc of the sphere.
  const TGIS_Point p = ForwardTransverseMercator(*tm, 0, 45);
  EXPECT_NEAR(p.X, 0, 1e-9);
  // 6371000 * 0.785398 is about 5003771.7 m, with central meridian and scale factor at their
  // defaults.
  EXPECT_NEAR(p.Y, 6371000 * 45 * Deg, 1e-6);
  const TGIS_Point back = tm->Unproject(ForwardTransverseMercator(*tm, -60, -70));
  EXPECT_NEAR(back.X, -60 * Deg, 1e-12);
  EXPECT_NEAR(back.Y, -70 * Deg, 1e-12);
}

// On the sphere the northing is the latitude on the transverse sphere, atan(tan phi / cos lam): at
// and next to the equator it is 0 and a few millimetres, not the centimetres an arc cosine of a
// value all but 1 gives there; the points come back from the inverse.
TEST(ProjTransverseMercator, SphereNorthingNearTheEquator)
{
  auto tm = TransverseMercatorCopy(9807);
  tm->SetDatum(GisCSDatumListInstance()->ByEPSG(6035));
  const double radius = 6371000;
  for (const double lon : {0.5, 2.0, 3.0, 10.0, -40.0})
    for (const double lat : {0.0, 1e-7, -1e-7, 1e-4, -2e-3}) {
      // For longitude 0.5 and latitude 1e-7 degrees the northing is about 11 mm, so the 1e-6 m
      // tolerance exposes an error of centimetres.
      const TGIS_Point p = ForwardTransverseMercator(*tm, lon, lat);
      // The cosine stays positive for these longitudes, so a plain arc tangent lands in the right
      // quadrant.
      const double northing = radius * std::atan(std::tan(lat * Deg) / std::cos(lon * Deg));
      EXPECT_NEAR(p.Y, northing, 1e-6) << lon << " " << lat;
      const TGIS_Point back = tm->Unproject(p);
      EXPECT_NEAR(back.X, lon * Deg, 1e-12) << lon << " " << lat;
      EXPECT_NEAR(back.Y, lat * Deg, 1e-12) << lon << " " << lat;
    }
}

// An easting hundreds of earth radii off the map has no point on the sphere: the inverse fails
// (PROJ refuses -1e200 too) instead of giving a quarter turn of longitude.
TEST(ProjTransverseMercator, SphereInverseFailsFarOffTheMap)
{
  auto tm = TransverseMercatorCopy(9807);
  tm->SetDatum(GisCSDatumListInstance()->ByEPSG(6035));
  for (const double easting : {-1e200, 1e200, -1e10, 1e10}) {
    EXPECT_TRUE(IsTransverseMercatorMarker(tm->Unproject(TGIS_Point{easting, 0}))) << easting;
    EXPECT_EQ(tm->Error(), 100) << easting;
  }
  // The same object recovers: a good point after the failures resets Error() to 0.
  const TGIS_Point back = tm->Unproject(ForwardTransverseMercator(*tm, 60, 10));
  EXPECT_EQ(tm->Error(), 0);
  EXPECT_NEAR(back.X, 60 * Deg, 1e-12);
}
