/*
 * Checks the codecs for free texts and for font character sets. Strings have two stored forms: an
 * escaped one, where "\\" is a backslash and "\n" a line break, and a verbatim one after a leading
 * "@". The writer picks the form so that the reader does not mistake a text for "nil" or for a
 * prefix, and the third test runs both in turn. Character sets are written as names, but listed
 * numbers are read too.
 */
#include "gis/core/GisParamsCodecs.h"

#include <gtest/gtest.h>

namespace {

const QString kDefaultText = QStringLiteral("default");

} // namespace

TEST(ParseParamString, Table)
{
  struct Case
  {
    const char *text;
    const char *expected;
  };
  // The C++ literals double every backslash, so "a\\nb" is four characters. Pairs are consumed
  // from left to right: in "\\\\n" the two backslashes become one and the n stays a letter, and
  // three backslashes become one from the pair plus the lone last one, two in all.
  const Case cases[] = {
      {"", "default"},
      {"nil", "default"},
      {"NIL", "NIL"},
      {"plain text", "plain text"},
      // Verbatim after a leading "@"; a lone "@" is itself.
      {"@", "@"},
      {"@a\\nb\\\\c\\", "a\\nb\\\\c\\"},
      {"@@x", "@x"},
      {"@nil", "nil"},
      {"x@y", "x@y"},
      // Escapes.
      {"a\\nb", "a\r\nb"},
      {"a\\\\b", "a\\b"},
      {"\\\\n", "\\n"},
      {"\\N", "\\N"},
      {"a\\tb\\x", "a\\tb\\x"},
      {"/dir\\new", "/dir\r\new"},
      // A final lone backslash stays, also after a pair.
      {"\\", "\\"},
      {"a\\", "a\\"},
      {"\\\\\\", "\\\\"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ParseParamString(QString::fromUtf8(c.text), kDefaultText), QString::fromUtf8(c.expected))
        << c.text;
}

TEST(FormatParamString, Table)
{
  struct Case
  {
    const char *text;
    const char *expected;
  };
  // Only CR directly followed by LF counts as one break, so LF CR gives two. Verbatim texts keep
  // their backslashes single, since the reader does not unescape them.
  const Case cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a\\b", "a\\\\b"},
      // Texts the reader would take for the verbatim prefix or for "no value" go verbatim.
      {"@x\\y", "@@x\\y"},
      {"@MS Gothic", "@@MS Gothic"},
      {"@", "@@"},
      {"nil", "@nil"},
      {"Nil", "Nil"},
      {"@a\nb", "@a\\nb"},
      // Every line break becomes one "\n", whichever way it was typed.
      {"a\r\nb", "a\\nb"},
      {"a\rb", "a\\nb"},
      {"a\nb", "a\\nb"},
      {"a\r\n\r\nb", "a\\n\\nb"},
      {"a\n\rb", "a\\n\\nb"},
      {"a\n\nb\n", "a\\n\\nb\\n"},
      {"\r", "\\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FormatParamString(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(ParamString, FormattedTextReadsBackWithWindowsLineBreaks)
{
  struct Case
  {
    const char *text;
    const char *readBack;
  };
  // The path shows why backslashes are doubled on writing: left single, the start of "\new" would
  // read back as a line break.
  const Case cases[] = {
      {"C:\\new\\table.shp", "C:\\new\\table.shp"},
      {"line 1\r\nline 2\\n", "line 1\r\nline 2\\n"},
      {"typed\nhere\n", "typed\r\nhere\r\n"},
      {"old\rmac", "old\r\nmac"},
      {"\\", "\\"},
      {"@MS Gothic", "@MS Gothic"},
      {"@x\\y", "@x\\y"},
      {"nil", "nil"},
      {"\xD0\x96 \\\\ \xE2\x82\xAC", "\xD0\x96 \\\\ \xE2\x82\xAC"},
  };
  for (const Case &c : cases) {
    const QString stored = FormatParamString(QString::fromUtf8(c.text));
    // The stored form has to stay on one line, whatever breaks the text contained.
    EXPECT_FALSE(stored.contains(QLatin1Char('\r')) || stored.contains(QLatin1Char('\n'))) << c.text;
    EXPECT_EQ(ParseParamString(stored, kDefaultText), QString::fromUtf8(c.readBack)) << c.text;
  }
}

TEST(ParseParamFontCharset, NamesAndNumbers)
{
  struct Case
  {
    const char *text;
    int expected;
  };
  // A number must match a listed spelling exactly, so "204" is read but "0204" and the hexadecimal
  // "$CC", the same value, are not. The default -7 is no character set and can't be confused with
  // a result.
  const Case cases[] = {
      {"ANSI", 0},       {"ansi", 0},         {"0", 0},         {"DEFAULT", 1},
      {"SYMBOL", 2},     {"Mac", 77},         {"77", 77},       {"SHIFTJIS", 128},
      {"HANGEUL", 129},  {"JOHAB", 130},      {"GB2312", 134},  {"ChineseBig5", 136},
      {"GREEK", 161},    {"TURKISH", 162},    {"VIETNAMESE", 163}, {"HEBREW", 177},
      {"ARABIC", 178},   {"BALTIC", 186},     {"Russian", 204}, {"204", 204},
      {"THAI", 222},     {"EASTEUROPE", 238}, {"OEM", 255},     {"255", 255},
      // Anything else gives the default: unlisted numbers, other spellings of a number, empty, nil.
      {"100", -7},       {"256", -7},         {" 204", -7},     {"0204", -7},
      {"$CC", -7},       {"", -7},            {"nil", -7},      {"CYRILLIC", -7},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ParseParamFontCharset(QString::fromUtf8(c.text), -7), c.expected) << c.text;
}

TEST(FormatParamFontCharset, NamesWithDefaultForTheRest)
{
  EXPECT_EQ(FormatParamFontCharset(0), QStringLiteral("ANSI"));
  EXPECT_EQ(FormatParamFontCharset(1), QStringLiteral("DEFAULT"));
  EXPECT_EQ(FormatParamFontCharset(204), QStringLiteral("RUSSIAN"));
  EXPECT_EQ(FormatParamFontCharset(238), QStringLiteral("EASTEUROPE"));
  EXPECT_EQ(FormatParamFontCharset(255), QStringLiteral("OEM"));
  for (int unlisted : {3, 100, 256, -1})
    EXPECT_EQ(FormatParamFontCharset(unlisted), QStringLiteral("DEFAULT")) << unlisted;
}

TEST(FontCharset, EveryNameReadsBackAsItsNumber)
{
  for (int value = 0; value <= 255; ++value) {
    const QString name = FormatParamFontCharset(value);
    const int readBack = ParseParamFontCharset(name, -7);
    // DEFAULT is written for 1 and also for every number without a name, so it can only read back
    // as 1. The other names must return their own number.
    if (name == QStringLiteral("DEFAULT"))
      EXPECT_EQ(readBack, 1) << value;
    else
      EXPECT_EQ(readBack, value) << value;
  }
}
