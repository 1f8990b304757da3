#include "gis/render/GisParamsRead.h"

#include "gis/render/GisSymbols.h"

TGIS_SymbolAbstract *ParseParamSymbol(const QString &text, TGIS_SymbolAbstract *defaultValue)
{
  if (text == QLatin1String("nil"))
    return defaultValue;
  // An empty text names no symbol; the list would only log that it cannot build one.
  if (text.isEmpty())
    return nullptr;
  return GlobalSymbolList()->Prepare(text);
}
