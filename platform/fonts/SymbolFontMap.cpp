/*
 * Looks up the Unicode characters of symbol font codes in a constant table. The face's rows are
 * found by a linear scan and the code among them by binary search, so the table must keep its
 * order.
 */
#include "platform/fonts/SymbolFontMap.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace {

struct SymbolFontEntry
{
  std::string_view Face;
  int Code;
  char32_t CodePoint;
};

constexpr SymbolFontEntry SymbolFontEntries[] = {
#include "platform/fonts/SymbolFontMapData.inc"
};

// The rows of the face: the table is sorted by face, then code.
std::span<const SymbolFontEntry> RowsOf(const QString &face)
{
  // An unknown face leaves first at the end, so the loop is skipped and the span is empty.
  const auto first = std::find_if(std::begin(SymbolFontEntries), std::end(SymbolFontEntries),
                                  [&](const SymbolFontEntry &e) { return SameText(face, QLatin1String(e.Face)); });
  auto last = first;
  while (last != std::end(SymbolFontEntries) && last->Face == first->Face)
    ++last;
  return {first, last};
}

} // namespace

bool IsSymbolFontFace(const QString &face)
{
  return !RowsOf(face).empty();
}

char32_t SymbolFontCodePoint(const QString &face, int code)
{
  const std::span<const SymbolFontEntry> rows = RowsOf(face);
  // This finds the first row whose code is not below the one wanted, which may be a higher code or
  // the end.
  const auto it = std::lower_bound(rows.begin(), rows.end(), code,
                                   [](const SymbolFontEntry &e, int c) { return e.Code < c; });
  return it != rows.end() && it->Code == code ? it->CodePoint : 0;
}

int SymbolFontCodeCount(const QString &face)
{
  return static_cast<int>(RowsOf(face).size());
}

QStringList SymbolFontFaces()
{
  QStringList faces;
  for (const SymbolFontEntry &entry : SymbolFontEntries) {
    const QString face = QString::fromLatin1(entry.Face.data(), qsizetype(entry.Face.size()));
    // Rows of a face are adjacent, so comparing with the last face is enough.
    if (faces.isEmpty() || faces.last() != face)
      faces << face;
  }
  return faces;
}
