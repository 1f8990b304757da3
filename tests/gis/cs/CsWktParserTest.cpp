/*
 * Feeds WKT texts to T_Parser and checks the outcome at three depths: the bare tokens, the Geogcs
 * and Projcs records that Parse fills, and the catalogue entries those records lead to. Parse
 * resolves a text to an EPSG code, ByEPSG looks that code up in a shared list instance, and the
 * entry found is compared with the numbers written. A code of 0 means that nothing was resolved.
 * The lists are shared by the tests, so entry counts are compared before and after a step and not
 * with fixed totals. Where one parser reads several texts in turn, the checks also rely on a new
 * Parse replacing the previous result.
 */
#include "CsCatalogueRows.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsTransform.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/cs/GisCsWktParser.h"

#include "platform/rtl/Exception.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {


// Both fragments are complete sections with balanced brackets, so a test can put either one into a
// larger text, or leave one out, without touching the rest.
const QString Wgs84Datum = QStringLiteral(
    R"(DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]])");
const QString GreenwichDegrees = QStringLiteral(
    R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433])");

// The text ends in "]]", the end of UNIT and then of GEOGCS. Tests below cut off the last bracket
// or replace text at such places, so a change of this ending changes what they check.
QString EsriWgs84Wkt()
{
  return QStringLiteral(R"(GEOGCS["GCS_WGS_1984",%1,%2])").arg(Wgs84Datum, GreenwichDegrees);
}

// A row can stop after the type: a null Text is not compared at all, and Number is looked at for
// tknFloat alone.
struct TExpectedToken
{
  T_TokenType Type;
  const char16_t *Text = nullptr;  // strings, words and section names
  double Number = 0;
};

// Drives the tokenizer directly, without Parse, so the two fields that getToken reads from are set
// by hand. Positions count from 1: with iPos at 1 the first character of the text is read.
std::vector<T_Token> Tokens(const QString &_text)
{
  T_Parser parser;
  parser.srcWKT = _text;
  parser.iPos = 1;
  std::vector<T_Token> result;
  for (;;) {
    result.push_back(parser.getToken());
    // The tknEof token is part of the result. The size limit ends the loop after 21 tokens if the
    // end is not reported, so such a text fails the size check of the test instead of hanging it.
    if (result.back().SubType == tknEof || result.size() > 20)
      return result;
  }
}

// Looks up the code of the latest reading, so the result changes with each Parse. The tests check
// it for null before using it, since an unresolved text leaves the code 0.
TGIS_CSProjectedCoordinateSystem *ProjectedOf(const T_Parser &_parser)
{
  return GisCSProjectedCoordinateSystemListInstance()->ByEPSG(_parser.Projcs.EPSG);
}

} // namespace

TEST(CsWktParser, Tokens)
{
  struct Case
  {
    const char16_t *Text;
    std::vector<TExpectedToken> Expected;
  };
  // "12a[" shows that the letter which spoils a number is not used up: tknUnknown comes first,
  // then reading resumes at the a and gives the section A. In "1.2.3]" the whole number is used
  // up, and just the bracket follows. A "]" that ends a word or a number still gives its own
  // tknEndOfSection, while the ")" after "1 2" gives no token.
  const Case cases[] = {
      {u"  , \"ab c\" ,12.5e1]\r\n",
       {{tknString, u"ab c", 0}, {tknFloat, nullptr, 125}, {tknEndOfSection, nullptr, 0}, {tknEof, nullptr, 0}}},
      // Curly quotation marks are plain quotes.
      {u"\u201CName\u201D,-1.5e-3]", {{tknString, u"Name", 0}, {tknFloat, nullptr, -0.0015}, {tknEndOfSection}, {tknEof}}},
      // Words: blanks inside are skipped, a to z in capitals; "[" makes a section, "]" a value.
      {u"pro jcs [EAST]", {{tknSection, u"PROJCS", 0}, {tknString, u"EAST", 0}, {tknEndOfSection}, {tknEof}}},
      // A tab is no separator: it starts a word.
      {u"\tnorth]", {{tknString, u"\tNORTH", 0}, {tknEndOfSection}, {tknEof}}},
      // Blanks inside a number are skipped; ")" ends it.
      {u"1 2)", {{tknFloat, nullptr, 12}, {tknEof}}},
      // A letter in a number, or a number that does not convert.
      {u"12a[", {{tknUnknown}, {tknSection, u"A", 0}, {tknEof}}},
      {u"1.2.3]", {{tknUnknown}, {tknEndOfSection}, {tknEof}}},
      // The end of the text inside a string or a number.
      {u"\"open", {{tknEof}}},
      {u"4326", {{tknEof}}},
  };
  for (const Case &c : cases) {
    const QString text = QString::fromUtf16(c.Text);
    const std::vector<T_Token> tokens = Tokens(text);
    // The loop below uses one index for both lists, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(tokens.size(), c.Expected.size()) << text.toStdString();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const TExpectedToken &e = c.Expected[i];
      EXPECT_EQ(tokens[i].SubType, e.Type) << text.toStdString() << " token " << i;
      if (e.Text) {
        EXPECT_EQ(tokens[i].Text(), QString::fromUtf16(e.Text)) << text.toStdString();
      }
      if (e.Type == tknFloat) {
        EXPECT_DOUBLE_EQ(tokens[i].Number(), e.Number) << text.toStdString();
      }
    }
  }
}

TEST(CsWktParser, SectionNamesInAnyCaseAndAuthorityWins)
{
  T_Parser parser;
  parser.Parse(QStringLiteral(R"(geogcs ["WGS 84",datum["WGS_1984",spheroid["WGS 84",6378137,298.257223563]],)"
                              R"(primem["Greenwich",0],unit["degree",0.0174532925199433]])"));
  EXPECT_EQ(parser.Geogcs.EPSG, 4326);

  // The AUTHORITY of a GEOGCS wins over what its parts say; its angles stay in the unit written.
  parser.Parse(QStringLiteral(R"(GEOGCS["Anything",DATUM["NAD27",SPHEROID["Clarke 1866",6378206.4,294.9786982]],)"
                              R"(PRIMEM["Greenwich",0],UNIT["grad",0.015707963267949],AUTHORITY["EPSG","4326"]])"));
  // The parts describe NAD27 on Clarke 1866 with angles in grads, so 4326 can come from the
  // AUTHORITY alone.
  EXPECT_EQ(parser.Geogcs.EPSG, 4326);
  // This is pi/200, the grad as written, and not the 0.01745... of the degree that 4326 itself
  // uses.
  EXPECT_EQ(parser.Geogcs.Units.Factor, 0.015707963267949);

  // The authority name must be written in capitals; a lower-case one is ignored.
  parser.Parse(EsriWgs84Wkt().replace(QStringLiteral("]]"), QStringLiteral("],AUTHORITY[\"epsg\",\"4269\"]]")));
  // The replacement hits both places with "]]", the end of DATUM and the end of GEOGCS, so both
  // carry the lower-case authority. Had the one in GEOGCS been honoured, the code would be 4269.
  EXPECT_EQ(parser.Geogcs.EPSG, 4326);
}

TEST(CsWktParser, MissingPartsTakeDefaults)
{
  // No UNIT: the degree.
  T_Parser parser;
  parser.Parse(QStringLiteral(R"(GEOGCS["No_Unit",%1,PRIMEM["Greenwich",0]])").arg(Wgs84Datum));
  EXPECT_EQ(parser.Geogcs.Units.EPSG, 9122);  // 9102, the degree, leads to 9122
  const TGIS_CSGeographicCoordinateSystem *geocs =
      GisCSGeographicCoordinateSystemListInstance()->ByEPSG(parser.Geogcs.EPSG);
  ASSERT_NE(geocs, nullptr);
  EXPECT_DOUBLE_EQ(geocs->Units()->Factor(), Deg);
  EXPECT_EQ(geocs->Datum()->EPSG(), 6326);

  // No GEOGCS: the projected system stands on WGS 84; a centre given to a class that takes an
  // origin becomes the origin.
  parser.Parse(QStringLiteral(R"(PROJCS["No_Geogcs",PROJECTION["Transverse_Mercator"],)"
                              R"(PARAMETER["Longitude_Of_Center",9],PARAMETER["Latitude_Of_Center",-3],)"
                              R"(PARAMETER["Scale_Factor",0.9996],UNIT["Meter",1]])"));
  const TGIS_CSProjectedCoordinateSystem *cs = ProjectedOf(parser);
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(cs->Geocs()->EPSG(), 4326);
  // Parameters are held in radians: the 9 written in degrees becomes about 0.15708.
  EXPECT_NEAR(cs->ProjectionParams().GetCentralMeridian(), 9 * Deg, 1e-15);
  EXPECT_NEAR(cs->ProjectionParams().GetLatitudeOfOrigin(), -3 * Deg, 1e-15);
  EXPECT_EQ(cs->ProjectionParams().GetScaleFactor(), 0.9996);
  // An origin the text gives stays.
  parser.Parse(QStringLiteral(R"(PROJCS["Both",PROJECTION["Transverse_Mercator"],PARAMETER["Central_Meridian",12],)"
                              R"(PARAMETER["Longitude_Of_Center",9]])"));
  ASSERT_NE(ProjectedOf(parser), nullptr);
  // Both names set the same parameter, and 12 has to win over 9 although the centre comes later in
  // the text.
  EXPECT_NEAR(ProjectedOf(parser)->ProjectionParams().GetCentralMeridian(), 12 * Deg, 1e-15);
}

TEST(CsWktParser, ThreeNumberToWgs84IsAPositionVectorShift)
{
  T_Parser parser;
  parser.Parse(QStringLiteral(R"(GEOGCS["Shifted",DATUM["Test_Shifted_Datum",SPHEROID["Bessel 1841",6377397.155,)"
                              R"(299.1528128],TOWGS84[101,-52,23]],%1])").arg(GreenwichDegrees));
  const TGIS_CSGeographicCoordinateSystem *geocs =
      GisCSGeographicCoordinateSystemListInstance()->ByEPSG(parser.Geogcs.EPSG);
  ASSERT_NE(geocs, nullptr);
  const TGIS_CSTransformAbstract *t = geocs->Datum()->Transform();
  ASSERT_NE(t, nullptr);
  // 9606 is the seven-parameter position vector method. A text with three numbers uses it too,
  // with the rotations and the scale left at 0.
  EXPECT_EQ(t->Method(), 9606);
  EXPECT_EQ(t->A(), 101);
  EXPECT_EQ(t->B(), -52);
  EXPECT_EQ(t->C(), 23);
  EXPECT_EQ(t->D(), 0);
  EXPECT_EQ(t->G(), 0);
  EXPECT_EQ(geocs->Datum()->Ellipsoid()->EPSG(), 7004);

  // Seven numbers: arc-seconds and parts per million.
  parser.Parse(QStringLiteral(R"(GEOGCS["G",DATUM["Seven",SPHEROID["S",6378137,298.257223563],)"
                              R"(TOWGS84[1,2,3,3600,-1.8,0,2.5,99]],%1])").arg(GreenwichDegrees));
  EXPECT_TRUE(parser.Geogcs.Datum.TOWGS84.Any);
  // 3600 arc-seconds are one degree, kept in radians. Likewise -1.8 / 3600 = -0.0005 degrees for
  // E, and 2.5 parts per million become 2.5e-6 for G. The text has an eighth number, 99, which
  // must not disturb these values.
  EXPECT_DOUBLE_EQ(parser.Geogcs.Datum.TOWGS84.D, Deg);
  EXPECT_DOUBLE_EQ(parser.Geogcs.Datum.TOWGS84.E, -0.0005 * Deg);
  EXPECT_DOUBLE_EQ(parser.Geogcs.Datum.TOWGS84.G, 2.5e-6);
}

TEST(CsWktParser, MissingRequiredNumbersStopTheReading)
{
  // The other texts lack the longitude of PRIMEM, quote the value of a PARAMETER, and break off a
  // TOWGS84 number with a letter.
  const QString stopping[] = {
      // A quoted semi-major axis.
      QStringLiteral(R"(GEOGCS["G",DATUM["D",SPHEROID["S","6378137",298.257223563]],%1])").arg(GreenwichDegrees),
      QStringLiteral(R"(GEOGCS["G",%1,PRIMEM["Greenwich"],UNIT["Degree",0.0174532925199433]])").arg(Wgs84Datum),
      QStringLiteral(R"(PROJCS["P",PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting","x"]])"),
      QStringLiteral(R"(GEOGCS["G",DATUM["D",SPHEROID["S",6378137,298.257223563],TOWGS84[1,2x]]])"),
  };
  for (const QString &text : stopping) {
    // A new parser for each text keeps the state of an aborted reading out of the next one.
    T_Parser parser;
    EXPECT_THROW(parser.Parse(text), EAbort) << text.toStdString();
  }
}

TEST(CsWktParser, UnknownSectionsAreSkippedUpToALimit)
{
  // Cuts off the closing bracket of GEOGCS, puts the unknown sections inside it and closes it
  // again. A depth of 2 adds ",X[,X[" and "]]" before the final "]".
  const auto nested = [](int _depth) {
    return EsriWgs84Wkt().chopped(1) + QStringLiteral(",X[").repeated(_depth) + QStringLiteral("]").repeated(_depth) +
           QStringLiteral("]");
  };
  T_Parser parser;
  parser.Parse(QStringLiteral("VERT_CS[\"v\",VERT_DATUM[\"d\",2005]] ") + nested(64) + QStringLiteral(" 42 GEOGCS["));
  // The vertical system before the GEOGCS is skipped, and the stray number and the unfinished
  // GEOGCS after it do not undo the result.
  EXPECT_EQ(parser.Geogcs.EPSG, 4326);
  EXPECT_THROW(parser.Parse(nested(65)), EAbort);
  // A truncated text resolves nothing.
  parser.Parse(EsriWgs84Wkt().chopped(1));
  // All the parts are complete and just the last bracket is missing. The 0 also shows that the
  // 4326 read earlier by this parser does not linger.
  EXPECT_EQ(parser.Geogcs.EPSG, 0);
}

TEST(CsWktParser, UnresolvableComponentsLeaveNoSystem)
{
  T_Parser parser;
  // An ellipsoid without axes, a unit code the catalogue lacks.
  parser.Parse(QStringLiteral(R"(GEOGCS["G",DATUM["D",SPHEROID["S",0,0]],%1])").arg(GreenwichDegrees));
  EXPECT_EQ(parser.Geogcs.EPSG, 0);
  parser.Parse(EsriWgs84Wkt().replace(QStringLiteral("0.0174532925199433]"),
                                   QStringLiteral("0.0174532925199433,AUTHORITY[\"EPSG\",\"9999\"]]")));
  // The factor written is that of the degree, but it does not stand in for the unknown unit code.
  EXPECT_EQ(parser.Geogcs.EPSG, 0);
  // A PROJCS on such a GEOGCS is not moved onto WGS 84.
  parser.Parse(QStringLiteral(R"(PROJCS["P",GEOGCS["G",DATUM["D",SPHEROID["S",0,0]],%1],)"
                              R"(PROJECTION["Transverse_Mercator"]])").arg(GreenwichDegrees));
  // ProjcsRead tells a PROJCS that was read but not resolved from a text without one. A missing
  // GEOGCS defaults to WGS 84, whereas a broken one must leave the code 0.
  EXPECT_TRUE(parser.ProjcsRead);
  EXPECT_EQ(parser.Projcs.EPSG, 0);
  // A method the registry does not know.
  parser.Parse(QStringLiteral(R"(PROJCS["P",%1,PROJECTION["No_Such_Method"]])").arg(EsriWgs84Wkt()));
  EXPECT_EQ(parser.Projcs.EPSG, 0);
}

TEST(CsWktParser, TheSameTextTwiceGivesOneEntry)
{
  const QString text = QStringLiteral(R"(PROJCS["Twice_Read",%1,PROJECTION["Transverse_Mercator"],)"
                                      R"(PARAMETER["Central_Meridian",21.5],PARAMETER["False_Easting",1234.5],)"
                                      R"(UNIT["Foot_US",0.3048006096012192]])").arg(EsriWgs84Wkt());
  T_Parser parser;
  parser.Parse(text);
  // Counted after the first reading, which may add the system. The second reading must add nothing
  // to either list.
  const int32_t projected = GisCSProjectedCoordinateSystemListInstance()->Count();
  const int32_t geographic = GisCSGeographicCoordinateSystemListInstance()->Count();
  const TGIS_CSProjectedCoordinateSystem *first = ProjectedOf(parser);
  ASSERT_NE(first, nullptr);
  // The PROJCS has no AUTHORITY of its own, so its entry gets an automatic code above the base.
  EXPECT_GT(first->EPSG(), GIS_CS_AUTO_EPSG_BASE);
  EXPECT_EQ(first->Geocs()->EPSG(), 4326);
  EXPECT_EQ(first->Units()->EPSG(), 9003);
  // The false origin is kept in metres.
  EXPECT_NEAR(first->ProjectionParams().GetFalseEasting(), 1234.5 * 0.3048006096012192, 1e-9);
  parser.Parse(text);
  // Compares pointers: the second reading has to find the very same entry, not an equal copy.
  EXPECT_EQ(ProjectedOf(parser), first);
  EXPECT_EQ(GisCSProjectedCoordinateSystemListInstance()->Count(), projected);
  EXPECT_EQ(GisCSGeographicCoordinateSystemListInstance()->Count(), geographic);
}

TEST(CsWktParser, ProjectionNamesOfOtherWriters)
{
  struct Case
  {
    const char *Text;  // PROJECTION and PARAMETER sections
    int32_t Method;
  };
  // One name can lead to different methods. Hotine_Oblique_Mercator_Azimuth_Center gives 9815 with
  // an azimuth of 53.3 and a grid angle of 53.1, but 810132 when both are 90. Plain
  // Hotine_Oblique_Mercator gives 9812 unless its AUTHORITY says 9815. The two polar stereographic
  // names share 9829, and the sign of the parallel differs.
  const Case cases[] = {
      {R"(PROJECTION["Lambert_Conformal_Conic_2SP_Belgium"])", 9802},
      {R"(PROJECTION["Rectified_Skew_Orthomorphic_Center"],PARAMETER["Azimuth",53.3],PARAMETER["XY_Plane_Rotation",53.1])",
       9815},
      {R"(PROJECTION["Hotine_Oblique_Mercator_Azimuth_Center"],PARAMETER["azimuth",53.3],PARAMETER["rectified_grid_angle",53.1])",
       9815},
      {R"(PROJECTION["Hotine_Oblique_Mercator_Azimuth_Center"],PARAMETER["azimuth",90],PARAMETER["rectified_grid_angle",90])",
       810132},
      {R"(PROJECTION["Hotine_Oblique_Mercator"],PARAMETER["azimuth",337.25556])", 9812},
      {R"(PROJECTION["Hotine_Oblique_Mercator",AUTHORITY["EPSG","9815"]],PARAMETER["Azimuth",30])", 9815},
      {R"(PROJECTION["Stereographic_North_Pole"],PARAMETER["Standard_Parallel_1",70])", 9829},
      {R"(PROJECTION["Stereographic_South_Pole"],PARAMETER["Standard_Parallel_1",-71])", 9829},
      // An AUTHORITY that names another method than the name wins.
      {R"(PROJECTION["Mercator",AUTHORITY["EPSG","9807"]])", 9807},
  };
  for (const Case &c : cases) {
    T_Parser parser;
    parser.Parse(QStringLiteral(R"(PROJCS["Named",%1,%2])").arg(EsriWgs84Wkt(), QString::fromUtf8(c.Text)));
    // The expected code is taken from the registry's own entry, so a row also matches if its code
    // leads to an entry that carries another one. Each Method in the table must be known to the
    // registry.
    EXPECT_EQ(parser.Projcs.Projection.EPSG, GisCSProjListInstance()->ByEPSG(c.Method)->EPSG()) << c.Text;
  }
}

TEST(CsWktParser, OneParallelConesAndVariantARotation)
{
  T_Parser parser;
  parser.Parse(QStringLiteral(R"(PROJCS["One_Parallel",%1,PROJECTION["Lambert_Conformal_Conic"],)"
                              R"(PARAMETER["Standard_Parallel_1",46.8],PARAMETER["Latitude_Of_Origin",46.8]])")
                   .arg(EsriWgs84Wkt()));
  ASSERT_NE(ProjectedOf(parser), nullptr);
  // The text gives just the first parallel. The second must take the same 46.8 degrees and not
  // stay at 0.
  EXPECT_NEAR(ProjectedOf(parser)->ProjectionParams().GetStandardParallel_2(), 46.8 * Deg, 1e-15);

  parser.Parse(QStringLiteral(R"(PROJCS["Variant_A",%1,PROJECTION["Hotine_Oblique_Mercator_Azimuth_Natural_Origin"],)"
                              R"(PARAMETER["Azimuth",-22.74444],PARAMETER["Longitude_Of_Center",-86]])")
                   .arg(EsriWgs84Wkt()));
  ASSERT_NE(ProjectedOf(parser), nullptr);
  // The text has no rotation, so the azimuth serves as one. Its sign is kept: -22.74444 is not
  // turned into the equivalent 337.25556.
  EXPECT_NEAR(ProjectedOf(parser)->ProjectionParams().GetXYPlaneRotation(), -22.74444 * Deg, 1e-15);
}
