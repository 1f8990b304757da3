/*
 * Checks the text helpers: one-based positions, the lookup3 hash and the ordinal comparer that
 * ignores the case of ASCII letters. The comparer's hash is GisHashLittle over the upper-cased
 * UTF-16 bytes, so texts it calls equal also hash alike.
 */
#include "gis/core/GisUtilsText.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GisUtilsText, PositionsCountFromOne)
{
  EXPECT_TRUE(GisIsStrEmpty(QString()));
  EXPECT_FALSE(GisIsStrEmpty(QStringLiteral(" ")));
  EXPECT_EQ(GisStrFirstIndex(), 1);
  EXPECT_EQ(GisStrLastIndex(QStringLiteral("abc")), 3);
  // Zero lies below the first index, so a loop from first to last does not run for empty text.
  EXPECT_EQ(GisStrLastIndex(QString()), 0);
}

TEST(GisHashLittle, MatchesTheReferenceValues)
{
  // The published check values of lookup3.
  const char *text = "Four score and seven years ago";
  EXPECT_EQ(GisHashLittle("", 0, 0), 0xdeadbeefu);
  // For empty input the result is the seed plus 0xdeadbeef, cut to 32 bits: 0xdeadbeef twice is
  // 0x1bd5b7dde.
  EXPECT_EQ(GisHashLittle("", 0, 0xdeadbeef), 0xbd5b7ddeu);
  EXPECT_EQ(GisHashLittle(text, std::strlen(text), 0), 0x17770551u);
  EXPECT_EQ(GisHashLittle(text, std::strlen(text), 1), 0xcd628161u);
}

TEST(TOrdinalIStringComparer, FoldsOnlyAsciiLetters)
{
  const TIStringComparer &comparer = TIStringComparer::Ordinal();
  EXPECT_EQ(&comparer, &TIStringComparer::Ordinal());
  EXPECT_NE(dynamic_cast<const TOrdinalIStringComparer *>(&comparer), nullptr);

  struct Case { QString a, b; bool equal; };
  // "@" and "`" differ by 0x20, just as "A" and "a" do, so folding by that bit alone would wrongly
  // match them.
  const Case cases[] = {
      {QStringLiteral("Name"), QStringLiteral("NAME"), true},
      {QStringLiteral("a-z_09"), QStringLiteral("A-Z_09"), true},
      {QStringLiteral(""), QStringLiteral(""), true},
      {QStringLiteral("\u00C9tat"), QStringLiteral("\u00E9tat"), false},  // accented capital and small form
      {QStringLiteral("Name"), QStringLiteral("Names"), false},
      {QStringLiteral("@"), QStringLiteral("`"), false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(comparer.Equals(c.a, c.b), c.equal) << c.a.toStdString() << " / " << c.b.toStdString();
    if (c.equal) {
      EXPECT_EQ(comparer.GetHashCode(c.a), comparer.GetHashCode(c.b));
    }
  }
}

TEST(TOrdinalIStringComparer, HashesUpperCasedUtf16LittleEndian)
{
  // The low byte of each unit comes first, so U+20AC becomes AC 20.
  const uint8_t bytes[] = {'A', 0, 'B', 0, 0xC9, 0x00, 0xAC, 0x20};  // "AB", U+00C9, U+20AC
  const uint32_t expected = GisHashLittle(bytes, sizeof bytes, 0);
  EXPECT_EQ(uint32_t(TIStringComparer::Ordinal().GetHashCode(QStringLiteral("ab\u00C9\u20AC"))), expected);
  EXPECT_EQ(uint32_t(TIStringComparer::Ordinal().GetHashCode(QString())), 0xdeadbeefu);
}
