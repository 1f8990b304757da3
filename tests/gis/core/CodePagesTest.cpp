#include "gis/core/GisCodePages.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

// Restores the system's ANSI code page after a test that changes it.
class SystemCodePageGuard
{
public:
  ~SystemCodePageGuard() { GisSetSystemCodePage(FSaved); }

private:
  int32_t FSaved = GisSystemCodePage();
};

} // namespace

TEST(GisCodePages, TextsRoundTripThroughDbfAndWindowsCodePages)
{
  const struct { int32_t CodePage; const char *Text; const char *Bytes; } cases[] = {
      {1252, "Zürich €", "5afc726963682080"},
      {1250, "Łódź", "a3f3649f"},
      {1251, "Привет", "cff0e8e2e5f2"},
      {1253, "Ωμέγα", "d9ecdde3e1"},
      {1254, "İş", "ddfe"},
      {1255, "שלום", "f9ece5ed"},
      {1256, "سلام", "d3e1c7e3"},
      {1257, "Ąž", "c0fe"},
      {874, "ไทย", "e4b7c2"},
      {437, "Çü░", "8081b0"},
      {737, "Ωμ", "97a3"},
      {850, "Øß", "9de1"},
      {852, "Łódź", "9da264ab"},
      {857, "İş", "989f"},
      {866, "Привет", "8fe0a8a2a5e2"},
      {932, "日本", "93fa967b"},
      {936, "中文", "d6d0cec4"},
      {949, "한국", "c7d1b1b9"},
      {950, "中文", "a4a4a4e5"},
      {10000, "é", "8e"},
      {10007, "Жж", "86e6"},
      {10029, "Łł", "fcb8"},
      {20866, "Жж", "f6d6"},
      // The Vietnamese code page writes the dot below as a combining byte; decoding composes it again.
      {1258, "Việt", "5669eaf274"},
      {65001, "€😀", "e282acf09f9880"},
  };
  for (const auto &c : cases) {
    const QString text = QString::fromUtf8(c.Text);
    EXPECT_EQ(GisWideToCodePage(text, c.CodePage).toHex(), QByteArray(c.Bytes)) << c.CodePage;
    EXPECT_EQ(GisCodePageToWide(Hex(c.Bytes), c.CodePage), text) << c.CodePage;
  }
}

TEST(GisCodePages, MissingCharactersBecomeTheDefaultCharacter)
{
  const struct { int32_t CodePage; const char *Text; const char *Bytes; } cases[] = {
      {1252, "aПb", "613f62"},
      {1252, "a😀b", "613f62"},         // a surrogate pair is one character
      {1251, "Zürich", "5a3f72696368"},
      {437, "€", "3f"},
      {932, "a한b", "613f62"},
      // A stateful code page returns to ASCII before the "?" and shifts again after it.
      {50220, "日한本", "1b2442467c1b2842" "3f" "1b24424b5c1b2842"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisWideToCodePage(QString::fromUtf8(c.Text), c.CodePage).toHex(), QByteArray(c.Bytes)) << c.Text;
  // A lone surrogate has no encoding either.
  EXPECT_EQ(GisWideToCodePage(QString(QChar(0xD800)) + QLatin1Char('x'), 1252), QByteArray("?x"));
  EXPECT_EQ(GisWideToCodePage(QString(QChar(0xDC00)), 932), QByteArray("?"));
}

TEST(GisCodePages, UndefinedBytesDecodeWithoutLosingTheRest)
{
  // The holes of 1252 are the C1 controls, as on the platform, and survive a round trip.
  const QByteArray holes = Hex("818d8f909d");
  EXPECT_EQ(GisCodePageToWide(holes, 1252), QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d"));
  // 1250 leaves 0x81 and 0x90 undefined too; the other three controls it lacks.
  EXPECT_EQ(GisRecodeAnsi(holes, 1252, 1250).toHex(), QByteArray("813f3f903f"));
  EXPECT_EQ(GisWideToCodePage(GisCodePageToWide(holes, 1252), 1252), holes);
  // Invalid UTF-8 and invalid multi-byte sequences give U+FFFD and go on.
  EXPECT_EQ(GisCodePageToWide(Hex("61ff62"), 65001), QString::fromUtf16(u"a\uFFFDb"));
  EXPECT_EQ(GisCodePageToWide(Hex("61ff62"), 932), QString::fromUtf16(u"a\uFFFDb"));
  EXPECT_EQ(GisCodePageToWide(Hex("6193"), 932), QString::fromUtf16(u"a\uFFFD"));  // cut-off lead byte
}

TEST(GisCodePages, UnknownCodePagesGiveEmptyTextsOrTheEncodingError)
{
  for (const int32_t codePage : {1, 1200, 1201, 99999, -5}) {
    EXPECT_EQ(GisCodePageToWide("abc", codePage), QString()) << codePage;
    EXPECT_EQ(GisWideToCodePage(QStringLiteral("abc"), codePage), QByteArray()) << codePage;
    EXPECT_THROW(GisBytesToStringCP("abc", 3, codePage), EEncodingError) << codePage;
    EXPECT_THROW(GisBytesRangeToStringCP("abc", 0, 3, codePage), EEncodingError) << codePage;
  }
}

TEST(GisCodePages, RecodeAnsi)
{
  EXPECT_EQ(GisRecodeAnsi(Hex("cff0e8e2e5f2"), 1251, 866).toHex(), QByteArray("8fe0a8a2a5e2"));
  EXPECT_EQ(GisRecodeAnsi(Hex("8fe0"), 866, 65001), QString::fromUtf8("Пр").toUtf8());
  // Equal code pages: the very same bytes, even invalid ones.
  const QByteArray invalid = Hex("ff00fe80");
  EXPECT_EQ(GisRecodeAnsi(invalid, 65001, 65001), invalid);
  EXPECT_EQ(GisRecodeAnsi(invalid, 77777, 77777), invalid);
  // Code page 0 is the system's ANSI code page.
  EXPECT_EQ(GisRecodeAnsi(Hex("80"), 0, 65001).toHex(), QByteArray("e282ac"));
}

TEST(GisCodePages, SystemCodePageIsASetting)
{
  const SystemCodePageGuard guard;
  EXPECT_EQ(GisSystemCodePage(), 1252);
  EXPECT_EQ(GisBytesToString(Hex("80")), QStringLiteral("€"));
  EXPECT_TRUE(GisSetSystemCodePage(1251));
  EXPECT_EQ(GisSystemCodePage(), 1251);
  EXPECT_EQ(GisBytesToString(Hex("cf")), QStringLiteral("П"));
  EXPECT_EQ(GisCodePageToWide(Hex("cf"), 0), QStringLiteral("П"));
  for (const int32_t unknown : {0, 1200, 4242}) {
    EXPECT_FALSE(GisSetSystemCodePage(unknown));
    EXPECT_EQ(GisSystemCodePage(), 1251);
  }
}

TEST(GisCodePages, CharsetOfCodePage)
{
  const struct { int32_t CodePage; int32_t Charset; } cases[] = {
      {1250, 238}, {1251, 204}, {1252, 0},   {1253, 161}, {1254, 162}, {1255, 177},
      {1256, 178}, {1257, 186}, {1258, 163}, {874, 222},  {932, 128},  {936, 134},
      {949, 129},  {950, 136},  {1361, 130}, {42, 2},
      // No character set: DEFAULT_CHARSET.
      {0, 1},      {437, 1},    {850, 1},    {65001, 1},  {12345, 1},  {-1, 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisCodePageToCharset(c.CodePage), c.Charset) << c.CodePage;
}

TEST(GisCodePages, AsciiBytes)
{
  EXPECT_EQ(GisStringToAsciiBytes(QString::fromUtf8("aé€\x7f")), QByteArray("a??\x7f"));
  EXPECT_EQ(GisStringToAsciiBytes(QString::fromUtf8("😀")), QByteArray("??"));  // one per UTF-16 unit
  EXPECT_EQ(GisStringToAsciiBytes(QString()), QByteArray());
}

TEST(GisCodePages, ZeroTerminatedBytes)
{
  const QByteArray abcDef("ABC\0DEF", 7);
  EXPECT_EQ(GisBytesToString(abcDef), QStringLiteral("ABC"));
  EXPECT_EQ(GisBytesToString("XYZ"), QStringLiteral("XYZ"));
  EXPECT_EQ(GisBytesToString(QByteArray()), QString());

  const struct { int32_t Maximum; const char *Expected; } maxima[] = {
      {10, "ABC"}, {3, "ABC"}, {2, "AB"}, {0, ""}, {-1, ""},
  };
  for (const auto &m : maxima) {
    EXPECT_EQ(GisBytesToStringMax(abcDef, m.Maximum), QString::fromLatin1(m.Expected)) << m.Maximum;
    EXPECT_EQ(GisBytesToStringCP(abcDef, m.Maximum, 1252), QString::fromLatin1(m.Expected)) << m.Maximum;
  }
  EXPECT_EQ(GisBytesToStringCP(Hex("cff0"), 5, 1251), QStringLiteral("Пр"));

  const QByteArray six("ABCDEF");
  const struct { int32_t Index; int32_t Count; const char *Expected; } ranges[] = {
      {4, 10, "EF"},   // two bytes at most: never past the end
      {0, 3, "ABC"},   {2, 2, "CD"}, {5, 1, "F"}, {6, 1, ""}, {100, 5, ""},
      {1, 0, ""},      {1, -3, ""},
      {-1, 3, ""},     // nothing before the start
  };
  for (const auto &r : ranges)
    EXPECT_EQ(GisBytesRangeToStringCP(six, r.Index, r.Count, 1252), QString::fromLatin1(r.Expected))
        << r.Index << "," << r.Count;
  EXPECT_EQ(GisBytesRangeToStringCP(abcDef, 1, 10, 1252), QStringLiteral("BC"));
  EXPECT_EQ(GisBytesRangeToStringCP(abcDef, 4, 10, 1252), QStringLiteral("DEF"));
}

TEST(GisCodePages, VariantsInCodePages)
{
  // An 8-bit string holds what the ANSI code page decoded: "Ïðèâåò" is 1251's "Привет" read as 1252.
  const Variant ansi = Variant::FromText(GisCodePageToWide(Hex("cff0e8e2e5f2"), 1252), varString);
  EXPECT_EQ(GisVarToWideCodePage(ansi, 1251), QStringLiteral("Привет"));
  EXPECT_EQ(GisVarToAnsiCodePage(ansi, 1251, 866).toHex(), QByteArray("8fe0a8a2a5e2"));
  EXPECT_EQ(GisVarToAnsiCodePage(ansi, 1251, 1251).toHex(), QByteArray("cff0e8e2e5f2"));

  const Variant wide(QStringLiteral("Привет"));
  EXPECT_EQ(GisVarToAnsiCodePage(wide, 1252, 1251).toHex(), QByteArray("cff0e8e2e5f2"));
  EXPECT_EQ(GisVarToWideCodePage(wide, 1251), QStringLiteral("Привет"));

  EXPECT_EQ(GisVarToAnsiCodePage(Variant(42), 1251, 866), QByteArray("42"));
  EXPECT_EQ(GisVarToWideCodePage(Variant(2.5), 1251), QStringLiteral("2.5"));
  EXPECT_EQ(GisVarToAnsiCodePage(Variant(), 1251, 866), QByteArray());
  EXPECT_THROW(GisVarToAnsiCodePage(Variant::Null(), 1251, 866), EVariantTypeCastError);
}
