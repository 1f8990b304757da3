/*
 * Converts a grid zone line to its fields and back. Reading splits the text with the tokenizer and
 * takes the items by position, putting a default where a number or colour is missing; writing
 * joins the fields in the same order.
 */
#include "ui/legend/voxGridZoneLine.h"

#include "gis/core/GisParamsCodecs.h"
#include "gis/core/GisTokenizer.h"
#include "gis/core/GisUtilsNumbers.h"

namespace {

const TColor GridZoneWhite = 0xFFFFFF;

double GridZoneNumber(const QStringList &_items, int _index)
{
  if (_index >= _items.size())
    return 0;
  // The parser reports a bad number by an exception; it ends here, so "x,20" still yields Min 0
  // and Max 20.
  try {
    return GisStrToFloatAnySep(_items[_index].trimmed());
  } catch (const std::exception &) {
    return 0;
  }
}

} // namespace

TvoxGridZoneLine GridZoneLineRead(const QString &_line)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.ExecuteEx(_line);
  const QStringList items = tokenizer.Result().Lines();
  TvoxGridZoneLine zone;
  zone.Min = GridZoneNumber(items, 0);
  zone.Max = GridZoneNumber(items, 1);
  zone.Color = items.size() > 2 ? ParseParamColor(items[2].trimmed(), GridZoneWhite) : GridZoneWhite;
  if (items.size() > 3)
    zone.Legend = items[3];
  return zone;
}

QString GridZoneLineWrite(double _min, double _max, TColor _color, const QString &_legend)
{
  QString line = GisFloatToStrDot(_min) + QLatin1Char(',') + GisFloatToStrDot(_max) + QLatin1Char(',') +
                 FormatParamColor(_color);
  // A legend of spaces counts as empty, so no trailing comma is written.
  const QString legend = _legend.trimmed();
  if (legend.isEmpty())
    return line;
  line += QLatin1Char(',');
  // A legend that holds the separator or the quote would be cut or misread without quotes.
  if (legend.contains(QLatin1Char(',')) || legend.contains(QLatin1Char('"')))
    line += QLatin1Char('"') + QString(legend).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
  else
    line += legend;
  return line;
}
