/*
 * Checks GisSqlFormat, which fills the places of an SQL template with typed arguments. The type
 * decides how the text goes in: names are quoted if they need it, values become "?" and are
 * collected in a list for binding, literals are escaped in place, and numbers are written out. The
 * calls that bind pass a list for the values, and the others pass nullptr. GisSqlJoinNameSuffixes
 * is checked too; it works on finished SQL whose names are already quoted.
 */
#include "gis/sources/sql/GisSqlFormat.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

// One template with a single name to put in, and the SQL expected from it.
struct TSqlFormatCase
{
  const char *sqlTemplate;
  QString name;
  // Exactly two characters, which FormatOneName cuts apart.
  const char *quotes;  // left and right
  const char *expected;
};

// Splits the quotes, "[]" into "[" and "]", and formats with the name as the one argument. No list
// for values is needed, because names are not bound.
QString FormatOneName(const TSqlFormatCase &c)
{
  const QString quotes = QString::fromUtf8(c.quotes);
  return GisSqlFormat(QString::fromUtf8(c.sqlTemplate), {TGIS_SqlArg::AsName(c.name)}, quotes.left(1),
                      quotes.mid(1), nullptr);
}

} // namespace

TEST(GisSqlFormat, NamesAreWholeIdentifiersQuotedOnlyWhenNeeded)
{
  // Blanks, quotes and reserved words such as order make quoting necessary. Within the quotes just
  // the right one is doubled, so "a]b c" becomes [a]]b c]. A suffix like _IDX_XMIN moves inside
  // the quotes with the name, while "( A )" stays outside because a parenthesis cannot continue an
  // identifier.
  const TSqlFormatCase cases[] = {
      {"DROP TABLE %s", QStringLiteral("roads_GEO"), "\"\"", "DROP TABLE roads_GEO"},
      // The suffix the template writes after the place belongs to the name.
      {"CREATE INDEX %s_IDX_XMIN ON t (XMIN)", QStringLiteral("roads_GEO"), "\"\"",
       "CREATE INDEX roads_GEO_IDX_XMIN ON t (XMIN)"},
      {"CREATE INDEX %s_IDX_XMIN ON t (XMIN)", QStringLiteral("road's; DROP TABLE x_GEO"), "\"\"",
       "CREATE INDEX \"road's; DROP TABLE x_GEO_IDX_XMIN\" ON t (XMIN)"},
      {"DROP TABLE %s", QStringLiteral("a\"b"), "\"\"", "DROP TABLE \"a\"\"b\""},
      {"DROP TABLE %s", QStringLiteral("a]b c"), "[]", "DROP TABLE [a]]b c]"},
      {"DROP TABLE %s", QStringLiteral("order"), "\"\"", "DROP TABLE \"order\""},
      {"INSERT INTO %s( A )", QStringLiteral("x y"), "\"\"", "INSERT INTO \"x y\"( A )"},
      // Inside the template's own double quotes only the quote is doubled.
      {"CREATE TRIGGER \"tad_%s\" AFTER DELETE", QStringLiteral("a\"b c"), "[]",
       "CREATE TRIGGER \"tad_a\"\"b c\" AFTER DELETE"},
      {"SELECT [%s]", QStringLiteral("a]b"), "[]", "SELECT [a]]b]"},
  };
  for (const TSqlFormatCase &c : cases)
    EXPECT_EQ(FormatOneName(c), QString::fromUtf8(c.expected)) << c.sqlTemplate << " / " << c.name.toStdString();
}

TEST(GisSqlFormat, ValuesAreBoundAndLiteralsEscaped)
{
  TGIS_DbValues values;
  // A bound value takes the whole '%s' with its apostrophes, since '?' would be a literal and not
  // a parameter. A marker does the same and leaves :NAME in the text.
  const QString sql = GisSqlFormat(
      QStringLiteral("INSERT INTO t VALUES('%s',%s,%d,'%s') WHERE N='%s' AND M=%s"),
      {TGIS_SqlArg::AsValue(QStringLiteral("O'Brien")), TGIS_SqlArg::AsFloat(1.5), TGIS_SqlArg::AsNumber(-7),
       TGIS_SqlArg::AsValue(QStringLiteral("GEOGCS[\"x's\"]")), TGIS_SqlArg::AsMarker(QStringLiteral(":NAME")),
       TGIS_SqlArg::AsValue(3)},
      QStringLiteral("\""), QStringLiteral("\""), &values);
  EXPECT_EQ(sql, QStringLiteral("INSERT INTO t VALUES(?,1.5,-7,?) WHERE N=:NAME AND M=?"));
  // Six arguments give three values: the float, the number and the marker are written into the
  // SQL. The order must be that of the "?" signs, as these have no names to match by.
  ASSERT_EQ(values.size(), 3);
  EXPECT_EQ(values[0].AsString(), QStringLiteral("O'Brien"));
  EXPECT_EQ(values[1].AsString(), QStringLiteral("GEOGCS[\"x's\"]"));
  EXPECT_EQ(values[2].AsInteger(), 3);

  // Trigger bodies take no parameters: the text goes inside the quotes, escaped.
  EXPECT_EQ(GisSqlFormat(QStringLiteral("WHEN (SELECT E FROM L WHERE NAME='%s') BEGIN INSERT INTO %s(A) VALUES(%s)"),
                         {TGIS_SqlArg::AsLiteral(QStringLiteral("road's")), TGIS_SqlArg::AsName(QStringLiteral("L 1")),
                          TGIS_SqlArg::AsLiteral(QStringLiteral("it's"))},
                         QStringLiteral("\""), QStringLiteral("\""), nullptr),
            QStringLiteral("WHEN (SELECT E FROM L WHERE NAME='road''s') BEGIN INSERT INTO \"L 1\"(A) VALUES('it''s')"));
  // A bound value in part of a longer literal cannot be bound: it is escaped in place.
  values.clear();
  EXPECT_EQ(GisSqlFormat(QStringLiteral("SELECT 'a%sb'"), {TGIS_SqlArg::AsValue(QStringLiteral("'"))},
                         QStringLiteral("\""), QStringLiteral("\""), &values),
            QStringLiteral("SELECT 'a''b'"));
  // The list was cleared before the call, so any value in it now would have no "?" to belong to.
  EXPECT_TRUE(values.isEmpty());
}

TEST(GisSqlFormat, PlacesAndArgumentsMustMatch)
{
  const QString q = QStringLiteral("\"");
  // A place without an argument.
  EXPECT_THROW(GisSqlFormat(QStringLiteral("DROP TABLE %s"), {}, q, q, nullptr), EConvertError);
  // An argument without a place.
  EXPECT_THROW(GisSqlFormat(QStringLiteral("DROP TABLE t"), {TGIS_SqlArg::AsNumber(1)}, q, q, nullptr),
               EConvertError);
  // A value needs a list to go into; with nullptr the call fails instead of writing the value into
  // the text.
  EXPECT_THROW(GisSqlFormat(QStringLiteral("DELETE FROM t WHERE A='%s'"), {TGIS_SqlArg::AsValue(1)}, q, q, nullptr),
               EConvertError);
  // "%S" takes a name like "%s"; other percent signs are text.
  EXPECT_EQ(GisSqlFormat(QStringLiteral("DELETE FROM %S WHERE A LIKE 'x%'"), {TGIS_SqlArg::AsName(QStringLiteral("t"))},
                         q, q, nullptr),
            QStringLiteral("DELETE FROM t WHERE A LIKE 'x%'"));
}

TEST(GisSqlFormat, QuotedNamesKeepTheSuffixTheTemplateGivesThem)
{
  const QString name = QStringLiteral("x; DROP \"y\"");
  // The plain name is passed, and the function looks for its quoted form, here with the inner
  // quotes doubled. Where a suffix follows, the closing quote moves behind it. The second
  // occurrence is followed by a blank and stays as it is.
  EXPECT_EQ(GisSqlJoinNameSuffixes(QStringLiteral("CREATE UNIQUE INDEX \"x; DROP \"\"y\"\"\"_IDX_NAME ON "
                                                  "\"x; DROP \"\"y\"\"\" (NAME)"),
                                   name, QStringLiteral("\""), QStringLiteral("\"")),
            QStringLiteral("CREATE UNIQUE INDEX \"x; DROP \"\"y\"\"_IDX_NAME\" ON \"x; DROP \"\"y\"\"\" (NAME)"));
  // Every occurrence is handled, each with its own suffix.
  EXPECT_EQ(GisSqlJoinNameSuffixes(QStringLiteral("SELECT * FROM [a b]_1, [a b]_2"), QStringLiteral("a b"),
                                   QStringLiteral("["), QStringLiteral("]")),
            QStringLiteral("SELECT * FROM [a b_1], [a b_2]"));
}

TEST(GisSqlFormat, FloatsReadBackAsTheSameValue)
{
  // The quotes are left empty because no name is formatted.
  const auto text = [](double v) { return GisSqlFormat(QStringLiteral("%s"), {TGIS_SqlArg::AsFloat(v)}, {}, {}, nullptr); };
  EXPECT_EQ(text(1.5), QStringLiteral("1.5"));
  EXPECT_EQ(text(0.1), QStringLiteral("0.1"));
  EXPECT_EQ(text(-180), QStringLiteral("-180"));
  // Some of these need up to 17 significant digits. The comparison is exact, so a text rounded to
  // fewer would fail even if it looked right.
  for (const double v : {179.90000046736787, -89.899999844401947, 1.0 / 3, 6.02214076e23})
    EXPECT_EQ(text(v).toDouble(), v) << text(v).toStdString();
}
