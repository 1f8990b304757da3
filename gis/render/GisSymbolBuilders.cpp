/*
 * Keeps one table from file extension to symbol builder, shared by registration and lookup. Both
 * convert the extension to upper case, so ".svg" and ".SVG" meet in the same entry.
 */
#include "gis/render/GisSymbolBuilders.h"

#include "gis/render/GisSymbolCGM.h"
#include "gis/render/GisSymbolSVG.h"

#include <map>

namespace {

// Built on the first call, so registration during static initialisation also finds it ready.
std::map<QString, TGIS_SymbolBuilder> &Builders()
{
  // The kinds the kernel reads itself; others register when their unit is used.
  static std::map<QString, TGIS_SymbolBuilder> builders{{QStringLiteral(".SVG"), GisBuildSymbolSVG},
                                                         {QStringLiteral(".CGM"), GisBuildSymbolCGM}};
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
