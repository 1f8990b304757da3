#include "gis/core/GisSqlLike.h"

#include <gtest/gtest.h>

namespace {

struct TLikeCase
{
  QString Pattern;
  QString Text;
  bool Matches;
};

// LIKE by its definition, by backtracking: what every shape of pattern must agree with.
bool LikeByDefinition(QStringView pattern, QStringView text)
{
  if (pattern.isEmpty())
    return text.isEmpty();
  const QChar first = pattern.front();
  if (first == QLatin1Char('%'))
    return LikeByDefinition(pattern.mid(1), text) || (!text.isEmpty() && LikeByDefinition(pattern, text.mid(1)));
  if (text.isEmpty())
    return false;
  const bool same = first == QLatin1Char('_') ||
                    T_LikeParser::Fold(first.unicode()) == T_LikeParser::Fold(text.front().unicode());
  return same && LikeByDefinition(pattern.mid(1), text.mid(1));
}

} // namespace

TEST(SqlLike, MatchesAnchoredPatternsWithoutRegardToCase)
{
  const TLikeCase cases[] = {
      {"AB%", "abc", true},
      {"AB%", "ab", true},
      {"AB%", "xab", false},          // anchored at the start
      {"%BC", "abc", true},
      {"%BC", "abcd", false},         // anchored at the end
      {"A%C", "abbbc", true},
      {"A%C", "ac", true},            // "%" matches an empty run
      {"A_C", "abc", true},
      {"A_C", "ac", false},           // "_" matches exactly one character
      {"_B_", "ABC", true},
      {"%", "x", true},
      {"%", "", false},               // an empty text never matches
      {"", "", false},
      {"", "x", false},
      {"%%", "anything", true},
      {"%a%b%", "xxAyyBzz", true},
      {"%a%b%", "xxByyAzz", false},
      {"AB", "_AB", false},           // "_" in the text is an ordinary character
      {"A_", "A_", true},
      {"ÄB%", "äbc", true},           // letters beyond ASCII fold too
      {"straße", "STRASSE", false},   // folding is per character: ß does not become SS
      {"straße", "STRAßE", true},
      {"100\\%", "100\\%", true},     // no escape character: "\" is literal, "%" a wildcard
  };
  for (const TLikeCase &c : cases)
    EXPECT_EQ(T_LikeParser(c.Pattern).Match(c.Text), c.Matches) << c.Pattern.toStdString() << " ~ " << c.Text.toStdString();
}

// Exact, prefix, suffix and contained literals are compared directly, every other pattern runs the
// automaton: both must give LIKE's answer, at the edges of each shape too.
TEST(SqlLike, EveryShapeOfPatternAgreesWithTheDefinition)
{
  const QString patterns[] = {"ab", "AB%", "%ab", "%Ab%", "%", "%%", "", "%%ab%%", "ä%", "%Ä", "%aba%", "%äb%",
                              "a%b", "_b%", "%b_", "a%", "%a", "%a%", "%%a", "abab", "%ab%ab%"};
  const QString texts[] = {"", "a", "A", "b", "ab", "AB", "xab", "abx", "xabx", "aab", "abab", "ä", "Äb", "xä",
                           "aba", "ababa", "xxaba", "bab", "äb", "XÄBX"};
  for (const QString &pattern : patterns) {
    const T_LikeParser like(pattern);
    for (const QString &text : texts)
      EXPECT_EQ(like.Match(text), !text.isEmpty() && LikeByDefinition(pattern, text))
          << pattern.toStdString() << " ~ " << text.toStdString();
  }
}

TEST(SqlLike, PatternsLongerThanOneMachineWordMatchCorrectly)
{
  const QString x100(100, QLatin1Char('x'));
  const QString underscores70(70, QLatin1Char('_'));
  const QString long200 = QString(199, QLatin1Char('a')) + QLatin1Char('b');
  const TLikeCase cases[] = {
      {x100 + "%", x100 + "yz", true},
      {x100 + "%", QString(99, QLatin1Char('x')), false},
      {x100, x100.toUpper(), true},
      {underscores70, QString(70, QLatin1Char('q')), true},
      {underscores70, QString(69, QLatin1Char('q')), false},
      {underscores70, QString(71, QLatin1Char('q')), false},
      {"%" + long200 + "%", "zz" + long200 + "zz", true},
      {"%" + long200 + "%", "zz" + long200.left(199) + "zz", false},
      {QString(63, QLatin1Char('a')), QString(63, QLatin1Char('A')), true},   // the last one-word length
      {QString(64, QLatin1Char('a')), QString(64, QLatin1Char('A')), true},   // the first two-word length
      {QString(64, QLatin1Char('a')), QString(63, QLatin1Char('A')), false},
      {QString(64, QLatin1Char('a')) + "%b", QString(64, QLatin1Char('a')) + "cccb", true},
  };
  for (const TLikeCase &c : cases)
    EXPECT_EQ(T_LikeParser(c.Pattern).Match(c.Text), c.Matches) << c.Pattern.size() << " ~ " << c.Text.size();
}

TEST(SqlLike, ValuesMatchAsTheirText)
{
  const T_LikeParser pattern(QStringLiteral("1%"));
  EXPECT_TRUE(pattern.Parse(Variant(123)));
  EXPECT_TRUE(pattern.Parse(Variant(1.5)));
  EXPECT_FALSE(pattern.Parse(Variant(23)));
  EXPECT_FALSE(pattern.Parse(Variant::Null()));
  EXPECT_FALSE(T_LikeParser(QStringLiteral("%")).Parse(Variant()));  // Empty reads as the empty text
  EXPECT_TRUE(T_LikeParser(QStringLiteral("TR%")).Parse(Variant(true)));
}
