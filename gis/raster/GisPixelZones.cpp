/*
 * Turns the text of zone and colour parameters into numbers. The tokenizer splits a text into
 * fields, and each field is parsed on its own. T_ParseZones keeps the fields of one zone and
 * settles the byte order in its constructor, which its later reads depend on, while the free
 * functions parse a whole text in one call and keep no state.
 */
#include "gis/raster/GisPixelZones.h"
#include "gis/core/GisColors.h"

#include "gis/core/GisParamsCodecs.h"
#include "gis/core/GisTokenizer.h"
#include "gis/core/GisUtilsNumbers.h"

#include <algorithm>

namespace {

// Stands in for black in a zone bound: ParseMapZone turns 0 into it, and ReadRGB turns it back
// into 0.
constexpr uint32_t StoredBlack = 0x010101;

uint32_t ParseZoneColor(const QString &_field) { return uint32_t(ParseParamColor(_field.trimmed(), 0)) & 0xFFFFFF; }

} // namespace

T_ParseZones::T_ParseZones(const QString &_text)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.ExecuteEx(_text);
  FFields = tokenizer.Result().Lines();
  FCount = int32_t(FFields.size());
  if (FCount > 0) {
    const QString last = FFields.back().trimmed();
    // The order word stays in FFields and is only taken off FCount, so index checks must use
    // FCount.
    if (last.compare(QLatin1String("RGB"), Qt::CaseInsensitive) == 0) {
      --FCount;
    } else if (last.compare(QLatin1String("BGR"), Qt::CaseInsensitive) == 0) {
      --FCount;
      FIsRGB = false;
    }
  }
}

uint32_t T_ParseZones::ReadRGB(int32_t _index) const
{
  if (_index < 0 || _index >= FCount)
    return 0;
  const QString field = FFields[_index].trimmed();
  if (field.isEmpty())
    return 0;
  uint32_t value = ParseZoneColor(field);
  // The search starts at the second character, so a leading colon does not make a triplet.
  const bool triplet = field.indexOf(QLatin1Char(':'), 1) > 0;
  const QChar first = field.front();
  const bool number = first == QLatin1Char('$') || first.isDigit();
  // Names and triplets are style colours (red in the low byte); so are numbers of a "BGR" zone.
  if (triplet || !number || !FIsRGB)
    value = GisExchangeRedBlue(value);
  // Only the two bounds are turned back; in later fields 0x010101 remains a colour.
  if (_index < 2 && value == StoredBlack)
    value = 0;
  return value;
}

std::optional<double> T_ParseZones::ReadFloat(int32_t _index) const
{
  if (_index < 0 || _index >= FCount)
    return std::nullopt;
  try {
    return GisStrToFloatAnySep(FFields[_index].trimmed());
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<uint32_t> ParseZoneColors(const QString &_text)
{
  std::vector<uint32_t> values;
  if (_text.trimmed().isEmpty())
    return values;
  TGIS_Tokenizer tokenizer;
  tokenizer.ExecuteEx(_text);
  for (const QString &field : tokenizer.Result().Lines())
    values.push_back(ParseZoneColor(field));
  return values;
}

bool ParseMapZone(const QString &_text, T_MapZone &_zone)
{
  const std::vector<uint32_t> values = ParseZoneColors(_text);
  if (values.size() < 2)
    return false;
  // A bound of level 0 is stored black: level 1.
  const auto bound = [](uint32_t _value) { return (_value & 0xFFFFFF) == 0 ? StoredBlack : _value; };
  _zone.Lo = bound(values[0]);
  _zone.Hi = bound(values[1]);
  // Two values leave From and To as they were; a third alone sets both.
  if (values.size() >= 3) {
    _zone.From = values[2];
    _zone.To = values.size() >= 4 ? values[3] : values[2];
  }
  return true;
}

int32_t ParseParamColorList(const QString &_text, std::vector<TColor> &_values, int32_t _n)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.ExecuteEx(_text);
  const QStringList &fields = tokenizer.Result().Lines();
  if (fields.isEmpty())
    return -1;
  // The limit _n is the last index, not a count: 3 reads at most 4 fields, and a negative one
  // reads none.
  const int32_t count = int32_t(std::min<qsizetype>(fields.size(), qsizetype(std::max(_n, -1)) + 1));
  // The list only grows, so entries beyond the fields read keep their old values.
  if (int32_t(_values.size()) < count)
    _values.resize(std::size_t(count), 0);
  for (int32_t i = 0; i < count; ++i)
    _values[std::size_t(i)] = ParseParamColor(fields[i].trimmed(), 0);
  return count;
}
