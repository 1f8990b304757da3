#include "gis/core/GisException.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsTransform.h"
#include "gis/cs/GisCsUnits.h"
#include "tests/support/NumericConstants.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numbers>

namespace {


TGIS_CSGeographicCoordinateSystem *GeographicByEpsg(int32_t _epsg)
{
  return GisCSGeographicCoordinateSystemListInstance()->ByEPSG(_epsg);
}

QByteArray GeographicWktFixture(const QString &_name)
{
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/cs/") + _name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << _name.toStdString();
  return file.readAll();
}

} // namespace

TEST(CsGeographicCoordinateSystem, Construction)
{
  const TGIS_CSGeographicCoordinateSystem shortForm(-1, QStringLiteral("My (own) system"), 6326, 8901, 9122);
  EXPECT_GT(shortForm.EPSG(), 7000000);
  EXPECT_EQ(shortForm.WKT(), QStringLiteral("My_own_system"));
  EXPECT_TRUE(shortForm.ReversedCoordinates());
  EXPECT_EQ(shortForm.Datum(), GisCSDatumListInstance()->ByEPSG(6326));
  EXPECT_EQ(shortForm.PrimeMeridian()->EPSG(), 8901);
  EXPECT_EQ(shortForm.Units()->EPSG(), 9122);

  TGIS_CSGeographicCoordinateSystem full(4807, QStringLiteral("NTF (Paris)"), 6807, 8903, 9105, false, 1347);
  EXPECT_FALSE(full.ReversedCoordinates());

  TGIS_CSGeographicCoordinateSystem copy(-1, QStringLiteral("Copy"), 6326, 8901, 9122);
  copy.Assign(full);
  EXPECT_EQ(copy.EPSG(), 4807);
  EXPECT_EQ(copy.Units()->EPSG(), 9105);
  EXPECT_EQ(copy.PrimeMeridian()->EPSG(), 8903);
  EXPECT_FALSE(copy.ReversedCoordinates());
}

TEST(CsGeographicCoordinateSystem, MissingComponentsRaiseDatumFirstThenMeridianThenUnit)
{
  struct Case
  {
    int32_t Datum, Meridian, Units;
    const char *Message;
  };
  for (const Case &c : {Case{1, 2, 3, "0203 Datum \"1\" not found."},
                        Case{6326, 2, 3, "0202 Prime Meridian \"2\" not found."},
                        Case{6326, 8901, 3, "0201 Units \"3\" not found."},
                        Case{-6326, 8901, 9122, "0203 Datum \"-6326\" not found."}}) {
    try {
      TGIS_CSGeographicCoordinateSystem(-1, QStringLiteral("Bad"), c.Datum, c.Meridian, c.Units);
      ADD_FAILURE() << c.Message;
    } catch (const EGIS_Exception &e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
    }
  }
}

TEST(CsGeographicCoordinateSystem, PrimeMeridianAndUnitsToThePivot)
{
  TGIS_CSPrimeMeridian *tenEast = GisCSPrimeMeridianListInstance()->Add(-1, QStringLiteral("Ten_East"), 10 * Deg);
  // WGS 84's datum has no shift, so only meridian and unit act.
  TGIS_CSGeographicCoordinateSystem cs(-1, QStringLiteral("Ten"), 6326, tenEast->EPSG(), 9122);

  const TGIS_Point pivot = cs.ToWGS({0, 45});
  EXPECT_NEAR(pivot.X, 10 * Deg, 1e-15);
  EXPECT_NEAR(pivot.Y, 45 * Deg, 1e-15);
  const TGIS_Point back = cs.FromWGS(pivot);
  EXPECT_NEAR(back.X, 0, 1e-12);
  EXPECT_NEAR(back.Y, 45, 1e-12);

  const TGIS_Extent e = cs.ExtentToWGS({-10, -20, 10, 20});
  EXPECT_NEAR(e.XMin, 0, 1e-15);
  EXPECT_NEAR(e.XMax, 20 * Deg, 1e-15);
  EXPECT_NEAR(e.YMax, 20 * Deg, 1e-15);
  const TGIS_Extent own = cs.ExtentFromWGS(e);
  EXPECT_NEAR(own.XMin, -10, 1e-12);
  EXPECT_NEAR(own.YMin, -20, 1e-12);

  // The validity extent is the globe in the system's units, moved by the meridian.
  const TGIS_Extent validity = cs.ValidityExtent();
  EXPECT_NEAR(validity.XMin, -190, 1e-12);
  EXPECT_NEAR(validity.XMax, 170, 1e-12);
  EXPECT_NEAR(validity.YMin, -90, 1e-12);

  // Grads on the Paris meridian: 0 grad is 2.33722917 degrees east of Greenwich.
  const TGIS_Point paris = GeographicByEpsg(4807)->ToWGS({0, 50});
  EXPECT_NEAR(paris.X / Deg, 2.33722917, 0.01);
  EXPECT_NEAR(paris.Y / Deg, 45, 0.01);
}

TEST(CsGeographicCoordinateSystem, GeogcsText)
{
  // The system and datum under their ESRI names where the maps have them; a catalogue datum is
  // named, with no TOWGS84 clause, as ESRI's texts name it.
  EXPECT_EQ(GeographicByEpsg(4326)->FullWKT(),
            QStringLiteral("GEOGCS[\"GCS_WGS_1984\",DATUM[\"World_Geodetic_System_1984\",SPHEROID[\"WGS_1984\",6378137,"
                           "298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]"));
  EXPECT_EQ(GeographicByEpsg(4258)->FullWKT(),
            QStringLiteral("GEOGCS[\"GCS_ETRS_1989\",DATUM[\"D_ETRS_1989\",SPHEROID[\"GRS_1980\",6378137,"
                           "298.257222101]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]"));
  // Grads, the Paris meridian in degrees; the datum's geocentric translations stay with its name.
  EXPECT_EQ(GeographicByEpsg(4807)->FullWKT(),
            QStringLiteral("GEOGCS[\"GCS_NTF_Paris\",DATUM[\"Nouvelle_Triangulation_Francaise_Paris\",SPHEROID["
                           "\"Clarke_1880_IGN\",6378249.2,293.46602]],PRIMEM[\"Paris\","
                           "2.33722917],UNIT[\"Grad\",0.015707963267949]]"));
  // Without a row in either map: own names (the ESRI system 37002 and its datum).
  EXPECT_TRUE(GeographicByEpsg(37002)->FullWKT().startsWith(QStringLiteral("GEOGCS[\"Fischer_1960\",DATUM[\"Fischer_1960\",")));
  // An automatic code has no row; its datum keeps the ESRI name.
  const TGIS_CSGeographicCoordinateSystem own(-1, QStringLiteral("ETRS89"), 6258, 8901, 9122);
  EXPECT_TRUE(own.FullWKT().startsWith(QStringLiteral("GEOGCS[\"ETRS89\",DATUM[\"D_ETRS_1989\",")));
}

TEST(CsGeographicCoordinateSystem, ToWGS84Clauses)
{
  // A datum made anew (an automatic code, as the WKT reader makes them from a TOWGS84) has no name
  // readers know: it writes its transformation, here the transformation of the catalogue datum of
  // each system.
  struct Case
  {
    int32_t Epsg;
    const char *Clause;  // empty: no clause at all
  };
  const Case cases[] = {
      {4230, ",TOWGS84[-89.05,-87.03,-124.56,0,0,0,0]"},  // geocentric translations
      // position vector: the rotations in arc-seconds as they are
      {4277, ",TOWGS84[446.448,-125.157,542.06,0.15,0.246999999999999,0.841999999999999,-20.489]"},
      // coordinate frame: the rotations negated
      {4314, ",TOWGS84[582,105,414,1.04,0.350000000000001,-3.08,8.3]"},
      {4162, ""},  // Molodensky-Badekas
      {4600, ""},  // geographic offsets
      {4055, ""},  // geographic offsets of the visualisation datum
  };
  for (const Case &c : cases) {
    const TGIS_CSDatum *catalogue = GeographicByEpsg(c.Epsg)->Datum();
    ASSERT_EQ(GeographicByEpsg(c.Epsg)->FullWKT().contains(QStringLiteral("TOWGS84")), false) << c.Epsg;
    const TGIS_CSDatum *made =
        GisCSDatumListInstance()->Add(-1, QStringLiteral("Made_%1").arg(c.Epsg), catalogue->Ellipsoid()->EPSG(),
                                      catalogue->Transform() ? catalogue->Transform()->EPSG() : 0);
    ASSERT_GE(made->EPSG(), GIS_CS_AUTO_EPSG_BASE);
    const TGIS_CSGeographicCoordinateSystem own(-1, QStringLiteral("Made"), made->EPSG(), 8901, 9122);
    const QString wkt = own.FullWKT();
    const QString clause = QString::fromUtf8(c.Clause);
    if (clause.isEmpty())
      EXPECT_FALSE(wkt.contains(QStringLiteral("TOWGS84"))) << c.Epsg;
    else
      EXPECT_TRUE(wkt.contains(clause + QStringLiteral("],PRIMEM"))) << c.Epsg << " " << wkt.toStdString();
  }
}

TEST(CsGeographicCoordinateSystem, PrjFilesAsProjIdentifiesThem)
{
  // tests/fixtures/cs/README.txt records PROJ's identification of these texts.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const int32_t code : {4326, 4258}) {
    const QString name = QStringLiteral("geogcs_%1.prj").arg(code);
    GeographicByEpsg(code)->SaveAsWKTFile(dir.filePath(name));
    QFile written(dir.filePath(name));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), GeographicWktFixture(name)) << code;
  }
}
