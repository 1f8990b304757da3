#include "platform/rtl/Exception.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

TEST(Text, CopyAndPosAreOneBased)
{
  const QString s = QStringLiteral("abcdef");
  EXPECT_EQ(Copy(s, 1, 3), QStringLiteral("abc"));
  EXPECT_EQ(Copy(s, 0, 2), QStringLiteral("ab"));
  EXPECT_EQ(Copy(s, 5, 100), QStringLiteral("ef"));
  EXPECT_EQ(Copy(s, 7, 1), QString());
  EXPECT_EQ(Copy(s, 2, -1), QString());
  EXPECT_EQ(Pos(QStringLiteral("cd"), s), 3);
  EXPECT_EQ(Pos(QStringLiteral("x"), s), 0);
  EXPECT_EQ(Pos(QString(), s), 0);
  EXPECT_EQ(PosEx(QStringLiteral("a"), QStringLiteral("aXa"), 2), 3);
}

TEST(Text, TrimAndAsciiCase)
{
  EXPECT_EQ(Trim(QStringLiteral("\t a b \r\n")), QStringLiteral("a b"));
  EXPECT_EQ(TrimLeft(QStringLiteral("  x ")), QStringLiteral("x "));
  EXPECT_EQ(TrimRight(QStringLiteral("  x ")), QStringLiteral("  x"));
  EXPECT_EQ(UpperCase(QStringLiteral("ab\u00e9")), QStringLiteral("AB\u00e9"));
  EXPECT_EQ(AnsiUpperCase(QStringLiteral("ab\u00e9")), QStringLiteral("AB\u00c9"));
  EXPECT_TRUE(SameText(QStringLiteral("Name"), QStringLiteral("nAME")));
  EXPECT_FALSE(SameText(QStringLiteral("Name"), QStringLiteral("Names")));
  EXPECT_LT(CompareText(QStringLiteral("a"), QStringLiteral("B")), 0);
  EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
}

TEST(Format, ConversionsFollowDelphiRules)
{
  const QString text = QStringLiteral("map");
  const struct { QString Out, Expected; } cases[] = {
      {Format(QStringLiteral("%.3d"), {-5}), QStringLiteral("-005")},
      {Format(QStringLiteral("%5d|%-5d|"), {42, 42}), QStringLiteral("   42|42   |")},
      {Format(QStringLiteral("%x %.4x"), {255, 10}), QStringLiteral("FF 000A")},
      {Format(QStringLiteral("%x"), {-1}), QStringLiteral("FFFFFFFF")},
      {Format(QStringLiteral("%f"), {3.14159}), QStringLiteral("3.14")},
      {Format(QStringLiteral("%.0f %.3f"), {2.5, -1.0}), QStringLiteral("2 -1.000")},
      {Format(QStringLiteral("%.*f"), {1, 2.25}), QStringLiteral("2.2")},
      {Format(QStringLiteral("%n"), {1234567.891}), QStringLiteral("1,234,567.89")},
      {Format(QStringLiteral("%e"), {1.5}), QStringLiteral("1.50000000000000E+000")},
      {Format(QStringLiteral("%.3e"), {-12345.678}), QStringLiteral("-1.23E+004")},
      {Format(QStringLiteral("%g %s"), {1e15, text}), QStringLiteral("1E15 map")},
      {Format(QStringLiteral("%g"), {0.1}), QStringLiteral("0.1")},
      {Format(QStringLiteral("%.2s|%6s"), {text, text}), QStringLiteral("ma|   map")},
      {Format(QStringLiteral("%1:s %0:s %s"), {text, QStringLiteral("b")}), QStringLiteral("b map b")},
      {Format(QStringLiteral("100%% %d"), {1}), QStringLiteral("100% 1")},
      {Format(QStringLiteral("%d"), {1, 2}), QStringLiteral("1")},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.Out, c.Expected);
}

TEST(Format, MismatchedOrMissingArgumentsRaise)
{
  const QString text = QStringLiteral("x");
  EXPECT_THROW(Format(QStringLiteral("%d"), {text}), EConvertError);
  EXPECT_THROW(Format(QStringLiteral("%s"), {7}), EConvertError);
  EXPECT_THROW(Format(QStringLiteral("%f"), {7}), EConvertError);
  EXPECT_THROW(Format(QStringLiteral("%d"), {true}), EConvertError);
  EXPECT_THROW(Format(QStringLiteral("%s %s"), {text}), EConvertError);
  EXPECT_THROW(Format(QStringLiteral("%q"), {1}), EConvertError);
  EXPECT_THROW(Format(QStringLiteral("50%"), {}), EConvertError);
  try {
    Format(QStringLiteral("%d"), {text});
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Format '%d' invalid or incompatible with argument"));
  }
}

TEST(FileNames, TheExtensionIsTheLastDotOfTheNamePart)
{
  const struct { const char *Name; const char *Extension; const char *Changed; } cases[] = {
      {"maps/world.shp", ".prj", "maps/world.prj"},
      {"maps/world", ".prj", "maps/world.prj"},
      {"maps.v2/world", ".prj", "maps.v2/world.prj"},          // a dot in a folder is no extension
      {"C:\\maps.v2\\world", ".prj", "C:\\maps.v2\\world.prj"},
      {"C:world.tar.gz", ".zip", "C:world.tar.zip"},
      {"world.shp", "", "world"},
      {".hidden", ".txt", ".txt"},
      {"", ".db", ".db"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ChangeFileExt(QString::fromUtf8(c.Name), QString::fromUtf8(c.Extension)), QString::fromUtf8(c.Changed))
        << c.Name;
  EXPECT_EQ(FileExtensionStart(QStringLiteral("a/b.c/d")), -1);
  EXPECT_EQ(LastFileNameDelimiter(QStringLiteral("a/b\\c:d")), 5);
}
