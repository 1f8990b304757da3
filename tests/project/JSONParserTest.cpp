/*
 * Pins down the JSON reader: which texts ParseJSONValue accepts, which it refuses with a null
 * result, and what an accepted tree holds. JSONToText turns a tree back into compact text, so one
 * comparison covers structure, member order and the spelling of numbers. Strings with escapes are
 * compared through Value(), which gives the decoded text. The limits on nesting and on text length
 * are tested from both sides. The tests share no state.
 */
#include "project/voxJSONHelper.h"
#include "project/voxJSONParser.h"

#include <gtest/gtest.h>

TEST(JSONParser, AcceptsTheGrammarAndKeepsWhatWasWritten)
{
  // Numbers must come back as spelled: "0.10" keeps its last zero and "1E+2" its capital E, which
  // a round trip through a double would lose.
  const struct { const char *input; const char *compact; } cases[] = {
      {"0", "0"},
      {"-0", "-0"},
      {"0.10", "0.10"},
      {"1E+2", "1E+2"},
      {"-1.5e-3", "-1.5e-3"},
      {"\"x\"", "\"x\""},
      {" \t\r\n true \r\n", "true"},
      {"false", "false"},
      {"null", "null"},
  };
  for (const auto &c : cases) {
    const auto value = ParseJSONValue(QString::fromUtf8(c.input));
    ASSERT_TRUE(value) << c.input;
    EXPECT_EQ(JSONToText(value.get()).toStdString(), c.compact) << c.input;
  }
  const auto nested = ParseJSONValue(QStringLiteral("[[],{},[{}], {\"\":{}}]"));
  ASSERT_TRUE(nested);
  EXPECT_EQ(JSONToText(nested.get()), QStringLiteral("[[],{},[{}],{\"\":{}}]"));
}

TEST(JSONParser, ReadsEscapesAsCodeUnits)
{
  // The C++ literal doubles the backslashes, so the parser itself sees the escapes. It also gets
  // one proper surrogate pair and two lone surrogates, kept apart by an "x".
  const auto value = ParseJSONValue(
      QStringLiteral("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\u00C9\\uD83D\\uDE00\\uD800x\\uDC00\""));
  ASSERT_TRUE(value && value->IsString());
  // QString holds UTF-16, so U+1F600 becomes the two units D83D DE00, just what the escaped pair
  // gives. The lone halves are appended as QChar because a string literal may not name a
  // surrogate.
  QString expected = QStringLiteral("\"\\/\b\f\n\r\t\u00E9\u00C9") + QString::fromUcs4(U"\U0001F600");
  expected += QChar(0xD800);
  expected += QLatin1Char('x');
  expected += QChar(0xDC00);
  EXPECT_EQ(value->AsString()->Value(), expected);
}

TEST(JSONParser, ReadsUnescapedNonAsciiAsTheUnicodeTextItIs)
{
  const QString text = QStringLiteral("{\"Caption\":\"Stra\u00DFe \u017Dilina \u6771\u4EAC\"}");
  const auto value = ParseJSONValue(text);
  ASSERT_TRUE(value && value->IsObject());
  EXPECT_EQ(value->AsObject()->Pairs(0).Value()->AsString()->Value(),
            QStringLiteral("Stra\u00DFe \u017Dilina \u6771\u4EAC"));
}

TEST(JSONParser, RefusesInvalidTextWithoutReadingPastIt)
{
  // The entry with a tab between a and b fails because JSON wants control characters in strings
  // escaped.
  const char *const invalid[] = {
      "",        " ",          "{",          "}",         "[1,]",        "{\"a\":1,}", "{a:1}",
      "{\"a\"}", "{\"a\" 1}",  "[1 2]",      "01",        "1.",          ".5",         "1e",
      "+1",      "-",          "NaN",        "Infinity",  "tru",         "nul",        "\"abc",
      "\"\\",    "\"\\u",      "\"\\uD8",    "\"\\uD8\"", "\"\\u12G4\"", "\"\\x\"",    "1 2",
      "[] x",    "/*c*/1",     "// c\n1",    "'a'",       "\"a\tb\"",    "[",          "{\"a\":",
  };
  for (const char *text : invalid)
    EXPECT_FALSE(ParseJSONValue(QString::fromUtf8(text))) << text;
  // NUL characters are no white space and may not stand raw in a string.
  EXPECT_FALSE(ParseJSONValue(QStringLiteral("1") + QChar(0)));
  EXPECT_FALSE(ParseJSONValue(QStringLiteral("\"a") + QChar(0) + QStringLiteral("\"")));
  // Every prefix of a valid document is invalid, and none is read past its end.
  const QString document = QStringLiteral("{\"a\":[1.5e+3,\"\\u0041\",{\"b\":null}],\"c\":true}");
  ASSERT_TRUE(ParseJSONValue(document));
  // The outer brace closes with the very last character, so no shorter prefix can be complete.
  for (qsizetype length = 0; length < document.size(); ++length)
    EXPECT_FALSE(ParseJSONValue(QStringView(document).left(length))) << length;
}

TEST(JSONParser, NestingIsBoundedAt512Levels)
{
  const auto nested = [](int depth) {
    return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
  };
  EXPECT_TRUE(ParseJSONValue(nested(512)));
  EXPECT_FALSE(ParseJSONValue(nested(513)));
  // A parser that recursed without a limit could exhaust the stack at this depth.
  EXPECT_FALSE(ParseJSONValue(nested(100000)));
  QString objects;
  for (int i = 0; i < 513; ++i)
    objects += QStringLiteral("{\"a\":");
  objects += QStringLiteral("1") + QString(513, QLatin1Char('}'));
  EXPECT_FALSE(ParseJSONValue(objects));
  // One opening step is five characters and one closing step is one, so dropping 5 in front and 1
  // behind (6 in all) leaves 512 levels, which pass.
  EXPECT_TRUE(ParseJSONValue(QStringView(objects).sliced(5, objects.size() - 6)));
}

TEST(JSONParser, RefusesATextOverTheSizeLimitBeforeReadingIt)
{
  // The view claims more text than its buffer holds: the length alone must refuse it.
  const char16_t small[] = u"1";
  EXPECT_FALSE(ParseJSONValue(QStringView(small, kMaxJSONTextLength + 1)));
  // The same buffer with its true length parses, so the refusal above comes from the length and
  // not from the content.
  EXPECT_TRUE(ParseJSONValue(QStringView(small, 1)));
}

TEST(JSONParser, RepeatedNamesAreKeptInOrder)
{
  const auto value = ParseJSONValue(QStringLiteral("{\"a\":1,\"A\":2,\"a\":3}"));
  ASSERT_TRUE(value && value->IsObject());
  const TJSONObject *object = value->AsObject();
  ASSERT_EQ(object->Count(), 3);
  EXPECT_EQ(object->Pairs(2).Name(), QStringLiteral("a"));
  // A number answers AsString() too, and its Value() is the written text "3".
  EXPECT_EQ(object->Pairs(2).Value()->AsString()->Value(), QStringLiteral("3"));
}
