// Field names as attribute-query text, and that the query reader takes each written form back.

#include "gis/core/GisSqlQuery.h"
#include "gis/vector/GisQueryFieldName.h"

#include <gtest/gtest.h>

TEST(QueryFieldName, PlainNamesStayOthersAreQuotedSoTheQueryReaderTakesThemBack)
{
  struct Case
  {
    const char *Name;
    const char *Written;
    bool Ok;
  };
  // A name of ASCII letters, digits and underscores that begins with a letter stays bare; others
  // go into brackets. A closing bracket in the name calls for double quotes instead, and a name
  // holding both has no written form, so the text is empty and ok is false.
  const Case cases[] = {
      {"NAME", "NAME", true},
      {"pop_2020", "pop_2020", true},
      {"_pop2020", "[_pop2020]", true},
      {"2020", "[2020]", true},
      {"POP EST", "[POP EST]", true},
      {"Größe", "[Größe]", true},
      {"a]b", "\"a]b\"", true},
      {"say \"hi\"", "[say \"hi\"]", true},
      {"a]\"b", "", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    bool ok = false;
    const QString written = GisQueryFieldName(QString::fromUtf8(c.Name), &ok);
    EXPECT_EQ(written, QString::fromUtf8(c.Written));
    EXPECT_EQ(ok, c.Ok);
    if (c.Ok) {
      TGIS_SqlQuery query;
      // The query text is accepted when Prepare returns -1.
      EXPECT_EQ(query.Prepare(written + QStringLiteral(" = 1")), -1);
    }
  }
}
