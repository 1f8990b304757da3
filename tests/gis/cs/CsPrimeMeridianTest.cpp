#include "gis/cs/GisCsPrimeMeridian.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

TEST(CsPrimeMeridian, BuiltInTable)
{
  TGIS_CSPrimeMeridianList meridians(nullptr);
  ASSERT_EQ(meridians.Count(), 14);  // 13 meridians and one alias
  EXPECT_EQ(meridians.GetItem(0)->WKT(), QStringLiteral("Greenwich"));
  EXPECT_EQ(meridians.GetItem(0)->Longitude(), 0.0);
  EXPECT_EQ(meridians.ByEPSG(8908)->Longitude(), 1.8641463708519235);
  EXPECT_EQ(meridians.ByWKT(QStringLiteral("oslo"))->Longitude(), 0.187150201250297);
  EXPECT_NEAR(meridians.ByEPSG(8903)->Longitude() * 180 / M_PI, 2.33722917, 1e-8);

  const TGIS_CSPrimeMeridian *paris = meridians.ByEPSG(8903);
  EXPECT_EQ(meridians.ByEPSG(8914), paris);
  EXPECT_EQ(meridians.ByWKT(QStringLiteral("Paris_RGS")), paris);
  // The alias keeps its own code; it is a plain entry, which the typed access does not give.
  EXPECT_EQ(meridians.TGIS_CSAbstractList::GetItem(13)->EPSG(), 8914);
  EXPECT_EQ(meridians.GetItem(13), nullptr);
}

TEST(CsPrimeMeridian, Prepare)
{
  TGIS_CSPrimeMeridianList meridians(nullptr);
  const TGIS_CSPrimeMeridian *paris = meridians.ByEPSG(8903);
  EXPECT_EQ(meridians.Prepare(8903, QStringLiteral("Paris"), 0.04079234439015428), paris);
  EXPECT_EQ(meridians.Prepare(0, QStringLiteral("Anything"), 0.04079234439015428), paris);

  // Found by name but with another longitude, which no meridian has: a numbered new one.
  const TGIS_CSPrimeMeridian *paris1 = meridians.Prepare(0, QStringLiteral("Paris"), 0.0408);
  EXPECT_EQ(paris1->WKT(), QStringLiteral("Paris_1"));
  EXPECT_GT(paris1->EPSG(), 7000000);
  EXPECT_EQ(paris1->Longitude(), 0.0408);

  // Greenwich sits at position 0, which the search by value never examines.
  const TGIS_CSPrimeMeridian *primem = meridians.Prepare(0, QStringLiteral("PRIMEM"), 0);
  EXPECT_EQ(primem->WKT(), QStringLiteral("PRIMEM"));
  EXPECT_NE(primem->EPSG(), 8901);

  EXPECT_EQ(meridians.Prepare(0, QString(), 0.5)->WKT(), QStringLiteral("Custom_Meridian"));
  EXPECT_EQ(meridians.Prepare(0, QString(), 0.6)->WKT(), QStringLiteral("Custom_Meridian_1"));
  // A code that exists is returned whatever the longitude.
  EXPECT_EQ(meridians.Prepare(8906, QString(), 3.0)->WKT(), QStringLiteral("Rome"));
}

TEST(CsPrimeMeridian, DuplicatesAreRefused)
{
  TGIS_CSPrimeMeridianList meridians(nullptr);
  EXPECT_THROW(meridians.Add(8901, QStringLiteral("Elsewhere"), 1), Exception);
  EXPECT_THROW(meridians.Add(9999, QStringLiteral("LISBON"), 1), Exception);
  EXPECT_EQ(meridians.Count(), 14);
}
