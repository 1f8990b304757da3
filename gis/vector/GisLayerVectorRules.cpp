#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/vector/GisFieldRule.h"
#include "gis/vector/GisFieldRulesFile.h"

// When the layer reads and saves the field rules side file; the rules and the file are the field
// rules' own.

void TGIS_LayerVector::ReadFieldRules()
{
  // Rules live only beside a file.
  if (Path().isEmpty() || GisIsSqlLayerConfig(Path()))
    return;
  const QString path = GetPathFLDX();
  if (GisFileExists(path))
    GisReadFieldRules(path, *this);
}

bool TGIS_LayerVector::FieldRulesModified() const
{
  for (const auto &field : FFields)
    if (field->Rules() && field->Rules()->Modified())
      return true;
  return false;
}

void TGIS_LayerVector::WriteFieldRules()
{
  if (Path().isEmpty() || GisIsSqlLayerConfig(Path()))
    return;
  GisWriteFieldRules(GetPathFLDX(), *this);
  // The file now says what the rules say.
  for (const auto &field : FFields)
    if (field->Rules())
      field->Rules()->SetModified(false);
}
