#include "gis/core/GisException.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/cs/GisCsUnknown.h"

#include "tests/gis/cs/CsProjectedSystems.h"
#include "tests/support/NumericConstants.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double MetresPerDegree = 111320;

TGIS_CSGeographicCoordinateSystem *GeographicBaseByEpsg(int32_t _epsg)
{
  return GisCSGeographicCoordinateSystemListInstance()->ByEPSG(_epsg);
}

QByteArray ProjectedWktFixture(const QString &_name)
{
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/cs/") + _name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << _name.toStdString();
  return file.readAll();
}

// NTF (Paris) in grads with a transverse Mercator whose central meridian is the Paris meridian and
// whose origin lies at 52 grads north.
std::unique_ptr<TGIS_CSProjectedCoordinateSystem> MakeParisGrads()
{
  TGIS_CSProjParameters p = TransverseMercatorParameters(0, 600000, 2200000, 0.99987742);
  p.LatitudeOfOrigin = 46.8 * Deg;
  return std::make_unique<TGIS_CSProjectedCoordinateSystem>(-1, QStringLiteral("NTF (Paris) TM"), 4807, 9001, 9807,
                                                            p);
}

} // namespace

TEST(CsProjectedCoordinateSystem, Construction)
{
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  EXPECT_EQ(utm->EPSG(), 32633);
  EXPECT_EQ(utm->WKT(), QStringLiteral("WGS_84_UTM_zone_33N"));
  EXPECT_EQ(utm->Geocs(), GeographicBaseByEpsg(4326));
  EXPECT_EQ(utm->Units()->EPSG(), 9001);
  EXPECT_EQ(utm->ProjectionEPSG(), 9807);
  EXPECT_EQ(utm->ProjectionParamsSet(), GisCSProjListInstance()->ByEPSG(9807)->ParametersSet());
  EXPECT_DOUBLE_EQ(utm->ProjectionParams().GetCentralMeridian(), 15 * Deg);
  EXPECT_FALSE(utm->ReversedCoordinates());
  EXPECT_EQ(utm->ValidityExtentWGS().XMin, utm->Projection()->ValidityExtentWGS().XMin);

  // The full form with its axis order; an alias method code is kept as given, the projection object
  // is the master's.
  TGIS_CSProjectedCoordinateSystem reversed(-1, QStringLiteral("Gauss Kruger"), 4326, 9001, 810062,
                                            TransverseMercatorParameters(9, 3500000, 0, 1), true, 1234);
  EXPECT_GT(reversed.EPSG(), 7000000);
  EXPECT_TRUE(reversed.ReversedCoordinates());
  EXPECT_EQ(reversed.ProjectionEPSG(), 810062);
  EXPECT_EQ(reversed.Projection()->EPSG(), 9807);

  // Longitudes are kept relative to Greenwich; the projection works with them so.
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> paris = MakeParisGrads();
  const double parisMeridian = 0.04079234439015428;
  EXPECT_DOUBLE_EQ(paris->ProjectionParams().GetCentralMeridian(), parisMeridian);
  EXPECT_DOUBLE_EQ(paris->Projection()->CentralMeridian(), parisMeridian);
}

TEST(CsProjectedCoordinateSystem, MissingComponentsRaiseGeocsFirstThenProjectionThenUnit)
{
  struct Case
  {
    int32_t Geocs, Units, Projection;
    QString Message;
  };
  std::vector<Case> cases = {{1234, 1, 1, QStringLiteral("0204 Geocs \"1234\" not found.")},
                             {4326, 1, 1, QStringLiteral("0205 Projection \"1\" not found.")},
                             {4326, 1, 9807, QStringLiteral("0201 Units \"1\" not found.")},
                             {4326, 9001, 0, QStringLiteral("0205 Projection \"0\" not found.")}};
  // A registered method whose class is not built in (while there is one) is missing as well.
  for (const TGIS_CSProjRegistration &row : GisCSProjRegistrations()) {
    if (row.Master == 0 && !GisCSProjCreate(QString::fromUtf16(row.ClassName), row.Code, QString())) {
      cases.push_back({4326, 9001, row.Code, QStringLiteral("0205 Projection \"%1\" not found.").arg(row.Code)});
      break;
    }
  }
  for (const Case &c : cases) {
    try {
      TGIS_CSProjectedCoordinateSystem(-1, QStringLiteral("Bad"), c.Geocs, c.Units, c.Projection, NoProjParameters());
      ADD_FAILURE() << c.Message.toStdString();
    } catch (const EGIS_Exception &e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST(CsProjectedCoordinateSystem, PrjFilesAsProjIdentifiesThem)
{
  // tests/fixtures/cs/README.txt records PROJ's identification of these texts.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::pair<std::unique_ptr<TGIS_CSProjectedCoordinateSystem>, const char *> systems[] = {
      {MakeUtm33N(), "projcs_32633.prj"}, {MakeWebMercator(), "projcs_3857.prj"}};
  for (const auto &[cs, name] : systems) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    cs->SaveAsWKTFile(path);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), ProjectedWktFixture(QString::fromUtf8(name))) << name;
  }
}

// The names of the PROJCS and GEOGCS clauses of a WKT text.
std::pair<QString, QString> ClauseNames(const QString &_wkt)
{
  static const QRegularExpression projcs(QStringLiteral("^PROJCS\\[\"([^\"]*)\",GEOGCS\\[\"([^\"]*)\""));
  const QRegularExpressionMatch m = projcs.match(_wkt);
  return {m.captured(1), m.captured(2)};
}

TEST(CsProjectedCoordinateSystem, EsriNamesAsProjWritesThem)
{
  // tests/fixtures/cs/README.txt records how PROJ wrote the ESRI texts.
  EXPECT_EQ(ClauseNames(MakeWebMercator()->FullWKT()),
            ClauseNames(QString::fromUtf8(ProjectedWktFixture(QStringLiteral("3857_esri.prj")))));

  // NAD83 / California zone 3 (ftUS), false origin in metres.
  ASSERT_NE(GisCSProjListInstance()->ByEPSG(9802), nullptr) << "no projection class for method 9802";
  TGIS_CSProjParameters p = NoProjParameters();
  p.CentralMeridian = -120.5 * Deg;
  p.LatitudeOfOrigin = 36.5 * Deg;
  p.FalseEasting = 2000000.0001016;
  p.FalseNorthing = 500000.0001016;
  p.StandardParallel_1 = 38.4333333333333 * Deg;
  p.StandardParallel_2 = 37.0666666666667 * Deg;
  p.ScaleFactor = 1;
  const TGIS_CSProjectedCoordinateSystem california(2227, QStringLiteral("NAD83_California_zone_3_ftUS"), 4269, 9003,
                                                    9802, p);
  EXPECT_EQ(ClauseNames(california.FullWKT()),
            ClauseNames(QString::fromUtf8(ProjectedWktFixture(QStringLiteral("2227_esri.prj")))));
}

TEST(CsProjectedCoordinateSystem, ProjcsTextUnitsMeridiansAndAuthorities)
{
  // Angles in the geographic system's grads, the central meridian relative to Paris as it was given.
  const QString paris = MakeParisGrads()->FullWKT();
  EXPECT_TRUE(paris.startsWith(QStringLiteral("PROJCS[\"NTF_Paris_TM\",GEOGCS[\"")));
  EXPECT_TRUE(paris.contains(QStringLiteral("PRIMEM[\"Paris\",2.33722917")));
  EXPECT_TRUE(paris.contains(QStringLiteral("PARAMETER[\"Central_Meridian\",0],PARAMETER[\"Latitude_Of_Origin\",52],"
                                            "PARAMETER[\"False_Easting\",600000],PARAMETER[\"False_Northing\","
                                            "2200000],PARAMETER[\"Scale_Factor\",0.99987742]")))
      << paris.toStdString();

  // The false easting, kept in metres, is written in the system's US survey feet to 4 decimals; an
  // automatic code has no authority, the unit and the projection keep theirs.
  TGIS_CSProjectedCoordinateSystem feet(-1, QStringLiteral("Feet"), 4326, 9003, 9807,
                                        TransverseMercatorParameters(-75, 500000, 0, 0.9996));
  EXPECT_TRUE(feet.FullWKT().endsWith(
      QStringLiteral("PROJECTION[\"Transverse_Mercator\",AUTHORITY[\"EPSG\",\"9807\"]],PARAMETER[\"Central_Meridian\","
                     "-75],PARAMETER[\"Latitude_Of_Origin\",0],PARAMETER[\"False_Easting\",1640416.6667],"
                     "PARAMETER[\"False_Northing\",0],PARAMETER[\"Scale_Factor\",0.9996],UNIT[\"US_Survey_Foot\","
                     "0.304800609601219,AUTHORITY[\"EPSG\",\"9003\"]]]")))
      << feet.FullWKT().toStdString();

  // The kernel's own method code has no authority; the zone is written as an integer.
  TGIS_CSProjParameters zone = NoProjParameters();
  zone.Zone = 33;
  TGIS_CSProjectedCoordinateSystem utm(102033, QStringLiteral("UTM 33"), 4326, 9001, 810063, zone);
  EXPECT_TRUE(utm.FullWKT().endsWith(
      QStringLiteral("PROJECTION[\"Universal_Transverse_Mercator\"],PARAMETER[\"Zone\",33],UNIT[\"Meter\",1,"
                     "AUTHORITY[\"EPSG\",\"9001\"]],AUTHORITY[\"EPSG\",\"102033\"]]")))
      << utm.FullWKT().toStdString();

  // A value outside the projection's parameter set is not written.
  TGIS_CSProjParameters mercator = NoProjParameters();
  mercator.LatitudeOfOrigin = 10 * Deg;
  mercator.Azimuth = 1;
  TGIS_CSProjectedCoordinateSystem web(-1, QStringLiteral("Web"), 4326, 9001, 1024, mercator);
  EXPECT_FALSE(web.FullWKT().contains(QStringLiteral("Latitude_Of_Origin")));
  EXPECT_FALSE(web.FullWKT().contains(QStringLiteral("Azimuth")));
}

TEST(CsProjectedCoordinateSystem, PointsAgreeWithProj)
{
  // PROJ 9.1.1: cs2cs -f %.9f EPSG:4326 EPSG:32633 (lat lon in), and likewise from EPSG:4258, to and
  // from EPSG:3857, and EPSG:32633 to EPSG:3857. PROJ answers the same from WGS 84 and from ETRS89.
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> web = MakeWebMercator();
  struct Case
  {
    TGIS_Point Geographic;  // degrees
    TGIS_CSProjectedCoordinateSystem *Projected;
    TGIS_Point Proj;  // metres
  };
  const Case forward[] = {
      {{16.3738, 48.2082}, utm.get(), {602065.207411001, 5340353.594303575}},
      {{18.4241, -33.9249}, utm.get(), {816557.795596646, -3759112.004430197}},
      {{16.3738, 48.2082}, web.get(), {1822723.078350903, 6141562.054323696}},
      {{-73.9857, 40.7484}, web.get(), {-8236050.449983900, 4975301.253789809}},
  };
  const Case inverse[] = {
      {{14.23453616246, 54.14567100865}, utm.get(), {450000, 6000000}},
      {{-73.98524680008, 40.74634979001}, web.get(), {-8236000, 4975000}},
  };
  for (const int32_t code : {4326, 4258}) {
    TGIS_CSGeographicCoordinateSystem *geocs = GeographicBaseByEpsg(code);
    for (const Case &c : forward) {
      const TGIS_Point p = c.Projected->FromCS(geocs, c.Geographic);
      EXPECT_EQ(c.Projected->Error(), 0);
      EXPECT_NEAR(p.X, c.Proj.X, 0.01) << code << " " << c.Geographic.X;
      EXPECT_NEAR(p.Y, c.Proj.Y, 0.01) << code << " " << c.Geographic.X;
      const TGIS_Point q = geocs->ToCS(c.Projected, c.Geographic);
      EXPECT_NEAR(q.X, c.Proj.X, 0.01);
      EXPECT_NEAR(q.Y, c.Proj.Y, 0.01);
    }
    for (const Case &c : inverse) {
      const TGIS_Point g = c.Projected->ToCS(geocs, c.Proj);
      EXPECT_EQ(c.Projected->Error(), 0);
      EXPECT_LT(std::abs(g.X - c.Geographic.X) * MetresPerDegree * std::cos(g.Y * Deg), 0.01) << code;
      EXPECT_LT(std::abs(g.Y - c.Geographic.Y) * MetresPerDegree, 0.01) << code;
      const TGIS_Point h = geocs->FromCS(c.Projected, c.Proj);
      EXPECT_LT(std::abs(h.Y - c.Geographic.Y) * MetresPerDegree, 0.01) << code;
    }
  }

  // Projected to projected through the pivot.
  const TGIS_Point p = web->FromCS(utm.get(), {602065.207411, 5340353.594304});
  EXPECT_EQ(web->Error(), 0);
  EXPECT_NEAR(p.X, 1822723.078350912, 0.01);
  EXPECT_NEAR(p.Y, 6141562.054324334, 0.01);
}

TEST(CsProjectedCoordinateSystem, UnitsHeightsAndTheGeographicSide)
{
  // A point in feet goes to metres before the projection: the false origin lies on the central
  // meridian; a height in feet comes out in metres at the pivot, and back.
  TGIS_CSProjectedCoordinateSystem feet(-1, QStringLiteral("Feet"), 4326, 9003, 9807,
                                        TransverseMercatorParameters(-75, 500000, 0, 0.9996));
  const TGIS_Point3D pivot = feet.ToWGS3D({500000 / 0.3048006096012192, 0, 1000, 7});
  EXPECT_NEAR(pivot.X, -75 * Deg, 1e-12);
  EXPECT_NEAR(pivot.Y, 0, 1e-12);
  EXPECT_NEAR(pivot.Z, 304.8006096, 1e-6);
  EXPECT_EQ(pivot.M, 7);
  EXPECT_NEAR(feet.FromWGS3D(pivot).Z, 1000, 1e-9);

  // The geographic side is in the geographic system's unit, on WGS 84, Greenwich-based.
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  const TGIS_Point g = utm->ToGeocs({602065.207411001, 5340353.594303575});
  EXPECT_NEAR(g.X, 16.3738, 1e-8);
  EXPECT_NEAR(g.Y, 48.2082, 1e-8);
  const TGIS_Point3D p = utm->FromGeocs3D({16.3738, 48.2082, 12, 3});
  EXPECT_NEAR(p.X, 602065.207411001, 0.01);
  EXPECT_EQ(p.Z, 12);
  EXPECT_EQ(p.M, 3);
  EXPECT_EQ(utm->Error(), 0);

  // Paris: the geographic side carries no prime-meridian offset, so Greenwich 2.5 degrees is 2.5
  // degrees in grads.
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> paris = MakeParisGrads();
  const TGIS_Point fromPivot = paris->FromWGS({2.5 * Deg, 48 * Deg});
  const TGIS_Point fromGeocs = paris->FromGeocs({2.5 / 0.9, 48 / 0.9});
  EXPECT_NEAR(fromGeocs.X, fromPivot.X, 1e-6);
  EXPECT_NEAR(fromGeocs.Y, fromPivot.Y, 1e-6);
}

TEST(CsProjectedCoordinateSystem, PointsOutsideTheDomainSetError100)
{
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  TGIS_CSGeographicCoordinateSystem *wgs = GeographicBaseByEpsg(4326);

  // Too far east of the zone for the inverse series, and the failure marker itself.
  for (const TGIS_Point &bad : {TGIS_Point{1e9, 0}, TGIS_Point{1.7e308, 1.7e308}}) {
    utm->ToWGS(bad);
    EXPECT_EQ(utm->Error(), 100);
    utm->ToCS(wgs, bad);
    EXPECT_EQ(utm->Error(), 100);
    wgs->FromCS(utm.get(), bad);
    EXPECT_EQ(wgs->Error(), 100);
    utm->ToGeocs(bad);
    EXPECT_EQ(utm->Error(), 100);
  }
  utm->FromWGS({NAN, 0});
  EXPECT_EQ(utm->Error(), 100);
  utm->ToCS(wgs, {NAN, 0});
  EXPECT_EQ(utm->Error(), 100);
  utm->FromGeocs({0, NAN});
  EXPECT_EQ(utm->Error(), 100);

  // The next good point clears it.
  utm->ToWGS({500000, 0});
  EXPECT_EQ(utm->Error(), 0);
  wgs->FromCS(utm.get(), {500000, 0});
  EXPECT_EQ(wgs->Error(), 0);

  // The unknown system converts nothing, so nothing fails.
  TGIS_CSUnknownCoordinateSystem *unknown = GisCSUnknownCoordinateSystemInstance();
  EXPECT_EQ(utm->FromCS(unknown, {1e9, 0}).X, 1e9);
  EXPECT_EQ(utm->Error(), 0);
}

TEST(CsProjectedCoordinateSystem, OneProjectionObjectPerSystem)
{
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  TGIS_CSProjAbstract *projection = utm->GetProjection();
  EXPECT_NE(projection, GisCSProjListInstance()->ByEPSG(9807));
  utm->FromWGS({15 * Deg, 0});
  utm->ToWGS({500000, 0});
  EXPECT_EQ(utm->GetProjection(), projection);

  // A copy takes the definition and makes its own projection object.
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> copy = MakeWebMercator();
  copy->GetProjection();
  copy->Assign(*utm);
  EXPECT_EQ(copy->EPSG(), 32633);
  EXPECT_EQ(copy->ProjectionEPSG(), 9807);
  EXPECT_EQ(copy->FullWKT(), utm->FullWKT());
  EXPECT_NE(copy->GetProjection(), projection);
  const TGIS_Point p = copy->FromWGS({16.3738 * Deg, 48.2082 * Deg});
  EXPECT_NEAR(p.X, 602065.207411001, 0.01);
  EXPECT_NEAR(p.Y, 5340353.594303575, 0.01);
}

TEST(CsProjectedCoordinateSystem, DistancesOnTheGeographicSystem)
{
  const std::unique_ptr<TGIS_CSProjectedCoordinateSystem> utm = MakeUtm33N();
  // Along the central meridian the northing is the meridian arc times the scale factor.
  EXPECT_NEAR(utm->Distance({500000, 0}, {500000, 1000000}), 1000000 / 0.9996, 0.01);
  EXPECT_EQ(utm->Error(), 0);
  // Between systems: the same place in UTM and in WGS 84 degrees.
  EXPECT_LT(utm->DistanceFromCS(utm.get(), {602065.207411001, 5340353.594303575}, GeographicBaseByEpsg(4326), {16.3738, 48.2082}),
            0.01);
  EXPECT_EQ(utm->DistanceFromCS(utm.get(), {1e9, 0}, utm.get(), {500000, 0}), GIS_CS_DISTANCE_FAILED);
  EXPECT_EQ(utm->Error(), 100);
}
