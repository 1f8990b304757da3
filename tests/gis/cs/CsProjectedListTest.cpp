#include "CsCatalogueRows.h"

#include "gis/core/GisException.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsUnits.h"

#include "platform/rtl/Exception.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {


TGIS_CSProjectedCoordinateSystemList *ProjectedListCatalogue()
{
  return GisCSProjectedCoordinateSystemListInstance();
}

int32_t ProjectedListCodeOf(const TGIS_CSAbstract *_entry)
{
  return _entry ? _entry->EPSG() : 0;
}

// Two records agree field by field, NaN agreeing with NaN.
void ExpectSameParameters(const TGIS_CSProjParameters &_a, const TGIS_CSProjParameters &_b)
{
  for (int i = 0; i < GIS_CS_PROJ_PARAMETER_COUNT; ++i) {
    const auto param = TGIS_CSProjParameter(i);
    if (param == gppZone) {
      EXPECT_EQ(_a.Zone, _b.Zone);
      continue;
    }
    const double a = _a.*GisCSProjParameterField(param);
    const double b = _b.*GisCSProjParameterField(param);
    EXPECT_TRUE((std::isnan(a) && std::isnan(b)) || a == b) << "parameter " << i << ": " << a << " " << b;
  }
}

TGIS_CSProjParameters Utm33North()
{
  return TGIS_CSProjectedCoordinateSystemList::DefaultParamsForUTM(33);
}

} // namespace

TEST(CsProjectedList, ParametersFromDegrees)
{
  TGIS_CSProjDegrees values{};
  values[gppCentralMeridian] = 180;
  values[gppFalseEasting] = 500000;
  values[gppFalseNorthing] = -12.5;
  values[gppZone] = 33.4;
  values[gppScaleFactor] = 0.9996;
  values[gppAzimuth] = -45;
  values[gppXScale] = -1;
  values[gppXYPlaneRotation] = 90;
  const TGIS_CSProjParameters p = CSProjParametersFromDegrees(values);
  EXPECT_DOUBLE_EQ(p.CentralMeridian, std::numbers::pi);
  EXPECT_EQ(p.FalseEasting, 500000);
  EXPECT_EQ(p.FalseNorthing, -12.5);
  EXPECT_EQ(p.Zone, 33);
  EXPECT_EQ(p.ScaleFactor, 0.9996);
  EXPECT_DOUBLE_EQ(p.Azimuth, -std::numbers::pi / 4);
  EXPECT_EQ(p.XScale, -1);
  EXPECT_DOUBLE_EQ(p.XYPlaneRotation, std::numbers::pi / 2);
  EXPECT_EQ(p.LatitudeOfOrigin, 0);
}

TEST(CsProjectedList, EmptyAndDefaultParameters)
{
  const TGIS_CSProjParameters empty = TGIS_CSProjectedCoordinateSystemList::EmptyParams();
  EXPECT_TRUE(std::isnan(empty.CentralMeridian));
  EXPECT_TRUE(std::isnan(empty.XYPlaneRotation));
  EXPECT_EQ(empty.Zone, 0);
  // No class under the code: nothing but NaN.
  ExpectSameParameters(TGIS_CSProjectedCoordinateSystemList::DefaultParams(424242), empty);
  // Transverse Mercator: its own parameters have values, the others stay NaN.
  const TGIS_CSProjParameters tm = TGIS_CSProjectedCoordinateSystemList::DefaultParams(9807);
  EXPECT_EQ(tm.ScaleFactor, 1);
  EXPECT_EQ(tm.FalseEasting, 0);
  EXPECT_TRUE(std::isnan(tm.Azimuth));
  ExpectSameParameters(TGIS_CSProjectedCoordinateSystemList::DefaultParams(9807), tm);
}

TEST(CsProjectedList, DefaultParamsForUTM)
{
  const TGIS_CSProjParameters tm = TGIS_CSProjectedCoordinateSystemList::DefaultParams(9807);
  const TGIS_CSProjParameters north = TGIS_CSProjectedCoordinateSystemList::DefaultParamsForUTM(33);
  EXPECT_NEAR(north.CentralMeridian, 15 * Deg, 1e-15);
  EXPECT_EQ(north.LatitudeOfOrigin, 0);
  EXPECT_EQ(north.FalseEasting, 500000);
  EXPECT_EQ(north.FalseNorthing, 0);
  EXPECT_EQ(north.ScaleFactor, 0.9996);
  TGIS_CSProjParameters south = TGIS_CSProjectedCoordinateSystemList::DefaultParamsForUTM(-33);
  EXPECT_EQ(south.FalseNorthing, 10000000);
  south.FalseNorthing = 0;
  ExpectSameParameters(south, north);
  EXPECT_NEAR(TGIS_CSProjectedCoordinateSystemList::DefaultParamsForUTM(1).CentralMeridian, -177 * Deg, 1e-15);
  EXPECT_NEAR(TGIS_CSProjectedCoordinateSystemList::DefaultParamsForUTM(-60).CentralMeridian, 177 * Deg, 1e-15);
  for (const int32_t zone : {0, 61, -61})
    ExpectSameParameters(TGIS_CSProjectedCoordinateSystemList::DefaultParamsForUTM(zone), tm);
}

TEST(CsProjectedList, AddedRowsAreFoundByCodeAndName)
{
  const TGIS_CSProjectedCoordinateSystem *cs = EnsureRow(32633);
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(ProjectedListCatalogue()->ByEPSG(32633), cs);
  EXPECT_EQ(ProjectedListCatalogue()->ByWKT(QStringLiteral("wgs 84 / utm zone 33n")), nullptr);  // "/" is kept in names
  EXPECT_EQ(ProjectedListCatalogue()->ByWKT(QStringLiteral("wgs_84_utm_zone_33n")), cs);
  EXPECT_EQ(cs->WKT(), QStringLiteral("WGS_84_UTM_zone_33N"));
  EXPECT_EQ(cs->Geocs()->EPSG(), 4326);
  EXPECT_EQ(cs->ProjectionEPSG(), 9807);
  EXPECT_NEAR(cs->ProjectionParams().GetCentralMeridian(), 15 * Deg, 1e-15);
  EXPECT_EQ(cs->ProjectionParams().GetFalseEasting(), 500000);
  // A view of the process-wide catalogue shares its entries.
  EXPECT_EQ(TGIS_CSProjectedCoordinateSystemList().ByEPSG(32633), cs);
  EXPECT_EQ(ProjectedListCatalogue()->ByEPSG(0), nullptr);
  EXPECT_EQ(ProjectedListCatalogue()->ByEPSG(-5), nullptr);
}

TEST(CsProjectedList, AddRejectsDuplicatesAndMissingComponents)
{
  TGIS_CSProjectedCoordinateSystemList *list = ProjectedListCatalogue();
  ASSERT_NE(EnsureRow(32633), nullptr);
  const int32_t count = list->Count();
  const TGIS_CSProjParameters p = Utm33North();
  EXPECT_THROW(list->Add(32633, QStringLiteral("Again"), 4326, 9001, 9807, p), Exception);
  EXPECT_THROW(list->Add(-1, QStringLiteral("No_geogcs"), 1, 9001, 9807, p), EGIS_Exception);
  EXPECT_THROW(list->Add(-1, QStringLiteral("No_method"), 4326, 9001, 1, p), EGIS_Exception);
  EXPECT_THROW(list->Add(-1, QStringLiteral("No_unit"), 4326, 1, 9807, p), EGIS_Exception);
  EXPECT_EQ(list->Count(), count);
  EXPECT_THROW(list->Fix(424242, QStringLiteral("Nowhere"), 4326, 9001, 9807, p, false, 0), Exception);
}

TEST(CsProjectedList, FalseOriginOfTheEntryFormatIsInTheSystemsUnit)
{
  // NAD83 / Arizona East (ft): 700000 international feet of false easting.
  const TGIS_CSProjectedCoordinateSystem *feet = EnsureRow(2222);
  ASSERT_NE(feet, nullptr);
  EXPECT_NEAR(feet->ProjectionParams().GetFalseEasting(), 213360, 1e-9);

  // The internal add keeps metres; Fix takes the system's unit again.
  TGIS_CSProjectedCoordinateSystemList *list = ProjectedListCatalogue();
  TGIS_CSProjParameters p = Utm33North();
  p.FalseEasting = 152400;  // 500000 ft
  TGIS_CSProjectedCoordinateSystem *metric =
      list->AddInMetres(-1, QStringLiteral("Feet_In_Metres"), 4326, 9002, 9807, p, false, 0);
  EXPECT_EQ(metric->ProjectionParams().GetFalseEasting(), 152400);
  p.FalseEasting = 250000;
  TGIS_CSProjectedCoordinateSystem *fixed =
      list->Fix(metric->EPSG(), QStringLiteral("Feet_In_Metres"), 4326, 9002, 9807, p, false, 0);
  EXPECT_EQ(fixed, metric);
  EXPECT_NEAR(metric->ProjectionParams().GetFalseEasting(), 76200, 1e-9);
  // The projected coordinates come out in feet: the false origin sits at 250000 ft.
  TGIS_Point3D origin{15 * Deg, 0, 0, 0};
  metric->FromWGS3D_Ref(origin);
  EXPECT_NEAR(origin.X, 250000, 1e-6);
}

TEST(CsProjectedList, PrepareFindsByNameWithinTheTolerance)
{
  TGIS_CSProjectedCoordinateSystemList *list = ProjectedListCatalogue();
  TGIS_CSProjectedCoordinateSystem *utm = EnsureRow(32633);
  ASSERT_NE(utm, nullptr);
  const int32_t count = list->Count();
  TGIS_CSProjParameters p = Utm33North();
  EXPECT_EQ(list->Prepare(-1, QStringLiteral("WGS_84_UTM_zone_33N"), 4326, 9001, 9807, p), utm);
  EXPECT_EQ(list->Prepare(-1, QStringLiteral("PCS_WGS_84_UTM_zone_33N"), 4326, 9001, 9807, p), utm);
  // An alias code of a component counts as its master: 9122 is the degree, 810062 Gauss-Kruger.
  EXPECT_EQ(list->Prepare(-1, QStringLiteral("WGS_84_UTM_zone_33N"), 4326, 9001, 810062, p), utm);
  p.FalseEasting = 500000.009;
  EXPECT_EQ(list->Prepare(-1, QStringLiteral("WGS_84_UTM_zone_33N"), 4326, 9001, 9807, p), utm);
  EXPECT_EQ(list->Count(), count);

  // 2 cm off: no system matches, so a new one is made under a numbered name.
  p.FalseEasting = 500000.02;
  TGIS_CSProjectedCoordinateSystem *other = list->Prepare(-1, QStringLiteral("WGS_84_UTM_zone_33N"), 4326, 9001, 9807, p);
  EXPECT_NE(other, utm);
  EXPECT_GT(other->EPSG(), GIS_CS_AUTO_EPSG_BASE);
  EXPECT_EQ(other->WKT(), QStringLiteral("WGS_84_UTM_zone_33N_1"));
  EXPECT_EQ(other->ProjectionParams().GetFalseEasting(), 500000.02);
  EXPECT_EQ(list->Count(), count + 1);
  // A NaN where the class takes a value never matches.
  p.FalseEasting = std::nan("");
  p.ScaleFactor = 0.9996;
  EXPECT_NE(list->Prepare(-1, QStringLiteral("WGS_84_UTM_zone_33N"), 4326, 9001, 9807, p), utm);
}

TEST(CsProjectedList, PrepareWalksAndAddsCustomSystemsOnce)
{
  TGIS_CSProjectedCoordinateSystemList *list = ProjectedListCatalogue();
  ASSERT_NE(EnsureRow(26718), nullptr);
  const int32_t count = list->Count();
  // 104000 is an alias of NAD27 (4267) in the geographic catalogue.
  const TGIS_CSProjParameters nad27 = TGIS_CSProjectedCoordinateSystemList::DefaultParamsForUTM(18);
  EXPECT_EQ(ProjectedListCodeOf(list->Prepare(-1, QStringLiteral("NAD27_UTM_zone_18N"), 104000, 9001, 9807, nad27)), 26718);
  // Another name, the same definition: the walk finds it.
  EXPECT_EQ(ProjectedListCodeOf(list->Prepare(-1, QStringLiteral("Zone_18_on_NAD_1927"), 4267, 9001, 9807, nad27)), 26718);
  // The code's system is returned when nothing matches and the code exists.
  TGIS_CSProjParameters odd = nad27;
  odd.CentralMeridian = 1.2345;
  EXPECT_EQ(ProjectedListCodeOf(list->Prepare(26718, QString(), 4267, 9001, 9807, odd)), 26718);
  EXPECT_EQ(list->Count(), count);

  TGIS_CSProjectedCoordinateSystem *custom = list->Prepare(-1, QString(), 4267, 9001, 9807, odd);
  EXPECT_EQ(custom->WKT(), QStringLiteral("Custom_PCS"));
  EXPECT_GT(custom->EPSG(), GIS_CS_AUTO_EPSG_BASE);
  EXPECT_EQ(list->Count(), count + 1);
  EXPECT_EQ(list->Prepare(-1, QString(), 4267, 9001, 9807, odd), custom);
  EXPECT_EQ(list->Count(), count + 1);
}

TEST(CsProjectedList, PrepareComparesLongitudesFromThePrimeMeridian)
{
  // NTF (Paris) counts from the Paris meridian, 2.33722917 degrees east of Greenwich.
  TGIS_CSProjectedCoordinateSystemList *list = ProjectedListCatalogue();
  TGIS_CSProjParameters p = TGIS_CSProjectedCoordinateSystemList::DefaultParams(9807);
  p.CentralMeridian = 1 * Deg;
  TGIS_CSProjectedCoordinateSystem *paris = list->Prepare(-1, QStringLiteral("Paris_TM"), 4807, 9001, 9807, p);
  EXPECT_NEAR(paris->ProjectionParams().GetCentralMeridian(), (1 + 2.33722917) * Deg, 1e-12);
  EXPECT_EQ(list->Prepare(-1, QString(), 4807, 9001, 9807, p), paris);
}
