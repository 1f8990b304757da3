// The projected catalogue as its set-up fills it: the built-in rows, the shared instances and what
// a set-up does with rows that name what is missing.

#include "tests/gis/cs/CsProjectedStepsInPlace.h"
#include "tests/support/NumericConstants.h"

#include "gis/core/GisException.h"
#include "gis/cs/GisCsCatalogues.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/cs/GisCsUnknown.h"

#include "platform/rtl/Exception.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <thread>
#include <vector>

namespace {


// Asks the accessor again at each use, because the catalogue is made inside this call: after the
// steps have been replaced or the catalogues freed, the next call runs the set-up. An exception of
// the set-up therefore comes out of here, which the set-up tests below rely on. A pointer kept
// from before such a change must not be used again.
TGIS_CSProjectedCoordinateSystemList *ProjectedCatalogue()
{
  return GisCSProjectedCoordinateSystemListInstance();
}

// Turns a lookup that found nothing into 0, so a failed search is reported as a wrong code instead
// of ending the test program on a null pointer. For an alias the lookups return the master, so the
// code compared is the master's: asking for 900913 gives 3785.
int32_t ProjectedCodeOf(const TGIS_CSAbstract *_entry)
{
  return _entry ? _entry->EPSG() : 0;
}

// Radians of a value given in degrees, compared relatively.
void ExpectRadians(double _stored, double _degrees, const char *_what, int32_t _code)
{
  // The tolerance grows with the value: 90 degrees is 1.5708 radians and may differ by about
  // 1.6e-15, a few units in the last place. The added 1e-300 keeps the tolerance above zero when
  // the expected angle is 0.
  const double expected = _degrees * Deg;
  EXPECT_NEAR(_stored, expected, std::fabs(expected) * 1e-15 + 1e-300) << _code << " " << _what;
}

// The systems of the codes; a code the catalogue lacks fails the test.
class CsProjectedCatalogue : public testing::Test
{
protected:
  // ADD_FAILURE records the failure without leaving the test, so the other rows are still checked.
  // The caller must therefore test the result for null before using it.
  TGIS_CSProjectedCoordinateSystem *System(int32_t _code)
  {
    TGIS_CSProjectedCoordinateSystem *cs = ProjectedCatalogue()->ByEPSG(_code);
    if (!cs)
      ADD_FAILURE() << _code << " is not in the catalogue";
    return cs;
  }
};

// The row is filled by position, so a change to the order of its fields has to be followed here
// and in AliasRow. The last field is the master's code, 0 for a row that defines a system by
// itself. Without _values the projection values are zeros.
TGIS_CSProjectedRow AddRow(int32_t _code, const char16_t *_name, int32_t _geogcs, int32_t _units, int32_t _method,
                           TGIS_CSProjDegrees _values = {})
{
  return {gisCSProjectedRowAdd, _code, _name, _geogcs, _units, _method, _values, false, 0, 0};
}

// Base system, unit, method and values stay empty, as a lookup through an alias ends at its
// master. The tests give -1 as the code of rows that bring just a name; several such rows may
// stand in one table, where two rows with the same real code would raise "Duplicated ID".
TGIS_CSProjectedRow AliasRow(int32_t _code, const char16_t *_name, int32_t _master)
{
  return {gisCSProjectedRowAlias, _code, _name, 0, 0, 0, {}, false, 0, _master};
}

// The central meridian is in degrees and the false origin in metres. Utm(15) gives the values of
// zone 33, as 6 * 33 - 183 = 15.
TGIS_CSProjDegrees Utm(double _central_meridian, double _false_northing = 0)
{
  return {_central_meridian, 0, 500000, _false_northing, 0, 0, 0, 0, 0.9996};
}

// The fixed text for the case without an exception differs from the messages the tests expect, so
// an action that wrongly succeeds fails the comparison and says why. Exceptions of another type
// pass through to the test framework.
QString ExceptionText(const std::function<void()> &_action)
{
  try {
    _action();
  } catch (const Exception &e) {
    return e.Message();
  }
  return QStringLiteral("(nothing raised)");
}

} // namespace

// ----- EPSG systems 2000 to 4399 -----

TEST_F(CsProjectedCatalogue, StoredValuesOfTellingRows)
{
  // Longitudes move to Greenwich: 2062's Madrid meridian lands in all four longitude fields.
  if (const auto *madrid = System(2062)) {
    const double meridian = madrid->Geocs()->PrimeMeridian()->Longitude();
    EXPECT_NEAR(meridian, -3.68793888888889 * Deg, 1e-14);  // the meridian table has its own last digits
    const TGIS_CSProjParametersInternal &p = madrid->ProjectionParams();
    // Compared exactly, not within a tolerance: the row's longitudes are 0 from Madrid, and adding
    // 0 to the meridian leaves its bits unchanged.
    for (const double v : {p.GetCentralMeridian(), p.GetLongitudeOfCenter(), p.GetLongitudeOfPoint_1(),
                           p.GetLongitudeOfPoint_2()})
      EXPECT_EQ(v, meridian);
  }
  if (const auto *ferro = System(2065)) {
    // The row gives 42.5 degrees east of Ferro, and Ferro lies about 17.6667 degrees west of
    // Greenwich, hence 24.8333. The first check uses the catalogue's own meridian and can be
    // tight; the second uses a rounded decimal and needs more room.
    const double stored = ferro->ProjectionParams().GetLongitudeOfCenter();
    EXPECT_NEAR(stored, 42.5 * Deg + ferro->Geocs()->PrimeMeridian()->Longitude(), 1e-15);
    EXPECT_NEAR(stored, 24.8333333333333 * Deg, 1e-14);  // the Ferro meridian has its own last digits
  }
  if (const auto *tobago = System(2066)) {
    // False origins are stored in metres even when the system counts in another unit: 187500 links
    // * 0.2011661949 = 37718.66154375. Project returns metres as well, so the checks below divide
    // by the unit's factor to come back to links.
    EXPECT_EQ(tobago->ProjectionParams().GetFalseEasting(), 37718.66154375);
    EXPECT_EQ(tobago->ProjectionParams().GetFalseNorthing(), 36209.915082);
    // The natural origin in the system's Clarke's links.
    const TGIS_Point origin = tobago->Projection()->Project({-60.6860088888889 * Deg, 11.2521786111111 * Deg});
    EXPECT_NEAR(origin.X / tobago->Units()->Factor(), 187500, 1e-6);
    EXPECT_NEAR(origin.Y / tobago->Units()->Factor(), 180000, 1e-6);
  }
  // 2056 is the catalogue's azimuth-centre Hotine; 2057 the EPSG variant B with its rotation.
  if (const auto *lv95 = System(2056)) {
    EXPECT_EQ(lv95->ProjectionEPSG(), 810132);
    ExpectRadians(lv95->ProjectionParams().GetAzimuth(), 90, "Azimuth", 2056);
    EXPECT_EQ(lv95->ProjectionParams().GetXYPlaneRotation(), 0);
  }
  if (const auto *nakhl = System(2057)) {
    EXPECT_EQ(nakhl->ProjectionEPSG(), 9815);
    EXPECT_EQ(nakhl->ProjectionParams().GetAzimuth(), nakhl->ProjectionParams().GetXYPlaneRotation());
  }
  if (const auto *tennessee = System(2204)) {
    EXPECT_EQ(tennessee->ProjectionParams().GetFalseEasting(), 609601.219202438);
  }
  if (const auto *japan = System(2445))
    ExpectRadians(japan->ProjectionParams().GetCentralMeridian(), 132.166666666667, "CentralMeridian", 2445);
  if (const auto *segara = System(2934)) {  // 110 from Jakarta, not brought into -180..180
    const double stored = segara->ProjectionParams().GetCentralMeridian();
    EXPECT_NEAR(stored, 110 * Deg + segara->Geocs()->PrimeMeridian()->Longitude(), 1e-15);
    EXPECT_NEAR(stored, 216.807719444444 * Deg, 1e-14);
  }
  if (const auto *nevada = System(3612)) {
    // These tails belong to the definition, because the feet were rounded to four decimals before
    // the conversion: 2624666.6667 US survey feet * 1200 / 3937 = 800000.00001016, and
    // 13123333.3333 feet give 3999999.99998984. Rounding the table to whole metres would break the
    // exact comparison.
    EXPECT_EQ(nevada->ProjectionParams().GetFalseEasting(), 800000.00001016);
    EXPECT_EQ(nevada->ProjectionParams().GetFalseNorthing(), 3999999.99998984);
  }
  for (const int32_t code : {3752, 3994}) {
    if (const auto *mercator41 = System(code)) {
      ExpectRadians(mercator41->ProjectionParams().GetStandardParallel_1(), -41, "StandardParallel_1", code);
      EXPECT_EQ(mercator41->ProjectionParams().GetLatitudeOfOrigin(), 0);
      // ProjectionEPSG gives the method code the row was written with, not the code of the
      // projection object that serves it. 9804 is served by the object registered as 9805, so the
      // two codes agree for 3994 and differ for 3752.
      EXPECT_EQ(mercator41->ProjectionEPSG(), code == 3752 ? 9804 : 9805);
    }
  }
  if (const auto *web = System(3857)) {
    EXPECT_EQ(web->ProjectionEPSG(), 1024);
    EXPECT_EQ(web->ProjectionParams().GetScaleFactor(), 1);
  }
  if (const auto *zone60 = System(2577)) {
    EXPECT_EQ(zone60->ProjectionParams().GetFalseEasting(), 60000000);
  }
}

TEST(CsProjectedCatalogueNames, RepeatedNamesFindTheirFirstRow)
{
  struct Case
  {
    const char *Name;
    int32_t Code;
  };
  for (const Case &c : {Case{"NAD27_Alberta_3TM_ref_merid_120_W", 3774},
                        Case{"Pulkovo_1942_3_degree_Gauss_Kruger_zone_60", 2577},
                        Case{"Reunion_1947_TM_Reunion", 2990}, Case{"WGS_84_Mercator_41", 3752},
                        Case{"Pulkovo_1942_83_3_degree_Gauss_Kruger_zone_7", 3842}}) {
    EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByWKT(QString::fromUtf8(c.Name))), c.Code) << c.Name;
  }
  // A repeated name must not cost a row its place: a later row loses the search by name to the
  // first one but is still found by its own code. Names may repeat in the tables, codes may not.
  for (const int32_t code : {3800, 3389, 3727, 3994, 4417})
    EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByEPSG(code)), code);
}

TEST(CsProjectedCatalogueNames, AmericanSamoaFindsItsFirstRow)
{
  EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByWKT(QStringLiteral("American_Samoa_1962_American_Samoa_Lambert"))), 2155);
  EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByEPSG(3102)), 3102);
}

TEST(CsProjectedCatalogueNames, LookupsThatFindNothing)
{
  // 0 is the code of the unknown system, which is kept outside the list, and -1 is what name-only
  // rows carry in the tables; neither may lead to an entry. The other codes are gaps that a search
  // must answer with null, not with a neighbour or an exception.
  for (const int32_t code : {0, -1, 2181, 2293, 3295, 3853, 4398, 32663, 53005, 102016, 103299})
    EXPECT_EQ(ProjectedCatalogue()->ByEPSG(code), nullptr) << code;
  // The search does not turn spaces and slashes into underscores: "WGS 84 / UTM zone 33N" finds
  // nothing although 32633 is stored as "WGS_84_UTM_zone_33N". An empty name and a zone number
  // beyond 60 find nothing either.
  for (const char *name : {"", "RGF93 v1 / Lambert-93", "NAD27 / BLM 60N (ftUS)", "WGS 84 / UTM zone 33N",
                           "WGS_1984_UTM_Zone_61N"})
    EXPECT_EQ(ProjectedCatalogue()->ByWKT(QString::fromUtf8(name)), nullptr) << name;
  // The catalogue form finds what the dataset's form does not.
  EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByWKT(QStringLiteral("nad27_blm_60n_ftus"))), 4400);
}

TEST(CsProjectedCatalogueNames, FullTextCarriesTheEsriNameOrTheCatalogueName)
{
  // 2000 has no ESRI name: its own is written; 32633 has one.
  EXPECT_TRUE(ProjectedCatalogue()->ByEPSG(2000)->FullWKT().startsWith(
      QStringLiteral("PROJCS[\"Anguilla_1957_British_West_Indies_Grid\",")));
  // The name in the full text can differ from WKT() of the same entry, which stays
  // "WGS_84_UTM_zone_33N" for 32633. Code that compares names must know which of the two it holds.
  EXPECT_TRUE(ProjectedCatalogue()->ByEPSG(32633)->FullWKT().startsWith(QStringLiteral("PROJCS[\"WGS_1984_UTM_Zone_33N\",")));
}

// ----- Rows that name what is missing -----

TEST(CsProjectedCatalogueSetUp, RowsNamingMissingCodesEndTheSetUp)
{
  // Checked in the order base system, method, unit; the catalogue is left as it was.
  struct Case
  {
    TGIS_CSProjectedRow Row;
    const char *Message;
  };
  // The rows show the order of the checks by being wrong in more than one place. The first lacks
  // its base system and its method 1, and the base system is reported; the second lacks method
  // 123456 and unit 1, and the method is reported. The third lacks just its unit.
  const Case cases[] = {
      {AddRow(91001, u"Nowhere", 4600123, 9001, 1, Utm(15)), "0204 Geocs \"4600123\" not found."},
      {AddRow(91002, u"No_Method", 4326, 1, 123456, Utm(15)), "0205 Projection \"123456\" not found."},
      {AddRow(91003, u"No_Unit", 4326, 19001, 9807, Utm(15)), "0201 Units \"19001\" not found."},
  };
  for (const Case &c : cases) {
    // A good row stands before the bad one, so the set-up fails when it has already registered
    // something. The second call below must then meet the same message, not a list with one entry
    // or a duplicate left over from the first attempt.
    const TGIS_CSProjectedRow rows[] = {AddRow(32633, u"WGS_84_UTM_zone_33N", 4326, 9001, 9807, Utm(15)), c.Row};
    // The steps look at the arrays and do not own them. The arrays are declared first and so
    // outlive both the steps and the object that puts them in place; moving them into a shorter
    // scope would leave the steps pointing at dead rows.
    const TGIS_CSProjectedSteps steps{rows, {}, {}, {}};
    TProjectedStepsInPlace inPlace(steps);
    for (int call = 0; call < 2; ++call) {  // no list remains: the next call tries again
      try {
        ProjectedCatalogue();
        ADD_FAILURE() << c.Message;
      } catch (const EGIS_Exception &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
      }
    }
  }

  // A list that holds the rows: a bad row added afterwards leaves it unchanged.
  const TGIS_CSProjectedRow rows[] = {AddRow(32633, u"WGS_84_UTM_zone_33N", 4326, 9001, 9807, Utm(15))};
  const TGIS_CSProjectedSteps steps{rows, {}, {}, {}};
  TProjectedStepsInPlace inPlace(steps);
  TGIS_CSProjectedCoordinateSystemList *list = ProjectedCatalogue();
  ASSERT_EQ(list->Count(), 1);
  const TGIS_CSProjParameters p = CSProjParametersFromDegrees(Utm(15));
  EXPECT_EQ(ExceptionText([&] { list->AddInMetres(91001, QStringLiteral("X"), 1, 1, 1, p, false, 0); }),
            QStringLiteral("0204 Geocs \"1\" not found."));
  EXPECT_EQ(ExceptionText([&] { list->AddInMetres(32633, QStringLiteral("Again"), 4326, 9001, 9807, p, false, 0); }),
            QStringLiteral("Duplicated ID"));
  // Both calls must fail before they touch the list. A half-added row would raise the count to 2,
  // and a duplicate that replaced the entry would show as the name "Again" below.
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(list->ByEPSG(32633)->WKT(), QStringLiteral("WGS_84_UTM_zone_33N"));
}

TEST(CsProjectedCatalogueSetUp, RepeatedCodesAndFixesOfAbsentCodes)
{
  // The rows differ in name and meridian, so this is no harmless repeat: a repeated code ends the
  // set-up, whereas a repeated name is accepted and the first row wins.
  const TGIS_CSProjectedRow twice[] = {AddRow(32633, u"First", 4326, 9001, 9807, Utm(15)),
                                       AddRow(32633, u"Second", 4326, 9001, 9807, Utm(21))};
  const TGIS_CSProjectedSteps repeated{twice, {}, {}, {}};
  {
    // The inner block ends this replacement before the next steps are put in place further down,
    // so the two never overlap.
    TProjectedStepsInPlace inPlace(repeated);
    EXPECT_EQ(ExceptionText([] { ProjectedCatalogue(); }), QStringLiteral("Duplicated ID"));
  }
  const TGIS_CSProjectedRow one[] = {AddRow(32633, u"First", 4326, 9001, 9807, Utm(15))};
  // A fix changes an entry that is already there and does not add one. The table holds only 32633,
  // so a fix of 3785 has nothing to work on and the set-up ends with an exception.
  const TGIS_CSProjectedRow fix[] = {{gisCSProjectedRowFix, 3785, u"Absent", 4326, 9001, 9804, {}, false, 0, 0}};
  const TGIS_CSProjectedSteps absent{one, {}, {}, fix};
  TProjectedStepsInPlace inPlace(absent);
  EXPECT_EQ(ExceptionText([] { ProjectedCatalogue(); }), QStringLiteral("Unexiting item"));
}

TEST(CsProjectedCatalogueSetUp, FixKeepsTheEntryAndMakesItsProjectionAfresh)
{
  const TGIS_CSProjectedRow epsg[] = {
      AddRow(3785, u"Popular_Visualisation_CRS_Mercator", 4055, 9001, 9841, {0, 0, 0, 0, 0, 0, 0, 0, 1})};
  TGIS_CSProjectedSteps steps{epsg, {}, {}, {}};
  {
    TProjectedStepsInPlace inPlace(steps);
    TGIS_CSProjectedCoordinateSystem *before = ProjectedCatalogue()->ByEPSG(3785);
    ASSERT_NE(before, nullptr);
    // Asking for the projection before the fix makes the entry hold one, so the test also shows
    // that Fix does not go on using it. Since the entry gets a new projection, this pointer must
    // not be used after Fix; that is why p is computed first.
    TGIS_CSProjAbstract *spherical = before->Projection();
    EXPECT_EQ(spherical->EPSG(), 810133);  // the projection 9841 is registered under
    const TGIS_Point p = spherical->Project({10 * Deg, 50 * Deg});

    TGIS_CSProjectedCoordinateSystem *fixed = ProjectedCatalogue()->Fix(
        3785, QStringLiteral("Popular_Visualisation_CRS_Mercator"), 4055, 9001, 9804,
        CSProjParametersFromDegrees({0, 0, 0, 0, 0, 0, 0, 0, 1}), false, 3544);
    // Fix works on the entry in place: pointers that callers hold to the system stay good and show
    // the new method.
    EXPECT_EQ(fixed, before);
    EXPECT_EQ(before->ProjectionEPSG(), 9804);
    EXPECT_EQ(before->Projection()->EPSG(), 9805);  // Mercator, made afresh
    const TGIS_Point q = before->Projection()->Project({10 * Deg, 50 * Deg});
    EXPECT_NEAR(q.X, p.X, 1e-6);  // the same sphere, the same formulas
    EXPECT_NEAR(q.Y, p.Y, 1e-6);
  }
}

TEST(CsProjectedCatalogueSetUp, AnAliasOfAMissingMasterFindsNothing)
{
  const TGIS_CSProjectedRow epsg[] = {AddRow(32633, u"WGS_84_UTM_zone_33N", 4326, 9001, 9807, Utm(15))};
  const TGIS_CSProjectedRow esri[] = {AliasRow(102999, u"Orphan_Code", 32634)};
  const TGIS_CSProjectedRow names[] = {AliasRow(-1, u"Orphan_Name", 32634), AliasRow(-1, u"WGS_1984_UTM_Zone_33N", 32633)};
  const TGIS_CSProjectedSteps steps{epsg, esri, names, {}};
  TProjectedStepsInPlace inPlace(steps);
  // One system, one code alias and two name aliases make 4, the two orphans included. A missing
  // master does not end the set-up as a missing base system does; it shows only when the alias is
  // looked up, and then as null.
  EXPECT_EQ(ProjectedCatalogue()->Count(), 4);
  EXPECT_EQ(ProjectedCatalogue()->ByEPSG(102999), nullptr);
  EXPECT_EQ(ProjectedCatalogue()->ByWKT(QStringLiteral("Orphan_Name")), nullptr);
  EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByWKT(QStringLiteral("WGS_1984_UTM_Zone_33N"))), 32633);
}

TEST(CsProjectedCatalogueSetUp, DerivedNamesNeverTakeAGivenName)
{
  // The second alias of "Zone_3" continues its number: not into Zone_4, which a later row gives,
  // but to the first name no row gives.
  const TGIS_CSProjectedRow epsg[] = {AddRow(1, u"One", 4326, 9001, 9807, Utm(3)),
                                      AddRow(2, u"Two", 4326, 9001, 9807, Utm(9)),
                                      AddRow(3, u"Three", 4326, 9001, 9807, Utm(15))};
  const TGIS_CSProjectedRow names[] = {AliasRow(-1, u"Zone_3", 1), AliasRow(-1, u"Zone_3", 2),
                                       AliasRow(-1, u"Zone_4", 3)};
  const TGIS_CSProjectedSteps steps{epsg, {}, names, {}};
  TProjectedStepsInPlace inPlace(steps);
  EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByWKT(QStringLiteral("Zone_3"))), 1);
  EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByWKT(QStringLiteral("Zone_4"))), 3);
  // Traced: the second "Zone_3" is taken, the next number gives "Zone_4", which the third row
  // claims, so the alias of 2 becomes "Zone_5". This works only if the set-up knows the given
  // names of later rows before it derives a name; deriving row by row would hand "Zone_4" to the
  // wrong system.
  EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByWKT(QStringLiteral("Zone_5"))), 2);
}

// ----- The shared instances -----

TEST(CsProjectedCatalogueInstances, OneCatalogueForEveryCaller)
{
  // Frees the catalogues first so that the two threads below really compete to create them. With a
  // list already made, both would just fetch it and the test would prove nothing about the
  // creation.
  GisCSFreeCatalogues();
  TGIS_CSProjectedCoordinateSystemList *first = nullptr, *second = nullptr;
  std::thread a([&] { first = ProjectedCatalogue(); });
  std::thread b([&] { second = ProjectedCatalogue(); });
  // Both threads must have ended before first and second are read: each thread writes one of them
  // without a lock, and join is what makes the writes visible here.
  a.join();
  b.join();
  EXPECT_EQ(first, second);
  EXPECT_EQ(ProjectedCatalogue(), first);
  // The first projected call made the geographic catalogue too.
  EXPECT_NE(GisCSGeographicCoordinateSystemListInstance()->ByEPSG(4326), nullptr);

  // A second list object shows the catalogue and leaves it whole when it goes.
  const int32_t count = first->Count();
  {
    TGIS_CSProjectedCoordinateSystemList view;
    EXPECT_EQ(view.Count(), count);
    // Equal pointers, not just equal values: the second list object shares the entries. Its end
    // must therefore not delete them, which the checks after the block confirm.
    EXPECT_EQ(view.ByEPSG(32633), first->ByEPSG(32633));
  }
  EXPECT_EQ(first->Count(), count);
  EXPECT_EQ(first->ByEPSG(32633)->WKT(), QStringLiteral("WGS_84_UTM_zone_33N"));

  // The unknown system is in neither list.
  TGIS_CSUnknownCoordinateSystem *unknown = GisCSUnknownCoordinateSystemInstance();
  EXPECT_EQ(unknown, GisCSUnknownCoordinateSystemInstance());
  EXPECT_EQ(unknown->EPSG(), 0);
  EXPECT_EQ(unknown->WKT(), QStringLiteral("UNKNOWN"));
  EXPECT_EQ(first->ByWKT(QStringLiteral("UNKNOWN")), nullptr);
  EXPECT_EQ(GisCSGeographicCoordinateSystemListInstance()->ByWKT(QStringLiteral("UNKNOWN")), nullptr);
  // A search for code 0 gives null and not the unknown system, so a caller that wants the unknown
  // system as its fallback has to ask for that instance itself.
  EXPECT_EQ(first->ByEPSG(0), nullptr);
}

// ----- The whole catalogue -----

TEST(CsProjectedCatalogueWhole, EveryRowRegisters)
{
  // Built from the built-in tables themselves, whatever the test program put in place.
  TProjectedStepsInPlace inPlace(GisCSProjectedBuiltInSteps());
  TGIS_CSProjectedCoordinateSystemList *catalogue = ProjectedCatalogue();
  const TGIS_CSAbstractList *list = catalogue;  // systems and aliases alike
  // The count covers systems and aliases, so adding or removing any row of the built-in tables
  // changes it and this number has to follow.
  EXPECT_EQ(list->Count(), 7105);
  std::set<int32_t> codes;
  int32_t lastAutomatic = 0;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const TGIS_CSAbstract *entry = list->GetItem(i);
    EXPECT_TRUE(codes.insert(entry->EPSG()).second) << entry->EPSG();
    // Codes above 7000000 are given out by the set-up to rows without a code of their own. They
    // must rise along the list, because NamesTakenWhenTheEsriNamesRegister matches such entries
    // with the table rows by position.
    if (entry->EPSG() > 7000000) {
      EXPECT_GT(entry->EPSG(), lastAutomatic);
      lastAutomatic = entry->EPSG();
    }
  }
  const TGIS_CSAbstract *last = list->GetItem(list->Count() - 1);
  EXPECT_EQ(last->EPSG(), 3785);
  EXPECT_EQ(last->WKT(), QStringLiteral("Popular_Visualisation_CRS_Mercator"));
  EXPECT_EQ(catalogue->ByEPSG(3785)->ProjectionEPSG(), 9804);
  const TGIS_CSAbstract *beforeLast = list->GetItem(list->Count() - 2);
  EXPECT_EQ(beforeLast->EPSG(), 102113);
  EXPECT_EQ(beforeLast->WKT(), QStringLiteral("Spherical_Mercator_ESRI_2"));
}

// ----- EPSG systems 4400 to 32766 -----

TEST_F(CsProjectedCatalogue, StoredValuesOfRowsFrom4400)
{
  if (const auto *blm = System(4400)) {
    EXPECT_EQ(blm->ProjectionParams().GetFalseEasting(), 500000.001016002);  // 1640416.67 US survey feet
    ExpectRadians(blm->ProjectionParams().GetCentralMeridian(), 177, "CentralMeridian", 4400);
    EXPECT_EQ(blm->ProjectionParams().GetScaleFactor(), 0.9996);
  }
  if (const auto *paris = System(27572)) {
    ExpectRadians(paris->ProjectionParams().GetLatitudeOfOrigin(), 46.8, "LatitudeOfOrigin", 27572);
    // The origin is 0 from Paris, so the stored longitude is exactly the meridian's. The latitude
    // of 46.8 degrees is 52 grads, as a grad is 0.9 degrees.
    EXPECT_EQ(paris->ProjectionParams().GetCentralMeridian(), paris->Geocs()->PrimeMeridian()->Longitude());
  }
  const auto *ferro = System(5221);
  const auto *greenwich = System(5514);
  // The two rows give the centre from different meridians, Ferro and Greenwich, and must come to
  // the same longitude once stored. The small tolerance covers the rounding of the sum.
  if (ferro && greenwich) {
    EXPECT_NEAR(ferro->ProjectionParams().GetLongitudeOfCenter(), greenwich->ProjectionParams().GetLongitudeOfCenter(),
                1e-14);
  }
  if (const auto *singapore = System(24500)) {
    // A scale factor of 0 in a row is stored as 1; taken literally it would shrink the projected
    // coordinates to a single point.
    EXPECT_EQ(singapore->ProjectionParams().GetScaleFactor(), 1);  // given as 0
  }
  if (const auto *kentucky = System(26979)) {
    EXPECT_EQ(kentucky->ProjectionParams().GetStandardParallel_1(), kentucky->ProjectionParams().GetStandardParallel_2());
  }
  // One row of each kind, with the method it keeps.
  struct Kind
  {
    int32_t Code;
    int32_t Method;
    double LongitudeOfCenter;  // degrees from the base system's meridian; 0 when not checked
    double Azimuth;
  };
  for (const Kind &k : {Kind{26731, 9812, -133.666666666667, 323.130102361111}, Kind{31300, 9803, 0, 0},
                        Kind{29700, 9815, 44.1, 18.9}, Kind{21781, 810132, 7.43958333333333, 90},
                        Kind{5513, 9819, 24.8333333333333, 30.2881397222222}, Kind{5017, 9828, 0, 0},
                        Kind{32761, 9810, 0, 0}, Kind{32662, 9823, 0, 0}}) {
    const auto *cs = System(k.Code);
    if (!cs)
      continue;
    EXPECT_EQ(cs->ProjectionEPSG(), k.Method) << k.Code;
    const TGIS_CSProjParametersInternal &p = cs->ProjectionParams();
    // A 0 in LongitudeOfCenter switches off the azimuth check too, so a row with a real centre of
    // 0 could not be tested through this table. The meridian is subtracted because the stored
    // value counts from Greenwich and the table's does not.
    if (k.LongitudeOfCenter != 0) {
      EXPECT_NEAR(p.GetLongitudeOfCenter() - cs->Geocs()->PrimeMeridian()->Longitude(), k.LongitudeOfCenter * Deg,
                  1e-15)
          << k.Code;
      ExpectRadians(p.GetAzimuth(), k.Azimuth, "Azimuth", k.Code);
    }
  }
  // 5513 is the south-west grid (southing, westing), 5514 the east-north grid of the same Krovak: a point
  // of Prague is (S, W) in the first and (-W, -S) in the second.
  const auto *southWest = System(5513);
  const auto *eastNorth = System(5514);
  if (southWest && eastNorth) {
    EXPECT_EQ(southWest->ProjectionParams().GetXScale(), 1);
    EXPECT_EQ(southWest->ProjectionParams().GetYScale(), 1);
    EXPECT_EQ(southWest->ProjectionParams().GetXYPlaneRotation(), 0);
    TGIS_Point3D sw{14.42 * Deg, 50.08 * Deg, 0, 0};
    // Project3D_Ref overwrites its argument, so the second point is copied before the first call;
    // copied later, it would hold metres where radians are needed.
    TGIS_Point3D en = sw;
    southWest->Projection()->Project3D_Ref(sw);
    eastNorth->Projection()->Project3D_Ref(en);
    EXPECT_NEAR(sw.X, 1043898.66, 0.01);  // PROJ's EPSG:5513, its co-latitude 3e-8 degrees off ours
    EXPECT_NEAR(sw.Y, 743101.01, 0.01);
    // With the values above, the east-north grid gives about X = -743101.01 and Y = -1043898.66:
    // the axes change places and both signs turn.
    EXPECT_NEAR(en.X, -sw.Y, 1e-6);
    EXPECT_NEAR(en.Y, -sw.X, 1e-6);
  }
  if (const auto *bonne = System(5017)) {
    ExpectRadians(bonne->ProjectionParams().GetStandardParallel_1(), 39.6666666666667, "StandardParallel_1", 5017);
    EXPECT_EQ(bonne->ProjectionParams().GetLatitudeOfOrigin(), 0);
  }
  if (const auto *utm = System(32633)) {
    EXPECT_EQ(utm->WKT(), QStringLiteral("WGS_84_UTM_zone_33N"));
    ExpectRadians(utm->ProjectionParams().GetCentralMeridian(), 15, "CentralMeridian", 32633);
    EXPECT_EQ(utm->ProjectionParams().GetFalseEasting(), 500000);
    EXPECT_EQ(utm->ProjectionParams().GetScaleFactor(), 0.9996);
  }
  if (const auto *plate = System(32662)) {
    for (int i = 0; i < GIS_CS_PROJ_PARAMETER_COUNT; ++i) {
      const auto param = TGIS_CSProjParameter(i);
      // Every parameter is 0 except the scale factor, which the row leaves at 0 too if it states
      // none and which is read back as 1. Looping over the whole range also covers parameters
      // added later.
      EXPECT_EQ(plate->ProjectionParams().Get(param), param == gppScaleFactor ? 1 : 0) << i;
    }
  }
}

TEST_F(CsProjectedCatalogue, NamesFoundByTheirFirstRow)
{
  struct Case
  {
    const char *Name;
    int32_t Code;
  };
  for (const Case &c : {Case{"NAD27_Tennessee", 2204}, Case{"ETRS89_NTM_zone_10", 4860},
                        Case{"Peru96_UTM_zone_17S", 5388}, Case{"NAD83_Maine_East_ftUS", 26814},
                        Case{"nad27_blm_60n_ftus", 4400}, Case{"S_JTSK_Krovak", 5513}}) {
    if (!System(c.Code))
      continue;
    EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByWKT(QString::fromUtf8(c.Name))), c.Code) << c.Name;
  }
  // 32036 carries the same name as 2204, and the search above ends at 2204. Its own WKT() still
  // shows the name unchanged: repeated system names are not numbered, unlike repeated alias names.
  if (const auto *tennessee = System(32036)) {
    EXPECT_EQ(tennessee->WKT(), QStringLiteral("NAD27_Tennessee"));
  }
  // A hyphen is no underscore: the ESRI name of 5513 is another name than its EPSG name.
  if (System(5513)) {
    EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByWKT(QStringLiteral("S-JTSK_Krovak"))), 5513);
    EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByEPSG(102065)), 102065);  // the ESRI definition, by code only
  }
}

// ----- ESRI systems, ESRI codes and ESRI names -----

TEST_F(CsProjectedCatalogue, EsriCodesAndNames)
{
  struct Code
  {
    int32_t Esri;
    int32_t Master;
  };
  for (const Code &c : {Code{54001, 32662}, Code{102017, 3973}, Code{102311, 2824}, Code{102315, 2824},
                        Code{102711, 3424}, Code{102715, 3424}, Code{900913, 3785}, Code{102100, 3785}}) {
    if (System(c.Master)) {
      // An alias code gives the master's entry itself, so the code read back is not the one asked
      // for: 102100 and 900913 both answer 3785. Code that must keep the number a user typed has
      // to store it separately.
      EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByEPSG(c.Esri)), c.Master) << c.Esri;
    }
  }
  struct Name
  {
    const char *Wkt;
    int32_t Code;
  };
  // The suffixes come from repeated names in table order. 102110 holds "RGF_1993_Lambert_93", so
  // the alias of 2154 becomes "RGF_1993_Lambert_93_1"; the three Prince Edward Island systems get
  // the plain name, "_1" and "_2". Reordering the rows would make the same names lead to other
  // systems.
  for (const Name &n : {Name{"NAD_1983_StatePlane_California_I_FIPS_0401_Feet", 102641},
                        Name{"RGF_1993_Lambert_93", 102110}, Name{"RGF_1993_Lambert_93_1", 2154},
                        Name{"NAD_1983_CSRS_Prince_Edward_Island", 2291},
                        Name{"NAD_1983_CSRS_Prince_Edward_Island_1", 2292},
                        Name{"NAD_1983_CSRS_Prince_Edward_Island_2", 2954}, Name{"WGS_1984_TM_36_SE", 32766},
                        Name{"WGS_1984_Web_Mercator", 3785}, Name{"google_maps_global_mercator", 3785},
                        Name{"SPHERICAL_MERCATOR", 3785}, Name{"World_Plate_Carree", 32662},
                        // Derived names never take a given one: these lead to their own systems.
                        Name{"NAD_1983_CSRS_MTM_11", 26891}, Name{"NAD_1983_CSRS_MTM_17", 26897},
                        Name{"Pulkovo_1942_Adj_1983_3_Degree_GK_Zone_6", 3841}}) {
    if (!System(n.Code))
      continue;
    EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByWKT(QString::fromUtf8(n.Wkt))), n.Code) << n.Wkt;
  }
  if (const auto *california = System(102641)) {
    EXPECT_EQ(california->ProjectionParams().GetFalseEasting(), 2000000);  // metres, in a US-foot system
    EXPECT_EQ(california->Units()->EPSG(), 9003);
  }
  if (const auto *web = System(3785)) {
    EXPECT_EQ(web->ProjectionEPSG(), 9804);
  }
  // The ESRI alias of 3857 as enumerations show it.
  if (System(3857)) {
    const TGIS_CSAbstractList &list = *ProjectedCatalogue();
    bool found = false;
    // The list has to be walked, because ByEPSG and ByWKT return the master and never show the
    // alias entry. GetItem returns the alias with its own code, name and master.
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TGIS_CSAbstract *entry = list.GetItem(i);
      if (entry->MasterEPSG() == 3857 && entry->WKT() == QStringLiteral("WGS_1984_Web_Mercator_Auxiliary_Sphere")) {
        EXPECT_EQ(entry->FriendlyName(), QStringLiteral("WGS 1984 Web Mercator Auxiliary Sphere (alias:3857)"));
        EXPECT_GT(entry->EPSG(), 7000000);
        found = true;
      }
    }
    EXPECT_TRUE(found);
  }
}

TEST(CsProjectedCatalogueWhole, NamesTakenWhenTheEsriNamesRegister)
{
  TProjectedStepsInPlace inPlace(GisCSProjectedBuiltInSteps());
  const TGIS_CSAbstractList &list = *ProjectedCatalogue();
  // The aliases with automatic codes are the ESRI-name rows, in their order.
  std::vector<const TGIS_CSAbstract *> aliases;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.GetItem(i)->EPSG() > 7000000)
      aliases.push_back(list.GetItem(i));
  const std::span<const TGIS_CSProjectedRow> rows = GisCSProjectedBuiltInSteps().EsriAliases;
  // The loop below indexes both sequences with one counter, so unequal sizes must stop the test
  // here.
  ASSERT_EQ(aliases.size(), rows.size());
  QStringList taken;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(aliases[i]->MasterEPSG(), rows[i].Master);
    const QString given = QString::fromUtf16(rows[i].Name);
    // Collects the rows whose given name was already taken, with the name they received instead.
    // The check after it holds for renamed and unrenamed rows alike: whatever name an alias ended
    // with must lead to its own master.
    if (aliases[i]->WKT() != given)
      taken << QStringLiteral("%1\t%2\t%3").arg(rows[i].Master).arg(given, aliases[i]->WKT());
    EXPECT_EQ(ProjectedCodeOf(list.ByWKT(aliases[i]->WKT())), rows[i].Master) << aliases[i]->WKT().toStdString();
  }
  QFile fixture(QStringLiteral(CARTEVA_TEST_FIXTURES "/cs/catalogue_taken_names.tsv"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly | QIODevice::Text));
  QStringList expected;
  for (const QString &line : QString::fromUtf8(fixture.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    if (!line.startsWith(QLatin1Char('#')))
      expected << line;
  // Compares the order as well as the content, so the fixture must list the renamed rows in table
  // order, one per line with tabs between master, given name and resulting name.
  EXPECT_EQ(taken, expected);
}

namespace {

// Whether two systems define the same coordinates: geographic system, unit, method (as registered:
// 9804 is 9805), and every stored value (a cone's parallels in either order; false origins to 1 mm).
bool SameDefinition(const TGIS_CSProjectedCoordinateSystem &_a, const TGIS_CSProjectedCoordinateSystem &_b)
{
  // Comparing pointers is enough for base system and unit because the entries share the instances
  // of their catalogues. The method is taken from the projection object, not from ProjectionEPSG,
  // so 9804 and 9805 count as one.
  if (_a.Geocs() != _b.Geocs() || _a.Units() != _b.Units() || _a.Projection()->EPSG() != _b.Projection()->EPSG())
    return false;
  // Works on copies, since the parallels may be swapped below. A cone through 33 and 45 degrees is
  // the same as one through 45 and 33, so both sides are put in ascending order before the
  // comparison.
  TGIS_CSProjParameters a = _a.ProjectionParams().ToParameters();
  TGIS_CSProjParameters b = _b.ProjectionParams().ToParameters();
  if (a.StandardParallel_1 > a.StandardParallel_2)
    std::swap(a.StandardParallel_1, a.StandardParallel_2);
  if (b.StandardParallel_1 > b.StandardParallel_2)
    std::swap(b.StandardParallel_1, b.StandardParallel_2);
  for (int i = 0; i < GIS_CS_PROJ_PARAMETER_COUNT; ++i) {
    const auto param = TGIS_CSProjParameter(i);
    if (param == gppZone)
      continue;
    // False origins are metres, the angles radians: 1e-9 radians is about 6 mm on the ground. The
    // same 1e-9 serves the scale factor, where it means 1 mm in 1000 km.
    const double tolerance = param == gppFalseEasting || param == gppFalseNorthing ? 1e-3 : 1e-9;
    if (std::fabs(a.*GisCSProjParameterField(param) - b.*GisCSProjParameterField(param)) > tolerance)
      return false;
  }
  return true;
}

} // namespace

TEST(CsProjectedCatalogueWhole, EsriNamesOfEpsgCodesLeadToTheirDefinition)
{
  // Pairs of an EPSG code and an ESRI name PROJ gives it (the query heads the fixture). A name that
  // the catalogue gives another entry leads to a system of another definition only where listed.
  TProjectedStepsInPlace inPlace(GisCSProjectedBuiltInSteps());
  struct Reviewed
  {
    int32_t Code;
    const char *Name;
    int32_t Found;
  };
  const Reviewed reviewed[] = {
#include "tests/fixtures/cs/catalogue_esri_aliases_reviewed.inc"
  };
  QFile fixture(QStringLiteral(CARTEVA_TEST_FIXTURES "/cs/catalogue_esri_aliases.tsv"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly | QIODevice::Text));
  int pairs = 0;
  std::set<std::pair<int32_t, QString>> differing;
  for (const QString &line : QString::fromUtf8(fixture.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1Char('#')))
      continue;
    const QStringList cells = line.split(QLatin1Char('\t'));
    ASSERT_EQ(cells.size(), 2) << line.toStdString();
    const int32_t code = cells[0].toInt();
    ++pairs;
    const TGIS_CSProjectedCoordinateSystem *byCode = ProjectedCatalogue()->ByEPSG(code);
    const TGIS_CSProjectedCoordinateSystem *byName = ProjectedCatalogue()->ByWKT(cells[1]);
    ASSERT_NE(byCode, nullptr) << code;
    // A name that finds nothing counts as differing too; byName must be tested first, as
    // SameDefinition takes references.
    if (!byName || !SameDefinition(*byCode, *byName))
      differing.insert({code, cells[1]});
  }
  // Guards against a shortened or misread fixture, which would otherwise pass with fewer pairs
  // compared.
  EXPECT_EQ(pairs, 3565);
  std::set<std::pair<int32_t, QString>> expected;
  for (const Reviewed &r : reviewed) {
    expected.insert({r.Code, QString::fromUtf8(r.Name)});
    // The code a listed name leads to is pinned as well, so a name that moves to yet another
    // system is noticed even though it would still be in the list.
    EXPECT_EQ(ProjectedCodeOf(ProjectedCatalogue()->ByWKT(QString::fromUtf8(r.Name))), r.Found) << r.Name;
  }
  for (const auto &[code, name] : differing)
    EXPECT_TRUE(expected.contains({code, name})) << code << " " << name.toStdString() << " leads to "
                                                 << ProjectedCodeOf(ProjectedCatalogue()->ByWKT(name));
  // The loop shows that each differing pair is listed; equal sizes then show that nothing is
  // listed needlessly. An entry whose name has come to agree with its code must be taken out of
  // the list.
  EXPECT_EQ(differing.size(), expected.size());
}

TEST_F(CsProjectedCatalogue, PolarSystemsTakeThePoleAsItIs)
{
  // A point 0.001 degrees from the pole and the pole itself, both on 30E, as PROJ 9.1.1 projects them
  // (no clamp at 89.99 degrees: that moved the first by about 1 km, the pole by 1.1 km).
  struct Case
  {
    int32_t Code;
    double NearX, NearY;
    double PoleX, PoleY;
  };
  for (const Case &c : {Case{3031, 54.3262, 94.0958, 0, 0}, Case{3413, 104.6362, -28.0372, 0, 0},
                        Case{32661, 2000055.5119, 1999903.8506, 2000000, 2000000},
                        Case{32761, 2000055.5119, 2000096.1494, 2000000, 2000000}, Case{3571, -55.8470, 96.7298, 0, 0},
                        Case{3976, 54.1637, 93.8142, 0, 0}, Case{5937, 2000085.0492, 2000071.3647, 2000000, 2000000}}) {
    TGIS_CSProjectedCoordinateSystem *cs = System(c.Code);
    if (!cs)
      continue;
    const double pole = c.Code == 3031 || c.Code == 32761 || c.Code == 3976 ? -90 : 90;
    // copysign makes the step point towards the equator in both hemispheres: 90 - 0.001 = 89.999
    // and -90 + 0.001 = -89.999. For 3031 the expected point lies about 108.6 m from the pole, at
    // 30 degrees from the Y axis.
    const TGIS_Point near = cs->Projection()->Project({30 * Deg, (pole - std::copysign(0.001, pole)) * Deg});
    EXPECT_NEAR(near.X, c.NearX, 1e-3) << c.Code;
    EXPECT_NEAR(near.Y, c.NearY, 1e-3) << c.Code;
    const TGIS_Point atPole = cs->Projection()->Project({30 * Deg, pole * Deg});
    EXPECT_NEAR(atPole.X, c.PoleX, 1e-3) << c.Code;
    EXPECT_NEAR(atPole.Y, c.PoleY, 1e-3) << c.Code;
    const TGIS_Point back = cs->Projection()->Unproject(atPole);
    // Just the latitude is checked on the way back: the meridians meet at the pole, so no
    // longitude is the right one there.
    EXPECT_NEAR(back.Y, pole * Deg, 1e-12) << c.Code;
  }
}

TEST_F(CsProjectedCatalogue, EastNorthKrovakCodesGiveEastNorthCoordinates)
{
  // PROJ's ESRI:102067 and ESRI:102066 at (16.849771944, 50.209011667): -568990.99 -1050538.63, whatever row
  // carries the code; the south-west systems 5513 and 2065 give 1050538.63 568990.99.
  for (const int32_t code : {102067, 102066, 5514, 5221}) {
    TGIS_CSProjectedCoordinateSystem *cs = System(code);
    if (!cs)
      continue;
    // Project takes longitudes from Greenwich even for a system based on another meridian such as
    // 5221, so one point serves all four codes. The negative signs tell the east-north grid from
    // the south-west one, which would give the same numbers positive and exchanged.
    const TGIS_Point p = cs->Projection()->Project({16.849771944 * Deg, 50.209011667 * Deg});
    EXPECT_NEAR(p.X, -568990.99, 0.01) << code;
    EXPECT_NEAR(p.Y, -1050538.63, 0.01) << code;
  }
}
