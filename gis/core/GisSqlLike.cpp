#include "gis/core/GisSqlLike.h"

#include "gis/core/GisVariant.h"

#include <QChar>

#include <algorithm>
#include <map>

namespace {

const QChar cAnyRun = QLatin1Char('%');
const QChar cAnyOne = QLatin1Char('_');

// Longest literal searched for by direct comparison inside a text ('%abc%'); beyond it the
// automaton's one step per character wins over a comparison at every start.
constexpr qsizetype LikeLongestContainedLiteral = 32;

inline void SetBit(uint64_t *row, qsizetype position)
{
  row[position / 64] |= uint64_t(1) << (position % 64);
}

} // namespace

char16_t T_LikeParser::FoldBeyondAscii(char16_t c)
{
  const char32_t upper = QChar::toUpper(char32_t(c));
  return upper <= 0xFFFF ? char16_t(upper) : c;
}

// A pattern without "_" whose only literal run sits between "%" runs at its ends has a shape that
// direct comparison matches; every other pattern keeps the automaton.
void T_LikeParser::ClassifyShape(const QString &pattern)
{
  if (pattern.contains(cAnyOne))
    return;
  qsizetype first = 0;
  qsizetype last = pattern.size();
  while (first < last && pattern[first] == cAnyRun)
    ++first;
  while (last > first && pattern[last - 1] == cAnyRun)
    --last;
  const QStringView literal = QStringView(pattern).mid(first, last - first);
  if (literal.contains(cAnyRun))
    return;
  const bool leading = first > 0;
  const bool trailing = last < pattern.size();
  if (literal.isEmpty())
    FShape = leading ? shapeAnyText : shapeExact;
  else if (leading && trailing)
    FShape = literal.size() <= LikeLongestContainedLiteral ? shapeContains : shapeAutomaton;
  else if (leading)
    FShape = shapeSuffix;
  else if (trailing)
    FShape = shapePrefix;
  else
    FShape = shapeExact;
  if (FShape == shapeAutomaton)
    return;
  FLiteral.reserve(literal.size());
  for (const QChar c : literal)
    FLiteral.append(QChar(Fold(c.unicode())));
}

bool T_LikeParser::LiteralAt(QStringView text, qsizetype at) const
{
  const char16_t *units = reinterpret_cast<const char16_t *>(text.data()) + at;
  const char16_t *literal = reinterpret_cast<const char16_t *>(FLiteral.constData());
  for (qsizetype i = 0, n = FLiteral.size(); i < n; ++i)
    if (Fold(units[i]) != literal[i])
      return false;
  return true;
}

T_LikeParser::T_LikeParser(const QString &pattern)
{
  ClassifyShape(pattern);
  for (const QChar c : pattern)
    if (c != cAnyRun)
      ++FPositions;
  FWords = FPositions / 64 + 1;
  FWild.assign(size_t(FWords), 0);
  FMasks.assign(size_t(FWords), 0);

  // Row 0 first: the "_" positions match every character, so every row includes them.
  qsizetype position = 0;
  for (const QChar c : pattern) {
    if (c == cAnyRun) {
      SetBit(FWild.data(), position);
      continue;
    }
    ++position;
    if (c == cAnyOne)
      SetBit(FMasks.data(), position);
  }

  // One row per distinct folded character, each starting as a copy of row 0.
  const std::vector<uint64_t> anyOne(FMasks);
  std::map<char16_t, uint16_t> rows;
  position = 0;
  for (const QChar c : pattern) {
    if (c == cAnyRun)
      continue;
    ++position;
    if (c == cAnyOne)
      continue;
    const auto [it, added] = rows.try_emplace(Fold(c.unicode()), uint16_t(rows.size() + 1));
    if (added)
      FMasks.insert(FMasks.end(), anyOne.begin(), anyOne.end());
    SetBit(FMasks.data() + size_t(it->second) * size_t(FWords), position);
  }

  // Fewer than 65,536 distinct folded units exist, so a row number fits 16 bits; the map keeps
  // them in order, so the other rows come out sorted.
  for (const auto &[unit, row] : rows) {
    if (unit < 256)
      FLatinRow[unit] = row;
    else
      FOtherRows.emplace_back(unit, row);
  }
}

const uint64_t *T_LikeParser::MaskOf(char16_t folded) const
{
  uint16_t row = 0;
  if (folded < 256) {
    row = FLatinRow[folded];
  } else if (!FOtherRows.empty()) {
    const auto it = std::lower_bound(FOtherRows.begin(), FOtherRows.end(), std::make_pair(folded, uint16_t(0)));
    if (it != FOtherRows.end() && it->first == folded)
      row = it->second;
  }
  return FMasks.data() + size_t(row) * size_t(FWords);
}

bool T_LikeParser::Parse(const Variant &value) const
{
  if (value.IsNull())
    return false;
  if (value.IsText())
    return Match(value.Text());
  return Match(GisVarToString(value));
}

bool T_LikeParser::Match(QStringView text) const
{
  if (text.isEmpty())
    return false;
  const qsizetype room = text.size() - FLiteral.size();
  switch (FShape) {
  case shapeExact:
    return room == 0 && LiteralAt(text, 0);
  case shapePrefix:
    return room >= 0 && LiteralAt(text, 0);
  case shapeSuffix:
    return room >= 0 && LiteralAt(text, room);
  case shapeContains:
    for (qsizetype at = 0; at <= room; ++at)
      if (LiteralAt(text, at))
        return true;
    return false;
  case shapeAnyText:
    return true;
  case shapeAutomaton:
    break;
  }
  return FWords == 1 ? MatchOneWord(text) : MatchManyWords(text);
}

// Bit k of the state is alive when the first k pattern characters have matched a prefix of the
// text read so far. A character moves every alive position one on where the pattern allows that
// character, and keeps alive the positions a "%" follows.
bool T_LikeParser::MatchOneWord(QStringView text) const
{
  const uint64_t wild = FWild[0];
  const uint64_t accept = uint64_t(1) << FPositions;
  uint64_t state = 1;
  for (const QChar c : text) {
    state = ((state << 1) & *MaskOf(Fold(c.unicode()))) | (state & wild);
    if (state == 0)
      return false;
  }
  return (state & accept) != 0;
}

bool T_LikeParser::MatchManyWords(QStringView text) const
{
  const size_t words = size_t(FWords);
  std::vector<uint64_t> state(words, 0);
  state[0] = 1;
  for (const QChar c : text) {
    const uint64_t *mask = MaskOf(Fold(c.unicode()));
    uint64_t carry = 0;
    uint64_t alive = 0;
    for (size_t w = 0; w < words; ++w) {
      const uint64_t s = state[w];
      const uint64_t next = ((s << 1) | carry) & mask[w];
      carry = s >> 63;
      state[w] = next | (s & FWild[w]);
      alive |= state[w];
    }
    if (alive == 0)
      return false;
  }
  const qsizetype last = FPositions;
  return (state[size_t(last / 64)] >> (last % 64)) & 1;
}
