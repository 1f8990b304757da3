#include "services/voxCoordinateSystemUtils.h"

#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsUnknown.h"

#include <gtest/gtest.h>

TEST(CoordinateSystemUtils, CatalogueSystemsKeepTheirCodeAndOthersTheirWKT)
{
  int epsg = -1;
  QString wkt = QStringLiteral("stale");

  GetCoordinateSystemEPSGAndWKT(nullptr, epsg, wkt);
  EXPECT_EQ(epsg, 0);
  EXPECT_TRUE(wkt.isEmpty());

  GetCoordinateSystemEPSGAndWKT(GisCSUnknownCoordinateSystemInstance(), epsg, wkt);
  EXPECT_EQ(epsg, 0);
  EXPECT_TRUE(wkt.isEmpty());

  const TGIS_CSCoordinateSystem *wgs84 = GisCSGeographicCoordinateSystemListInstance()->ByEPSG(4326);
  ASSERT_NE(wgs84, nullptr);
  wkt = QStringLiteral("stale");
  GetCoordinateSystemEPSGAndWKT(wgs84, epsg, wkt);
  EXPECT_EQ(epsg, 4326);
  EXPECT_TRUE(wkt.isEmpty());

  // A system made at run time is kept by its text.
  for (const int code : {6999999, 7000000}) {
    const TGIS_CSGeographicCoordinateSystem made(code, QStringLiteral("Made_GCS"), 6326, 8901, 9122);
    GetCoordinateSystemEPSGAndWKT(&made, epsg, wkt);
    EXPECT_EQ(epsg, code == 6999999 ? code : 0);
    EXPECT_EQ(wkt, code == 6999999 ? QString() : made.FullWKT());
  }
  EXPECT_TRUE(wkt.startsWith(QStringLiteral("GEOGCS[")));
}
