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
  for (const Case &c : {Case{GisEsriDatumsMapInstance(), 267, 1024, 6903},
                        Case{GisEsriGeocsMapInstance(), 452, 3819, 5561},
                        Case{GisEsriProjcsMapInstance(), 3112, 2007, 32766}}) {
    ASSERT_EQ(c.Map->Count(), c.Count);
    EXPECT_EQ(c.Map->GetItem(0)->EPSG(), c.First);
    EXPECT_EQ(c.Map->GetItem(c.Count - 1)->EPSG(), c.Last);
    for (int32_t i = 0; i < c.Count; ++i) {
      const TGIS_CSAbstract *entry = c.Map->GetItem(i);
      EXPECT_EQ(entry->MasterEPSG(), 0);
      if (i > 0) {
        EXPECT_GT(entry->EPSG(), c.Map->GetItem(i - 1)->EPSG());
      }
    }
  }
  EXPECT_EQ(GisEsriDatumsMapInstance(), GisEsriDatumsMapInstance());
}

TEST(CsEsriNames, Rows)
{
  const T_esriDatumsMap &datums = *GisEsriDatumsMapInstance();
  const T_esriGeocsMap &geocs = *GisEsriGeocsMapInstance();
  const T_esriProjcsMap &projcs = *GisEsriProjcsMapInstance();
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
      {&datums, 6618, "D_South_American_1969"}, // PROJ's ESRI name: the catalogue's is its own
      {&datums, 6291, ""},                      // its catalogue name is EPSG's, written as it is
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
      {&projcs, 2007, "St_Vincent_1945_British_West_Indies_Grid"},
      {&projcs, 32766, "WGS_1984_TM_36_SE"},
      {&projcs, 3857, "WGS_1984_Web_Mercator_Auxiliary_Sphere"},
      {&projcs, 3785, "WGS_1984_Web_Mercator"},
      {&projcs, 2227, "NAD_1983_StatePlane_California_III_FIPS_0403_Feet"},
      {&projcs, 32633, "WGS_1984_UTM_Zone_33N"},
      {&projcs, 2214, "Douala_1948_AEF_West"},  // the name of 3119, whose catalogue name it is
      {&projcs, 3119, "Douala_1948_AEF_West"},
      {&projcs, 2291, "NAD_1983_CSRS_Prince_Edward_Island"},  // one name under three codes
      {&projcs, 2292, "NAD_1983_CSRS_Prince_Edward_Island"},
      {&projcs, 2954, "NAD_1983_CSRS_Prince_Edward_Island"},
      {&projcs, 3845, "SWEREF99_RT90_7_5_gon_V_emulation"},   // equal to the catalogue name
      {&projcs, 3353, "Mhast_Onshore_UTM_Zone_32S"},          // the catalogue writes "onshore"
      {&projcs, 31466, "DHDN_3_Degree_Gauss_Zone_2"},         // the catalogue name of 31462
      {&projcs, 3584, "NAD_1983_NSRS2007_StatePlane_Massachusetts_Isl_FIPS_2002_FtUS"},  // 63 characters
      {&projcs, 2065, "S-JTSK_Ferro_Krovak"},
  };
  for (const Row &r : rows)
    EXPECT_EQ(NameOf(*r.Map, r.Epsg), QString::fromUtf8(r.Name)) << r.Epsg;

  // No rows: WGS 84's datum and others, the kernel's own codes, codes of 0 and below.
  for (const int32_t code : {6326, 6267, 6269, 6322, 6277, 906002, 0, -1})
    EXPECT_EQ(datums.ByEPSG(code), nullptr) << code;
  for (const int32_t code : {4055, 4197, 37002, 104101, 0, -4326})
    EXPECT_EQ(geocs.ByEPSG(code), nullptr) << code;
  // Catalogue codes without a row: the first seven of the catalogue, systems PROJ knows no ESRI name
  // of, the ESRI codes of the catalogue.
  for (const int32_t code : {2000, 2001, 2006, 2046, 2577, 2694, 29902, 32401, 6050, 102100, 0, -3857})
    EXPECT_EQ(projcs.ByEPSG(code), nullptr) << code;
  // The name index keeps the first of the codes that share a name.
  EXPECT_EQ(geocs.ByWKT(QStringLiteral("GCS_LKS_1994"))->EPSG(), 4126);
  EXPECT_EQ(projcs.ByWKT(QStringLiteral("NAD_1983_CSRS_Prince_Edward_Island"))->EPSG(), 2291);
  EXPECT_EQ(projcs.ByWKT(QStringLiteral("Douala_1948_AEF_West"))->EPSG(), 2214);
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
  EXPECT_EQ(map.Count(), 267);
  EXPECT_THROW(map.Add(6258, QStringLiteral("D_Again")), Exception);
  EXPECT_EQ(map.Add(6326, QStringLiteral("D_WGS_1984"))->WKT(), QStringLiteral("D_WGS_1984"));
  map.Init();
  EXPECT_EQ(map.Count(), 267);
  EXPECT_EQ(map.ByEPSG(6326), nullptr);
}
