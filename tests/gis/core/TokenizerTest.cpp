#include "gis/core/GisTokenizer.h"

#include <gtest/gtest.h>

namespace {

QStringList Tokens(const TGIS_Tokenizer &tokenizer)
{
  return tokenizer.Result().Lines();
}

struct TExecuteCase
{
  const char *Text;
  const char *Delimiters;
  bool HonourQuotes;
  QStringList Expected;
};

struct TExecuteExCase
{
  const char *Text;
  char Delimiter;
  QStringList Expected;
};

} // namespace

TEST(GisTokenizer, ExecuteSplitsAtDelimiterCharacters)
{
  const TExecuteCase cases[] = {
      {";a;;b;", ";", false, {"a", "b"}},                      // runs of delimiters give no empty tokens
      {"a ;  b", ";", false, {"a", "b"}},                      // blank before trimmed, blanks after skipped
      {"\"a;b\";c", ";", false, {"\"a", "b\"", "c"}},          // first and last differ: quotes stay
      {"\"a;b\";c", ";", true, {"a;b", "c"}},                  // quoted delimiter kept, quotes removed
      {"'", ";", false, {""}},                                 // one apostrophe is both ends
      {"'it''s';x", ";", false, {"it's", "x"}},                // doubled apostrophe made single
      {"\"say \"\"hi\"\"\"", ";", false, {"say \"hi\""}},
      {"'a\"\"b'", ";", false, {"a\"\"b"}},                     // only doubles of the enclosing kind
      {"a b;c", ";", false, {"a b", "c"}},                     // inner blanks belong to the token
      {"a,b;c", ",;", false, {"a", "b", "c"}},                 // any of several delimiters
      {"a;\t ;b", ";", false, {"a", "b"}},                     // delimiters, blanks and tabs skipped after one
      {"a;\x01;b", ";", false, {"a", "", "b"}},                // a control character is a token, trimmed to empty
      {"  \t a;b \r\n", ";", false, {"a", "b"}},               // the text is trimmed first
      {"", ";", false, {}},
      {";;;", ";", false, {}},
      {"abc", ";", false, {"abc"}},
      {"\"a;b", ";", true, {"\"a;b"}},                         // unbalanced quote: the rest is one token
  };
  TGIS_Tokenizer tokenizer;
  for (const auto &c : cases) {
    tokenizer.Execute(QString::fromLatin1(c.Text), QString::fromLatin1(c.Delimiters), c.HonourQuotes);
    EXPECT_EQ(Tokens(tokenizer), c.Expected) << c.Text << " honourQuotes=" << c.HonourQuotes;
  }
}

TEST(GisTokenizer, ExecuteExSplitsCommaSeparatedValues)
{
  const TExecuteExCase cases[] = {
      {"\"x y\",z", ',', {"x y", "z"}},                        // quoted field taken exactly
      {"\" x \",z", ',', {" x ", "z"}},
      {"\"a\"\"b  \",c", ',', {"a\"b", "c"}},                  // doubled quote made single, blanks trimmed
      {"a,b x", ',', {"a", "b x"}},                            // unquoted field runs to the delimiter
      {"\"a\" x,b", ',', {}},                                  // text after a quoted field: malformed
      {"a,\"b\"c", ',', {}},                                   // fields gathered so far are dropped too
      {"a,b,", ',', {"a", "b", ""}},                           // trailing delimiter: empty last field
      {"a,,b", ',', {"a", "", "b"}},
      {",a", ',', {"", "a"}},
      {"  a  ,  b  ", ',', {"a", "b"}},
      {"a,b, ", ',', {"a", "b"}},                              // only a delimiter that ends the text adds a field
      {"", ',', {}},
      {" \t \r\n", ',', {}},
      {"\"abc", ',', {"abc"}},                                 // missing closing quote takes the rest
      {"\"a,b\" , c", ',', {"a,b", "c"}},                      // blanks before the delimiter are skipped
      {"a;b;\"c;d\"", ';', {"a", "b", "c;d"}},
      {"\tb", '\t', {"", "b"}},                                // tab delimiter: leading empty field kept
      {"a\t\tb", '\t', {"a", "", "b"}},
      {"a\t", '\t', {"a", ""}},
      {"a\t,b", ',', {"a\t", "b"}},                            // tabs never dropped from an unquoted field's end
      {"a b  c", ' ', {"a", "b", "c"}},                        // blank delimiter: runs of blanks are one
      {"\"a b\"c d", ' ', {"a b", "c", "d"}},                  // blank delimiter: next field begins there
  };
  TGIS_Tokenizer tokenizer;
  for (const auto &c : cases) {
    tokenizer.ExecuteEx(QString::fromLatin1(c.Text), QLatin1Char(c.Delimiter));
    EXPECT_EQ(Tokens(tokenizer), c.Expected) << c.Text;
  }
}

TEST(GisTokenizer, ExecuteExTakesOtherQuoteCharacters)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.ExecuteEx(QStringLiteral("'a,b','it''s',\"c\""), QLatin1Char(','), QLatin1Char('\''));
  EXPECT_EQ(Tokens(tokenizer), (QStringList{"a,b", "it's", "\"c\""}));
}

TEST(GisTokenizer, WalkingTheResult)
{
  TGIS_Tokenizer tokenizer;
  EXPECT_TRUE(tokenizer.Eof());
  EXPECT_EQ(tokenizer.CurrentToken(), QString());

  tokenizer.Execute(QStringLiteral("a;b;c"), QStringLiteral(";"));
  QStringList walked;
  for (tokenizer.MoveFirst(); !tokenizer.Eof(); tokenizer.MoveNext())
    walked << tokenizer.CurrentToken();
  EXPECT_EQ(walked, (QStringList{"a", "b", "c"}));
  EXPECT_EQ(tokenizer.CurrentIndex(), 3);
  EXPECT_EQ(tokenizer.CurrentToken(), QString());  // past the end
  tokenizer.SetCurrentIndex(-1);
  EXPECT_EQ(tokenizer.CurrentToken(), QString());
  EXPECT_FALSE(tokenizer.Eof());
  tokenizer.SetCurrentIndex(1);
  EXPECT_EQ(tokenizer.CurrentToken(), QStringLiteral("b"));

  // A new split starts over: old tokens gone, index back at the first.
  tokenizer.ExecuteEx(QStringLiteral("x"));
  EXPECT_EQ(tokenizer.CurrentIndex(), 0);
  EXPECT_EQ(Tokens(tokenizer), QStringList{"x"});
}

TEST(GisDequote, RemovesEnclosingQuotesOfTheTrimmedText)
{
  const struct { const char *Text; char Quote; const char *Expected; } cases[] = {
      {"  \"abc\" ", '"', "abc"},
      {"\"a\"\"b\"", '"', "a\"\"b"},  // inner doubled quotes stay
      {"\"abc", '"', "\"abc"},
      {"'abc'", '"', "'abc'"},
      {"'abc'", '\'', "abc"},
      {"\"", '"', ""},
      {"\"\"", '"', ""},
      {"  ", '"', ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisDequote(QString::fromLatin1(c.Text), QLatin1Char(c.Quote)), QString::fromLatin1(c.Expected)) << c.Text;
}
