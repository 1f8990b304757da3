// Forward and inverse results against tables recorded with PROJ (see each fixture file's header
// for its command): 1e-6 m forward, 1e-9 rad inverse.

#include "ProjReferenceCases.h"

namespace {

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

class ProjAgainstReference : public ::testing::TestWithParam<TReferenceCase>
{
};

} // namespace

TEST_P(ProjAgainstReference, Forward)
{
  CheckForward(GetParam());
}

TEST_P(ProjAgainstReference, Inverse)
{
  CheckInverse(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tables, ProjAgainstReference, ::testing::ValuesIn(Cases), ReferenceCaseName);
