#include "gis/core/GisSqlQuery.h"

#include "gis/core/GisException.h"
#include "gis/core/GisSqlParser.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The attributes of one shape, bound by name as a vector layer binds them: an unknown name gets
// the binding -1 and reads as Empty.
class TRecord
{
public:
  TRecord() = default;
  TRecord(std::initializer_list<std::pair<const char *, Variant>> fields)
  {
    for (const auto &[name, value] : fields) {
      FNames.append(QString::fromUtf8(name));
      FValues.push_back(value);
    }
  }

  TGIS_SqlQueryBindFun Bind() const
  {
    return [this](const QString &name, int32_t) {
      ++BindCalls;
      for (qsizetype i = 0; i < FNames.size(); ++i)
        if (FNames[i].compare(name, Qt::CaseInsensitive) == 0)
          return int32_t(i);
      return int32_t(-1);
    };
  }
  TGIS_SqlQueryFieldBindFun Value() const
  {
    return [this](TGIS_Shape *, int32_t binding, int32_t) {
      return binding < 0 ? Variant() : FValues[size_t(binding)];
    };
  }
  void Set(qsizetype index, const Variant &value) { FValues[size_t(index)] = value; }

  mutable int BindCalls = 0;

private:
  QStringList FNames;
  std::vector<Variant> FValues;
};

Variant Evaluate(TGIS_SqlQuery &query, const TRecord &record)
{
  Variant result;
  query.Parse(nullptr, 0, result, record.Value(), record.Bind());
  return result;
}

Variant Evaluate(const QString &text, const TRecord &record = {})
{
  TGIS_SqlQuery query;
  EXPECT_EQ(query.Prepare(text), -1) << text.toStdString();
  return Evaluate(query, record);
}

// Whether evaluating raises the query error.
bool Fails(const QString &text, const TRecord &record = {})
{
  TGIS_SqlQuery query;
  query.Prepare(text);
  try {
    Evaluate(query, record);
    return false;
  } catch (const EGIS_Exception &) {
    return true;
  }
}

// Same type and same value.
::testing::AssertionResult Same(const Variant &actual, const Variant &expected)
{
  if (actual.VarType() != expected.VarType())
    return ::testing::AssertionFailure() << "type " << VarTypeName(actual.VarType()).toStdString() << " ("
                                         << actual.AsString().toStdString() << "), expected "
                                         << VarTypeName(expected.VarType()).toStdString();
  if (!expected.IsEmpty() && !expected.IsNull() && !(actual == expected))
    return ::testing::AssertionFailure() << actual.AsString().toStdString() << ", expected "
                                         << expected.AsString().toStdString();
  return ::testing::AssertionSuccess();
}

struct TEvaluationCase
{
  const char *Query;
  TRecord Record;
  Variant Expected;
};

void ExpectResults(const std::vector<TEvaluationCase> &cases)
{
  for (const TEvaluationCase &c : cases)
    EXPECT_TRUE(Same(Evaluate(QString::fromUtf8(c.Query), c.Record), c.Expected)) << c.Query;
}

} // namespace

// Stored expressions were written against these ranks, so they hold even where they surprise.
TEST(SqlQuery, OperatorsGroupByTheirRanks)
{
  ExpectResults({
      // OR binds tighter than AND: F AND (F OR T); standard grouping would give True.
      {"A AND B OR C", {{"A", false}, {"B", false}, {"C", true}}, false},
      {"A OR B AND C", {{"A", true}, {"B", false}, {"C", false}}, false},
      // Unary minus binds looser than the arithmetic operators: -(2 + 3).
      {"-A + B", {{"A", 2}, {"B", 3}}, -5.0},
      {"- -5", {}, int64_t(5)},  // two signs cancel, the literal stays an integer
      {"A / B * C", {{"A", 8}, {"B", 2}, {"C", 4}}, 16.0},  // "*" has the higher rank: (8 / 2) * 4
      {"A * B % C", {{"A", 2}, {"B", 5}, {"C", 3}}, 4.0},   // "%" defers "*": 2 * (5 % 3)
      {"A - B + C", {{"A", 10}, {"B", 3}, {"C", 2}}, 9.0},
      {"A - B - C", {{"A", 10}, {"B", 3}, {"C", 2}}, 5.0},  // equal ranks group from the left
      {"1 + 2 * 3", {}, 7.0},
      // BETWEEN binds looser than AND: ((Y = 2) AND X) BETWEEN 1 AND 5, True (-1) is not in 1..5.
      {"Y = 2 AND X BETWEEN 1 AND 5", {{"X", 3}, {"Y", 2}}, false},
      {"X BETWEEN 1 AND 5 AND Y = 2", {{"X", 3}, {"Y", 2}}, true},
      {"Y = 2 AND (X BETWEEN 1 AND 5)", {{"X", 3}, {"Y", 2}}, true},
      {"X BETWEEN 1 AND 5", {{"X", 6}}, false},
      {"NOT A = 1", {{"A", 2}}, true},
      {"NOT NOT A", {{"A", 5}}, 5},  // double negation cancels: the value itself
      {"NOT A", {{"A", true}}, false},
      // No early True for OR: the later AND takes the OR's result.
      {"(A = 1) OR (B = 1) AND (C = 1)", {{"A", 1}, {"B", 0}, {"C", 0}}, false},
  });
}

TEST(SqlQuery, SignsAfterKeywordsAndCommasAreUnary)
{
  ExpectResults({
      {"X IN (1, -2)", {{"X", -2}}, true},
      {"X IN (1, -2)", {{"X", -1}}, false},
      {"A = 1 AND -B < 0", {{"A", 1}, {"B", 2}}, true},
      {"NOT -B", {{"B", 2}}, false},
      {"X BETWEEN -5 AND +5", {{"X", -3}}, true},
  });
}

TEST(SqlQuery, ArithmeticAndConcatenation)
{
  ExpectResults({
      {"'a' + 'b'", {}, "ab"},
      {"'a' + 1", {}, "a1"},
      {"N + 1", {{"N", Variant::Null()}}, 1.0},   // Null counts as 0
      {"S + N", {{"S", "x"}, {"N", Variant::Null()}}, "x"},
      {"1 + '2'", {}, 3.0},
      {"7 % 3", {}, int32_t(1)},
      {"-7 % 3", {}, -1.0},
      {"7.9 % 3", {}, int32_t(2)},  // operands rounded to integers: 8 % 3
      {"1 / 4", {}, 0.25},
      {"1E5", {}, 100000.0},
      {".5", {}, 0.5},
      {"12", {}, int64_t(12)},
  });
}

TEST(SqlQuery, ComparisonsConvertTextsToTheOtherType)
{
  ExpectResults({
      {"NAME = 'abc'", {{"NAME", "ABC"}}, true},       // texts compare without regard to case
      {"NAME IN ('abc')", {{"NAME", "ABC"}}, false},   // IN compares texts exactly
      {"NAME IN ('abc', 'ABC')", {{"NAME", "ABC"}}, true},
      {"'10' < 9", {}, false},   // 10 < 9
      {"9 > '10'", {}, false},
      {"'10' > 9", {}, true},
      {"'' = 0", {}, false},     // an empty text meets no number
      {"'' <> 0", {}, false},
      {"'x' = 1", {}, false},    // no conversion, no match
      {"'x' <> 1", {}, false},
      {"'abc' < 'ABD'", {}, true},
      {"A = 1.0000000000001", {{"A", 1.0}}, true},   // within the float tolerance
      {"A = 1.00001", {{"A", 1.0}}, false},
      {"A = 0.0000000000001", {{"A", 0.0}}, true},
      {"A >= 2", {{"A", 2.5f}}, true},
      {"A = '2.5'", {{"A", 2.5}}, true},
      {"D < $date(2020,1,1)", {{"D", Variant::FromDate(EncodeDate(2019, 12, 31))}}, true},
      {"D = '2020-01-02'", {{"D", Variant::FromDate(EncodeDate(2020, 1, 2))}}, true},
      {"B = TRUE", {{"B", true}}, true},
      {"X IN ('1', 2)", {{"X", 2}}, true},
      {"X IN (1, 2)", {{"X", "2"}}, true},   // the text takes the value's type
      {"X IN ('a', 'b')", {{"X", "b"}}, true},
      {"X BETWEEN 'a' AND 'z'", {{"X", 3}}, false},   // a bound that does not convert: False
      {"X BETWEEN '1' AND '5'", {{"X", 3}}, true},
  });
}

// A field compared with a literal is one compiled step, and two floats or two signed integers skip
// the general conversions: every pairing keeps the rules of the general comparison.
TEST(SqlQuery, FieldsAgainstLiteralsKeepTheGeneralRules)
{
  const Variant beyondSigned(uint64_t(9223372036854775813ull));  // 2^63 + 5
  ExpectResults({
      {"I = 7", {{"I", int32_t(7)}}, true},
      {"I < 8", {{"I", int16_t(7)}}, true},
      {"I >= 8", {{"I", uint8_t(7)}}, false},
      {"7 = I", {{"I", int64_t(7)}}, true},
      {"I > 6.5", {{"I", int32_t(7)}}, true},                // an integer against a float, as doubles
      {"I = 7.0000000000001", {{"I", int32_t(7)}}, false},   // no tolerance when the left is no float
      {"A = 7.00000000000001", {{"A", 7.0}}, true},          // the float tolerance
      {"7.00000000000001 = A", {{"A", 7.0}}, true},
      {"A < 7", {{"A", 6.5f}}, true},
      {"U > 9223372036854775807", {{"U", beyondSigned}}, true},  // unsigned beyond the signed range
      {"B > 9000000000000000000", {{"B", int64_t(9223372036854775807)}}, true},
      {"B = I", {{"B", int64_t(7)}, {"I", int32_t(7)}}, true},
      {"S = 7", {{"S", "7"}}, true},
      {"S = 'ABC'", {{"S", "abc"}}, true},
      {"S <> 'ABC'", {{"S", "abd"}}, true},
      {"F = TRUE", {{"F", true}}, true},
  });
}

TEST(SqlQuery, NullComparesOnlyWithNull)
{
  const TRecord null{{"X", Variant::Null()}};
  ExpectResults({
      {"X IS NULL", null, true},
      {"X IS NOT NULL", null, false},
      {"X IS NULL", {{"X", 0}}, false},
      {"X IS NOT NULL", {{"X", ""}}, true},
      {"X = NULL", null, true},
      {"X <> NULL", null, false},
      {"X <> 1", null, true},
      {"X < 1", null, false},
      {"X >= 1", null, false},
      {"X LIKE '%'", null, false},
      {"X IN ('a', 'b')", null, false},   // a Null value is in no list
      {"X IN (NULL, 'b')", {{"X", "b"}}, true},   // a Null in the list matches nothing
      {"X AND TRUE", null, false},
      {"NOT X", null, true},
  });
}

TEST(SqlQuery, LikeMatchesTheOperandText)
{
  ExpectResults({
      {"A LIKE 'AB%'", {{"A", "abc"}}, true},
      {"A LIKE '%'", {{"A", ""}}, false},
      {"A LIKE '1_3'", {{"A", 123}}, true},
      {"NOT A LIKE 'x%'", {{"A", "yes"}}, true},
      {"A LIKE ('ab%')", {{"A", "abc"}}, true},
      {"A LIKE 'it''s%'", {{"A", "IT'S ME"}}, true},
  });
  const QString longPattern = QString(300, QLatin1Char('x'));
  EXPECT_TRUE(Same(Evaluate("A LIKE '%" + longPattern + "'", {{"A", "y" + longPattern}}), true));
  EXPECT_TRUE(Same(Evaluate("A LIKE '%" + longPattern + "'", {{"A", longPattern.mid(1)}}), false));
}

TEST(SqlQuery, DateFunctionsGiveDates)
{
  ExpectResults({
      {"$date(2020)", {}, Variant::FromDate(EncodeDate(2020, 1, 1))},
      {"$date(2020, 2, 29)", {}, Variant::FromDate(EncodeDate(2020, 2, 29))},
      {"$date(\"2020\",3)", {}, Variant::FromDate(EncodeDate(2020, 3, 1))},
      {"$time()", {}, Variant::FromDate(0.0)},
      {"$time(12, 30)", {}, Variant::FromDate(EncodeTime(12, 30, 0, 0))},
      {"$datetime(2020,1,2,3,4,5,6)", {}, Variant::FromDate(EncodeDate(2020, 1, 2) + EncodeTime(3, 4, 5, 6))},
      {"$datetime(1899,12,29,6)", {}, Variant::FromDate(-1.25)},
  });
}

TEST(SqlQuery, NowAndTodayAreFrozenWhenPrepared)
{
  TGIS_SqlQuery now;
  const TDateTime before = Now();
  ASSERT_EQ(now.Prepare(QStringLiteral("$now")), -1);
  const TDateTime after = Now();
  const Variant first = Evaluate(now, {});
  QThread::msleep(20);
  const Variant second = Evaluate(now, {});
  EXPECT_EQ(first.VarType(), varDate);
  EXPECT_EQ(first.AsDouble(), second.AsDouble());
  EXPECT_GE(first.AsDouble(), before);
  EXPECT_LE(first.AsDouble(), after);

  EXPECT_TRUE(Same(Evaluate(QStringLiteral("$today")), Variant::FromDate(Date())));
}

TEST(SqlQuery, PrepareReportsWhereCompilingStopped)
{
  const struct
  {
    const char *Query;
    int32_t Position;
  } cases[] = {
      {"A = 1", -1},
      {"", -1},
      {"A =\t1", 4},               // only the blank is white space
      {"A = 1\r\n", 6},
      {"1E5", -1},
      {"1E-5", 1},                 // "1E" is no number
      {"1.2.3", 1},
      {".", 1},
      {"A = 99999999999999999999", 5},
      {"D < $date(2020,1,1)", -1},
      {"(D < $now)", 6},           // the function name reads "now)"
      {"(D < $now )", -1},
      {"$today", -1},
      {"$date", 1},                // the argument list must follow at once
      {"$date (2020)", 1},
      {"$date()", 1},              // no year: year 0 is no date
      {"$date(2020,13,1)", 1},
      {"$date(2020,1,1,1)", 1},    // more than three arguments
      {"$date(2020,x)", 1},
      {"$date(2020", 1},
      {"$time(24)", 1},
      {"$Date(2020)", 1},          // names are lower case
      {"$yesterday", 1},
      {"A >> 1", 3},
      {"A => 1", -1},              // "=" then ">": compiles, fails when evaluated
      {"A = 'abc", 5},
      {"A = 'it''s'", -1},
      {"\"\" = 1", 1},             // an empty quoted name
      {"[A = 1", 1},
      {"[A B] = 1", -1},
      {"\"A B\" = 1", -1},
      {"A = ?", 5},
      {"A ; B", 3},
      {"@A", 1},
      {"A@ = 1", -1},
      {"ÄRA = 1", -1},
  };
  for (const auto &c : cases) {
    TGIS_SqlQuery query;
    EXPECT_EQ(query.Prepare(QString::fromUtf8(c.Query)), c.Position) << c.Query;
  }
}

TEST(SqlQuery, EvaluationErrorsRaiseWithTheQueryText)
{
  const char *failing[] = {
      "1 / 0", "A / B", "5 % 0", "0.4 % 0.3",  // the divisor rounds to 0
      "A LIKE B", "(A = 1", "A = 1)", "A IS 5", "X BETWEEN 1", "", "A =", "= 1", "A = 1 AND",
      "1E-5", "A + 'x' > 1", "'abc' AND TRUE", "'abc' BETWEEN 1 AND 5", "(A = 1))", "A)", "A = 1) OR (B = 2",
  };
  const TRecord record{{"A", 1}, {"B", 0}, {"X", 3}};
  for (const char *text : failing)
    EXPECT_TRUE(Fails(QString::fromUtf8(text), record)) << text;

  TGIS_SqlQuery query;
  query.Prepare(QStringLiteral("1 / 0"));
  try {
    Evaluate(query, {});
    FAIL() << "no exception";
  } catch (const EGIS_Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("0020 Wrong expression \"1 / 0\""));
  }
}

TEST(SqlQuery, StacksHoldAtMost512Entries)
{
  auto inList = [](int count) {
    QStringList values;
    for (int i = 1; i <= count; ++i)
      values.append(QString::number(i));
    return "X IN (" + values.join(", ") + ")";
  };
  const TRecord record{{"X", 510}};
  // X, the list marker and 510 values fill the item stack exactly.
  EXPECT_TRUE(Same(Evaluate(inList(510), record), true));
  EXPECT_TRUE(Fails(inList(511), record));
  EXPECT_TRUE(Fails(inList(5000), record));

  // 511 parentheses and the leading marker fill the operator stack.
  EXPECT_TRUE(Same(Evaluate(QString(511, QLatin1Char('(')) + "1" + QString(511, QLatin1Char(')'))), int64_t(1)));
  EXPECT_TRUE(Fails(QString(512, QLatin1Char('(')) + "1" + QString(512, QLatin1Char(')'))));
  EXPECT_TRUE(Fails(QString(100000, QLatin1Char('(')) + "1"));
}

TEST(SqlQuery, LeadingFalseEndsAnAndEarly)
{
  ExpectResults({
      // With nothing pending, a False value at an AND is the result: nothing after it runs.
      {"FALSE AND 1 / 0 = 1", {}, false},
      {"(A = 1) AND (1 / 0 = 1)", {{"A", 2}}, false},
      {"FALSE AND X BETWEEN 0 AND 5", {{"X", 3}}, false},
  });
  // A field is no value item, and a pending comparison is not done yet: both evaluate fully.
  EXPECT_TRUE(Fails(QStringLiteral("(A = 1) AND (1 / 0 = 1)"), {{"A", 1}}));
  EXPECT_TRUE(Fails(QStringLiteral("A AND 1 / 0 = 1"), {{"A", false}}));
  EXPECT_TRUE(Fails(QStringLiteral("A = 1 AND 1 / 0 = 1"), {{"A", 2}}));
}

TEST(SqlQuery, UnknownFieldsGiveEmpty)
{
  const TRecord record{{"A", 1}};
  TGIS_SqlQuery query;
  ASSERT_EQ(query.Prepare(QStringLiteral("A = 1 AND NOPE = 2")), -1);
  EXPECT_TRUE(Evaluate(query, record).IsEmpty());
  EXPECT_TRUE(query.ParseAsBoolean(nullptr, true, 0, record.Value(), record.Bind()));
  EXPECT_FALSE(query.ParseAsBoolean(nullptr, false, 0, record.Value(), record.Bind()));
  EXPECT_EQ(query.ParseAsFloat(nullptr, 0, 7.5, record.Value(), record.Bind()), 0.0);
}

TEST(SqlQuery, ParseAsBooleanAndParseAsFloatFallBackToTheirDefaults)
{
  const struct
  {
    const char *Query;
    bool Boolean;  // with the default True
    double Float;  // with the default -1
  } cases[] = {
      {"NULL", true, -1},
      {"'abc'", true, -1},     // no Boolean, no number
      {"'Y'", true, -1},
      {"'N'", false, -1},
      {"1 / 0", true, -1},
      {"2 + 3", true, 5},
      {"0", false, 0},
      {"FALSE", false, 0},
      {"TRUE", true, -1},       // True is -1 as a number
      {"'2.5'", true, 2.5},
      {"1 >", true, -1},
  };
  for (const auto &c : cases) {
    TGIS_SqlQuery query;
    query.Prepare(QString::fromUtf8(c.Query));
    const TRecord record;
    EXPECT_EQ(query.ParseAsBoolean(nullptr, true, 0, record.Value(), record.Bind()), c.Boolean) << c.Query;
    EXPECT_EQ(query.ParseAsFloat(nullptr, 0, -1, record.Value(), record.Bind()), c.Float) << c.Query;
  }
}

TEST(SqlQuery, BindingsAreAskedOnceUntilRePrepare)
{
  TRecord record{{"A", 1}, {"B", 2}};
  TGIS_SqlQuery query;
  ASSERT_EQ(query.Prepare(QStringLiteral("A + B + a")), -1);  // names compare without regard to case
  const auto bind = record.Bind();
  const auto value = record.Value();
  Variant result;
  for (int i = 0; i < 3; ++i) {
    record.Set(0, i);
    query.Parse(nullptr, 0, result, value, bind);
    EXPECT_TRUE(Same(result, double(2 * i + 2)));
  }
  EXPECT_EQ(record.BindCalls, 2);
  query.RePrepare();
  query.Parse(nullptr, 0, result, value, bind);
  EXPECT_EQ(record.BindCalls, 4);
}

TEST(SqlQuery, NameCallbackTakesPrecedenceOverBindings)
{
  TGIS_SqlQuery query;
  ASSERT_EQ(query.Prepare(QStringLiteral("[Long Name] + \"other\"")), -1);
  TGIS_Shape *const shape = reinterpret_cast<TGIS_Shape *>(0x1000);
  QStringList asked;
  const TGIS_SqlQueryFieldFun byName = [&](TGIS_Shape *s, const QString &name) {
    EXPECT_EQ(s, shape);
    asked.append(name);
    return Variant(name.size());
  };
  Variant result;
  query.Parse(shape, 3, result, nullptr, nullptr, byName);
  EXPECT_TRUE(Same(result, 14.0));
  EXPECT_EQ(asked, QStringList({"Long Name", "other"}));

  // Without any callback every field is Null.
  query.Prepare(QStringLiteral("A IS NULL"));
  query.Parse(nullptr, 0, result, nullptr, nullptr);
  EXPECT_TRUE(Same(result, true));
}

TEST(SqlQuery, PrepareKeepsTheText)
{
  TGIS_SqlQuery query;
  query.Prepare(QStringLiteral("A = 1"));
  EXPECT_EQ(query.Query(), QStringLiteral("A = 1"));
  EXPECT_EQ(query.Prepare(QStringLiteral("A ! 1")), 3);
  EXPECT_EQ(query.Query(), QStringLiteral("A ! 1"));
}

TEST(SqlQuery, TokensBeforeASyntaxErrorStayCompiled)
{
  T_SqlParser parser;
  EXPECT_EQ(parser.Prepare(QStringLiteral("A = 1 ? B")), 7);
  ASSERT_EQ(parser.CompiledList().size(), 4u);  // the leading marker, A, "=", 1
  EXPECT_EQ(parser.CompiledList()[0].ItemType, itOperator);
  EXPECT_EQ(parser.CompiledList()[1].ItemType, itName);
  EXPECT_EQ(parser.CompiledList()[3].Value.VarType(), varInt64);
  EXPECT_EQ(parser.FieldNames(), QStringList{QStringLiteral("A")});

  // "NOT NOT" and "- -" leave nothing behind; "IS NOT NULL" is one operator.
  parser.Prepare(QStringLiteral("NOT NOT - -A IS NOT NULL"));
  ASSERT_EQ(parser.CompiledList().size(), 3u);
  EXPECT_EQ(parser.CompiledList()[2].Value.AsInt64(), int64_t(opISNOTNULL));
}
