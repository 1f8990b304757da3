#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEsriNames.h"
#include "gis/cs/GisCsGeographicList.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

QString NameOf(const T_esriNamesMap &_map, int32_t _epsg)
{
  const TGIS_CSAbstract *entry = _map.ByEPSG(_epsg);
  return entry ? entry->WKT() : QString();
}

} // namespace

TEST(CsEsriNames, SizesAndEnds)
{
  struct Case
  {
    const T_esriNamesMap *Map;
    int32_t Count;
    int32_t First;
    int32_t Last;
  };
  for (const Case &c : {Case{GisEsriDatumsMapInstance(), 264, 1024, 6903},
                        Case{GisEsriGeocsMapInstance(), 452, 3819, 5561}}) {
    ASSERT_EQ(c.Map->Count(), c.Count);
    EXPECT_EQ(c.Map->GetItem(0)->EPSG(), c.First);
    EXPECT_EQ(c.Map->GetItem(c.Count - 1)->EPSG(), c.Last);
    for (int32_t i = 0; i < c.Count; ++i) {
      const TGIS_CSAbstract *entry = c.Map->GetItem(i);
      EXPECT_EQ(entry->MasterEPSG(), 0);
      if (i > 0)
        EXPECT_GT(entry->EPSG(), c.Map->GetItem(i - 1)->EPSG());
    }
  }
  // The projected systems' names come with the projected catalogue.
  EXPECT_EQ(GisEsriProjcsMapInstance()->Count(), 0);
  EXPECT_EQ(GisEsriDatumsMapInstance(), GisEsriDatumsMapInstance());
}

TEST(CsEsriNames, Rows)
{
  const T_esriDatumsMap &datums = *GisEsriDatumsMapInstance();
  const T_esriGeocsMap &geocs = *GisEsriGeocsMapInstance();
  struct Row
  {
    const T_esriNamesMap *Map;
    int32_t Epsg;
    const char *Name;
  };
  const Row rows[] = {
      {&datums, 1024, "D_Hungarian_Datum_1909"},
      {&datums, 6903, "D_Madrid_1870"},
      {&datums, 6001, "D_Airy_1830"},           // an alias of the datum catalogue
      {&datums, 6258, "D_ETRS_1989"},           // the chosen one of several aliases
      {&datums, 6647, "D_ITRF_1988"},
      {&datums, 6653, "D_ITRF_1994"},
      {&datums, 6230, "D_European_1950"},
      {&datums, 6704, "D_Mhast_Onshore"},       // the catalogue writes "Mhast_onshore"
      {&datums, 1063, "D_Marco_Geodesico_Nacional"},
      {&datums, 6753, "D_fk89"},
      {&datums, 6706, "D_Egypt_Gulf_of_Suez_S-650_TL"},
      {&datums, 6701, "D_Institut_Geographique_du_Congo_Belge_1955"},
      {&geocs, 3819, "GCS_HD1909"},
      {&geocs, 5561, "GCS_Ukraine_2000"},
      {&geocs, 3821, "GCS_TWD_1967"},
      {&geocs, 4326, "GCS_WGS_1984"},
      {&geocs, 4267, "GCS_North_American_1927"},
      {&geocs, 4269, "GCS_North_American_1983"},
      {&geocs, 4052, "GCS_Sphere_Clarke_1866_Authalic"},
      {&geocs, 4258, "GCS_ETRS_1989"},
      {&geocs, 4230, "GCS_European_1950"},
      {&geocs, 4016, "GCS_Everest_def_1967"},
      {&geocs, 4704, "GCS_Mhast_Onshore"},
      {&geocs, 4705, "GCS_Mhast_Offshore"},
      {&geocs, 4753, "GCS_fk89"},
      {&geocs, 4749, "GCS_RGNC_1991-93"},
      {&geocs, 4490, "GCS_China_Geodetic_Coordinate_System_2000"},
      {&geocs, 4126, "GCS_LKS_1994"},  // one name under two codes
      {&geocs, 4669, "GCS_LKS_1994"},
      {&geocs, 4140, "GCS_North_American_1983_CSRS"},
      {&geocs, 4617, "GCS_North_American_1983_CSRS"},
  };
  for (const Row &r : rows)
    EXPECT_EQ(NameOf(*r.Map, r.Epsg), QString::fromUtf8(r.Name)) << r.Epsg;

  // No rows: WGS 84's datum and others, the kernel's own codes, codes of 0 and below.
  for (const int32_t code : {6326, 6267, 6269, 6322, 6277, 906002, 0, -1})
    EXPECT_EQ(datums.ByEPSG(code), nullptr) << code;
  for (const int32_t code : {4055, 4197, 37002, 104101, 0, -4326})
    EXPECT_EQ(geocs.ByEPSG(code), nullptr) << code;
  // The name index keeps the first of two codes.
  EXPECT_EQ(geocs.ByWKT(QStringLiteral("GCS_LKS_1994"))->EPSG(), 4126);
}

TEST(CsEsriNames, EveryCodeIsAnEntryOfItsCatalogue)
{
  const T_esriDatumsMap &datums = *GisEsriDatumsMapInstance();
  for (int32_t i = 0; i < datums.Count(); ++i)
    EXPECT_NE(GisCSDatumListInstance()->ByEPSG(datums.GetItem(i)->EPSG()), nullptr) << datums.GetItem(i)->EPSG();
  const T_esriGeocsMap &geocs = *GisEsriGeocsMapInstance();
  for (int32_t i = 0; i < geocs.Count(); ++i)
    EXPECT_NE(GisCSGeographicCoordinateSystemListInstance()->ByEPSG(geocs.GetItem(i)->EPSG()), nullptr)
        << geocs.GetItem(i)->EPSG();
}

TEST(CsEsriNames, AddKeepsCodesUnique)
{
  T_esriDatumsMap map;
  EXPECT_EQ(map.Count(), 264);
  EXPECT_THROW(map.Add(6258, QStringLiteral("D_Again")), Exception);
  EXPECT_EQ(map.Add(6326, QStringLiteral("D_WGS_1984"))->WKT(), QStringLiteral("D_WGS_1984"));
  map.Init();
  EXPECT_EQ(map.Count(), 264);
  EXPECT_EQ(map.ByEPSG(6326), nullptr);
}
