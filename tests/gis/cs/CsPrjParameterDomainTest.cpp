// .prj texts whose parameters name no value (a polar stereographic without a latitude of true
// scale, as ESRI writes UPS) and texts whose parameters are out of their domain.

#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsProjectedList.h"
#include "gis/cs/GisCsProjections.h"
#include "tests/gis/cs/CsPrjRefusal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// UPS in the form ESRI writes it: the plain stereographic with a polar latitude of origin and the
// scale factor, and no standard parallel.
QString EsriUpsText(int _pole)
{
  return QStringLiteral(
             "PROJCS[\"UPS\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
             "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
             "PROJECTION[\"Stereographic\"],PARAMETER[\"False_Easting\",2000000.0],"
             "PARAMETER[\"False_Northing\",2000000.0],PARAMETER[\"Central_Meridian\",0.0],"
             "PARAMETER[\"Scale_Factor\",0.994],PARAMETER[\"Latitude_Of_Origin\",%1],UNIT[\"Meter\",1.0]]")
      .arg(_pole * 90);
}

// From WGS 84 degrees (the geographic unit of both systems compared).
TGIS_Point ToProjected(TGIS_CSCoordinateSystem &_cs, double _lon, double _lat)
{
  return _cs.FromGeocs(TGIS_Point{_lon, _lat});
}

QString LineOfLatitude(double _lat)
{
  return QStringLiteral("PROJCS[\"Conic\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
                        "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
                        "PROJECTION[\"Equidistant_Conic\"],PARAMETER[\"False_Easting\",0.0],"
                        "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",10.0],"
                        "PARAMETER[\"Standard_Parallel_1\",%1],PARAMETER[\"Standard_Parallel_2\",60.0],"
                        "PARAMETER[\"Latitude_Of_Origin\",40.0],UNIT[\"Meter\",1.0]]")
      .arg(_lat);
}

} // namespace

// Without a latitude of true scale the polar stereographic has its true scale, times the scale
// factor, at the pole, as EPSG's UPS systems: the ESRI form lands within a millimetre of them.
TEST(CsPrjParameterDomain, EsriFormOfUpsReadsAsEpsgUps)
{
  struct
  {
    int Pole;
    int32_t Epsg;
    double Lat;
  } cases[] = {{1, 32661, 70}, {1, 32661, 87.5}, {-1, 32761, -80}, {-1, 32761, -65}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Epsg);
    TGIS_CSCoordinateSystem *read = TGIS_CSFactory::ByWKT(EsriUpsText(c.Pole));
    ASSERT_NE(read->EPSG(), 0);
    TGIS_CSProjectedCoordinateSystem *ups = GisCSProjectedCoordinateSystemListInstance()->ByEPSG(c.Epsg);
    ASSERT_NE(ups, nullptr);
    for (const double lon : {-150.0, -20.0, 0.0, 45.0, 120.0}) {
      const TGIS_Point ours = ToProjected(*read, lon, c.Lat);
      const TGIS_Point epsg = ToProjected(*ups, lon, c.Lat);
      EXPECT_NEAR(ours.X, epsg.X, 0.001) << lon;
      EXPECT_NEAR(ours.Y, epsg.Y, 0.001) << lon;
    }
  }
  // The point of UPS South at 80 degrees south that the equator-scaled form put at 70.3.
  TGIS_CSCoordinateSystem *south = TGIS_CSFactory::ByWKT(EsriUpsText(-1));
  const TGIS_Point back = south->ToGeocs(TGIS_Point{2963843.96, 2556475.57});
  EXPECT_NEAR(back.Y, -80, 1e-6);
}

// A latitude beyond a pole, or a cone whose standard parallel is a pole, names no system: the text
// gives the unknown system, and a .prj says which parameter in the log, as for an unknown method.
TEST(CsPrjParameterDomain, ParametersOutOfTheirDomainGiveNoSystemAndAreNamedInTheLog)
{
  EXPECT_NE(TGIS_CSFactory::ByWKT(LineOfLatitude(35))->EPSG(), 0);
  EXPECT_NE(TGIS_CSFactory::ByWKT(LineOfLatitude(90))->EPSG(), 0);  // a pole is a latitude
  const QString lambert = QString(LineOfLatitude(90)).replace(QStringLiteral("Equidistant_Conic"),
                                                              QStringLiteral("Lambert_Conformal_Conic"));
  struct
  {
    const char *File;
    QString Text;
    const char *Parameter;
  } cases[] = {
      {"parallel91.prj", LineOfLatitude(91), "\"Standard_Parallel_1\" (91)"},
      {"parallel-95.prj", LineOfLatitude(-95.5), "\"Standard_Parallel_1\" (-95.5)"},
      {"lambertpole.prj", lambert, "\"Standard_Parallel_1\" (90)"},
      {"origin91.prj",
       QString(LineOfLatitude(35)).replace(QStringLiteral("\"Latitude_Of_Origin\",40.0"),
                                           QStringLiteral("\"Latitude_Of_Origin\",91.0")),
       "\"Latitude_Of_Origin\" (91)"},
  };
  QTemporaryDir dir;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.File);
    EXPECT_EQ(TGIS_CSFactory::ByWKT(c.Text)->EPSG(), 0);
    const QString path = dir.filePath(QString::fromLatin1(c.File));
    const TCsPrjReading reading = CsReadPrjFile(path, c.Text);
    EXPECT_EQ(reading.Epsg, 0);
    ASSERT_EQ(reading.Log.size(), 1);
    const QString message = reading.Log[0];
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromLatin1(c.Parameter))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("error 101"))) << message.toStdString();
  }
}

// A datum written under its ESRI name (shared by several datums) reads back as the datum it names,
// its transformation with it, not as the bare datum of its ellipsoid.
TEST(CsPrjParameterDomain, EsriDatumNamesReadBackAsTheirDatum)
{
  TGIS_CSProjectedCoordinateSystem *sad69 = GisCSProjectedCoordinateSystemListInstance()->ByEPSG(29101);
  ASSERT_NE(sad69, nullptr);
  const QString text = sad69->FullWKT();
  EXPECT_TRUE(text.contains(QStringLiteral("DATUM[\"D_South_American_1969\""))) << text.toStdString();
  // Without its AUTHORITY and under another name the text is a system of its own, on the same datum.
  QString custom = text.left(text.lastIndexOf(QStringLiteral(",AUTHORITY"))) + QLatin1Char(']');
  custom.replace(QStringLiteral("PROJCS[\""), QStringLiteral("PROJCS[\"Own_"));
  auto *read = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(TGIS_CSFactory::ByWKT(custom));
  ASSERT_NE(read, nullptr) << custom.toStdString();
  EXPECT_EQ(read->Geocs()->Datum(), sad69->Geocs()->Datum()) << read->Geocs()->Datum()->WKT().toStdString();
}
