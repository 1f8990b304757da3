#include "CsMapinfoSupport.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsMapinfoCoordSys.h"
#include "gis/cs/GisCsMapinfoMaps.h"
#include "gis/cs/GisCsTransform.h"
#include "gis/cs/GisCsUnknown.h"

#include <gtest/gtest.h>

namespace {

QString ClauseOf(TGIS_CSCoordinateSystem *_cs)
{
  QString clause;
  GisCSToMapInfoCoordSys(_cs, clause);
  return clause;
}

std::string Text(TGIS_CSCoordinateSystem *_cs)
{
  return ClauseOf(_cs).toStdString();
}

void ExpectValues(const std::vector<double> &_actual, const std::vector<double> &_expected)
{
  ASSERT_EQ(_actual.size(), _expected.size());
  for (std::size_t i = 0; i < _actual.size(); ++i)
    EXPECT_NEAR(_actual[i], _expected[i], 1e-9 * std::max(1.0, std::fabs(_expected[i]))) << "value " << i;
}

// The unit code a clause's unit name stands for ("survey ft" and "survey foot" are one unit).
int32_t UnitCodeOf(const QString &_name)
{
  const TGIS_CSAbstract *entry = GisCSMapinfoUnitsMapInstance()->ByWKT(_name);
  return entry ? entry->EPSG() : 0;
}

// How our clause for a recorded system relates to the one GDAL writes.
enum TAgreement {
  Agrees,           // same numbers, values within rounding
  OtherDatum,       // the datum maps differ; the rest agrees
  OursNonEarth,     // GDAL turns the method into an equivalent one that has a number; it has none
};

struct TWriteCase
{
  const char *System;
  int32_t Code;
  TAgreement Agreement;
  int32_t OurDatum;
};

const char *const NonEarth = " CoordSys NonEarth Units \"m\"";

TGIS_CSCoordinateSystem *GeographicSystem(int32_t _code)
{
  return GisCSGeographicCoordinateSystemListInstance()->ByEPSG(_code);
}

} // namespace

TEST(CsMapinfoWriter, ClausesAgreeWithTheRecordedOnes)
{
  const QMap<QString, QString> gdal = ReadMapinfoFixture(QStringLiteral("mapinfo_gdal_write.txt"));
  ASSERT_FALSE(gdal.isEmpty());
  const TWriteCase cases[] = {
      {"EPSG:4326", 4326, Agrees, 0},       {"EPSG:4258", 4258, Agrees, 0},
      {"EPSG:32633", 32633, Agrees, 0},     {"EPSG:32733", 32733, Agrees, 0},
      {"EPSG:27700", 27700, Agrees, 0},     {"EPSG:2236", 2236, Agrees, 0},
      {"EPSG:3395", 3395, Agrees, 0},
      {"EPSG:2154", 2154, Agrees, 0},       {"EPSG:2227", 2227, Agrees, 0},
      {"EPSG:3034", 3034, Agrees, 0},       {"EPSG:5070", 5070, Agrees, 0},
      {"EPSG:3035", 3035, Agrees, 0},       {"EPSG:3575", 3575, Agrees, 0},
      {"EPSG:27200", 27200, Agrees, 0},     {"EPSG:29101", 29101, Agrees, 0},
      {"EPSG:3078", 3078, Agrees, 0},       {"EPSG:3413", 3413, Agrees, 0},
      {"EPSG:32662", 32662, Agrees, 0},     {"ESRI:54003", 54003, Agrees, 0},
      {"ESRI:54008", 54008, Agrees, 0},     {"ESRI:54009", 54009, Agrees, 0},
      {"ESRI:54010", 54010, Agrees, 0},     {"ESRI:54012", 54012, Agrees, 0},
      {"ESRI:54016", 54016, Agrees, 0},     {"ESRI:54030", 54030, Agrees, 0},
      {"ESRI:54034", 54034, Agrees, 0},     {"ESRI:102016", 102016, Agrees, 0},
      {"ESRI:102026", 102026, Agrees, 0},
      {"EPSG:32661", 32661, Agrees, 0},
      // GDAL has no number for DHDN and writes WGS 84; its numbers of the two S-JTSK datums are ours
      // the other way round, its Pulkovo 1942 number is ours of Pulkovo 1942(83), and it has no number for
      // Amersfoort.
      {"EPSG:3068", 3068, OtherDatum, 1000}, {"EPSG:3388", 3388, OtherDatum, 1018},
      {"EPSG:5513", 5513, OtherDatum, 1020}, {"EPSG:2065", 2065, OtherDatum, 146},
      {"EPSG:28992", 28992, OtherDatum, 109},
      // Oblique Mercator by centre (Swiss), Lambert with one parallel, north-oriented Krovak and the
      // popular-visualisation Mercator have no MapInfo number.
      {"EPSG:21781", 21781, OursNonEarth, 0}, {"EPSG:27572", 27572, OursNonEarth, 0},
      {"EPSG:5514", 5514, OursNonEarth, 0},   {"EPSG:3857", 3857, OursNonEarth, 0},
  };
  for (const TWriteCase &c : cases) {
    SCOPED_TRACE(c.System);
    ASSERT_TRUE(gdal.contains(QString::fromLatin1(c.System)));
    const TMapinfoClause theirs = ParseMapinfoClause(gdal.value(QString::fromLatin1(c.System)));
    std::unique_ptr<TGIS_CSProjectedCoordinateSystem> projected;
    TGIS_CSCoordinateSystem *cs = GeographicSystem(c.Code);
    if (!cs) {
      projected = MakeMapinfoSystem(c.Code);
      ASSERT_NE(projected, nullptr);
      cs = projected.get();
    }
    const QString clause = ClauseOf(cs);
    EXPECT_FALSE(clause.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << clause.toStdString();
    if (c.Agreement == OursNonEarth || !theirs.Earth) {
      EXPECT_EQ(clause.toStdString(), NonEarth);
      continue;
    }
    const TMapinfoClause ours = ParseMapinfoClause(clause);
    ASSERT_TRUE(ours.Earth) << clause.toStdString();
    EXPECT_EQ(ours.Projection, theirs.Projection);
    EXPECT_EQ(ours.Datum, c.Agreement == OtherDatum ? c.OurDatum : theirs.Datum);
    EXPECT_EQ(UnitCodeOf(ours.Units), UnitCodeOf(theirs.Units));
    ASSERT_EQ(ours.Values.size(), theirs.Values.size()) << clause.toStdString();
    for (std::size_t i = 0; i < ours.Values.size(); ++i)
      EXPECT_NEAR(ours.Values[i], theirs.Values[i], std::max(1e-7, 1e-9 * std::fabs(theirs.Values[i])))
          << "value " << i << " of " << clause.toStdString();
  }
}

TEST(CsMapinfoWriter, ExactClauses)
{
  EXPECT_EQ(Text(GeographicSystem(4326)), " CoordSys Earth Projection 1, 104");
  EXPECT_EQ(Text(MakeMapinfoSystem(32633).get()), " CoordSys Earth Projection 8, 104, \"m\", 15,0,0.9996,500000,0");
  // The first name of the US survey foot, with the false origin in that unit.
  EXPECT_EQ(Text(MakeMapinfoSystem(2236).get()),
            " CoordSys Earth Projection 8, 74, \"survey foot\", -81,24.3333333333333,0.999941177,656166.666999999,0");
  // Nothing describes the unknown system, nor no system at all.
  EXPECT_EQ(Text(GisCSUnknownCoordinateSystemInstance()), NonEarth);
  EXPECT_EQ(Text(nullptr), NonEarth);

  // The first standard parallel of 2154 is the larger: the smaller is written first.
  EXPECT_EQ(Text(MakeMapinfoSystem(2154).get()), " CoordSys Earth Projection 3, 33, \"m\", 3,46.5,44,49,700000,6600000");
}

TEST(CsMapinfoWriter, UnitWithoutMapinfoNameIsWrittenInMetres)
{
  // Clarke's foot (9005) on a transverse Mercator: the clause is in metres.
  TGIS_CSProjectedCoordinateSystem system(-1, QStringLiteral("feet_tm"), 4326, 9005, 9807,
                                          MapinfoParameters({9, 0, 300000, 100000, 0, 0, 0, 0, 0.9996}));
  EXPECT_EQ(Text(&system), " CoordSys Earth Projection 8, 104, \"m\", 9,0,0.9996,300000,100000");

  int32_t projection = 0, datum = 0, ellipsoid = 0, units = 0;
  std::vector<double> datumParams, projParams;
  GisCSToMapInfoParams(&system, projection, datum, datumParams, projParams, ellipsoid, units);
  EXPECT_EQ(units, 7);
  ExpectValues(projParams, {9, 0, 0.9996, 300000, 100000});
}

TEST(CsMapinfoWriter, ParamsOfTheSystemKinds)
{
  int32_t projection = -1, datum = -1, ellipsoid = -1, units = -1;
  std::vector<double> datumParams{1}, projParams{1};

  GisCSToMapInfoParams(GeographicSystem(4326), projection, datum, datumParams, projParams, ellipsoid, units);
  EXPECT_EQ(projection, 1);
  EXPECT_EQ(datum, 104);
  EXPECT_EQ(ellipsoid, 0);  // only looked up for a datum without a number
  EXPECT_EQ(units, 0);
  EXPECT_TRUE(projParams.empty());
  EXPECT_EQ(datumParams.size(), 8u);

  // ED50 carries a three-parameter transformation; its values come first.
  TGIS_CSGeographicCoordinateSystem *ed50 = GisCSGeographicCoordinateSystemListInstance()->ByEPSG(4230);
  ASSERT_NE(ed50, nullptr);
  const TGIS_CSTransformAbstract *t = ed50->Datum()->Transform();
  ASSERT_NE(t, nullptr);
  GisCSToMapInfoParams(ed50, projection, datum, datumParams, projParams, ellipsoid, units);
  EXPECT_EQ(datum, 28);
  ASSERT_EQ(datumParams.size(), 8u);
  if (t->Method() == 9603 || t->Method() == 9606) {
    EXPECT_EQ(datumParams[0], t->A());
    EXPECT_EQ(datumParams[1], t->B());
    EXPECT_EQ(datumParams[2], t->C());
    EXPECT_NE(datumParams[0], 0.0);
  }
  EXPECT_EQ(datumParams[7], 0.0);

  // A geographic system without a datum number gives its ellipsoid's number and is written on 104.
  TGIS_CSGeographicCoordinateSystem *sirgas = GisCSGeographicCoordinateSystemListInstance()->ByEPSG(4674);
  ASSERT_NE(sirgas, nullptr);
  GisCSToMapInfoParams(sirgas, projection, datum, datumParams, projParams, ellipsoid, units);
  EXPECT_EQ(datum, 0);
  EXPECT_EQ(GisCSMapinfoEllipsoidMapInstance()->ByWKT(QString::number(ellipsoid))->EPSG(),
            sirgas->Datum()->Ellipsoid()->EPSG());
  EXPECT_EQ(Text(sirgas), " CoordSys Earth Projection 1, 104");
  // A projected system on it is written on the datum of its ellipsoid alone (GRS 1980: 33).
  TGIS_CSProjectedCoordinateSystem utm23s(-1, QStringLiteral("sirgas_utm"), 4674, 9001, 9807,
                                          MapinfoParameters({-45, 0, 500000, 10000000, 0, 0, 0, 0, 0.9996}));
  EXPECT_EQ(Text(&utm23s), " CoordSys Earth Projection 8, 33, \"m\", -45,0,0.9996,500000,10000000");

  GisCSToMapInfoParams(GisCSUnknownCoordinateSystemInstance(), projection, datum, datumParams, projParams, ellipsoid,
                       units);
  EXPECT_EQ(projection, 0);
  EXPECT_EQ(datum, 0);
  EXPECT_EQ(projParams, std::vector<double>(5, 0.0));
  EXPECT_EQ(datumParams, std::vector<double>(8, 0.0));

  auto utm = MakeMapinfoSystem(32733);
  GisCSToMapInfoParams(utm.get(), projection, datum, datumParams, projParams, ellipsoid, units);
  EXPECT_EQ(projection, 8);
  EXPECT_EQ(datum, 104);
  EXPECT_EQ(ellipsoid, 28);
  EXPECT_EQ(units, 7);
  ExpectValues(projParams, {15, 0, 0.9996, 500000, 10000000});
}

TEST(CsMapinfoWriter, AzimuthalNumberFollowsTheOrigin)
{
  struct Case
  {
    double Latitude;
    int32_t Number;
  };
  for (const Case c : {Case{90, 4}, Case{-90, 4}, Case{45, 29}, Case{89.9, 29}}) {
    TGIS_CSProjectedCoordinateSystem cs(-1, QStringLiteral("laea"), 4326, 9001, 9820,
                                        MapinfoParameters({10, c.Latitude}));
    const TMapinfoClause clause = ParseMapinfoClause(ClauseOf(&cs));
    EXPECT_EQ(clause.Projection, c.Number) << c.Latitude;
    ExpectValues(clause.Values, {10, c.Latitude, 90});
  }
}

TEST(CsMapinfoWriter, GdalReadsOurClausesAsTheSystemsTheyWereWrittenFor)
{
  // The recorded table holds our clauses as GDAL reads them: each value lands in the parameter it was
  // written for. GDAL's datum 1020 is S-JTSK on Ferro, ours on Greenwich; the Krovak row shows the
  // placement of the values alone.
  const QMap<QString, QString> gdal = ReadMapinfoFixture(QStringLiteral("mapinfo_gdal_read.txt"));
  ASSERT_FALSE(gdal.isEmpty());
  const std::vector<const char *> transverse = {"central_meridian", "latitude_of_origin", "scale_factor",
                                                "false_easting", "false_northing"};
  struct Case
  {
    int32_t Code;
    std::vector<const char *> Names;
  };
  const Case cases[] = {
      {32633, transverse},
      {2236, transverse},
      {102018, transverse},
      {2154,
       {"central_meridian", "latitude_of_origin", "standard_parallel_2", "standard_parallel_1", "false_easting",
        "false_northing"}},
      {3078,
       {"longitude_of_center", "latitude_of_center", "azimuth", "scale_factor", "false_easting", "false_northing"}},
      {5513,
       {"longitude_of_center", "latitude_of_center", "pseudo_standard_parallel_1", "azimuth", "false_easting",
        "false_northing"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Code);
    auto cs = MakeMapinfoSystem(c.Code);
    ASSERT_NE(cs, nullptr);
    const QString clause = ClauseOf(cs.get()).trimmed();
    ASSERT_TRUE(gdal.contains(clause)) << "not recorded: " << clause.toStdString();
    const QString wkt = gdal.value(clause);
    const std::vector<double> values = ParseMapinfoClause(clause).Values;
    ASSERT_EQ(values.size(), c.Names.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::optional<double> read = MapinfoWktParameter(wkt, QString::fromLatin1(c.Names[i]));
      ASSERT_TRUE(read.has_value()) << c.Names[i];
      EXPECT_NEAR(*read, values[i], 1e-9 * std::max(1.0, std::fabs(values[i]))) << c.Names[i];
    }
  }
}
