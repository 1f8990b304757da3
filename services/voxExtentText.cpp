// The extent text of the project document: "XMin;YMin;XMax;YMax" with "," as the decimal separator.

#include "services/voxCoordinateSystemUtils.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <QStringList>

namespace {

constexpr QChar ItemDelimiter = QLatin1Char(';');
constexpr QChar QuoteChar = QLatin1Char('"');
constexpr QChar DecimalSeparator = QLatin1Char(',');

// A value in quotes when it would hold the delimiter or a quote (a number never does).
QString QuotedItem(const QString &AValue)
{
  if (!AValue.contains(ItemDelimiter) && !AValue.contains(QuoteChar))
    return AValue;
  QString doubled = AValue;
  doubled.replace(QuoteChar, QStringLiteral("\"\""));
  return QuoteChar + doubled + QuoteChar;
}

// The items of a text split at ";" only; an item in quotes may hold ";" and doubled quotes.
QStringList SplitItems(const QString &AText)
{
  QStringList items;
  if (AText.isEmpty())
    return items;
  QString item;
  bool quoted = false;
  for (qsizetype i = 0; i < AText.size(); ++i) {
    const QChar c = AText[i];
    if (quoted) {
      if (c != QuoteChar)
        item += c;
      else if (i + 1 < AText.size() && AText[i + 1] == QuoteChar)
        item += AText[++i];
      else
        quoted = false;
    } else if (c == QuoteChar) {
      quoted = true;
    } else if (c == ItemDelimiter) {
      items << item;
      item.clear();
    } else {
      item += c;
    }
  }
  items << item;
  return items;
}

} // namespace

QString ExtentToString(const TGIS_Extent &AExtent)
{
  QStringList items;
  for (const double value : {AExtent.XMin, AExtent.YMin, AExtent.XMax, AExtent.YMax})
    items << QuotedItem(FloatToStr(value, DecimalSeparator));
  return items.join(ItemDelimiter);
}

void StringToExtent(const QString &AText, TGIS_Extent &AExtent)
{
  const QStringList items = SplitItems(AText);
  if (items.size() != 4)
    throw Exception(QStringLiteral("Wrong string item count!"));
  AExtent.XMin = StrToFloat(items[0], DecimalSeparator);
  AExtent.YMin = StrToFloat(items[1], DecimalSeparator);
  AExtent.XMax = StrToFloat(items[2], DecimalSeparator);
  AExtent.YMax = StrToFloat(items[3], DecimalSeparator);
}

TGIS_Extent DefaultDialogExtent()
{
  return TGIS_Extent{-1000, -1000, 1000, 1000};
}
