// MGRS, F16GRS and GEOREF against tables recorded with GeographicLib (see each fixture file's
// header), the stated references, and texts that are no references.

#include "ProjTestSupport.h"

#include "gis/cs/projections/GisCsProjGridReference.h"
#include "tests/support/NumericConstants.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Both coordinates that UnprojectedTxt gives for a text it refuses. It is a finite number close to
// the largest double, so it can be compared with EXPECT_EQ, which NaN could not.
constexpr double Marker = 1.7e308;

// The rows of a table in tests/fixtures/gridref as their whitespace-separated words.
std::vector<QStringList> ReadGridFixture(const QString &_name)
{
  std::vector<QStringList> rows;
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/gridref/") + _name + QStringLiteral(".txt"));
  // A file that cannot be opened gives no rows rather than an error. The callers therefore assert
  // at least 100 rows first; without that, their loops would run over nothing and pass.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return rows;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    // Lines starting with # and blank ones are skipped. Runs of spaces count as one separator, so
    // the columns of a table may be aligned without shifting the word indexes used by the tests.
    if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
      rows.push_back(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
  }
  return rows;
}

template <class T>
std::unique_ptr<T> Grid(int32_t _code)
{
  // Ownership moves from the base pointer to the typed one. T has to be a type that the projection
  // of this code derives from, since the cast gives null otherwise and the tests use the result
  // unchecked.
  std::unique_ptr<TGIS_CSProjAbstract> copy = ProjCopy(_code);
  return std::unique_ptr<T>(dynamic_cast<T *>(copy.release()));
}

// Longitude comes first and becomes X. The tables and the stated points are in degrees while the
// projections take radians, so degrees pass through here.
TGIS_Point Radians(double _lon_deg, double _lat_deg)
{
  return {_lon_deg * Deg, _lat_deg * Deg};
}

// The distance on the ground between two nearby points (radians), in metres.
double GroundDistance(const TGIS_Point &_a, const TGIS_Point &_b)
{
  // The remainder brings the difference into -pi to pi, so points on both sides of the 180 degree
  // meridian stay close: 179.9999 and -179.9999 degrees are 0.0002 degrees apart, not 359.9998.
  const double dlon = std::remainder(_a.X - _b.X, 2 * std::numbers::pi);
  // A flat approximation, good only for small distances. The cosine shortens the longitude part
  // towards the poles: at 60 degrees, 1e-6 radians of longitude are about 3.2 m, half of the 6.4 m
  // at the equator.
  return 6378137 * std::hypot(dlon * std::cos(_a.Y), _a.Y - _b.Y);
}

} // namespace

TEST(ProjGridReference, RegisteredAsGrids)
{
  for (const int32_t code : {810123, 810124, 810125}) {
    // Asserted rather than expected, because the following checks go through the pointer.
    const TGIS_CSProjAbstract *proj = GisCSProjListInstance()->ByEPSG(code);
    ASSERT_NE(proj, nullptr) << code;
    EXPECT_TRUE(proj->IsGrid()) << code;
    EXPECT_TRUE(proj->IsRevertible()) << code;
    EXPECT_TRUE(proj->IsEllipsoid()) << code;
    EXPECT_TRUE(proj->IsSpheroid()) << code;
    EXPECT_FALSE(proj->IsStandard()) << code;
    EXPECT_EQ(proj->ParametersSet().Mask(), 0u) << code;
    EXPECT_EQ(proj->Subtype(), gisProjectionTypeMiscellanous) << code;
    // The other tests get their grids by a cast to this type and use them without a null check.
    EXPECT_NE(dynamic_cast<const TGIS_CSProjGridAbstract *>(proj), nullptr) << code;
  }
  // The point operations are the base's: the point stays.
  auto mgrs = ProjCopy(810123);
  // Only the text calls of a grid give a reference; the point call hands the coordinates back.
  // They are compared exactly because nothing may be computed on them.
  TGIS_Point3D p{0.1, 0.2, 3, 4};
  mgrs->Project3D_Ref(p);
  EXPECT_EQ(p.X, 0.1);
  EXPECT_EQ(p.Y, 0.2);
}

TEST(ProjGridReference, GridAlphabet)
{
  // The arguments are an index, an offset added to it and the length of the cycle, where 0 means
  // no wrapping. The alphabet has 24 letters, so the indexes run from 0 to 23.
  EXPECT_EQ(GridLetter(0, 0, 0), QChar(u'A'));
  EXPECT_EQ(GridLetter(8, 0, 0), QChar(u'J'));   // no I
  EXPECT_EQ(GridLetter(13, 0, 0), QChar(u'P'));  // no O
  EXPECT_EQ(GridLetter(19, 2, 0), QChar(u'X'));
  EXPECT_EQ(GridLetter(23, 5, 20), QChar(u'J'));
  EXPECT_EQ(GridLetter(0, -1, 0), std::nullopt);
  EXPECT_EQ(GridLetterIndex(QChar(u'z'), 0, 0), 23);
  EXPECT_EQ(GridLetterIndex(QChar(u'A'), 8, 0), -8);  // the sign of the difference
  // The reverse takes the offset away: 0 - (-15) = 15, which already lies within the cycle of 20.
  EXPECT_EQ(GridLetterIndex(QChar(u'A'), -15, 20), 15);
  EXPECT_EQ(GridLetterIndex(QChar(u'I'), 0, 0), std::nullopt);
  EXPECT_EQ(GridLetterIndex(QChar(u'O'), 0, 0), std::nullopt);
  EXPECT_EQ(GridLetterIndex(QChar(u'3'), 0, 0), std::nullopt);
  EXPECT_EQ(GeorefLetter(12), QChar(u'N'));
  EXPECT_EQ(GeorefLetter(24), std::nullopt);
  EXPECT_EQ(GeorefLetterIndex(QChar(u'q')), 14);
  EXPECT_EQ(GeorefLetterIndex(QChar(u'O')), std::nullopt);
}

// ----- MGRS and F16GRS -----

TEST(ProjGridReference, MgrsAgainstGeoConvert)
{
  const auto rows = ReadGridFixture(QStringLiteral("mgrs_forward"));
  ASSERT_GE(rows.size(), 100u);
  auto mgrs = Grid<TGIS_CSProjGridAbstract>(810123);
  auto f16 = Grid<TGIS_CSProjGridAbstract>(810124);
  for (const QStringList &row : rows) {
    // The columns are longitude, latitude, precision and text; in the inverse tables the text
    // comes first.
    const QString &expected = row[3];
    const TGIS_Point p = Radians(row[0].toDouble(), row[1].toDouble());
    const int precision = row[2].toInt();
    EXPECT_EQ(mgrs->ProjectedTxt(p, precision), expected) << row.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(mgrs->Error(), 0);
    // The two grids differ only at precision 0, where F16GRS still writes a pair of digits.
    EXPECT_EQ(f16->ProjectedTxt(p, precision), precision == 0 ? expected + QStringLiteral("00") : expected);
  }
}

TEST(ProjGridReference, MgrsInverseAgainstGeoConvert)
{
  // The south-west corners, GeographicLib's exact transverse Mercator against the series.
  const auto rows = ReadGridFixture(QStringLiteral("mgrs_inverse"));
  ASSERT_GE(rows.size(), 100u);
  auto mgrs = Grid<TGIS_CSProjGridAbstract>(810123);
  auto f16 = Grid<TGIS_CSProjGridAbstract>(810124);
  for (const QStringList &row : rows) {
    const TGIS_Point expected = Radians(row[1].toDouble(), row[2].toDouble());
    const TGIS_Point p = mgrs->UnprojectedTxt(row[0]);
    EXPECT_EQ(mgrs->Error(), 0) << row[0].toStdString();
    // A centimetre leaves room for the difference between the two ways of computing the transverse
    // Mercator, while a wrong digit in the reference would be off by a metre or more.
    EXPECT_LT(GroundDistance(p, expected), 0.01) << row[0].toStdString();
    const TGIS_Point q = f16->UnprojectedTxt(row[0]);
    // Both grids have to read a text in the same way, so the results must be equal to the last
    // bit.
    EXPECT_EQ(q.X, p.X);
    EXPECT_EQ(q.Y, p.Y);
  }
}

TEST(ProjGridReference, MgrsStatedReferences)
{
  auto mgrs = Grid<TGIS_CSProjGridAbstract>(810123);
  auto f16 = Grid<TGIS_CSProjGridAbstract>(810124);
  const TGIS_Point origin{0, 0};
  // Zone 31, band N, square AA, then five digits each for easting and northing: the point lies
  // 66021 m east and 0 m north of the square's corner. Precision 2 keeps 66 and 00, and a
  // precision of 9 gives the same text as the default.
  EXPECT_EQ(mgrs->ProjectedTxt(origin), QStringLiteral("31NAA6602100000"));
  EXPECT_EQ(mgrs->ProjectedTxt(origin, 2), QStringLiteral("31NAA6600"));
  EXPECT_EQ(mgrs->ProjectedTxt(origin, 0), QStringLiteral("31NAA"));
  EXPECT_EQ(mgrs->ProjectedTxt(origin, 9), QStringLiteral("31NAA6602100000"));
  // The zeros are fixed and not the leading digits of the position, which would start with 6 here.
  // A negative precision is treated as 0.
  EXPECT_EQ(f16->ProjectedTxt(origin, 0), QStringLiteral("31NAA00"));
  EXPECT_EQ(f16->ProjectedTxt(origin, -3), QStringLiteral("31NAA00"));
  EXPECT_EQ(mgrs->ProjectedTxt(Radians(20, 82)).mid(2, 1), QStringLiteral("X"));

  // Lower case letters and gaps are accepted. The text holds whole metres, so the point comes back
  // within a metre and not exactly.
  const TGIS_Point back = mgrs->UnprojectedTxt(QStringLiteral("31naa 66021 00000"));
  EXPECT_EQ(mgrs->Error(), 0);
  EXPECT_LT(GroundDistance(back, origin), 1);
  // GeoConvert's text with Norway's zone 32 reads back to its point: zones are read as written.
  const TGIS_Point norway = mgrs->UnprojectedTxt(QStringLiteral("32VKM7697958157"));
  // 5 degrees east lies in zone 31 by the plain division into 6 degrees; reading the text in that
  // zone instead of 32 would land far from the point.
  EXPECT_LT(GroundDistance(norway, Radians(5, 60)), 1);

  // Near the poles there is no zone number and the text starts with a polar letter. The pole is
  // the corner of its square, so all digits are 0.
  EXPECT_EQ(mgrs->ProjectedTxt(Radians(0, 90)), QStringLiteral("ZAH0000000000"));
  EXPECT_EQ(mgrs->ProjectedTxt(Radians(0, -90)), QStringLiteral("BAN0000000000"));
  const QString high = mgrs->ProjectedTxt(Radians(20, 84.5));
  EXPECT_TRUE(high.startsWith(QLatin1Char('Y')) || high.startsWith(QLatin1Char('Z'))) << high.toStdString();
}

TEST(ProjGridReference, MgrsRoundsTheMetres)
{
  // An easting of 166132.872 m writes 66133 (GeoConvert truncates to 66132).
  auto utm = ProjCopy(810063);
  utm->SetZone(31);
  // Starting from metres in zone 31 fixes the fraction to be rounded: 166132.872 is 66132.872 m
  // into its 100 km square and is written 66133, and 4200.2 is written 04200. Four digits count
  // tens of metres, giving 6613 and 0420.
  const TGIS_Point point = utm->Unproject(TGIS_Point{166132.872, 4200.2});
  auto mgrs = Grid<TGIS_CSProjGridAbstract>(810123);
  EXPECT_EQ(mgrs->ProjectedTxt(point), QStringLiteral("31NAA6613304200"));
  EXPECT_EQ(mgrs->ProjectedTxt(point, 4), QStringLiteral("31NAA66130420"));
}

TEST(ProjGridReference, MgrsTextsThatAreNoReferences)
{
  auto mgrs = Grid<TGIS_CSProjGridAbstract>(810123);
  const char *bad[] = {
      "",                    // empty
      "31",                  // nothing after the zone
      "31NAA660210000",      // odd number of digits
      "31NAA660210000012",   // more than ten digits
      "31NAAA6602100000",    // a third letter
      "31NIA6602100000",     // I
      "31NAO6602100000",     // O
      "CAH0000000000",       // a polar zone letter other than A, B, Y, Z
      "31NAA6602100000x",    // characters after the digits
      "31NAA66021 00000 1",  // digits after a gap count on: eleven
      "31NJA6602100000",     // column J is not of zone 31's set (A-H)
      "32NAA6602100000",     // column A is not of zone 32's set (J-R)
      "31NAW6602100000",     // row W is beyond the 20-letter cycle
      "31AAA6602100000",     // band A after a zone number
      "31YAA6602100000",     // band Y after a zone number
      "61NAA6602100000",     // zone over 60
      "0NAA6602100000",      // zone 0
      "31N3A6602100000",     // a digit for a letter
  };
  for (const char *text : bad) {
    const TGIS_Point p = mgrs->UnprojectedTxt(QString::fromLatin1(text));
    // One object reads all the texts, so error 100 could be left from the text before; the marker
    // shows that this very text was refused.
    EXPECT_EQ(p.X, Marker) << text;
    EXPECT_EQ(p.Y, Marker) << text;
    EXPECT_EQ(mgrs->Error(), 100) << text;
  }
  // A good text after the refusals has to clear the error.
  mgrs->UnprojectedTxt(QStringLiteral("31NAA6602100000"));
  EXPECT_EQ(mgrs->Error(), 0);
}

TEST(ProjGridReference, NonFiniteCoordinatesGiveAQuestionMark)
{
  for (const int32_t code : {810123, 810124, 810125}) {
    auto grid = Grid<TGIS_CSProjGridAbstract>(code);
    // One bad coordinate is enough, whichever it is, and infinity counts like NaN.
    for (const TGIS_Point &p : {TGIS_Point{NaN, 0}, TGIS_Point{0, NaN}, TGIS_Point{INFINITY, 0}}) {
      EXPECT_EQ(grid->ProjectedTxt(p), QStringLiteral("?")) << code;
      EXPECT_EQ(grid->Error(), 100) << code;
    }
    grid->ProjectedTxt(TGIS_Point{0.1, 0.1});
    EXPECT_EQ(grid->Error(), 0) << code;
  }
}

// ----- GEOREF -----

TEST(ProjGridReference, GeorefAgainstGeographicLib)
{
  auto georef = Grid<TGIS_CSProjGridAbstract>(810125);
  const auto forward = ReadGridFixture(QStringLiteral("georef_forward"));
  ASSERT_GE(forward.size(), 100u);
  for (const QStringList &row : forward) {
    EXPECT_EQ(georef->ProjectedTxt(Radians(row[0].toDouble(), row[1].toDouble()), row[2].toInt()), row[3])
        << row.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(georef->Error(), 0);
  }
  const auto inverse = ReadGridFixture(QStringLiteral("georef_inverse"));
  ASSERT_GE(inverse.size(), 100u);
  for (const QStringList &row : inverse) {
    const TGIS_Point p = georef->UnprojectedTxt(row[0]);
    EXPECT_EQ(georef->Error(), 0) << row[0].toStdString();
    // 1e-9 radians are about 6 mm on the ground.
    EXPECT_NEAR(p.X, row[1].toDouble() * Deg, 1e-9) << row[0].toStdString();
    EXPECT_NEAR(p.Y, row[2].toDouble() * Deg, 1e-9) << row[0].toStdString();
  }
}

TEST(ProjGridReference, GeorefStatedReferencesAndPrecisionOne)
{
  auto georef = Grid<TGIS_CSProjGridAbstract>(810125);
  // Tiles of 15 degrees are counted from -180 and -90: 180 / 15 = 12 is N and 90 / 15 = 6 is G.
  // Two letters for the degrees within the tile follow, then the minutes, at full precision in
  // thousandths.
  EXPECT_EQ(georef->ProjectedTxt(TGIS_Point{0, 0}), QStringLiteral("NGAA0000000000"));
  EXPECT_EQ(georef->ProjectedTxt(TGIS_Point{0, 0}, 2), QStringLiteral("NGAA0000"));
  // The upper ends of the ranges have no tile of their own: 180 / 15 = 12 would be one row too
  // many. The pole is therefore written at the end of row M, in degree Q (14) at 59.999 minutes.
  // Longitude 180 likewise ends in tile Z.
  EXPECT_EQ(georef->ProjectedTxt(Radians(0, 90)), QStringLiteral("NMAQ0000059999"));
  EXPECT_EQ(georef->ProjectedTxt(Radians(180, 0)), QStringLiteral("ZGQA5999900000"));
  const TGIS_Point origin = georef->UnprojectedTxt(QStringLiteral("ngaa 00 00"));
  EXPECT_EQ(georef->Error(), 0);
  EXPECT_NEAR(origin.X, 0, 1e-15);
  EXPECT_NEAR(origin.Y, 0, 1e-15);
  // Precision 1: tens of minutes (GeographicLib has no such precision).
  const TGIS_Point p = Radians(-180 + 15 * 3 + 7 + 37.5 / 60, -90 + 15 * 5 + 2 + 51.25 / 60);
  // Longitude is tile 3 (D), degree 7 (H), 37.5 minutes; latitude is tile 5 (F), degree 2 (C),
  // 51.25 minutes. The tens of minutes are 3 and 5, and reading the text gives the south-west
  // corner at 30 and 50 minutes.
  EXPECT_EQ(georef->ProjectedTxt(p, 1), QStringLiteral("DFHC35"));
  const TGIS_Point corner = georef->UnprojectedTxt(QStringLiteral("DFHC35"));
  EXPECT_NEAR(corner.X / Deg, -180 + 15 * 3 + 7 + 30.0 / 60, 1e-12);
  EXPECT_NEAR(corner.Y / Deg, -90 + 15 * 5 + 2 + 50.0 / 60, 1e-12);
}

TEST(ProjGridReference, GeorefOutsideItsRangesAndTextsThatAreNoReferences)
{
  auto georef = Grid<TGIS_CSProjGridAbstract>(810125);
  // Latitudes past the poles are refused, not clamped, unlike exactly 90 degrees, which still has
  // a reference.
  EXPECT_EQ(georef->ProjectedTxt(Radians(10, 90.5)), QStringLiteral("?"));
  EXPECT_EQ(georef->Error(), 100);
  EXPECT_EQ(georef->ProjectedTxt(Radians(10, -91)), QStringLiteral("?"));
  EXPECT_EQ(georef->Error(), 100);
  const char *bad[] = {"", "NGA", "NGAAA", "NGAA000", "NGAA00000000000", "NGIA0000", "NGAO0000", "NGAA0000x",
                       "NG1A0000"};
  for (const char *text : bad) {
    const TGIS_Point p = georef->UnprojectedTxt(QString::fromLatin1(text));
    EXPECT_EQ(p.X, Marker) << text;
    EXPECT_EQ(georef->Error(), 100) << text;
  }
}
