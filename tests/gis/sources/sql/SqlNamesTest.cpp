/*
 * Checks the functions that turn user text into SQL names and connection strings. Some make a name
 * usable by changing it, as GisSqlSafeName does, while others keep it and put it in quotes, either
 * in brackets or in those of a dialect. Others take quotes or a database prefix off, and one
 * refuses type words that contain more than a type. Most tests are tables of input and expected
 * output, with the quotes taken from the dialect definitions.
 */
#include "gis/core/GisAliasList.h"
#include "gis/core/GisException.h"
#include "gis/core/GisThreadStorage.h"
#include "gis/sources/sql/GisSqlDialects.h"
#include "gis/sources/sql/GisSqlNames.h"
#include "platform/rtl/StringList.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Loads a whole definition, from which GisSqlIdentifier takes the left and right quotes.
TStringList NamesDialect(const char *name)
{
  TStringList list;
  list.SetText(GisSqlDialectDefinition(QLatin1String(name)));
  return list;
}

// Matches the prefix, an underscore and upper-case hexadecimal digits. The digits differ from call
// to call, so a test can check the form but not the exact name.
bool IsFallbackName(const QString &name, const char *prefix)
{
  return QRegularExpression(QStringLiteral("^%1_[0-9A-F]+$").arg(QLatin1String(prefix))).match(name).hasMatch();
}

} // namespace

TEST(GisSqlNames, SafeNamesKeepLettersDigitsAndUnderscores)
{
  struct Case
  {
    QString text;
    const char *expected;  // nil: the prefixed fallback
  };
  // Letters become upper case, and other characters, like a digit in first place, become
  // underscores. The fallback is used when more characters were replaced than a quarter of the
  // length, rounded down: "roads 2020" has one against 10 / 4 = 2 and is kept, "a;b\nc d" has
  // three against 7 / 4 = 1. An underscore already there does not count, or "a_b" with 3 / 4 = 0
  // would not be kept.
  const Case cases[] = {
      {"roads 2020", "ROADS_2020"},
      {"2020", "_020"},
      {"", ""},
      {"a_b", "A_B"},
      {"abc-", "ABC_"},                                      // one of four replaced: kept
      {QStringLiteral("\u0141\u00f3d\u017a"), nullptr},      // three of four
      {"ab-c-", nullptr},                                    // 5 / 4 is less than 2
      {"a;b\nc d", nullptr},
  };
  for (const Case &c : cases) {
    const QString name = GisSqlSafeName(c.text);
    if (c.expected)
      EXPECT_EQ(name, QLatin1String(c.expected)) << c.text.toStdString();
    else
      EXPECT_TRUE(IsFallbackName(name, "NAME")) << name.toStdString();
  }
  // The caller can choose the prefix of the fallback. Both characters are replaced here, so
  // nothing of the text is left to keep.
  EXPECT_TRUE(IsFallbackName(GisSqlSafeNameEx(QStringLiteral("!!"), QStringLiteral("LAYER")), "LAYER"));
}

TEST(GisSqlNames, FallbackNamesNeverRepeat)
{
  // Made within one millisecond, two layers must not get one table name.
  QSet<QString> names;
  // Nothing in "###" can be kept, so each call makes a fallback name. The set drops duplicates,
  // and a single repeat would leave fewer than 1000.
  for (int i = 0; i < 1000; ++i)
    names.insert(GisSqlSafeName(QStringLiteral("###")));
  EXPECT_EQ(names.size(), 1000);
}

TEST(GisSqlNames, QuoteNameBracketsAllButPlainAndWholeQuotedNames)
{
  struct Case
  {
    const char *name;
    const char *expected;
  };
  // Blanks around the name are cut off first. Plain names start with a letter and may hold dots
  // and the signs @ # $ _, so "_x" is bracketed. A name already in quotes is kept only if no
  // closing quote stands inside it: "[a]b" does not end in a bracket, is taken as bare text and
  // becomes [[a]]b]. An empty name stays empty and gets no brackets.
  const Case cases[] = {
      {"NAME", "NAME"},
      {"t.NAME", "t.NAME"},
      {"  a@b#c$d_e  ", "a@b#c$d_e"},
      {"Road name", "[Road name]"},
      {"[Road name]", "[Road name]"},
      {"1st", "[1st]"},
      {"[a]b", "[[a]]b]"},
      {"\"Road name\"", "\"Road name\""},
      {"\"a\"b\"", "[\"a\"b\"]"},
      {"[open", "[[open]"},
      {"\"open", "[\"open]"},
      {"[", "[[]"},
      {"a]b", "[a]]b]"},
      {"_x", "[_x]"},
      {"   ", ""},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisSqlQuoteName(QLatin1String(c.name)), QLatin1String(c.expected)) << c.name;
}

TEST(GisSqlNames, UnquoteAndDbPrefix)
{
  struct Case
  {
    const char *text;
    const char *unquoted;
    const char *withoutPrefix;
  };
  // Brackets come off just as a pair at the very start and end, so " [a]" and "[" stay. The prefix
  // is compared without case and includes the dot, which is why dbroads keeps its first letters.
  const Case cases[] = {
      {"[a b]", "a b", "[a b]"},
      {"DB.roads", "DB.roads", "roads"},
      {"db.", "db.", ""},
      {"dbroads", "dbroads", "dbroads"},
      {" [a]", " [a]", " [a]"},
      {"[]", "", "[]"},
      {"[", "[", "["},
      {"", "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(GisSqlUnquoteName(QLatin1String(c.text)), QLatin1String(c.unquoted)) << c.text;
    EXPECT_EQ(GisRemoveDbPrefix(QLatin1String(c.text)), QLatin1String(c.withoutPrefix)) << c.text;
  }
  EXPECT_EQ(GisAddDbPrefix(QStringLiteral("roads")), QStringLiteral("db.roads"));
  // The rest after the prefix is cut to 1024 characters.
  EXPECT_EQ(GisRemoveDbPrefix(QStringLiteral("db.") + QString(2000, QLatin1Char('x'))).size(), 1024);
}

TEST(GisSqlNames, IdentifiersGoInPlainOrInTheDialectsQuotes)
{
  struct Case
  {
    QString name;
    const char *mssql;
    const char *postgresql;  // SQLITE quotes alike
  };
  // The rule is stricter than that of GisSqlQuoteName: a dot needs quotes, as the text is one name
  // and not a path, while a leading underscore does not. Reserved words are found in any case.
  // Which character is doubled depends on the dialect: x"y stays as it is in brackets, and a]b in
  // double quotes. The d in the last row is written as \x64 because a plain d after \xb3 would be
  // read as another hexadecimal digit.
  const Case cases[] = {
      {"roads", "roads", "roads"},
      {"_x1", "_x1", "_x1"},
      {"Road name", "[Road name]", "\"Road name\""},
      {"x\"y", "[x\"y]", "\"x\"\"y\""},
      {"a]b", "[a]]b]", "\"a]b\""},
      {"ORDER", "[ORDER]", "\"ORDER\""},
      {"order", "[order]", "\"order\""},
      // Words SQLite refuses as names.
      {"values", "[values]", "\"values\""},
      {"Index", "[Index]", "\"Index\""},
      {"transaction", "[transaction]", "\"transaction\""},
      {"1st", "[1st]", "\"1st\""},
      {"t; DROP TABLE u", "[t; DROP TABLE u]", "\"t; DROP TABLE u\""},
      {"a\nb", "[a\nb]", "\"a\nb\""},
      {"t.x", "[t.x]", "\"t.x\""},
      {QStringLiteral("\u0142\u00f3d\u017a"), "[\xc5\x82\xc3\xb3\x64\xc5\xba]", "\"\xc5\x82\xc3\xb3\x64\xc5\xba\""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(GisSqlIdentifier(c.name, NamesDialect("MSSQL")), QString::fromUtf8(c.mssql)) << c.name.toStdString();
    EXPECT_EQ(GisSqlIdentifier(c.name, NamesDialect("POSTGRESQL")), QString::fromUtf8(c.postgresql))
        << c.name.toStdString();
    EXPECT_EQ(GisSqlIdentifier(c.name, NamesDialect("SQLITE")), QString::fromUtf8(c.postgresql))
        << c.name.toStdString();
  }
  // The same character opens and closes the quotes in this dialect, and it is doubled inside.
  EXPECT_EQ(GisSqlIdentifier(QStringLiteral("a`b"), NamesDialect("MYSQL")), QStringLiteral("`a``b`"));
  // The parts are separated by semicolons and quoted one by one, so plain ones stay bare beside
  // quoted ones.
  EXPECT_EQ(GisSqlIdentifierParts(QStringLiteral("roads;gis"), NamesDialect("POSTGRESQL")),
            (QStringList{"roads", "gis"}));
  EXPECT_EQ(GisSqlIdentifierParts(QStringLiteral("Road name;my schema;DB"), NamesDialect("MSSQL")),
            (QStringList{"[Road name]", "[my schema]", "DB"}));
  // A dialect without quotes uses double quotes.
  EXPECT_EQ(GisSqlIdentifier(QStringLiteral("a b"), TStringList{QStringLiteral("ENGINE=X")}),
            QStringLiteral("\"a b\""));
}

TEST(GisSqlNames, ColumnsAreAlwaysQuoted)
{
  // Even a plain name gets quotes here, unlike with GisSqlIdentifier.
  EXPECT_EQ(GisSqlQuoteColumn(QStringLiteral("NAME"), QStringLiteral("["), QStringLiteral("]")),
            QStringLiteral("[NAME]"));
  EXPECT_EQ(GisSqlQuoteColumn(QStringLiteral("a]b"), QStringLiteral("["), QStringLiteral("]")),
            QStringLiteral("[a]]b]"));
  EXPECT_EQ(GisSqlQuoteColumn(QStringLiteral("x\"y"), QStringLiteral("\""), QStringLiteral("\"")),
            QStringLiteral("\"x\"\"y\""));
}

TEST(GisSqlNames, TypeWordValuesMustBeTypeWords)
{
  struct Case
  {
    const char *line;
    const char *failingKey;  // nil: accepted
  };
  // Words, digits, blanks, commas and paired parentheses make up the accepted types. A quote or
  // semicolon is refused, but just under a key that stands for a type: the Layer line has a
  // semicolon and passes.
  const Case cases[] = {
      {"VARCHAR(2048)=NVARCHAR(2048)", nullptr},
      {"BIGINT=NUMERIC(18,0)", nullptr},
      {"BLOB=BLOB(50 K)", nullptr},
      {"COUNTER=INTEGER IDENTITY(1,1)", nullptr},
      {"DOUBLE=DOUBLE PRECISION", nullptr},
      {"BIGINT=INT); DROP TABLE x; --", "BIGINT"},
      {"VARCHAR(2048)=TEXT'", "VARCHAR(2048)"},
      {"CLOB=TEXT\"", "CLOB"},
      {"Layer=a; b", nullptr},  // a name, quoted where it is used
  };
  for (const Case &c : cases) {
    // The line under test follows an unrelated one, so the check has to go through the whole list.
    const TStringList connector{QStringLiteral("Storage=Native"), QLatin1String(c.line)};
    if (!c.failingKey) {
      EXPECT_NO_THROW(GisSqlCheckTypeWords(connector)) << c.line;
      continue;
    }
    try {
      GisSqlCheckTypeWords(connector);
      ADD_FAILURE() << "accepted " << c.line;
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0110"))) << e.Message().toStdString();
      // RefString holds the key and not the refused value, which tells the user which line of the
      // connector to look at.
      EXPECT_EQ(e.RefString, QLatin1String(c.failingKey));
    }
  }
}

TEST(GisSqlNames, JetConnectionStringKeepsTheFileName)
{
  // The alias gives <#DATA#> its folder. The expected string has no trace of it: the data source
  // is the bare file name.
  GisThreadAliasList().Add(QStringLiteral("DATA"), QStringLiteral("/srv/maps"));
  EXPECT_EQ(GisJetConnectionString(QStringLiteral("<#DATA#>/world.mdb")),
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=world.mdb"));
  // The alias list outlives the test, so DATA would still be defined for later ones on this
  // thread.
  GisThreadAliasList().Clear();
}
