/*
 * Exercises the catalogue of datum transformations: its rows and their order, lookup by code and
 * by name, and the calls that change it, Add, Fix and Prepare. Tests that change entries build a
 * list with nullptr, which owns a full set of rows, so the catalogue behind
 * GisCSTransformListInstance stays as the reading tests expect it. Position matters as well as
 * content, because Fix and a Prepare that matches by code move an entry to the end, and Prepare
 * scans the entries in order. Many checks therefore compare entry pointers and the count, to tell
 * a reused entry from a new one.
 */
#include "gis/cs/GisCsTransformList.h"

#include "gis/core/GisException.h"

#include "platform/rtl/Exception.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace {


// Positions of the catalogue: the EPSG rows, then the kernel's own rows and the one EPSG row
// added after them.
constexpr int32_t EpsgTransformRowCount = 772;
// Positions 0 to 771 hold the EPSG rows, 772 to 793 the kernel's own 22 rows and 794 the late EPSG
// row: 772 + 22 + 1 = 795. A row added to the data must be counted here too.
constexpr int32_t AllRows = 795;

void ExpectValue(double _actual, double _expected)
{
  // The tolerance is relative because the values run from about 1e-6 for rotations to 1e6 for
  // centre coordinates, and expected products such as -4.7354 * ArcSecond may round differently
  // from the stored number. For an expected zero just 1e-300 is left, so an unused parameter has
  // to be zero.
  EXPECT_NEAR(_actual, _expected, std::fabs(_expected) * 1e-14 + 1e-300);
}

TGIS_CSTransformParams TransformListParamsOf(const TGIS_CSTransformAbstract &_t)
{
  // The index order is relied on below: 0 to 2 are shifts, 3 to 5 rotations, 6 the scale and 7 to
  // 9 the rotation centre.
  return {_t.A(), _t.B(), _t.C(), _t.D(), _t.E(), _t.F(), _t.G(), _t.H(), _t.I(), _t.J()};
}

TGIS_CSTransformAbstract *PrepareWith(TGIS_CSTransformList &_list, int32_t _epsg, const QString &_wkt,
                                      int32_t _method, int32_t _ellipsoid, int32_t _area,
                                      const TGIS_CSTransformParams &_p)
{
  // The fixed 1 is the variant number, which these tests do not vary. Callers give a short brace
  // list for the values, and the rest are zero.
  return _list.Prepare(_epsg, _wkt, _method, _ellipsoid, 1, _area, _p[0], _p[1], _p[2], _p[3], _p[4], _p[5], _p[6],
                       _p[7], _p[8], _p[9]);
}

} // namespace

TEST(CsTransformList, CatalogueHoldsItsRowsInOrder)
{
  const TGIS_CSTransformList fresh(nullptr);
  const TGIS_CSTransformList *list = &fresh;
  ASSERT_EQ(list->Count(), AllRows);
  EXPECT_EQ(list->GetItem(0)->EPSG(), 1024);
  EXPECT_EQ(list->GetItem(EpsgTransformRowCount - 1)->EPSG(), 15999);
  EXPECT_EQ(list->GetItem(EpsgTransformRowCount)->EPSG(), 901109);
  EXPECT_EQ(list->GetItem(AllRows - 2)->EPSG(), 901166);
  EXPECT_EQ(list->GetItem(AllRows - 1)->EPSG(), 1996);
  // Strictly rising codes also rule out duplicates in this part. The loop stops before the last
  // row, whose code 1996 would break the order.
  for (int32_t i = 1; i < EpsgTransformRowCount; ++i)
    ASSERT_LT(list->GetItem(i - 1)->EPSG(), list->GetItem(i)->EPSG()) << i;
  EXPECT_THROW(list->GetItem(AllRows), EListError);
}

TEST(CsTransformList, MethodCounts)
{
  const TGIS_CSTransformList fresh(nullptr);
  const TGIS_CSTransformList *list = &fresh;
  std::map<int32_t, int32_t> epsg, own;
  // Rows are split by position, not by code, so the late EPSG row 1996 at the end is counted among
  // the kernel's own.
  for (int32_t i = 0; i < list->Count(); ++i)
    ++(i < EpsgTransformRowCount ? epsg : own)[list->GetItem(i)->Method()];
  // The EPSG dataset the rows were read from (v10.076) holds one row as coordinate frame that the
  // catalogue was counted with as position vector (114 and 116 when it was laid out); the data is
  // kept as the dataset has it.
  EXPECT_EQ(epsg[9606], 114 - 1);
  EXPECT_EQ(epsg[9607], 116 + 1);
  EXPECT_EQ(epsg[9603], 529);
  EXPECT_EQ(epsg[9636], 12);
  EXPECT_EQ(epsg[9619], 1);
  EXPECT_EQ(own[9603], 17);
  EXPECT_EQ(own[9606], 5);
  EXPECT_EQ(own[9619], 1);
  EXPECT_EQ(epsg[9603] + own[9603], 546);
  // Neither map has a 9618 row, and operator[] then yields 0. The other counts leave no room for a
  // further method: 113 + 117 + 529 + 12 + 1 = 772 and 17 + 5 + 1 = 23.
  EXPECT_EQ(epsg[9618] + own[9618], 0);
}

TEST(CsTransformList, SpotRows)
{
  struct TRow
  {
    int32_t Code;
    const char *Name;
    int32_t Method, Ellipsoid, Number, Area;
    TGIS_CSTransformParams Params;
  };
  // Samples of each method present, from both parts of the catalogue and from its ends. Values
  // left out of a row are expected to be zero in the catalogue.
  const TRow rows[] = {
      {1024, "MGI_to_ETRS89_4", 9607, 7004, 4, 1543,
       {601.705, 84.263, 485.227, -4.7354 * ArcSecond, -1.3145 * ArcSecond, -5.393 * ArcSecond, -2.3887 * Ppm}},
      {1055, "Ain_el_Abd_to_WGS_84_3", 9603, 7022, 3, 3267, {-145.7, -249.1, 1.5}},
      {1066, "Amersfoort_to_ETRS89_2", 9636, 7004, 2, 1275,
       {593.032, 26, 478.741, 1.9848e-06, -1.7439e-06, 9.0587e-06, 4.0772 * Ppm, 3903453.148, 368135.313,
        5012970.306}},
      {1314, "OSGB_1936_to_WGS_84_6", 9606, 7001, 6, 1264,
       {446.448, -125.157, 542.06, 0.15 * ArcSecond, 0.247 * ArcSecond, 0.842 * ArcSecond, -20.489 * Ppm}},
      {1447, "Anguilla_1957_to_WGS_84_1", 9619, 7012, 1, 3214, {-8.72664625997164e-05, 2.13318019688196e-05}},
      {1895, "RT90_to_SWEREF99_1", 9607, 7004, 1, 1225,
       {414.1, 41.3, 603.1, 0.855 * ArcSecond, -2.141 * ArcSecond, 7.023 * ArcSecond}},
      {3894, "IGRS_to_WGS_84_1", 9603, 7019, 4, 1124, {}},
      {5474, "Ocotepeque_1935_to_NAD27_1", 9603, 7008, 1, 3876, {205.435, -29.099, 292.202}},
      {15999, "Pulkovo_1942_58_to_WGS_84_8", 9603, 7024, 8, 3212, {24, -130, -92}},
      {901109, "GUX_1_1", 9603, 7022, 1, 907032, {252, -209, -751}},
      {901150, "South_Asia_Singapore_1", 9603, 905004, 1, 1210, {7, -10, -26}},
      {901163, "Popular_Visualisation_Datum_1", 9619, 7059, 1, 3544, {}},
      {901166, "Israeli_to_WGS_94_MAPI", 9606, 7019, 1, 1126,
       {-24.0024, -17.1032, -17.8444, -0.33009 * ArcSecond, -1.85269 * ArcSecond, 1.66969 * ArcSecond,
        5.4248 * Ppm}},
      {1996, "Dealul_Piscului_1970_to_WGS_84_1", 9606, 7024, 1, 3293,
       {33.4, -146.6, -76.3, -0.359 * ArcSecond, -0.053 * ArcSecond, 0.844 * ArcSecond, -0.84 * Ppm}},
  };
  const TGIS_CSTransformList *list = GisCSTransformListInstance();
  for (const TRow &row : rows) {
    SCOPED_TRACE(row.Code);
    const TGIS_CSTransformAbstract *t = list->ByEPSG(row.Code);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->WKT(), QString::fromLatin1(row.Name));
    EXPECT_EQ(t->Method(), row.Method);
    EXPECT_EQ(t->EllipsoidEPSG(), row.Ellipsoid);
    EXPECT_EQ(t->Number(), row.Number);
    EXPECT_EQ(t->AreaEPSG(), row.Area);
    const TGIS_CSTransformParams p = TransformListParamsOf(*t);
    for (std::size_t i = 0; i < p.size(); ++i)
      ExpectValue(p[i], row.Params[i]);
  }
  // Stored exactly as written.
  EXPECT_EQ(list->ByEPSG(1314)->G(), -2.0489e-05);
  EXPECT_EQ(list->ByEPSG(1447)->A(), -8.72664625997164e-05);
  EXPECT_EQ(list->ByEPSG(1447)->B(), 2.13318019688196e-05);
  // The method decides the class, 9636 and 9619 here. With the wrong class the parameters above
  // would still compare equal, but points would be shifted by another formula.
  EXPECT_NE(dynamic_cast<const TGIS_CSTransformMolodenskiBadekas *>(list->ByEPSG(1066)), nullptr);
  EXPECT_NE(dynamic_cast<const TGIS_CSTransformGeographicalOffsets *>(list->ByEPSG(1447)), nullptr);
}

TEST(CsTransformList, VariantNumbersThatDifferFromTheName)
{
  // The number is stored apart from the name and cannot be parsed from it: 3894 is named
  // IGRS_to_WGS_84_1 but has number 4.
  const std::pair<int32_t, int32_t> variants[] = {{3894, 4}, {4836, 2},  {5078, 3},  {5194, 1},
                                                  {15775, 1}, {15776, 2}, {15777, 3}, {1075, 38}};
  for (const auto &[code, number] : variants)
    EXPECT_EQ(GisCSTransformListInstance()->ByEPSG(code)->Number(), number) << code;
}

TEST(CsTransformList, FoundUnderEveryFormOfTheirName)
{
  const TGIS_CSTransformList *list = GisCSTransformListInstance();
  // Case and the choice of separators do not count, so the first three spellings all lead to 1024.
  // The plus sign in CH1903+ is accepted, and a name may end without a variant number, as the last
  // one does.
  const std::pair<const char *, int32_t> names[] = {
      {"MGI_to_ETRS89_#4", 1024},
      {"MGI_to_ETRS89_4", 1024},
      {"mgi to etrs89 (4)", 1024},
      {"MGI_to_WGS_84_#8", 1194},
      {"CH1903+_to_WGS_84_#1", 1676},
      {"Pulkovo_1942_58_to_WGS_84_#18", 15496},
      {"NAD83_NSRS2007_to_WGS_84_#1", 15931},
      {"S_JTSK_to_WGS_84_#3", 15965},
      {"VN2000_to_WGS_84_#2", 5194},
      {"Israel_to_WGS_84_7params", 901164},
  };
  for (const auto &[name, code] : names) {
    const TGIS_CSTransformAbstract *t = list->ByWKT(QString::fromLatin1(name));
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->EPSG(), code) << name;
  }
}

TEST(CsTransformList, CodesOutsideTheCatalogueFindNothing)
{
  const TGIS_CSTransformList *list = GisCSTransformListInstance();
  // The codes include zero, a negative one, gaps between rows, and the neighbours of known rows:
  // 16000 follows 15999, while 901108 and 901110 enclose 901109.
  for (const int32_t code : {0, -5, 1063, 1991, 16000, 500000, 901108, 901110, 901118})
    EXPECT_EQ(list->ByEPSG(code), nullptr) << code;
  EXPECT_EQ(list->ByWKT(QString()), nullptr);
}

TEST(CsTransformList, AddCreatesTheKindOfTheMethod)
{
  TGIS_CSTransformList list(nullptr);  // a catalogue of its own
  // The code -1 stands for none. No catalogue row uses method 9618, so this is where its class is
  // seen to be created by the list.
  TGIS_CSTransformAbstract *t =
      list.Add(-1, QStringLiteral("Offsets"), 9618, 7022, 1, 0, 1e-5, 2e-5, 12, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_NE(dynamic_cast<TGIS_CSTransformGeographicalAndHighOffsets *>(t), nullptr);
  EXPECT_EQ(t->Method(), 9618);
  EXPECT_EQ(list.Count(), AllRows + 1);
  // A method without a class is reported by a null result, not by an exception, and leaves the
  // count alone. Callers have to test the result.
  EXPECT_EQ(list.Add(-1, QStringLiteral("Unknown"), 9604, 7022, 1, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(list.Count(), AllRows + 1);
}

TEST(CsTransformList, AddRefusesDuplicatesAndUnknownEllipsoids)
{
  TGIS_CSTransformList list(nullptr);  // a catalogue of its own
  // Caught by hand because the message is compared, which tells a clash of codes from a clash of
  // names. The name and the other arguments are valid here, so just the code 1314 can collide.
  try {
    list.Add(1314, QStringLiteral("Another"), 9603, 7022, 1, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0);
    FAIL() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Duplicated ID"));
  }
  // The code is free this time. The name collides with MGI_to_ETRS89_4 because the duplicate check
  // treats spellings as alike in the same way as the lookup.
  try {
    list.Add(999999, QStringLiteral("mgi to etrs89 #4"), 9603, 7022, 1, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0);
    FAIL() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Duplicated WKT"));
  }
  EXPECT_THROW(list.Add(999999, QStringLiteral("New"), 9603, 9999, 1, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0),
               EGIS_Exception);
  // A refused entry must leave no trace: the count is unchanged and 999999, tried twice, is still
  // unknown.
  EXPECT_EQ(list.Count(), AllRows);
  EXPECT_EQ(list.ByEPSG(999999), nullptr);
}

TEST(CsTransformList, FixRedefinesInPlaceAndMovesToTheEnd)
{
  TGIS_CSTransformList list(nullptr);  // a catalogue of its own
  // Taken before the call, since Fix has to change this very object. Code that already holds the
  // pointer then sees the new values.
  TGIS_CSTransformAbstract *t = list.ByEPSG(1055);
  TGIS_CSTransformAbstract *fixed =
      list.Fix(1055, QStringLiteral("Renamed"), 9603, 7022, 5, 3267, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(fixed, t);
  EXPECT_EQ(t->A(), 1);
  EXPECT_EQ(t->Number(), 5);
  // The entry leaves position 1 for the last one, so the entries behind it each move down by one.
  // Positions must not be kept across a Fix.
  EXPECT_EQ(list.GetItem(AllRows - 1), t);
  EXPECT_EQ(list.ByWKT(QStringLiteral("Renamed")), t);
  // The former name still leads to the entry, next to the new one.
  EXPECT_EQ(list.ByWKT(QStringLiteral("Ain_el_Abd_to_WGS_84_#3")), t);
  // With a known code, an unsupported method gives null; an unknown code is an exception instead.
  // The count stays the same in both cases.
  EXPECT_EQ(list.Fix(1055, QStringLiteral("X"), 9604, 7022, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
  EXPECT_THROW(list.Fix(1063, QStringLiteral("X"), 9603, 7022, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), Exception);
  EXPECT_EQ(list.Count(), AllRows);
}

TEST(CsTransformList, PrepareRegistersACustomTransformationOnce)
{
  TGIS_CSTransformList list(nullptr);  // a catalogue of its own
  const TGIS_CSTransformParams p{11.5, -22.25, 33};
  TGIS_CSTransformAbstract *t = PrepareWith(list, -1, QString(), 9603, 7022, -1, p);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->WKT(), QStringLiteral("Custom_Transformation_to_WGS_84"));
  // Entries registered without a code of their own get one from the automatic range, which the
  // later tests use to recognise a new entry.
  EXPECT_GE(t->EPSG(), GIS_CS_AUTO_EPSG_BASE);
  EXPECT_EQ(list.Count(), AllRows + 1);
  // The same values find the entry just made, so repeated calls do not fill the list with copies.
  EXPECT_EQ(PrepareWith(list, -1, QString(), 9603, 7022, -1, p), t);
  EXPECT_EQ(list.Count(), AllRows + 1);

  // A name that already says where it leads is kept as it is.
  EXPECT_EQ(PrepareWith(list, -1, QStringLiteral("Mine to wgs 84"), 9603, 7022, -1, {1, 2, 3})->WKT(),
            QStringLiteral("Mine_to_wgs_84"));
  // Unknown method: nothing registered.
  EXPECT_EQ(PrepareWith(list, -1, QString(), 9604, 7022, -1, {4, 5, 6}), nullptr);
  // The two additions are the custom entry and the one named Mine; the unknown method added
  // nothing.
  EXPECT_EQ(list.Count(), AllRows + 2);
  // Unknown ellipsoid: the kernel's error.
  EXPECT_THROW(PrepareWith(list, -1, QString(), 9603, 9999, -1, {4, 5, 6}), EGIS_Exception);
  EXPECT_EQ(list.Count(), AllRows + 2);
}

TEST(CsTransformList, PrepareByCodeOrNameWithOtherValues)
{
  TGIS_CSTransformList list(nullptr);  // a catalogue of its own
  const TGIS_CSTransformAbstract *osgb = list.ByEPSG(1314);
  // The entry of the code comes back unchanged when nothing matches the values.
  EXPECT_EQ(PrepareWith(list, 1314, QString(), 9603, 7001, 1264, {1, 2, 3}), osgb);
  // The values 1, 2, 3 were dropped, not written into the entry. A caller that needs its own
  // values must check what it got back.
  EXPECT_EQ(osgb->A(), 446.448);
  EXPECT_EQ(list.Count(), AllRows);
  // A name does not: the new entry gets a numbered form of it.
  const TGIS_CSTransformAbstract *t =
      PrepareWith(list, -1, QStringLiteral("OSGB_1936_to_WGS_84_#6"), 9603, 7001, 1264, {1, 2, 3});
  EXPECT_NE(t, osgb);
  // The name ending in 6 is taken, so the number is raised to 7.
  EXPECT_EQ(t->WKT(), QStringLiteral("OSGB_1936_to_WGS_84_7"));
  // Same values, another area: no match.
  const TGIS_CSTransformParams values = TransformListParamsOf(*osgb);
  // Everything but the area equals entry 1314, area 1 instead of 1264, so the area is part of the
  // match.
  const TGIS_CSTransformAbstract *other = PrepareWith(list, -1, QString(), 9606, 7001, 1, values);
  EXPECT_NE(other, osgb);
  EXPECT_GE(other->EPSG(), GIS_CS_AUTO_EPSG_BASE);
}

TEST(CsTransformList, PrepareScansFromTheSecondEntry)
{
  TGIS_CSTransformList list(nullptr);  // a catalogue of its own
  const TGIS_CSTransformAbstract *first = list.GetItem(0);
  ASSERT_EQ(first->EPSG(), 1024);
  // Entry 1194 has the same method, ellipsoid, area and values as the first one. A scan from
  // position 0 would return 1024, so this result pins where the scan starts.
  const TGIS_CSTransformAbstract *t = PrepareWith(list, -1, QString(), 9607, 7004, 1543, TransformListParamsOf(*first));
  EXPECT_EQ(t->EPSG(), 1194);
  EXPECT_EQ(t->WKT(), QStringLiteral("MGI_to_WGS_84_8"));
}

TEST(CsTransformList, PrepareMatchesTheOtherRotationConvention)
{
  TGIS_CSTransformList list(nullptr);  // a catalogue of its own
  // Entry 1895 is stored as coordinate frame, 9607. Negating its three rotations, 0.855, -2.141
  // and 7.023 arc seconds, describes the same shift as position vector, 9606, and Prepare has to
  // recognise it.
  TGIS_CSTransformParams p = TransformListParamsOf(*list.ByEPSG(1895));
  for (std::size_t i = 3; i < 6; ++i)
    p[i] = -p[i];
  EXPECT_EQ(PrepareWith(list, -1, QString(), 9606, 7004, 1225, p)->EPSG(), 1895);
  // Position vector without rotations and scale is a translation.
  EXPECT_EQ(PrepareWith(list, -1, QString(), 9606, 7022, 3267, {-145.7, -249.1, 1.5})->EPSG(), 1055);
  EXPECT_EQ(list.Count(), AllRows);
}

TEST(CsTransformList, TranslationTolerance)
{
  TGIS_CSTransformList list(nullptr);  // a catalogue of its own
  // A shift 0.05 mm off still counts as the same and 0.2 mm does not, so the limit lies between
  // them.
  EXPECT_EQ(PrepareWith(list, -1, QString(), 9603, 7022, 3267, {-145.7 + 0.00005, -249.1, 1.5})->EPSG(), 1055);
  EXPECT_EQ(list.Count(), AllRows);
  EXPECT_GE(PrepareWith(list, -1, QString(), 9603, 7022, 3267, {-145.7 + 0.0002, -249.1, 1.5})->EPSG(),
            GIS_CS_AUTO_EPSG_BASE);
  EXPECT_EQ(list.Count(), AllRows + 1);
}

TEST(CsTransformList, PrepareMovesAMatchFoundByCodeToTheEnd)
{
  TGIS_CSTransformList list(nullptr);  // a catalogue of its own
  TGIS_CSTransformAbstract *t = list.ByEPSG(1055);
  ASSERT_EQ(list.GetItem(1), t);
  // Here code and values both agree. The entry moves to the end as with Fix, but its values are
  // not rewritten.
  EXPECT_EQ(PrepareWith(list, 1055, QString(), 9603, 7022, 3267, TransformListParamsOf(*t)), t);
  EXPECT_EQ(list.GetItem(AllRows - 1), t);
  EXPECT_EQ(list.Count(), AllRows);
  EXPECT_EQ(t->A(), -145.7);
}

TEST(CsTransformList, ViewsShareTheCatalogue)
{
  // Built without an argument, the list refers to the common catalogue instead of owning rows. The
  // pointers are equal, so changing an entry through one changes it for the other.
  TGIS_CSTransformList view;
  EXPECT_EQ(view.Count(), GisCSTransformListInstance()->Count());
  EXPECT_EQ(view.ByEPSG(1314), GisCSTransformListInstance()->ByEPSG(1314));
}
