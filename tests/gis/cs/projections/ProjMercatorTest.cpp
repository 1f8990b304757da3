/*
 * Checks the Mercator projection on the ellipsoid and on the sphere, and the Miller cylindrical,
 * against closed formulas instead of recorded tables. Each test changes parameters on its own copy
 * of a list prototype, so nothing carries over to another test. Project takes radians and
 * Unproject returns them; ForwardMercator accepts degrees and converts.
 */
#include "ProjFixtures.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsProjList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The prototype is shared through the global list, hence the copy. The lookup is not tested for
// null, so the code must be one the list holds.
std::unique_ptr<TGIS_CSProjAbstract> MercatorCopy(int32_t _code)
{
  return GisCSProjListInstance()->ByEPSG(_code)->CreateCopy();
}

const TGIS_CSEllipsoid &Wgs84()
{
  return *GisCSEllipsoidListInstance()->ByEPSG(7030);
}

TGIS_Point ForwardMercator(TGIS_CSProjAbstract &_proj, double _lon_deg, double _lat_deg)
{
  return _proj.Project(TGIS_Point{_lon_deg * Deg, _lat_deg * Deg});
}

} // namespace

TEST(ProjMercator, EllipsoidWithScaleOneIsTrueToScaleOnTheEquator)
{
  auto merc = MercatorCopy(9805);
  const double a = Wgs84().SemiMajor();
  const TGIS_Point p = ForwardMercator(*merc, 37.5, 55.75);
  // Easting is the semi-major axis times the longitude in radians: 37.5 degrees is about 0.6545,
  // which gives some 4174481 m.
  EXPECT_NEAR(p.X, a * 37.5 * Deg, 1e-7);
  const TGIS_Point back = merc->Unproject(p);
  EXPECT_EQ(merc->Error(), 0);
  EXPECT_NEAR(back.X, 37.5 * Deg, 1e-9);
  EXPECT_NEAR(back.Y, 55.75 * Deg, 1e-9);
}

TEST(ProjMercator, TheWebFormProjectsOnTheSphereOfTheSemiMajorAxis)
{
  auto merc = MercatorCopy(9805);
  auto web = MercatorCopy(810133);
  const TGIS_Point ellipsoidal = ForwardMercator(*merc, 37.5, 55.75);
  const TGIS_Point spherical = ForwardMercator(*web, 37.5, 55.75);
  // Easting depends on the semi-major axis alone and agrees exactly. Northing is larger on the
  // sphere, which lacks the eccentricity term that lowers it on the ellipsoid.
  EXPECT_EQ(spherical.X, ellipsoidal.X);
  EXPECT_GT(spherical.Y, ellipsoidal.Y);
  EXPECT_EQ(web->Datum()->EPSG(), 6030);  // the datum stays; only the working sphere differs
  EXPECT_EQ(web->Ellipsoid()->InverseFlattering(), 0);
  EXPECT_EQ(web->Ellipsoid()->SemiMajor(), Wgs84().SemiMajor());

  // A new datum gives a new radius.
  web->SetDatum(GisCSDatumListInstance()->ByEPSG(6035));
  // One radian along the equator is as long as the radius, so the easting shows the new radius
  // directly.
  EXPECT_NEAR(web->Project(TGIS_Point{1, 0}).X, 6371000, 1e-6);
  EXPECT_NEAR(web->Unproject(web->Project(TGIS_Point{0.5, 1.2})).Y, 1.2, 1e-12);
}

TEST(ProjMercator, StandardParallelOrScaleFactor)
{
  const double a = Wgs84().SemiMajor();
  const double es = Wgs84().EcntrMajor();
  const double s30 = std::sin(30 * Deg);
  // Radius of the parallel at 30 degrees divided by the semi-major axis, about 0.86675: the scale
  // on the equator that makes this parallel true.
  const double k30 = std::cos(30 * Deg) / std::sqrt(1 - es * s30 * s30);

  auto merc = MercatorCopy(9805);
  // The sign must not matter: the southern parallel is expected to give the scale computed for the
  // northern one.
  merc->SetStandardParallel_1(-30 * Deg);
  EXPECT_NEAR(ForwardMercator(*merc, 10, 0).X, a * k30 * 10 * Deg, 1e-7);

  merc->SetScaleFactor(0.9996);  // a scale factor other than 1 wins
  EXPECT_NEAR(ForwardMercator(*merc, 10, 0).X, a * 0.9996 * 10 * Deg, 1e-7);

  // Back to neither: the equator is true to scale again.
  merc->SetScaleFactor(1);
  merc->SetStandardParallel_1(0);
  EXPECT_NEAR(ForwardMercator(*merc, 10, 0).X, a * 10 * Deg, 1e-7);

  auto web = MercatorCopy(810133);
  web->SetStandardParallel_1(30 * Deg);
  // On the sphere the eccentricity drops out and the scale is the plain cosine.
  EXPECT_NEAR(ForwardMercator(*web, 10, 0).X, a * std::cos(30 * Deg) * 10 * Deg, 1e-7);
}

// A standard parallel at a pole has no length: the set-up refuses it, naming the parameter, rather
// than put every point on the origin; a parallel just short of the pole is still one.
TEST(ProjMercator, StandardParallelAtAPoleIsRefused)
{
  for (const double parallel : {90.0, -90.0}) {
    auto merc = MercatorCopy(9805);
    // In floating point the cosine here is about 6e-17, not 0, so a test for an exact zero would
    // miss it.
    merc->SetStandardParallel_1(parallel * Deg);
    EXPECT_TRUE(IsProjMarker(ForwardMercator(*merc, 10, 20))) << parallel;
    EXPECT_EQ(merc->Error(), 101) << parallel;
    EXPECT_TRUE(merc->ParamsUnusable());
    EXPECT_EQ(merc->UnusableParameter(), gppStandardParallel_1);
  }
  auto merc = MercatorCopy(9805);
  merc->SetStandardParallel_1(89.9 * Deg);
  ForwardMercator(*merc, 10, 20);
  EXPECT_EQ(merc->Error(), 0);
}

TEST(ProjMercator, LatitudesBeyondTheLimitProjectLikeTheLimit)
{
  for (const int32_t code : {9805, 810133}) {
    auto merc = MercatorCopy(code);
    // Northing has stopped growing by 86.99 degrees. Even 95, which is no latitude, must give the
    // same value without an error, and the south must mirror it.
    const TGIS_Point limit = ForwardMercator(*merc, 20, 86.99);
    for (const double lat : {89.0, 90.0, 95.0}) {
      const TGIS_Point p = ForwardMercator(*merc, 20, lat);
      EXPECT_EQ(merc->Error(), 0) << code << " " << lat;
      EXPECT_NEAR(p.Y, limit.Y, 1e-6) << code << " " << lat;
      EXPECT_NEAR(ForwardMercator(*merc, 20, -lat).Y, -limit.Y, 1e-6) << code << " " << lat;
    }
  }
}

TEST(ProjMercator, FailedPointsGiveTheMarker)
{
  for (const int32_t code : {9805, 810133, 810034}) {
    auto proj = MercatorCopy(code);
    TGIS_Point3D nan{std::nan(""), 0.5, 0, 0};
    proj->Project3D_Ref(nan);
    EXPECT_EQ(proj->Error(), 100) << code;
    EXPECT_EQ(nan.X, GIS_CS_PROJ_MARKER);
    // One marker coordinate is enough to fail the point, and the ordinary 1000 beside it is
    // overwritten too.
    TGIS_Point3D marker{1000, GIS_CS_PROJ_MARKER, 0, 0};
    proj->Unproject3D_Ref(marker);
    EXPECT_EQ(proj->Error(), 100) << code;
    EXPECT_EQ(marker.X, GIS_CS_PROJ_MARKER);
    EXPECT_EQ(marker.Y, GIS_CS_PROJ_MARKER);
  }
}

TEST(ProjMiller, EquatorAndTheLargestLatitude)
{
  auto miller = MercatorCopy(810034);
  EXPECT_NEAR(ForwardMercator(*miller, 30, 0).Y, 0, 1e-6);
  const TGIS_Point top = ForwardMercator(*miller, 30, 89.99);
  EXPECT_NEAR(top.Y, Wgs84().SemiMajor() * 1.25 * std::log(std::tan(std::numbers::pi / 4 + 0.4 * 89.99 * Deg)), 1e-6);
  // The latitude is held at 89.99: 89.995 gives exactly the same northing, while 89.98 still gives
  // a smaller one.
  EXPECT_EQ(ForwardMercator(*miller, 30, 89.995).Y, top.Y);
  EXPECT_LT(ForwardMercator(*miller, 30, 89.98).Y, top.Y);
  EXPECT_NEAR(miller->Unproject(top).Y, 89.99 * Deg, 1e-12);
}
