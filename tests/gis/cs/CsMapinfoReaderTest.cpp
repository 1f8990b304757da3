#include "CsMapinfoSupport.h"

#include "gis/core/GisException.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsMapinfoCoordSys.h"
#include "gis/cs/GisCsTransform.h"
#include "gis/cs/GisCsUnknown.h"

#include <gtest/gtest.h>

namespace {

TGIS_CSCoordinateSystem *Read(const char *_clause)
{
  return GisCSFromMapInfoCoordSys(QString::fromLatin1(_clause));
}

const TGIS_CSTransformAbstract *TransformOf(TGIS_CSCoordinateSystem *_cs)
{
  const auto *geocs = dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(_cs);
  return geocs && geocs->Datum() ? geocs->Datum()->Transform() : nullptr;
}

} // namespace

TEST(CsMapinfoReader, ClausesWithoutASystemGiveTheUnknownOne)
{
  TGIS_CSCoordinateSystem *unknown = GisCSUnknownCoordinateSystemInstance();
  for (const char *clause : {"", "   ", "CoordSys NonEarth Units \"m\" Bounds (0, 0) (100, 100)",
                             "CoordSys NonEarth Units \"m\"", "CoordSys Layout Units \"in\"", "CoordSys Earth",
                             "CoordSys Earth Projection 0, 104",
                             // a datum number the map lacks, without a custom datum's values
                             "CoordSys Earth Projection 1, 9", "CoordSys Earth Projection 1, 101",
                             // an ellipsoid number the map lacks
                             "CoordSys Earth Projection 1, 9999, 49, 1, 2, 3, 0, 0, 0, 0, 0",
                             // a projection number, or a unit, without an entry
                             "CoordSys Earth Projection 35, 104, \"m\", 0", "CoordSys Earth Projection 1012, 104",
                             "CoordSys Earth Projection 8, 104, \"furlong\", 15, 0, 0.9996, 500000, 0",
                             "CoordSys Earth Projection 8, 9, \"m\", 15, 0, 0.9996, 500000, 0"})
    EXPECT_EQ(Read(clause), unknown) << clause;
}

TEST(CsMapinfoReader, GeographicClauses)
{
  TGIS_CSGeographicCoordinateSystemList &geocs = *GisCSGeographicCoordinateSystemListInstance();
  struct Case
  {
    const char *Clause;
    int32_t Code;
  };
  for (const Case &c : {Case{"CoordSys Earth Projection 1, 104", 4326}, Case{" coordsys earth projection 1, 115", 4258},
                        Case{"CoordSys Earth Projection 1, 104 Bounds (-180, -90) (180, 90)", 4326},
                        Case{"1, 104", 4326}, Case{"1, 28", 4230},
                        // affine and bounds parts raise the number by 1000 and more
                        Case{"CoordSys Earth Projection 1001, 104", 4326}, Case{"3001, 74", 4269},
                        // no datum: WGS 84
                        Case{"CoordSys Earth Projection 1, 0", 4326}})
    EXPECT_EQ(Read(c.Clause), geocs.ByEPSG(c.Code)) << c.Clause;
}

TEST(CsMapinfoReader, CustomDatums)
{
  TGIS_CSCoordinateSystem *cs = Read("CoordSys Earth Projection 1, 9999, 28, 1, 2, 3, 0, 0, 0, 0, 0");
  auto *geocs = dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(cs);
  ASSERT_NE(geocs, nullptr);
  EXPECT_EQ(geocs->Datum()->Ellipsoid()->EPSG(), 7030);
  const TGIS_CSTransformAbstract *t = TransformOf(cs);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Method(), 9603);
  EXPECT_EQ(t->A(), 1.0);
  EXPECT_EQ(t->B(), 2.0);
  EXPECT_EQ(t->C(), 3.0);

  // GDAL reads the same clause as those shifts on the same ellipsoid.
  const QMap<QString, QString> gdal = ReadMapinfoFixture(QStringLiteral("mapinfo_gdal_read.txt"));
  const QString wkt = gdal.value(QStringLiteral("CoordSys Earth Projection 1, 9999, 28, 1, 2, 3, 0, 0, 0, 0, 0"));
  EXPECT_TRUE(wkt.contains(QStringLiteral("SPHEROID[\"WGS 84\",6378137,298.257223563]")));
  EXPECT_EQ(MapinfoWktToWgs84(wkt), (std::vector<double>{1, 2, 3, 0, 0, 0, 0}));

  // Datum 999 carries the three shifts alone; the clause without "CoordSys" reads alike.
  EXPECT_EQ(Read("CoordSys Earth Projection 1, 999, 28, 1, 2, 3"), cs);
  EXPECT_EQ(Read("1, 999, 28, 1, 2, 3"), cs);
  EXPECT_EQ(Read("1, 9999, 28, 1, 2, 3, 0, 0, 0, 0, 0"), cs);

  // Rotations (arc-seconds) or a scale (parts per million) make a coordinate-frame rotation.
  const TGIS_CSTransformAbstract *r = TransformOf(Read("CoordSys Earth Projection 1, 9999, 0, 10, 20, 30, 1.5, 0, "
                                                       "-2, 4, 0"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Method(), 9607);
  EXPECT_EQ(r->EllipsoidEPSG(), 7019);
  EXPECT_EQ(r->A(), 10.0);
  EXPECT_NEAR(r->D(), 1.5 * std::numbers::pi / 648000, 1e-15);
  EXPECT_NEAR(r->F(), -2 * std::numbers::pi / 648000, 1e-15);
  EXPECT_NEAR(r->G(), 4e-6, 1e-15);
}

TEST(CsMapinfoReader, FaultyClausesRaiseNamingTheClause)
{
  for (const char *clause :
       {"CoordSys Earth Projection", "CoordSys Earth Projection 1", "CoordSys Earth Projection x, 104",
        "CoordSys Earth Projection 1, 1.5", "CoordSys Earth Projection 1, 9999",
        "CoordSys Earth Projection 1, 9999, WGS, 1, 2, 3, 0, 0, 0, 0, 0",
        "CoordSys Earth Projection 1, 9999, 28, 1, abc, 3, 0, 0, 0, 0, 0", "8", "1, 999, 28, 1, 2, 3x"}) {
    try {
      GisCSFromMapInfoCoordSys(QString::fromLatin1(clause));
      ADD_FAILURE() << "no error for " << clause;
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().contains(QString::fromLatin1(clause))) << e.Message().toStdString();
    }
  }
}
