#include "CsCatalogueRows.h"

#include "gis/core/GisException.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/cs/GisCsUnknown.h"
#include "tests/support/NumericConstants.h"

#include <QByteArray>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {


const QString EsriWgs84Text = QStringLiteral(
    R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],)"
    R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])");

TGIS_CSCoordinateSystem *Unknown()
{
  return GisCSUnknownCoordinateSystemInstance();
}

const TGIS_CSProjectedCoordinateSystem *ProjectedFromFactory(const QString &_text)
{
  return dynamic_cast<const TGIS_CSProjectedCoordinateSystem *>(TGIS_CSFactory::ByWKT(_text));
}

// The code and the authority text the factory gives a text.
void ExpectResolves(const QString &_text, int32_t _code, const QString &_authority)
{
  EXPECT_EQ(TGIS_CSFactory::ByWKT(_text)->EPSG(), _code) << _text.toStdString();
  EXPECT_EQ(TGIS_CSFactory::Authority(_text), _authority) << _text.toStdString();
}

QString WriteFile(const QTemporaryDir &_dir, const QString &_name, const QByteArray &_bytes)
{
  const QString path = _dir.filePath(_name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(_bytes);
  return path;
}

} // namespace

TEST(CsFactory, ByEPSG)
{
  ASSERT_NE(EnsureRow(32633), nullptr);
  EXPECT_EQ(TGIS_CSFactory::ByEPSG(0), Unknown());
  EXPECT_EQ(TGIS_CSFactory::ByEPSG(-4326), Unknown());
  EXPECT_EQ(TGIS_CSFactory::ByEPSG(4326), GisCSGeographicCoordinateSystemListInstance()->ByEPSG(4326));
  EXPECT_EQ(TGIS_CSFactory::ByEPSG(32633), GisCSProjectedCoordinateSystemListInstance()->ByEPSG(32633));
  EXPECT_EQ(TGIS_CSFactory::ByEPSG(104000)->EPSG(), 4267);  // an alias gives its master
  EXPECT_EQ(TGIS_CSFactory::ByEPSG(424242), Unknown());
}

TEST(CsFactory, NothingGivesTheUnknownSystem)
{
  const QString texts[] = {QString(), QStringLiteral("   \r\n\t"), QStringLiteral("UNKNOWN"), QStringLiteral("EPSG:abc"),
                           QStringLiteral("EPSG:424242"), QStringLiteral("EPSG:0"), QStringLiteral("AUTO:42001,9999,-100,45"),
                           QStringLiteral("AUTO:49999,-100,45"), QStringLiteral("AUTO:"),
                           QStringLiteral("urn:ogc:def:crs:FOO::4326"), QStringLiteral("urn:ogc:def:crs:OGC:1.3:NOTHING"),
                           QStringLiteral("GEOGCS[\"cut"), QStringLiteral("Not a system at all")};
  for (const QString &text : texts)
    ExpectResolves(text, 0, QString());
  EXPECT_EQ(TGIS_CSFactory::ByWKT(QStringLiteral("UNKNOWN")), Unknown());
}

TEST(CsFactory, EpsgReferences)
{
  ExpectResolves(QStringLiteral("epsg:4326"), 4326, QStringLiteral("EPSG:4326"));
  ExpectResolves(QStringLiteral("  EPSG:4258 "), 4258, QStringLiteral("EPSG:4258"));
  ExpectResolves(QStringLiteral("EPSGA:4326"), 4326, QStringLiteral("EPSG:4326"));

  // At most eight characters make the code.
  TGIS_CSProjectedCoordinateSystemList *catalogue = GisCSProjectedCoordinateSystemListInstance();
  if (!catalogue->ByEPSG(12345678))
    catalogue->Add(12345678, QStringLiteral("Eight_Digit_Code"), 4326, 9001, 9807,
                   TGIS_CSProjectedCoordinateSystemList::DefaultParamsForUTM(31));
  ExpectResolves(QStringLiteral("EPSG:123456789"), 12345678, QStringLiteral("TMP:12345678"));

  // An alias code keeps its own code in the authority text: 900913 is a web-map code of 3785.
  ExpectResolves(QStringLiteral("EPSG:900913"), 3785, QStringLiteral("EPSG:900913"));
}

TEST(CsFactory, CatalogueNamesAndWkt)
{
  ASSERT_NE(EnsureRow(32633), nullptr);
  ExpectResolves(QStringLiteral("WGS_84_UTM_zone_33N"), 32633, QStringLiteral("EPSG:32633"));
  ExpectResolves(QStringLiteral("crs84"), 4326, QStringLiteral("EPSG:4326"));
  ExpectResolves(EsriWgs84Text, 4326, QStringLiteral("EPSG:4326"));
  // A definition of its own joins the catalogue with an automatic code, once.
  const QString custom = QStringLiteral(R"(PROJCS["Factory_Own_System",%1,PROJECTION["Transverse_Mercator"],)"
                                        R"(PARAMETER["Central_Meridian",-33.25],UNIT["Meter",1]])").arg(EsriWgs84Text);
  TGIS_CSCoordinateSystem *cs = TGIS_CSFactory::ByWKT(custom);
  EXPECT_GE(cs->EPSG(), GIS_CS_AUTO_EPSG_BASE);
  EXPECT_EQ(TGIS_CSFactory::Authority(custom), QStringLiteral("TMP:%1").arg(cs->EPSG()));
  EXPECT_EQ(TGIS_CSFactory::ByWKT(custom), cs);
  // A PROJCS that cannot be resolved does not fall back to its geographic system.
  ExpectResolves(QStringLiteral(R"(PROJCS["P",%1,PROJECTION["No_Such_Method"]])").arg(EsriWgs84Text), 0, QString());
}

TEST(CsFactory, AutoReferences)
{
  const QString zone = QStringLiteral("AUTO:42001,9001,-100,45");
  const TGIS_CSProjectedCoordinateSystem *cs = ProjectedFromFactory(zone);
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(cs->ProjectionEPSG(), 9807);
  EXPECT_NEAR(cs->ProjectionParams().GetCentralMeridian(), -99 * Deg, 1e-15);
  EXPECT_EQ(cs->ProjectionParams().GetScaleFactor(), 0.9996);
  EXPECT_EQ(cs->ProjectionParams().GetFalseEasting(), 500000);
  EXPECT_EQ(cs->ProjectionParams().GetFalseNorthing(), 0);
  // A catalogue that holds UTM zone 14N on WGS 84 gives that system; otherwise the system is new.
  if (!GisCSProjectedCoordinateSystemListInstance()->ByEPSG(32614)) {
    EXPECT_TRUE(cs->WKT().startsWith(QStringLiteral("AUTO_Transverse_Mercator_WGS_84"))) << cs->WKT().toStdString();
  }
  EXPECT_EQ(TGIS_CSFactory::Authority(zone), zone);
  EXPECT_EQ(ProjectedFromFactory(zone), cs);

  const TGIS_CSProjectedCoordinateSystem *south = ProjectedFromFactory(QStringLiteral("AUTO:42001,9001,-100,-45"));
  ASSERT_NE(south, nullptr);
  EXPECT_EQ(south->ProjectionParams().GetFalseNorthing(), 10000000);

  // 42002: the central meridian is the longitude; three values are id, lon, lat in metres; the
  // authority is the text in capitals.
  const QString meridian = QStringLiteral("auto:42002,-100.5,12");
  const TGIS_CSProjectedCoordinateSystem *tm = ProjectedFromFactory(meridian);
  ASSERT_NE(tm, nullptr);
  EXPECT_NEAR(tm->ProjectionParams().GetCentralMeridian(), -100.5 * Deg, 1e-15);
  EXPECT_EQ(tm->Units()->EPSG(), 9001);
  EXPECT_EQ(TGIS_CSFactory::Authority(meridian), QStringLiteral("AUTO:42002,-100.5,12"));
  // In feet, the false easting stays 500000 metres.
  const TGIS_CSProjectedCoordinateSystem *feet = ProjectedFromFactory(QStringLiteral("AUTO:42002,9002,-100.5,12"));
  ASSERT_NE(feet, nullptr);
  EXPECT_EQ(feet->Units()->EPSG(), 9002);
  EXPECT_EQ(feet->ProjectionParams().GetFalseEasting(), 500000);
}

TEST(CsFactory, UrnReferences)
{
  ExpectResolves(QStringLiteral("urn:ogc:def:crs:EPSG::4326"), 4326, QStringLiteral("EPSG:4326"));
  ExpectResolves(QStringLiteral("urn:ogc:def:crs:EPSG:6.3:4326"), 4326, QStringLiteral("EPSG:4326"));
  ExpectResolves(QStringLiteral("urn:x-ogc:def:crs:EPSG:4258"), 4258, QStringLiteral("EPSG:4258"));
  ExpectResolves(QStringLiteral("URN:OPENGIS:DEF:CRS:EPSG::4269"), 4269, QStringLiteral("EPSG:4269"));
  ExpectResolves(QStringLiteral("urn:ogc:def:crs:OGC:1.3:CRS84"), 4326, QStringLiteral("OGC:CRS84"));
  // An OGC AUTO name: AUTO42001:99:8888 reads as AUTO:42001,99,8888.
  const TGIS_CSProjectedCoordinateSystem *cs = ProjectedFromFactory(QStringLiteral("urn:ogc:def:crs:OGC:1.3:AUTO42001:99:8888"));
  ASSERT_NE(cs, nullptr);
  EXPECT_NEAR(cs->ProjectionParams().GetCentralMeridian(), 99 * Deg, 1e-15);
  EXPECT_EQ(TGIS_CSFactory::Authority(QStringLiteral("urn:ogc:def:crs:OGC:1.3:AUTO42001:99:8888")),
            QStringLiteral("AUTO:42001,99,8888"));
  // A URN does not reach for an address.
  ExpectResolves(QStringLiteral("urn:ogc:def:crs:OGC:1.3:http://127.0.0.1:9/x"), 0, QString());
}

TEST(CsFactory, PrjFiles)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A missing file: the unknown system, nothing read.
  EXPECT_EQ(TGIS_CSFactory::ByWKTFile(dir.filePath(QStringLiteral("missing.prj"))), Unknown());

  // Lines joined with CR LF; byte-order marks select the encoding.
  const QString text = QStringLiteral("GEOGCS[\"GCS_WGS_1984\",\nDATUM[\"D_WGS_1984\",\rSPHEROID[\"WGS_1984\",6378137.0,"
                                      "298.257223563]],\r\nPRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]");
  EXPECT_EQ(TGIS_CSFactory::ByWKTFile(WriteFile(dir, QStringLiteral("ansi.prj"), text.toLatin1()))->EPSG(), 4326);
  EXPECT_EQ(TGIS_CSFactory::ByWKTFile(WriteFile(dir, QStringLiteral("utf8.prj"), "\xEF\xBB\xBF" + text.toUtf8()))->EPSG(),
            4326);
  QStringEncoder utf16(QStringConverter::Utf16LE);
  const QByteArray wide = QByteArray("\xFF\xFE", 2) + QByteArray(utf16.encode(text));
  EXPECT_EQ(TGIS_CSFactory::ByWKTFile(WriteFile(dir, QStringLiteral("utf16.prj"), wide))->EPSG(), 4326);

  // Larger than 1 MiB: not read.
  QByteArray huge = text.toLatin1();
  huge.append(QByteArray(1024 * 1024, ' '));
  EXPECT_EQ(TGIS_CSFactory::ByWKTFile(WriteFile(dir, QStringLiteral("huge.prj"), huge)), Unknown());

  // A file that exists but cannot be read raises.
  EXPECT_THROW(TGIS_CSFactory::ByWKTFile(QStringLiteral("/proc/self/mem")), EGIS_Exception);
}

// Lambert's conformal cone through two parallels is the same cone whichever parallel is named first:
// ESRI's .prj of EPSG 31287 (MGI / Austria Lambert) names 46 and 49, the EPSG dataset 49 and 46. The
// text is identified with its code in either order, by its name or by its definition alone; other
// parallels stay a system of their own.
TEST(CsFactory, LambertParallelsAreComparedAsASet)
{
  ASSERT_NE(GisCSProjectedCoordinateSystemListInstance()->ByEPSG(31287), nullptr);
  const QString austria = QStringLiteral(
      R"(PROJCS["%1",GEOGCS["GCS_MGI",DATUM["D_MGI",SPHEROID["Bessel_1841",6377397.155,299.1528128]],)"
      R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],PROJECTION["Lambert_Conformal_Conic"],)"
      R"(PARAMETER["False_Easting",400000.0],PARAMETER["False_Northing",400000.0],)"
      R"(PARAMETER["Central_Meridian",13.33333333333333],PARAMETER["Standard_Parallel_1",%2],)"
      R"(PARAMETER["Standard_Parallel_2",%3],PARAMETER["Latitude_Of_Origin",47.5],UNIT["Meter",1.0]])");
  for (const QString &name : {QStringLiteral("MGI_Austria_Lambert"), QStringLiteral("Austria_Lambert_Of_A_Prj")}) {
    SCOPED_TRACE(name.toStdString());
    ExpectResolves(austria.arg(name, QStringLiteral("49.0"), QStringLiteral("46.0")), 31287,
                   QStringLiteral("EPSG:31287"));
    ExpectResolves(austria.arg(name, QStringLiteral("46.0"), QStringLiteral("49.0")), 31287,
                   QStringLiteral("EPSG:31287"));
    // One parallel moved: no system of the catalogue.
    EXPECT_GE(TGIS_CSFactory::ByWKT(austria.arg(name, QStringLiteral("46.0"), QStringLiteral("48.0")))->EPSG(),
              GIS_CS_AUTO_EPSG_BASE);
  }
}
