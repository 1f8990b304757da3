/*
 * Checks the tables that translate MapInfo's numbers and unit names to EPSG-style codes and back.
 * An entry keeps the MapInfo key as its WKT and the code as its EPSG, so ByWKT goes from key to
 * code and ByEPSG from code to key. Several keys may share a code, which makes the way back lossy.
 * The ellipsoid and datum tests also follow the stored code into the process-wide catalogues and
 * compare what they find there.
 */
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsMapinfoMaps.h"

#include <gtest/gtest.h>

namespace {

// A missing key gives 0, so a failed expectation shows a wrong number instead of dereferencing
// null.
int32_t MapinfoCodeOf(const TGIS_CSAbstractList &_map, const QString &_key)
{
  const TGIS_CSAbstract *entry = _map.ByWKT(_key);
  return entry ? entry->EPSG() : 0;
}

QString KeyOf(const TGIS_CSAbstractList &_map, int32_t _code)
{
  const TGIS_CSAbstract *entry = _map.ByEPSG(_code);
  return entry ? entry->WKT() : QString();
}

// The datum of the geographic system a datum row stands for.
int32_t DatumOfRow(const QString &_number)
{
  // Number to geographic system, then system to datum. An unknown number becomes code 0, for which
  // the geographic catalogue has no system, so a break at any step ends as 0 and matches no
  // expected datum.
  const int32_t geocs = MapinfoCodeOf(*GisCSMapinfoDatumsMapInstance(), _number);
  const TGIS_CSGeographicCoordinateSystem *cs = GisCSGeographicCoordinateSystemListInstance()->ByEPSG(geocs);
  return cs && cs->Datum() ? cs->Datum()->EPSG() : 0;
}

} // namespace

TEST(CsMapinfoMaps, Counts)
{
  // These are counts of keys, not of distinct codes: projections 8, 21 and 34 are three rows with
  // the one code 9807.
  EXPECT_EQ(GisCSMapinfoProjectionsMapInstance()->Count(), 33);
  EXPECT_EQ(GisCSMapinfoDatumsMapInstance()->Count(), 167);
  EXPECT_EQ(GisCSMapinfoUnitsMapInstance()->Count(), 13);
  EXPECT_EQ(GisCSMapinfoUnits2MapInstance()->Count(), 13);
  EXPECT_EQ(GisCSMapinfoEllipsoidMapInstance()->Count(), 53);
  // The process-wide map is made once; a map made later shows its entries.
  EXPECT_EQ(GisCSMapinfoDatumsMapInstance(), GisCSMapinfoDatumsMapInstance());
  const TGIS_CSMapinfoUnitsMap view;
  EXPECT_EQ(view.Count(), 13);
  // Looking up a name through the view shows that it shares the lookup as well as the number of
  // entries.
  EXPECT_EQ(MapinfoCodeOf(view, QStringLiteral("km")), 9036);
}

TEST(CsMapinfoMaps, ProjectionNumbersKeepTheRegisteredCodes)
{
  const TGIS_CSMapinfoProjectionsMap &map = *GisCSMapinfoProjectionsMapInstance();
  struct Row
  {
    const char *Number;
    int32_t Code;
  };
  // The alias codes of the table are stored as their masters' codes.
  for (const Row &row : {Row{"2", 810012}, Row{"3", 9802}, Row{"4", 9821}, Row{"7", 9812}, Row{"8", 9807},
                         Row{"10", 9805}, Row{"18", 9811}, Row{"19", 9802}, Row{"21", 9807}, Row{"25", 9814},
                         Row{"26", 9805}, Row{"29", 9821}, Row{"31", 9809}, Row{"32", 9819}, Row{"33", 9823},
                         Row{"34", 9807}})
    EXPECT_EQ(MapinfoCodeOf(map, QString::fromLatin1(row.Number)), row.Code) << row.Number;
  // Number 1 marks a geographic clause and has no projection. The map holds bare numbers: 1008 is
  // 8 raised by 1000 for an affine part, so the thousands must come off before the lookup.
  for (const char *missing : {"0", "1", "35", "1008"})
    EXPECT_EQ(map.ByWKT(QString::fromLatin1(missing)), nullptr) << missing;

  // By code the first number wins; the later numbers are reached only from a number.
  for (const Row &row : {Row{"3", 9802}, Row{"10", 9805}, Row{"8", 9807}, Row{"4", 9821}, Row{"5", 810003},
                         Row{"7", 9812}, Row{"30", 9806}})
    EXPECT_EQ(KeyOf(map, row.Code), QString::fromLatin1(row.Number)) << row.Code;
  // The two-point Hotine has no number: 7 is the centre-and-azimuth form.
  EXPECT_EQ(map.ByEPSG(810044), nullptr);
}

TEST(CsMapinfoMaps, UnitNamesAndNumbers)
{
  const TGIS_CSMapinfoUnitsMap &names = *GisCSMapinfoUnitsMapInstance();
  const TGIS_CSMapinfoUnits2Map &numbers = *GisCSMapinfoUnits2MapInstance();
  // Lookup ignores case and treats a blank like an underscore, and both spellings of the survey
  // foot lead to 9003. The key comes back in its stored form, with the underscore.
  EXPECT_EQ(MapinfoCodeOf(names, QStringLiteral("SURVEY FT")), 9003);
  EXPECT_EQ(MapinfoCodeOf(names, QStringLiteral("survey foot")), 9003);
  EXPECT_EQ(KeyOf(names, 9003), QStringLiteral("survey_foot"));
  EXPECT_EQ(KeyOf(names, 9093), QStringLiteral("mi"));
  EXPECT_EQ(MapinfoCodeOf(names, QStringLiteral("M")), 9001);
  EXPECT_EQ(MapinfoCodeOf(names, QStringLiteral("ch")), 9038);
  EXPECT_EQ(names.ByWKT(QStringLiteral("degree")), nullptr);

  // Number 0 is a real key, the mile, and must not be confused with the 0 that the helper returns
  // for a missing entry.
  EXPECT_EQ(MapinfoCodeOf(numbers, QStringLiteral("0")), 9093);
  EXPECT_EQ(MapinfoCodeOf(numbers, QStringLiteral("7")), 9001);
  EXPECT_EQ(MapinfoCodeOf(numbers, QStringLiteral("8")), 9003);
  EXPECT_EQ(MapinfoCodeOf(numbers, QStringLiteral("13")), 9102);
  EXPECT_EQ(MapinfoCodeOf(numbers, QStringLiteral("31")), 9038);
  EXPECT_EQ(KeyOf(numbers, 9002), QStringLiteral("3"));
  EXPECT_EQ(numbers.ByWKT(QStringLiteral("10")), nullptr);

  // Every number has a name but the degree's.
  for (int32_t i = 0; i < numbers.Count(); ++i) {
    const TGIS_CSAbstract *entry = numbers.GetItem(i);
    // The comparison works both ways: a unit other than 9102 must have a name, and 9102 must have
    // none.
    EXPECT_EQ(names.ByEPSG(entry->EPSG()) != nullptr, entry->EPSG() != 9102) << entry->WKT().toStdString();
  }
}

TEST(CsMapinfoMaps, Ellipsoids)
{
  const TGIS_CSMapinfoEllipsoidMap &map = *GisCSMapinfoEllipsoidMapInstance();
  // Numbers 28, 29 and 54 share the WGS 84 ellipsoid, and the code leads back to 28.
  EXPECT_EQ(MapinfoCodeOf(map, QStringLiteral("29")), 7030);
  EXPECT_EQ(KeyOf(map, 7030), QStringLiteral("28"));
  EXPECT_EQ(MapinfoCodeOf(map, QStringLiteral("0")), 7019);
  EXPECT_EQ(KeyOf(map, 7022), QStringLiteral("4"));
  EXPECT_EQ(MapinfoCodeOf(map, QStringLiteral("19")), 905004);
  EXPECT_EQ(MapinfoCodeOf(map, QStringLiteral("54")), 7030);
  EXPECT_EQ(map.ByWKT(QStringLiteral("49")), nullptr);
  EXPECT_EQ(map.ByWKT(QStringLiteral("53")), nullptr);

  // The five custom rows hold catalogue ellipsoids of their axis and flattening.
  struct Custom
  {
    const char *Number;
    double SemiMajor;
    double InverseFlattening;
  };
  for (const Custom &c : {Custom{"26", 6378165, 298.3}, Custom{"32", 6378137, 298.257},
                          Custom{"33", 6378157.5, 298.25}, Custom{"37", 6378249.136, 293.46631},
                          Custom{"50", 6377309.613, 300.8017}}) {
    const TGIS_CSEllipsoid *e =
        GisCSEllipsoidListInstance()->ByEPSG(MapinfoCodeOf(map, QString::fromLatin1(c.Number)));
    // Stops the test here, since the checks below dereference the ellipsoid.
    ASSERT_NE(e, nullptr) << c.Number;
    EXPECT_NEAR(e->SemiMajor(), c.SemiMajor, 0.001) << c.Number;
    // The tolerance has to be this tight: row 32 has the same axis as WGS 84, and its 298.257
    // differs from 298.257223563 by only about 0.0002.
    EXPECT_NEAR(e->InverseFlattering(), c.InverseFlattening, 1e-5) << c.Number;
  }
}

TEST(CsMapinfoMaps, Datums)
{
  const TGIS_CSMapinfoDatumsMap &map = *GisCSMapinfoDatumsMapInstance();
  // Number 0 is absent although a clause with datum 0 reads as WGS 84, so that default does not
  // come from this map.
  for (const char *missing : {"9", "101", "111", "119", "129", "1012", "1013", "1014", "0", "153"})
    EXPECT_EQ(map.ByWKT(QString::fromLatin1(missing)), nullptr) << missing;

  struct Row
  {
    const char *Number;
    int32_t Geocs;
  };
  for (const Row &row : {Row{"1", 4201}, Row{"33", 4019}, Row{"63", 4608}, Row{"68", 4608}, Row{"73", 4608},
                         Row{"74", 4269}, Row{"104", 4326}, Row{"115", 4258}, Row{"152", 4612},
                         Row{"1000", 4314}, Row{"1022", 4307}})
    EXPECT_EQ(MapinfoCodeOf(map, QString::fromLatin1(row.Number)), row.Geocs) << row.Number;

  // The rows whose datum the catalogue lacks hold WGS 84; the lookup by code still gives 104.
  for (const char *standIn : {"4", "8", "10", "11", "18", "43", "134"})
    EXPECT_EQ(MapinfoCodeOf(map, QString::fromLatin1(standIn)), 4326) << standIn;
  // Row 104 must win over lower numbers such as 4 that also hold 4326, or the lookup for WGS 84
  // would name another datum.
  EXPECT_EQ(KeyOf(map, 4326), QStringLiteral("104"));
  EXPECT_EQ(KeyOf(map, 4240), QStringLiteral("40"));
  EXPECT_EQ(KeyOf(map, 4270), QStringLiteral("58"));

  // The other datum rows stand for a geographic system on their datum.
  struct DatumRow
  {
    const char *Number;
    int32_t Datum;
  };
  // Only the datum is fixed here, because more than one geographic system can rest on the same
  // datum.
  for (const DatumRow &row : {DatumRow{"26", 906218}, DatumRow{"53", 6616}, DatumRow{"78", 906206},
                              DatumRow{"122", 906101}, DatumRow{"149", 6811}, DatumRow{"1011", 6124}})
    EXPECT_EQ(DatumOfRow(QString::fromLatin1(row.Number)), row.Datum) << row.Number;
}
