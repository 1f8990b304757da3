/*
 * Checks how query parameters get their names and the values they bind. TSQLQuery reads the names
 * from the text when SetSQL is called, so the text has to be set before ParamByName can find one.
 * TParam keeps the value as it was given and converts it to its DataType only in BoundValue, so a
 * value that does not fit is reported there and not on assignment.
 */
#include "platform/db/Connection.h"
#include "platform/db/SqlParams.h"
#include "platform/db/SqlQuery.h"

#include <gtest/gtest.h>

// The parameters of the dbExpress query objects: names without regard to case, the values their
// types bind, and the names a statement's text gives.

TEST(SqlParams, TypesDecideTheBoundValue)
{
  struct TBindCase
  {
    const char *what;
    TFieldType type;
    Variant value;
    Variant bound;
  };
  // The declared type wins over the type of the value: the text "12" is bound as the integer 12,
  // and the number 3 as the text "3". An empty Variant is bound as null whatever the type, and
  // ftUnknown passes the value through.
  const TBindCase cases[] = {
      {"cleared", ftInteger, Variant(), Variant::Null()},
      {"null", ftString, Variant::Null(), Variant::Null()},
      {"text of a number", ftInteger, Variant(QStringLiteral("12")), Variant(int64_t(12))},
      {"number as text", ftWideString, Variant(3), Variant(QStringLiteral("3"))},
      {"double of a BCD", ftFMTBcd, Variant(QStringLiteral("2.5")), Variant(2.5)},
      {"text as bytes", ftOraBlob, Variant(QStringLiteral("ab")), Variant::FromBytes(QByteArray("ab"))},
      {"untyped stays", ftUnknown, Variant(true), Variant(true)},
  };
  for (const TBindCase &item : cases) {
    SCOPED_TRACE(item.what);
    TParam param;
    param.Name = QStringLiteral("p");
    param.DataType = item.type;
    param.Value = item.value;
    EXPECT_EQ(param.BoundValue(), item.bound);
  }
  TParam word;
  word.Name = QStringLiteral("count");
  word.DataType = ftInteger;
  word.Value = Variant(QStringLiteral("twelve"));
  // The message has to name the parameter, since a statement may have several.
  try {
    word.BoundValue();
    ADD_FAILURE() << "an integer parameter took a word";
  } catch (const EDatabaseError &error) {
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Parameter 'count' cannot take the value")))
        << error.Message().toStdString();
  }
}

TEST(SqlParams, NamesComeFromTheTextAndMatchWithoutCase)
{
  TSQLQuery query;
  // Three names remain: :A and :a are one parameter under its first spelling, ':x' is quoted text,
  // and ::text is a cast.
  query.SetSQL(QStringLiteral("UPDATE t SET a = :A, b = ':x', c = :c::text WHERE id = :id AND a <> :a"));
  ASSERT_EQ(query.Params().Count(), 3);
  EXPECT_EQ(query.Params()[0].Name, QStringLiteral("A"));
  EXPECT_EQ(query.Params()[1].Name, QStringLiteral("c"));
  EXPECT_EQ(query.Params()[2].Name, QStringLiteral("id"));
  query.ParamByName(QStringLiteral("ID")).Value = Variant(4);
  // The same text keeps the parameters; another one replaces them.
  query.SetSQL(query.SQL());
  EXPECT_EQ(query.ParamByName(QStringLiteral("id")).Value, Variant(4));
  query.SetSQL(QStringLiteral("DELETE FROM t"));
  EXPECT_EQ(query.Params().Count(), 0);
  try {
    query.ParamByName(QStringLiteral("id"));
    ADD_FAILURE() << "a parameter the text lacks was found";
  } catch (const EDatabaseError &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Parameter 'id' not found"));
  }
  // Without a connection nothing runs.
  EXPECT_THROW(query.Open(), EDatabaseError);
  // A query that failed to open reports its end, so a loop that runs until Eof does not start.
  EXPECT_TRUE(query.Eof());
}
