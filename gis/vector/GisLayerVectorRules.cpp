#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisLayerPaths.h"
#include "gis/vector/GisFieldRule.h"
#include "gis/vector/GisFieldRulesFile.h"

// When the layer reads and saves the field rules side file; the rules and the file are the field
// rules' own.

void TGIS_LayerVector::ReadFieldRules()
{
  // Only a layer read from a file has a side file beside it.
  if (Path().isEmpty() || GisIsSqlLayerConfig(Path()))
    return;
  // The side file GetPathFLDX names is read here once the field rules can attach what they read.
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
  for (const auto &field : FFields)
    if (field->Rules())
      field->Rules()->SetModified(false);
}
