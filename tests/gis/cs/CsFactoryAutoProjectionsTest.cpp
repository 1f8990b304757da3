// The factory's automatic orthographic (AUTO:42003) and Mollweide (AUTO:42005) systems: centred
// where the reference says, in the unit it names, projecting as the projection classes do.

#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsUnits.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {


// Gives null both for text the factory cannot resolve and for a system that is not projected, so
// each caller asserts on the result before using it.
const TGIS_CSProjectedCoordinateSystem *AutoProjectedFromFactory(const QString &_text)
{
  return dynamic_cast<const TGIS_CSProjectedCoordinateSystem *>(TGIS_CSFactory::ByWKT(_text));
}

// What the projection class gives on WGS 84 with the same parameters, in metres.
TGIS_Point Direct(int32_t _code, double _lon0, double _lat0, double _lon, double _lat)
{
  // The parameters go onto a copy, because the list's own entry is shared by everything that looks
  // the code up. Setting them there would carry one test's centre into later projections.
  auto proj = GisCSProjListInstance()->ByEPSG(_code)->CreateCopy();
  proj->SetCentralMeridian(_lon0 * Deg);
  proj->SetLatitudeOfOrigin(_lat0 * Deg);
  return proj->Project(TGIS_Point{_lon * Deg, _lat * Deg});
}

} // namespace

TEST(CsFactoryAuto, OrthographicCentredOnThePoint)
{
  // Four values read as id, unit code, longitude, latitude: metres (9001), centred at 100 W, 45 N.
  const TGIS_CSProjectedCoordinateSystem *cs = AutoProjectedFromFactory(QStringLiteral("AUTO:42003,9001,-100,45"));
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(cs->ProjectionEPSG(), 810058);
  EXPECT_EQ(cs->Units()->EPSG(), 9001);
  EXPECT_NEAR(cs->ProjectionParams().GetCentralMeridian(), -100 * Deg, 1e-15);
  EXPECT_NEAR(cs->ProjectionParams().GetLatitudeOfOrigin(), 45 * Deg, 1e-15);
  EXPECT_EQ(cs->ProjectionParams().GetFalseEasting(), 0);
  EXPECT_EQ(cs->ProjectionParams().GetFalseNorthing(), 0);
  EXPECT_EQ(TGIS_CSFactory::Authority(QStringLiteral("auto:42003,9001,-100,45")),
            QStringLiteral("AUTO:42003,9001,-100,45"));

  // FromWGS is called through a non-const pointer; it also leaves its outcome in Error(), which is
  // read further down. Coordinates go in as radians, hence the Deg factors.
  auto *system = const_cast<TGIS_CSProjectedCoordinateSystem *>(cs);
  const TGIS_Point centre = system->FromWGS({-100 * Deg, 45 * Deg});
  EXPECT_NEAR(centre.X, 0, 1e-6);
  EXPECT_NEAR(centre.Y, 0, 1e-6);
  // 20 degrees east and 15 south of the centre, so a swapped axis or wrong sign shows, which the
  // zero result at the centre would hide.
  const TGIS_Point p = system->FromWGS({-80 * Deg, 30 * Deg});
  const TGIS_Point direct = Direct(810058, -100, 45, -80, 30);
  EXPECT_NEAR(p.X, direct.X, 1e-6);
  EXPECT_NEAR(p.Y, direct.Y, 1e-6);
  // The far side of the globe does not project.
  system->FromWGS({80 * Deg, -45 * Deg});
  // The point is the exact antipode of the centre: -100 + 180 = 80, and 45 becomes -45. Error()
  // must be read before the next conversion.
  EXPECT_EQ(system->Error(), 100);

  // Three values: longitude and latitude in metres.
  const TGIS_CSProjectedCoordinateSystem *short_form = AutoProjectedFromFactory(QStringLiteral("AUTO:42003,12,-33"));
  ASSERT_NE(short_form, nullptr);
  EXPECT_EQ(short_form->ProjectionEPSG(), 810058);
  // -33 arriving as the latitude shows that 12 was read as the longitude, not as a unit code.
  EXPECT_NEAR(short_form->ProjectionParams().GetLatitudeOfOrigin(), -33 * Deg, 1e-15);
}

TEST(CsFactoryAuto, MollweideOnTheMeridian)
{
  // The unit may be left out, and metres are then assumed. Unlike 42003, three values here mean
  // id, unit, longitude, since this projection takes no latitude of its centre.
  for (const QString &text : {QStringLiteral("AUTO:42005,-100"), QStringLiteral("AUTO:42005,9001,-100")}) {
    const TGIS_CSProjectedCoordinateSystem *cs = AutoProjectedFromFactory(text);
    ASSERT_NE(cs, nullptr) << text.toStdString();
    EXPECT_EQ(cs->ProjectionEPSG(), 810040);
    EXPECT_EQ(cs->Units()->EPSG(), 9001);
    EXPECT_NEAR(cs->ProjectionParams().GetCentralMeridian(), -100 * Deg, 1e-15);
    auto *system = const_cast<TGIS_CSProjectedCoordinateSystem *>(cs);
    const TGIS_Point centre = system->FromWGS({-100 * Deg, 0});
    EXPECT_NEAR(centre.X, 0, 1e-6);
    EXPECT_NEAR(centre.Y, 0, 1e-6);
    const TGIS_Point p = system->FromWGS({-70 * Deg, 20 * Deg});
    const TGIS_Point direct = Direct(810040, -100, 0, -70, 20);
    EXPECT_NEAR(p.X, direct.X, 1e-6);
    EXPECT_NEAR(p.Y, direct.Y, 1e-6);
  }
  // In US feet.
  const TGIS_CSProjectedCoordinateSystem *feet = AutoProjectedFromFactory(QStringLiteral("AUTO:42005,9003,-100"));
  ASSERT_NE(feet, nullptr);
  EXPECT_EQ(feet->Units()->EPSG(), 9003);
  const TGIS_Point p = const_cast<TGIS_CSProjectedCoordinateSystem *>(feet)->FromWGS({-70 * Deg, 20 * Deg});
  // A US survey foot is 1200/3937 m, so 1200 m must come out as 3937 feet. X is a double and is
  // multiplied first, so no integer division takes place. The tolerance is wider than for metres
  // because the numbers are about 3.28 times larger.
  EXPECT_NEAR(p.X, Direct(810040, -100, 0, -70, 20).X * 3937 / 1200, 1e-5);
}
