// Forward and inverse results against tables recorded with PROJ (see each fixture file's header
// for its command): 1e-6 m forward, 1e-9 rad inverse.

#include "ProjFixtures.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsProjList.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TReferenceCase
{
  const char *Table;
  int32_t Code;   // looked up in the projection list; aliases included on purpose
  int32_t Datum;  // whose ellipsoid matches the PROJ command's
  std::function<void(TGIS_CSProjAbstract &)> Setup;
};

const TReferenceCase Cases[] = {
    {"tm_wgs84", 9807, 6030,
     [](TGIS_CSProjAbstract &p) {
       p.SetCentralMeridian(15 * Deg);
       p.SetScaleFactor(0.9996);
       p.SetFalseEasting(500000);
     }},
    {"tm_airy_origin", 810062, 6277,  // Gauss_Kruger, OSGB 1936 on Airy 1830
     [](TGIS_CSProjAbstract &p) {
       p.SetCentralMeridian(-2 * Deg);
       p.SetLatitudeOfOrigin(49 * Deg);
       p.SetScaleFactor(0.9996012717);
       p.SetFalseEasting(400000);
       p.SetFalseNorthing(-100000);
     }},
    {"tm_sphere", 9807, 6035, [](TGIS_CSProjAbstract &p) { p.SetCentralMeridian(10 * Deg); }},
    {"tm_sphere_origin", 9807, 6035,
     [](TGIS_CSProjAbstract &p) {
       p.SetCentralMeridian(-2 * Deg);
       p.SetLatitudeOfOrigin(49 * Deg);
       p.SetScaleFactor(0.9996);
       p.SetFalseEasting(400000);
       p.SetFalseNorthing(-100000);
     }},
    {"tm_south_oriented", 9808, 6030,
     [](TGIS_CSProjAbstract &p) {
       p.SetCentralMeridian(29 * Deg);
       p.SetFalseEasting(1000);
       p.SetFalseNorthing(2000);
     }},
    {"tm_south_oriented_sphere", 9808, 6035,
     [](TGIS_CSProjAbstract &p) {
       p.SetCentralMeridian(29 * Deg);
       p.SetLatitudeOfOrigin(-25 * Deg);
       p.SetFalseEasting(1000);
       p.SetFalseNorthing(2000);
     }},
    {"utm33n", 810063, 6030, [](TGIS_CSProjAbstract &p) { p.SetZone(33); }},
    {"utm33s", 810063, 6030, [](TGIS_CSProjAbstract &p) { p.SetZone(-33); }},
    {"utm_zone1_international", 810063, 6230, [](TGIS_CSProjAbstract &p) { p.SetZone(1); }},
    {"mercator_1sp", 9804, 6030,
     [](TGIS_CSProjAbstract &p) {
       p.SetCentralMeridian(10 * Deg);
       p.SetScaleFactor(0.9996);
       p.SetFalseEasting(150000);
       p.SetFalseNorthing(-250000);
     }},
    {"mercator_2sp", 810033, 6230,  // ED50 on the International 1924 ellipsoid
     [](TGIS_CSProjAbstract &p) {
       p.SetCentralMeridian(-60 * Deg);
       p.SetStandardParallel_1(30 * Deg);
     }},
    {"web_mercator", 1024, 6030, [](TGIS_CSProjAbstract &) {}},
    {"miller", 810034, 6030, [](TGIS_CSProjAbstract &) {}},
};

std::unique_ptr<TGIS_CSProjAbstract> Make(const TReferenceCase &_case)
{
  const TGIS_CSProjAbstract *prototype = GisCSProjListInstance()->ByEPSG(_case.Code);
  if (!prototype)
    return nullptr;
  std::unique_ptr<TGIS_CSProjAbstract> proj = prototype->CreateCopy();
  _case.Setup(*proj);
  proj->SetDatum(GisCSDatumListInstance()->ByEPSG(_case.Datum));
  return proj;
}

class ProjAgainstReference : public ::testing::TestWithParam<TReferenceCase>
{
};

} // namespace

TEST_P(ProjAgainstReference, Forward)
{
  const TReferenceCase &c = GetParam();
  const auto rows = ReadProjFixture(QString::fromLatin1(c.Table) + QStringLiteral("_forward"));
  ASSERT_GE(rows.size(), 20u) << c.Table;
  const auto proj = Make(c);
  ASSERT_NE(proj, nullptr);
  for (const TProjFixtureRow &row : rows) {
    TGIS_Point3D p{row.Lon * Deg, row.Lat * Deg, 0, 0};
    proj->Project3D_Ref(p);
    EXPECT_EQ(proj->Error(), 0) << row.Lon << " " << row.Lat;
    EXPECT_NEAR(p.X, row.E, 1e-6) << row.Lon << " " << row.Lat;
    EXPECT_NEAR(p.Y, row.N, 1e-6) << row.Lon << " " << row.Lat;
  }
}

TEST_P(ProjAgainstReference, Inverse)
{
  const TReferenceCase &c = GetParam();
  const auto rows = ReadProjFixture(QString::fromLatin1(c.Table) + QStringLiteral("_inverse"));
  ASSERT_GE(rows.size(), 20u) << c.Table;
  const auto proj = Make(c);
  ASSERT_NE(proj, nullptr);
  for (const TProjFixtureRow &row : rows) {
    TGIS_Point3D p{row.E, row.N, 0, 0};
    proj->Unproject3D_Ref(p);
    EXPECT_EQ(proj->Error(), 0) << row.E << " " << row.N;
    EXPECT_NEAR(p.X, row.Lon * Deg, 1e-9) << row.E << " " << row.N;
    EXPECT_NEAR(p.Y, row.Lat * Deg, 1e-9) << row.E << " " << row.N;
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, ProjAgainstReference, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TReferenceCase> &info) {
                           return std::string(info.param.Table);
                         });
