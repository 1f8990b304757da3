#pragma once

#include "platform/rtl/Variant.h"

#include <QStringView>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// A compiled LIKE pattern: "%" matches any run of characters, "_" exactly one, everything else
// itself without regard to case; the pattern is anchored at both ends. The common shapes without
// "_" ('abc', 'abc%', '%abc', '%abc%', '%') compare the folded literal directly; any other pattern
// runs a bit-parallel automaton (one bit per pattern position) over the text, one table lookup per
// character, with as many 64-bit words as the pattern needs, so a pattern of any length matches
// correctly.
class T_LikeParser
{
public:
  explicit T_LikeParser(const QString &pattern);

  // Null never matches; any other value is matched as its text.
  bool Parse(const Variant &value) const;
  // An empty text never matches, not even the pattern "%".
  bool Match(QStringView text) const;

  // Upper case of one UTF-16 code unit; the pattern and the tested text are folded alike, one
  // unit at a time, so the two never differ in length.
  static char16_t Fold(char16_t c)
  {
    if (c < 128)
      return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return FoldBeyondAscii(c);
  }

private:
  enum TShape : uint8_t { shapeAutomaton, shapeExact, shapePrefix, shapeSuffix, shapeContains, shapeAnyText };

  static char16_t FoldBeyondAscii(char16_t c);
  // Whether text, from its unit at, holds the folded literal.
  bool LiteralAt(QStringView text, qsizetype at) const;
  void ClassifyShape(const QString &pattern);
  const uint64_t *MaskOf(char16_t folded) const;
  bool MatchOneWord(QStringView text) const;
  bool MatchManyWords(QStringView text) const;

  TShape FShape = shapeAutomaton;
  QString FLiteral;  // folded; the literal of the direct shapes
  qsizetype FPositions = 0;  // pattern characters other than "%"
  qsizetype FWords = 1;      // 64-bit words per bit set (positions 0 to FPositions)
  std::vector<uint64_t> FMasks;  // rows of FWords words; row 0 holds the "_" positions only
  std::vector<uint64_t> FWild;   // positions that absorb any run of characters
  std::array<uint16_t, 256> FLatinRow{};                 // row of a folded unit below 256
  std::vector<std::pair<char16_t, uint16_t>> FOtherRows;  // sorted rows of the other units
};
