/*
 * Reads and writes symbol values of an INI text, keeping file paths relative in the text and
 * absolute in memory, and lets field parameters read themselves.
 */
#include "gis/viewer/GisIni.h"

#include "gis/core/GisUtilsFileNames.h"
#include "gis/render/GisParamsBase.h"
#include "gis/render/GisParamsRead.h"
#include "gis/render/GisSymbols.h"

TGIS_SymbolAbstract *TGIS_Ini::ReadSymbol(const QString &key, TGIS_SymbolAbstract *defaultValue) const
{
  QString value = ReadRawValue(key);
  // A file extension marks the value as a path; a name without one reaches the parser unchanged.
  if (!GisExtractFileExt(value).isEmpty())
    value = GetAbsolutePath(value);
  return ParseParamSymbol(value, defaultValue);
}

void TGIS_Ini::WriteSymbol(const QString &key, const TGIS_SymbolAbstract *value,
                           const TGIS_SymbolAbstract *defaultValue)
{
  const auto stored = [this](const TGIS_SymbolAbstract *symbol) {
    if (symbol == nullptr)
      return QString();
    return symbol->IsFileBased() ? GetRelativePath(symbol->Name()) : symbol->Name();
  };
  // The default takes the same stored form as the value.
  WriteRawValue(key, stored(value), stored(defaultValue));
}

void TGIS_Ini::ReadField(TGIS_ParamsField &object, const QString &key, const TGIS_ParamsField *defaultValue)
{
  object.ReadFromIni(*this, key, defaultValue);
}
