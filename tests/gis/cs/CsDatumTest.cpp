#include "gis/cs/GisCsDatum.h"

#include "gis/core/GisException.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsTransformList.h"
#include "gis/cs/GisCsUnits.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {


constexpr int32_t Datums = 504;
constexpr int32_t DatumAliasCount = 456;

int32_t TransformCode(const TGIS_CSDatum *_datum)
{
  return _datum->Transform() ? _datum->Transform()->EPSG() : 0;
}

TGIS_CSDatum *PrepareExWith(TGIS_CSDatumList &_list, const QString &_wkt, int32_t _ellipsoid, int32_t _method,
                            const TGIS_CSTransformParams &_p)
{
  return _list.PrepareEx(0, _wkt, _ellipsoid, _method, -1, _p[0], _p[1], _p[2], _p[3], _p[4], _p[5], _p[6], _p[7],
                         _p[8], _p[9]);
}

TGIS_CSTransformParams DatumTransformParamsOf(const TGIS_CSTransformAbstract &_t)
{
  return {_t.A(), _t.B(), _t.C(), _t.D(), _t.E(), _t.F(), _t.G(), _t.H(), _t.I(), _t.J()};
}

} // namespace

TEST(CsDatum, EveryCatalogueFillsItself)
{
  EXPECT_GT(GisCSUnitsListInstance()->Count(), 0);
  EXPECT_GT(GisCSPrimeMeridianListInstance()->Count(), 0);
  EXPECT_GT(GisCSEllipsoidListInstance()->Count(), 0);
  // Custom entries that other tests register may follow the built-in ones.
  EXPECT_GE(GisCSTransformListInstance()->Count(), 795);
  EXPECT_NE(GisCSTransformListInstance()->ByEPSG(1996), nullptr);
  EXPECT_EQ(GisCSDatumListInstance()->Count(), Datums + DatumAliasCount);
  EXPECT_EQ(TGIS_CSDatumList(nullptr).Count(), Datums + DatumAliasCount);
}

TEST(CsDatum, CatalogueOrder)
{
  const TGIS_CSDatumList *list = GisCSDatumListInstance();
  int32_t datums = 0, aliases = 0;
  for (int32_t i = 0; i < list->Count(); ++i)
    ++(list->GetItem(i) ? datums : aliases);
  EXPECT_EQ(datums, Datums);
  EXPECT_EQ(aliases, DatumAliasCount);

  EXPECT_EQ(list->GetItem(0)->EPSG(), 1024);
  EXPECT_EQ(list->GetItem(1), nullptr);  // its alias HD1909
  EXPECT_EQ(list->ByWKT(QStringLiteral("HD1909"))->EPSG(), 1024);
  // The renamed datums come after all others, in the order of their renaming, and the 168 alias
  // names added last follow them.
  const int32_t fixed[] = {6055, 6141, 6197, 6234, 6681, 6702, 6317, 6277};
  const int32_t firstFixed = list->Count() - 168 - 8;
  for (int32_t i = 0; i < 8; ++i)
    EXPECT_EQ(list->GetItem(firstFixed + i)->EPSG(), fixed[i]);
  EXPECT_EQ(list->GetItem(firstFixed - 1)->EPSG(), 906263);
  for (int32_t i = firstFixed + 8; i < list->Count(); ++i)
    EXPECT_EQ(list->GetItem(i), nullptr) << i;
}

TEST(CsDatum, SpotRows)
{
  struct TRow
  {
    int32_t Code;
    const char *Name;
    int32_t Ellipsoid, Transform;
  };
  const TRow rows[] = {
      {1024, "Hungarian_Datum_1909", 7004, 3817},
      {6001, "Not_specified_based_on_Airy_1830_ellipsoid", 7001, 0},
      {6035, "Not_specified_based_on_Authalic_Sphere", 7035, 0},
      {6047, "Not_specified_based_on_GRS_1980_Authalic_Sphere", 7048, 0},
      {6230, "European_Datum_1950", 7022, 1075},
      {6258, "European_Terrestrial_Reference_System_1989", 7019, 1149},
      {6267, "North_American_Datum_1927", 7008, 1170},
      {6269, "North_American_Datum_1983", 7019, 1188},
      {6284, "Pulkovo_1942", 7024, 1254},
      {6301, "Tokyo", 7004, 1230},
      {6322, "World_Geodetic_System_1972", 7043, 1237},
      {6326, "World_Geodetic_System_1984", 7030, 0},
      {6807, "Nouvelle_Triangulation_Francaise_Paris", 7011, 1193},
      // renamed after all additions
      {6055, "Popular_Visualisation_Datum", 7059, 901163},
      {6141, "Israel", 7019, 901166},
      {6197, "Garoua_B", 7012, 0},
      {6234, "Garoua", 7011, 0},
      {6681, "Mauritania_1999_B", 7012, 0},
      {6702, "Mauritania_1999", 7019, 15860},
      {6317, "Dealul_Piscului_1970", 7024, 15994},
      {6277, "OSGB_1936", 7001, 1314},
      // the kernel's own
      {906002, "Fischer_1960", 905002, 0},
      {906101, "Estonia_1937", 7004, 901112},
      {906207, "South_Asia_Singapore", 905004, 901150},
      {906218, "DOS_1968", 7022, 0},  // names 901118, which the transformation catalogue lacks
      {906221, "GUX_1", 7022, 901109},
      {906262, "LISBONBESSEL", 7004, 0},
      {906263, "Datum_Lisboa_Hayford", 7022, 901165},
  };
  const TGIS_CSDatumList *list = GisCSDatumListInstance();
  for (const TRow &row : rows) {
    SCOPED_TRACE(row.Code);
    const TGIS_CSDatum *d = list->ByEPSG(row.Code);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->EPSG(), row.Code);
    EXPECT_EQ(d->WKT(), QString::fromLatin1(row.Name));
    EXPECT_EQ(d->Ellipsoid()->EPSG(), row.Ellipsoid);
    EXPECT_EQ(TransformCode(d), row.Transform);
    EXPECT_EQ(d->Transform(), GisCSTransformListInstance()->ByEPSG(row.Transform));
  }
}

TEST(CsDatum, NamesAndAliases)
{
  const TGIS_CSDatumList *list = GisCSDatumListInstance();
  const std::pair<const char *, int32_t> names[] = {
      // renamed datums keep their earlier names
      {"Garoua", 6234},
      {"Garoua_A", 6234},
      {"Garoua_B", 6197},
      {"Mauritania_1999", 6702},
      {"Mauritania_1999_A", 6702},
      {"Mauritania_1999_B", 6681},
      {"Ordnance Survey of Great Britain 1936", 6277},
      {"Israel_1993", 6141},
      // EPSG names that two datums share: the later one has "_A"
      {"South_American_Datum_1969", 6291},
      {"South_American_Datum_1969_A", 6618},
      {"ST87_Ouvea_A", 6750},
      {"Reseau_de_Reference_des_Antilles_Francaises_1991_A", 6640},
      {"Egypt_Gulf_of_Suez_S-650_TL", 6706},
      // alias names
      {"ITRF88", 6647},
      {"IERS_Terrestrial_Reference_Frame_1988", 6647},
      {"Islands_Network_2004", 1060},
      {"Airy_1830", 6001},
      {"WGS_1984", 6326},
      {"OSGB36", 6277},
      {"ETRS_1989", 6258},
      {"Voirol_Unifie_1960", 6307},
      {"ISTS_073_1969", 6724},
      {"d_wgs 84", 0},
  };
  for (const auto &[name, code] : names) {
    const TGIS_CSDatum *d = list->ByWKT(QString::fromLatin1(name));
    EXPECT_EQ(d ? d->EPSG() : 0, code) << name;
  }
}

TEST(CsDatum, ConstructionAndBadInput)
{
  const TGIS_CSDatum plain(-1, QStringLiteral("Plain"), 7022, 0);
  EXPECT_GE(plain.EPSG(), GIS_CS_AUTO_EPSG_BASE);
  EXPECT_EQ(plain.Transform(), nullptr);
  // Codes the transformation catalogue does not hold give no transformation, silently.
  for (const int32_t code : {-1, 1063, 901118, 7000000})
    EXPECT_EQ(TGIS_CSDatum(-1, QStringLiteral("X"), 7022, code).Transform(), nullptr) << code;
  // An ellipsoid alias leads to its ellipsoid.
  EXPECT_EQ(TGIS_CSDatum(-1, QStringLiteral("X"), 7031, 0).Ellipsoid()->EPSG(), 7030);
  try {
    TGIS_CSDatum(-1, QStringLiteral("X"), 9999, 1314);
    FAIL() << "no error";
  } catch (const EGIS_Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("0200 Ellipsoid \"9999\" not found."));
    EXPECT_EQ(e.RefCode, 9999);
  }

  TGIS_CSDatumList list(nullptr);  // a catalogue of its own
  EXPECT_THROW(list.Add(-1, QStringLiteral("Broken"), 9999, 0), EGIS_Exception);
  EXPECT_THROW(list.Prepare(0, QStringLiteral("Broken"), 9999, -1), EGIS_Exception);
  EXPECT_THROW(list.Prepare(0, QString(), std::numeric_limits<int32_t>::min(), 0), EGIS_Exception);
  EXPECT_EQ(list.Count(), Datums + DatumAliasCount);
  EXPECT_EQ(list.ByWKT(QStringLiteral("Broken")), nullptr);
}

TEST(CsDatum, AssignTakesOverEllipsoidAndTransformation)
{
  TGIS_CSDatum d(-1, QStringLiteral("X"), 7022, 0);
  d.Assign(*GisCSDatumListInstance()->ByEPSG(6277));
  EXPECT_EQ(d.EPSG(), 6277);
  EXPECT_EQ(d.Ellipsoid()->EPSG(), 7001);
  EXPECT_EQ(TransformCode(&d), 1314);
}

TEST(CsDatum, PrepareByCodeAndName)
{
  TGIS_CSDatumList list(nullptr);  // a catalogue of its own
  EXPECT_EQ(list.Prepare(6326, QStringLiteral("whatever"), 7030, -1)->EPSG(), 6326);
  EXPECT_EQ(list.Prepare(6326, QString(), 7022, -1)->EPSG(), 6326);
  EXPECT_EQ(list.Prepare(0, QStringLiteral("D_WGS_1984"), 7030, -1)->EPSG(), 6326);
  EXPECT_EQ(list.Prepare(0, QStringLiteral("World_Geodetic_System_1984"), 7030, -1)->EPSG(), 6326);
  // Bare names find ESRI's "D_" names too.
  list.AddAlias(-1, QStringLiteral("D_Only_Esri"), 6230);
  EXPECT_EQ(list.Prepare(0, QStringLiteral("Only Esri"), 7022, -1)->EPSG(), 6230);
  EXPECT_EQ(list.Count(), Datums + DatumAliasCount + 1);
}

TEST(CsDatum, PrepareByEllipsoidAndTransformation)
{
  TGIS_CSDatumList list(nullptr);  // a catalogue of its own
  EXPECT_EQ(list.Prepare(0, QStringLiteral("xyz"), 7001, -1)->EPSG(), 6001);
  EXPECT_EQ(list.Prepare(0, QStringLiteral("xyz"), 7030, 0)->EPSG(), 6326);
  EXPECT_EQ(list.Count(), Datums + DatumAliasCount);

  // No datum carries 1133: a new one does.
  TGIS_CSDatum *d = list.Prepare(0, QStringLiteral("xyz"), 7022, 1133);
  EXPECT_GE(d->EPSG(), GIS_CS_AUTO_EPSG_BASE);
  EXPECT_EQ(d->WKT(), QStringLiteral("xyz"));
  EXPECT_EQ(d->Ellipsoid()->EPSG(), 7022);
  EXPECT_EQ(TransformCode(d), 1133);
  // European Datum 1950 carries 1075, but as its 38th variant, not its first.
  TGIS_CSDatum *other = list.Prepare(0, QStringLiteral("xyz"), 7022, 1075);
  EXPECT_NE(other->EPSG(), 6230);
  EXPECT_EQ(other->WKT(), QStringLiteral("xyz_1"));
  EXPECT_EQ(TransformCode(other), 1075);
  // Found again by name, and by its values whatever the name.
  EXPECT_EQ(list.Prepare(0, QStringLiteral("xyz"), 7022, 1133), d);
  EXPECT_EQ(list.Prepare(0, QString(), 7022, 1133), d);
  EXPECT_EQ(list.Count(), Datums + DatumAliasCount + 2);
  // A datum of the first variant is found by its values whatever the name.
  EXPECT_EQ(list.Prepare(0, QStringLiteral("abc"), 7019, 1149)->EPSG(), 6258);
}

TEST(CsDatum, PrepareResultsThatFollowTheRenaming)
{
  TGIS_CSDatumList list(nullptr);  // a catalogue of its own
  EXPECT_EQ(list.Prepare(0, QStringLiteral("Garoua"), 7011, -1)->EPSG(), 6234);
  // Garoua's ellipsoid is not 7012; the first datum whose name begins with Garoua and that stands
  // on 7012 is the renamed 6197.
  EXPECT_EQ(list.Prepare(0, QStringLiteral("Garoua"), 7012, -1)->EPSG(), 6197);
  EXPECT_EQ(list.Prepare(0, QStringLiteral("Israel"), 7019, 901166)->EPSG(), 6141);
  EXPECT_EQ(list.Prepare(0, QStringLiteral("Popular_Visualisation_Datum"), 7059, 901163)->EPSG(), 6055);
  EXPECT_EQ(list.Prepare(0, QStringLiteral("OSGB_1936"), 7001, -1)->EPSG(), 6277);
  // 1314 is the sixth variant: asking for it by code makes a new datum.
  TGIS_CSDatum *osgb = list.Prepare(0, QStringLiteral("OSGB_1936"), 7001, 1314);
  EXPECT_GE(osgb->EPSG(), GIS_CS_AUTO_EPSG_BASE);
  EXPECT_EQ(osgb->WKT(), QStringLiteral("OSGB_1936_1"));
}

TEST(CsDatum, PrepareExByParameters)
{
  TGIS_CSDatumList list(nullptr);  // a catalogue of its own
  EXPECT_EQ(PrepareExWith(list, QString(), 7030, 9606, {})->EPSG(), 6326);
  // An unknown method with all parameters 0 is no transformation either.
  EXPECT_EQ(PrepareExWith(list, QString(), 7030, 9604, {})->EPSG(), 6326);

  // The parameters of MGI's coordinate-frame transformation, given in the position-vector form.
  TGIS_CSTransformParams p = DatumTransformParamsOf(*GisCSTransformListInstance()->ByEPSG(1194));
  for (std::size_t i = 3; i < 6; ++i)
    p[i] = -p[i];
  EXPECT_EQ(PrepareExWith(list, QString(), 7004, 9606, p)->EPSG(), 6312);
  // Found by name but with other parameters: the name does not decide.
  EXPECT_EQ(PrepareExWith(list, QStringLiteral("Tokyo"), 7004, 9606, p)->EPSG(), 6312);
  EXPECT_EQ(list.Count(), Datums + DatumAliasCount);
}

TEST(CsDatum, PrepareExMakesADatumForATransformationNoDatumCarries)
{
  TGIS_CSDatumList list(nullptr);  // a catalogue of its own
  TGIS_CSTransformList *transforms = GisCSTransformListInstance();
  const int32_t transformCount = transforms->Count();
  TGIS_CSTransformParams p = DatumTransformParamsOf(*transforms->ByEPSG(1895));
  for (std::size_t i = 3; i < 6; ++i)
    p[i] = -p[i];
  TGIS_CSDatum *d = PrepareExWith(list, QString(), 7004, 9606, p);
  EXPECT_GE(d->EPSG(), GIS_CS_AUTO_EPSG_BASE);
  EXPECT_EQ(d->WKT(), QStringLiteral("Custom_Datum"));
  EXPECT_EQ(TransformCode(d), 1895);
  EXPECT_EQ(transforms->Count(), transformCount);
  // The new datum is found by its transformation afterwards.
  EXPECT_EQ(PrepareExWith(list, QString(), 7004, 9606, p), d);
  EXPECT_EQ(list.Count(), Datums + DatumAliasCount + 1);
}

TEST(CsDatum, PrepareExRegistersCustomTransformations)
{
  TGIS_CSDatumList list(nullptr);  // a catalogue of its own
  TGIS_CSTransformList *transforms = GisCSTransformListInstance();
  const int32_t transformCount = transforms->Count();
  const TGIS_CSTransformParams p{100.5, -20.25, 30, 1e-6, -2e-6, 3e-6, 4e-6};
  TGIS_CSDatum *d = PrepareExWith(list, QStringLiteral("My Datum"), 7022, 9606, p);
  EXPECT_EQ(d->WKT(), QStringLiteral("My_Datum"));
  ASSERT_NE(d->Transform(), nullptr);
  EXPECT_EQ(d->Transform()->WKT(), QStringLiteral("My_Datum_to_WGS_84"));
  EXPECT_EQ(d->Transform()->Method(), 9606);
  EXPECT_EQ(d->Transform()->AreaEPSG(), -1);
  EXPECT_EQ(DatumTransformParamsOf(*d->Transform()), p);
  EXPECT_EQ(transforms->Count(), transformCount + 1);
  EXPECT_EQ(PrepareExWith(list, QString(), 7022, 9606, p), d);

  // No kind for the method: a datum without a transformation, here the one of the ellipsoid.
  TGIS_CSDatum *none = PrepareExWith(list, QStringLiteral("Odd"), 7022, 9604, {1, 2, 3});
  EXPECT_EQ(none->EPSG(), 6022);
  EXPECT_EQ(none->Transform(), nullptr);
  EXPECT_EQ(transforms->Count(), transformCount + 1);
  // An ellipsoid the catalogue lacks: the kernel's error, nothing registered.
  EXPECT_THROW(PrepareExWith(list, QStringLiteral("Odd2"), 9999, 9603, {1, 2, 3}), EGIS_Exception);
  EXPECT_EQ(transforms->Count(), transformCount + 1);
  EXPECT_EQ(list.Count(), Datums + DatumAliasCount + 1);
}

TEST(CsDatum, OSGB1936ToWGS84)
{
  const TGIS_CSDatum *osgb = GisCSDatumListInstance()->ByWKT(QStringLiteral("OSGB_1936"));
  const TGIS_Point w = osgb->ToWGS({-0.12 * Deg, 51.5 * Deg});
  // cs2cs +proj=longlat +ellps=airy +towgs84=446.448,-125.157,542.06,0.15,0.247,0.842,-20.489
  //   +to +proj=longlat +datum=WGS84: -0.121606885616 51.500511301179
  EXPECT_NEAR(w.X / Deg, -0.121606885616, 1e-7);
  EXPECT_NEAR(w.Y / Deg, 51.500511301179, 1e-7);
  EXPECT_NEAR(w.X / Deg, -0.121606886, 1e-9);
  EXPECT_NEAR(w.Y / Deg, 51.5005113, 1e-7);
  // Back within the error of two closed-form geocentric-to-geodetic steps.
  const TGIS_Point back = osgb->FromWGS(w);
  EXPECT_NEAR(back.X / Deg, -0.12, 1e-7);
  EXPECT_NEAR(back.Y / Deg, 51.5, 1e-7);
}

TEST(CsDatum, DefaultTransformationsAgreeWithProj)
{
  struct TCase
  {
    int32_t Datum;
    double Lon, Lat, WLon, WLat;
  };
  const TCase cases[] = {
      // 1075, geocentric translations: cs2cs +ellps=intl +towgs84=-89.05,-87.03,-124.56
      {6230, 10, 50, 9.999020264753, 49.999178804345},
      // 1194, coordinate frame: cct cart (bessel), helmert +convention=coordinate_frame +x=601.705
      //   +y=84.263 +z=485.227 +rx=-4.7354 +ry=-1.3145 +rz=-5.393 +s=-2.3887, inverse cart (WGS84)
      {6312, 16.37, 48.21, 16.368787140705, 48.209493013983},
      // 1112, position vector with rotations in microradians: cs2cs +ellps=bessel
      //   +towgs84=593.16,26.15,478.54,-1.3043980082260127,-0.10329741496854587,-1.1445015304232635,4.0775
      {6289, 5.39, 52.16, 5.389713037936, 52.159002885656},
      // 1079, Molodensky-Badekas: cct cart (intl), molobadekas +x=-265.983 +y=76.918 +z=20.182
      //   +rx=0.4099 +ry=2.9332 +rz=-2.6881 +s=0.43 +px=4098647.674 +py=442843.139 +pz=4851251.093
      //   +convention=coordinate_frame, inverse cart (WGS84)
      {6181, 6.13, 49.61, 6.131453743110, 49.611060731836},
      // 1447, geographic offsets: cct +proj=geogoffset +dlat=-18 +dlon=4.4
      {6600, -63.05, 18.22, -63.048777777778, 18.215},
  };
  for (const TCase &c : cases) {
    const TGIS_CSDatum *d = GisCSDatumListInstance()->ByEPSG(c.Datum);
    const TGIS_Point w = d->ToWGS({c.Lon * Deg, c.Lat * Deg});
    EXPECT_NEAR(w.X / Deg, c.WLon, 1e-7) << c.Datum;
    EXPECT_NEAR(w.Y / Deg, c.WLat, 1e-7) << c.Datum;
  }
}

TEST(CsDatum, PointsNearThePolesAndTheAntimeridianStay)
{
  const TGIS_CSDatum *osgb = GisCSDatumListInstance()->ByEPSG(6277);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TGIS_Point3D still[] = {
      {3.1414, 0.9, 10, 2}, {-3.1414, 0.9, 10, 2}, {0.1, 1.5706, 10, 2}, {0.1, -1.5706, 10, 2},
      {3.1413017653811277, 0.9, 10, 2}, {0.1, 1.570505438586231, 10, 2}, {nan, 0.9, 10, 2},
  };
  for (const TGIS_Point3D &p : still) {
    for (const TGIS_Point3D &q : {osgb->ToWGS3D(p), osgb->FromWGS3D(p)}) {
      EXPECT_TRUE(q.X == p.X || (std::isnan(q.X) && std::isnan(p.X))) << p.X << " " << p.Y;
      EXPECT_EQ(q.Y, p.Y);
      EXPECT_EQ(q.Z, p.Z);
      EXPECT_EQ(q.M, p.M);
    }
  }
  // One step inside the limits the point moves.
  const TGIS_Point3D inside{3.1413, 1.5705, 10, 2};
  EXPECT_NE(osgb->ToWGS3D(inside).Y, inside.Y);
  EXPECT_NE(osgb->FromWGS3D(inside).Y, inside.Y);
}

TEST(CsDatum, DatumsWithoutTransformationLeavePointsAsTheyAre)
{
  const TGIS_CSDatum *wgs = GisCSDatumListInstance()->ByEPSG(6326);
  const TGIS_Point3D p{0.3, 0.8, 120, 1};
  const TGIS_Point3D q = wgs->ToWGS3D(p);
  EXPECT_EQ(q.X, p.X);
  EXPECT_EQ(q.Y, p.Y);
  EXPECT_EQ(q.Z, p.Z);
}

TEST(CsDatum, PlanePointsGoThroughAtHeightZero)
{
  const TGIS_CSDatum *osgb = GisCSDatumListInstance()->ByEPSG(6277);
  const TGIS_Point w = osgb->ToWGS({0.01, 0.9});
  const TGIS_Point3D flat = osgb->ToWGS3D({0.01, 0.9, 0, 0});
  EXPECT_EQ(w.X, flat.X);
  EXPECT_EQ(w.Y, flat.Y);
  EXPECT_NE(w.Y, osgb->ToWGS3D({0.01, 0.9, 5000, 0}).Y);
  EXPECT_NEAR(w.Y - 0.9, 51.5005113 * Deg - 51.5 * Deg, 30 * ArcSecond);
}
