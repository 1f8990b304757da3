/*
 * Checks the table that turns the character codes of symbol fonts into Unicode code points. Text
 * in such a face can then be drawn with Symbola, provided its codes are mapped first.
 */
#include "platform/fonts/FontSubstitution.h"
#include "platform/fonts/SymbolFontMap.h"

#include <gtest/gtest.h>

TEST(SymbolFontMap, HoldsEveryCodeOfEachSymbolFace)
{
  // The exact counts catch an entry that is lost or added by mistake.
  const struct
  {
    const char *Face;
    int Count;
  } cases[] = {{"Symbol", 190}, {"Webdings", 223}, {"Wingdings", 223}, {"Wingdings 2", 217}, {"Wingdings 3", 208}};
  for (const auto &c : cases) {
    EXPECT_TRUE(IsSymbolFontFace(QString::fromLatin1(c.Face))) << c.Face;
    EXPECT_EQ(SymbolFontCodeCount(QString::fromLatin1(c.Face)), c.Count) << c.Face;
  }
  EXPECT_FALSE(IsSymbolFontFace(QStringLiteral("Arial")));
  EXPECT_EQ(SymbolFontCodeCount(QStringLiteral("Arial")), 0);
  // The faces a font picker lists besides the installed ones, each once.
  EXPECT_EQ(SymbolFontFaces(), (QStringList{"Symbol", "Webdings", "Wingdings", "Wingdings 2", "Wingdings 3"}));
}

TEST(SymbolFontMap, MapsCodesToUnicode)
{
  EXPECT_EQ(SymbolFontCodePoint(QStringLiteral("Wingdings"), 225), U'\U0001F869');
  EXPECT_EQ(SymbolFontCodePoint(QStringLiteral("Wingdings"), 74), U'\u263A');
  // Faces compare without regard to case.
  EXPECT_EQ(SymbolFontCodePoint(QStringLiteral("WINGDINGS"), 74), U'\u263A');
  // Code 97 is the letter a in ASCII, but α in the Symbol face.
  EXPECT_EQ(SymbolFontCodePoint(QStringLiteral("Symbol"), 97), U'\u03B1');
  // A code without a mapping, and a face outside the table.
  EXPECT_EQ(SymbolFontCodePoint(QStringLiteral("Symbol"), 1), 0U);
  // 0 means there is no mapping; an ordinary face does not get its own code back.
  EXPECT_EQ(SymbolFontCodePoint(QStringLiteral("Arial"), 65), 0U);
}

TEST(SymbolFontMap, SymbolFacesStandInAsSymbola)
{
  // One family only, without the text fonts that stand in for faces such as Tahoma.
  for (const char *face : {"Symbol", "Webdings", "Wingdings", "Wingdings 2", "Wingdings 3"})
    EXPECT_EQ(FontSubstitutes(QString::fromLatin1(face)), QStringList{QStringLiteral("Symbola")}) << face;
}
