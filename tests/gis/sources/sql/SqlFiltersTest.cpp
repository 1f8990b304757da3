/*
 * Checks how SQL text is cut into tokens and the functions that change or search it: replacing an
 * identifier, finding pseudo fields and expanding "$" macros. In each of them, text inside quotes
 * must stay as it is. Macro results depend on the patterns of a dialect and, for $now and $today,
 * on a global clock, which the GisSqlMacros fixture sets to a fixed moment and later restores. The
 * last test runs the functions on about a megabyte of text and on odd characters.
 */
#include "gis/sources/sql/GisSqlDialects.h"
#include "gis/sources/sql/GisSqlFilters.h"
#include "gis/sources/sql/GisSqlTokenizer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

namespace {

// Goes through the same lookup as the program, so the macro patterns under test are those of the
// real definitions.
TStringList SqlDialect(const char *name)
{
  TStringList list;
  list.SetText(GisSqlDialectDefinition(QLatin1String(name)));
  return list;
}

// The tokens of a text, each as "kind:text".
QStringList Tokens(const QString &sql, bool macros)
{
  // Indexed by token.Kind, so the order must follow the values of that type. A new kind needs an
  // entry here, or the read goes past the end.
  static const char *const kinds[] = {"blank", "id", "qid", "macro", "num", "lit", "op", "paren", "other"};
  QStringList tokens;
  qsizetype at = 0;
  while (at < sql.size()) {
    const TGIS_SqlToken token = GisSqlNextToken(sql, at, macros);
    tokens.append(QLatin1String(kinds[token.Kind]) + QLatin1Char(':') + sql.mid(token.Start, token.Length));
    // Tokens follow one another without gaps, which is why blanks are tokens too. A token of
    // length zero would keep this loop running forever.
    at += token.Length;
  }
  return tokens;
}

// Replaces the macro clock for one test.
class GisSqlMacros : public ::testing::Test
{
protected:
  void SetUp() override
  {
    saved = GisSqlMacroClock();
    // Fixed at 2021-03-04 05:06:07.008. Every part has a different value, so two parts swapped by
    // a pattern would show in the result.
    GisSqlMacroClock() = [] { return EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 7, 8); };
  }
  // The clock is global, so the fixed time would otherwise reach later tests.
  void TearDown() override { GisSqlMacroClock() = saved; }

  std::function<TDateTime()> saved;
};

} // namespace

TEST(GisSqlTokenizer, SplitsByTheFirstRuleThatApplies)
{
  struct Case
  {
    QString sql;
    // Decides what a "$" at the start of a token is: a macro if true, otherwise a character of
    // kind other.
    bool macros;
    QStringList tokens;
  };
  // A sign is never part of a number, so 1E-5 gives three tokens. A dot belongs to the identifier,
  // as in t.NAME. A doubled quote continues a literal but not a quoted identifier: 'it''s' is one
  // token, while "q""x" is two. A "$" within a word stays in the identifier, and a leading
  // underscore does not start one. An unclosed literal or bracket runs to the end. Blanks are
  // spaces; a tab counts as other.
  const Case cases[] = {
      {"t.NAME>=1E-5", false, {"id:t.NAME", "op:>=", "num:1E", "op:-", "num:5"}},
      {"a = 'it''s' AND [x y]", false,
       {"id:a", "blank: ", "op:=", "blank: ", "lit:'it''s'", "blank: ", "id:AND", "blank: ", "qid:[x y]"}},
      {"=<>", false, {"op:=", "op:<>"}},
      {"\"q\"\"x\"", false, {"qid:\"q\"", "qid:\"x\""}},
      {"_a,$x", false, {"other:_", "id:a", "other:,", "other:$", "id:x"}},
      {"_a,$x", true, {"other:_", "id:a", "other:,", "macro:$", "id:x"}},
      {"a$b @c", true, {"id:a$b", "blank: ", "other:@", "id:c"}},
      {"'open", false, {"lit:'open"}},
      {"[open", false, {"qid:[open"}},
      {"(.5)", false, {"paren:(", "num:.5", "paren:)"}},
      {QStringLiteral("\u0142\u00f3d\u017a=1"), false, {QStringLiteral("id:\u0142\u00f3d\u017a"), "op:=", "num:1"}},
      {QString(QChar(0)) + QStringLiteral("\t"), false, {QStringLiteral("other:") + QChar(0), "other:\t"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Tokens(c.sql, c.macros), c.tokens) << c.sql.toStdString();
}

TEST(GisSqlTokenizer, ReplacesOnlyPlainIdentifiers)
{
  struct Case
  {
    const char *sql;
    const char *expected;
  };
  // Names match without regard to case, but as whole tokens: t.GIS_UID and GIS_UID2 are different
  // identifiers and stay. The second case shows why a doubled apostrophe must not end the literal,
  // as GIS_UID would then be replaced inside it.
  const Case cases[] = {
      {"SELECT GIS_UID, [GIS_UID], 'GIS_UID', t.GIS_UID, gis_uid FROM x",
       "SELECT UID, [GIS_UID], 'GIS_UID', t.GIS_UID, UID FROM x"},
      {"a='x''GIS_UID' OR GIS_UID=1", "a='x''GIS_UID' OR UID=1"},
      {"\"GIS_UID\"=GIS_UID2", "\"GIS_UID\"=GIS_UID2"},
      {"GIS_UID", "UID"},
      {"'GIS_UID", "'GIS_UID"},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisSqlReplaceIdentifier(QLatin1String(c.sql), QStringLiteral("GIS_UID"), QStringLiteral("UID")),
              QLatin1String(c.expected))
        << c.sql;
}

TEST(GisSqlTokenizer, FindsPseudoFieldsOnlyAsPlainIdentifiers)
{
  // The names are separated by line breaks. One of them is CR LF, so that the following name is
  // found only if both forms are handled.
  const QString names = QStringLiteral("GIS_UID\nGIS_SELECTED\nGIS_AREA\nGIS_LENGTH\nGIS_COORD_Z\r\nGIS_COORD_M\nGIS_NOW");
  struct Case
  {
    const char *sql;
    bool expected;
  };
  const Case cases[] = {
      {"GIS_AREA > 100", true},   {"gis_now < 1", true},         {"[GIS_AREA] > 1", false},
      {"\"GIS_AREA\" > 1", false}, {"'GIS_AREA' = NAME", false}, {"GIS_AREAS > 1", false},
      {"x = 1 OR GIS_COORD_M = 2", true}, {"", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisSqlUsesIdentifiers(QLatin1String(c.sql), names), c.expected) << c.sql;
}

TEST_F(GisSqlMacros, ExpandsByTheDialectsPatterns)
{
  struct Case
  {
    const char *dialect;
    const char *sql;
    const char *expected;
  };
  // Left-out arguments take the lowest value: $date(2020) means January 1, and
  // $datetime(2020,1,31,12) has zero minutes, seconds and milliseconds. An impossible date such as
  // month 13, or an argument too many, expands to nothing, and the text around it is kept. $now
  // takes no arguments, so the "(1)" after it stays as plain text. The quotes or "#" signs around
  // a result come from the dialect's pattern.
  const Case cases[] = {
      {"MSSQL", "D = $date(2020,1,31)", "D = '2020-01-31'"},
      {"MSJET", "D = $date(2020,1,31)", "D = #01/31/2020#"},
      {"SYBASE", "D = $date(2020,1,31)", "D = '2020/01/31'"},
      {"MSSQL", "$datetime(2020,1,31,12)", "'2020-01-31 12:00:00.000'"},
      {"MSSQL", "$time(10,30)", "'10:30:00.000'"},
      {"MSSQL", "$date(2020)", "'2020-01-01'"},
      {"MSSQL", "$date( 2020 , 2 , 3 )x", "'2020-02-03'x"},
      {"MSSQL", "$date(2020,13,1)", ""},           // month 13
      {"MSSQL", "$date(2020,2,30) AND 1", " AND 1"},
      {"MSSQL", "$date(2020,1,1,1)", ""},          // four arguments for three
      {"MSSQL", "$datetime(2020,1,1,0,0,0,0,0)", ""},
      {"MSSQL", "A=$date", "A="},                  // at the end: no arguments
      {"MSSQL", "$now", "'2021-03-04 05:06:07.008'"},
      {"MSSQL", "$now(1)", "'2021-03-04 05:06:07.008'(1)"},
      {"MSSQL", "$today x", "'2021-03-04' x"},
      {"MSJET", "$today", "#03/04/2021#"},
      {"MSSQL", "'$date(1,1,1)' || $date(2020,1,2)", "'$date(1,1,1)' || '2020-01-02'"},
      {"MSSQL", "'it''s $x'", "'it''s $x'"},
      {"MSSQL", "$date(2020,1", "'2020-01-01'"},   // unclosed: to the end
      {"MSSQL", "a$date", "a$date"},               // part of an identifier
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisSqlExpandMacros(QLatin1String(c.sql), SqlDialect(c.dialect)), QLatin1String(c.expected))
        << c.dialect << " " << c.sql;
}

TEST_F(GisSqlMacros, EmptyPatternsFallBackToIsoForms)
{
  // $date is there but empty, while $time and $datetime are missing. Both kinds give the ISO form,
  // and without quotes, since these are part of a pattern.
  const TStringList dialect{QStringLiteral("ENGINE=X"), QStringLiteral("$date=")};
  EXPECT_EQ(GisSqlExpandMacros(QStringLiteral("$date(2020,1,31)"), dialect), QStringLiteral("2020-01-31"));
  EXPECT_EQ(GisSqlExpandMacros(QStringLiteral("$datetime(2020,1,31,1,2,3,4)"), dialect),
            QStringLiteral("2020-01-31 01:02:03.004"));
  EXPECT_EQ(GisSqlExpandMacros(QStringLiteral("$time(1,2,3,4)"), dialect), QStringLiteral("01:02:03.004"));
}

TEST_F(GisSqlMacros, UnknownNamesAndMissingParenthesesAbort)
{
  const TStringList dialect = SqlDialect("MSSQL");
  // Macro names are case-sensitive, and the parenthesis must follow $date directly. This differs
  // from a $date at the very end of the text, which expands to nothing.
  for (const char *sql : {"$DATE(2020,1,1)", "$date (2020,1,1)", "$foo", "x = $", "$Now", "$now)"}) {
    EXPECT_THROW(GisSqlExpandMacros(QLatin1String(sql), dialect), EAbort) << sql;
  }
}

TEST_F(GisSqlMacros, ArgumentsThatAreNoIntegersRaiseTheConversionError)
{
  const TStringList dialect = SqlDialect("MSSQL");
  // Text that is no number, and a number beyond the 32-bit range, raise an error. Numbers that can
  // be read but form no date, like month 13, do not.
  for (const char *sql : {"$date(2020,x,1)", "$date(99999999999,1,1)", "$time(1,y)"}) {
    EXPECT_THROW(GisSqlExpandMacros(QLatin1String(sql), dialect), EVariantError) << sql;
  }
}

// No time is measured here. A scan that starts over for every token would show as a test that
// takes far too long.
TEST_F(GisSqlMacros, LargeAndOddTextsPassInLinearTime)
{
  const TStringList dialect = SqlDialect("MSSQL");
  // A megabyte of tokens of every kind, and unterminated ones that run to the end.
  const QString unit = QStringLiteral("a.b = 'x''y' AND [q] <> \"r\" + 1.5E3 ; ");
  QString big;
  while (big.size() < 1024 * 1024)
    big += unit;
  EXPECT_EQ(GisSqlExpandMacros(big, dialect), big);
  // Each unit holds a.b once, and replacing it with c makes the text two characters shorter.
  EXPECT_EQ(GisSqlReplaceIdentifier(big, QStringLiteral("a.b"), QStringLiteral("c")).size(),
            big.size() - big.count(unit) * 2);
  EXPECT_FALSE(GisSqlUsesIdentifiers(big, QStringLiteral("GIS_UID")));
  // Unterminated, a quoted token runs to the end of the text.
  const QString names = QStringLiteral("a.b ").repeated(256 * 1024);
  // The names would be replaced 262144 times if they stood alone. Behind an opening quote that
  // never closes, they are all one token and must stay.
  for (const QString &open : {QStringLiteral("'"), QStringLiteral("["), QStringLiteral("\"")}) {
    const QString text = open + names;
    EXPECT_EQ(GisSqlReplaceIdentifier(text, QStringLiteral("a.b"), QStringLiteral("c")), text);
  }
  // NUL characters and lone surrogates are characters like others.
  const QString odd = QStringLiteral("a") + QChar(0) + QChar(0xD800) + QStringLiteral("=") + QChar(0xDC00);
  EXPECT_EQ(GisSqlExpandMacros(odd, dialect), odd);
  // The "=" between the two surrogates keeps them from forming a pair. The identifier ends at the
  // NUL, so just the first letter changes.
  EXPECT_EQ(GisSqlReplaceIdentifier(odd, QStringLiteral("a"), QStringLiteral("b")),
            QStringLiteral("b") + QChar(0) + QChar(0xD800) + QStringLiteral("=") + QChar(0xDC00));
}
