#include "gis/render/GisSymbolBuilders.h"

#include <map>

namespace {

std::map<QString, TGIS_SymbolBuilder> &Builders()
{
  static std::map<QString, TGIS_SymbolBuilder> builders;
  return builders;
}

} // namespace

void GisRegisterSymbolBuilder(const QString &ext, TGIS_SymbolBuilder builder)
{
  if (builder)
    Builders()[ext.toUpper()] = std::move(builder);
  else
    Builders().erase(ext.toUpper());
}

TGIS_SymbolBuilder GisSymbolBuilder(const QString &ext)
{
  const auto it = Builders().find(ext.toUpper());
  return it == Builders().end() ? TGIS_SymbolBuilder{} : it->second;
}
