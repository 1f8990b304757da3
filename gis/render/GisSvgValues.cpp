/*
 * Converts attribute text into colours, lengths and numbers. svgParseColor picks the hex, rgb or
 * keyword reader by how the value starts and passes every result through GisNonZeroColor. Colours
 * and lengths that cannot be read fall back to a fixed value, while svgParseNumbers and
 * svgParseNumber let the conversion's exception reach the caller.
 */
#include "gis/render/GisSvgValues.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisTokenizer.h"
#include "gis/core/GisUtilsNumbers.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

struct ColorKeyword
{
  const char *Name;
  int Red, Green, Blue;
};

// The entries must be lower case and sorted by byte value, because svgColorKeyword searches them
// by halving; one out of order could be missed.
constexpr ColorKeyword ColorKeywords[] = {
#include "gis/render/GisSvgColorKeywords.inc"
};

int HexDigit(QChar c)
{
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9')
    return u - '0';
  if (u >= 'a' && u <= 'f')
    return u - 'a' + 10;
  if (u >= 'A' && u <= 'F')
    return u - 'A' + 10;
  return -1;
}

// A channel of one repeated digit, or of two digits; a character that is no digit gives 0.
int HexChannel(const QString &value, int at, int digits)
{
  if (digits == 1) {
    const int d = HexDigit(value[at]);
    // Multiplying by 17 repeats the digit: f is 15 and gives 255, 8 gives 136, the same as 88 in
    // two digits.
    return d < 0 ? 0 : d * 17;
  }
  const int high = HexDigit(value[at]);
  const int low = HexDigit(value[at + 1]);
  return high < 0 || low < 0 ? 0 : high * 16 + low;
}

TColor HexColor(const QString &value)
{
  int digits;
  // The length includes the "#". With two digits the channels start at 1, 3 and 5; any other
  // length gives 0, which svgParseColor then lifts off zero.
  if (value.size() == 4)
    digits = 1;
  else if (value.size() == 7)
    digits = 2;
  else
    return 0;
  return GisMakeColor(HexChannel(value, 1, digits), HexChannel(value, 1 + digits, digits),
                      HexChannel(value, 1 + 2 * digits, digits));
}

TColor RgbColor(const QString &value)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.Execute(value, QStringLiteral(",()"));
  const TStringList &tokens = tokenizer.Result();
  // Token 0 is the function name and tokens 1 to 3 are the channels, so fewer than four cannot
  // make a colour. A percentage fails toInt and gives the same fallback.
  if (tokens.Count() < 4)
    return GIS_NONZERO_BLACK;
  int channels[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    channels[i] = tokens[i + 1].toInt(&ok);
    if (!ok)
      return GIS_NONZERO_BLACK;
  }
  return GisMakeColor(channels[0], channels[1], channels[2]);
}

bool IsNumberChar(QChar c)
{
  const ushort u = c.unicode();
  return (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 'e' || u == 'E';
}

} // namespace

bool svgColorKeyword(const QString &name, TColor &color)
{
  if (name.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
    color = GisMakeColor(255, 255, 255);
    return true;
  }
  const QByteArray key = name.toLower().toLatin1();
  const auto found = std::lower_bound(std::begin(ColorKeywords), std::end(ColorKeywords), key,
                                      [](const ColorKeyword &keyword, const QByteArray &wanted) {
                                        return std::strcmp(keyword.Name, wanted.constData()) < 0;
                                      });
  // The search stops at the first entry not below the key, which may be a different word, so
  // equality is still tested.
  if (found == std::end(ColorKeywords) || key != found->Name)
    return false;
  color = GisMakeColor(found->Red, found->Green, found->Blue);
  return true;
}

int svgColorKeywordCount()
{
  return static_cast<int>(std::size(ColorKeywords));
}

TColor svgParseColor(const QString &value)
{
  TColor color = 0;
  if (value.isEmpty())
    color = 0;
  else if (value.startsWith(QLatin1Char('#')))
    color = HexColor(value);
  else if (value.startsWith(QLatin1String("rgb")))
    color = RgbColor(value);
  else if (!svgColorKeyword(value, color))
    color = 0;
  return GisNonZeroColor(color);
}

double svgParseLength(const QString &value)
{
  if (value.isEmpty())
    return 0;
  qsizetype end = 0;
  while (end < value.size() && IsNumberChar(value[end]))
    ++end;
  double number = 0;
  try {
    number = end > 0 ? GisStrToFloatAnySep(value.left(end)) : 0;
  } catch (const std::exception &) {
    number = 0;
  }
  const QString unit = value.mid(end).trimmed().toLower();
  // Twips are 1440 to the inch: "2.54cm" gives 1440 and "12pt" gives 240.
  if (unit == QLatin1String("cm"))
    return number * 1440 / 2.54;
  if (unit == QLatin1String("mm"))
    return number * 1440 / 2.54 / 10;
  if (unit == QLatin1String("in"))
    return number * 1440;
  if (unit == QLatin1String("pt"))
    return number * 1440 / 72;
  return number;
}

std::vector<double> svgParseNumbers(const QString &value)
{
  std::vector<double> numbers;
  qsizetype at = 0;
  const qsizetype size = value.size();
  while (at < size) {
    // Runs of separators count as one, so "1, ,2" gives two numbers and trailing ones add nothing.
    while (at < size && (value[at] == QLatin1Char(',') || value[at].isSpace()))
      ++at;
    qsizetype end = at;
    while (end < size && value[end] != QLatin1Char(',') && !value[end].isSpace())
      ++end;
    if (end > at)
      numbers.push_back(GisStrToFloatAnySep(value.mid(at, end - at)));
    at = end;
  }
  return numbers;
}

double svgParseNumber(const QString &value)
{
  return GisStrToFloatAnySep(value.trimmed());
}
