#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisUtilsFiles.h"

// The field rules side file of a vector layer. The rules themselves (their reading, checking and
// writing) are the field rules' own; the layer only decides when they are read and saved.

void TGIS_LayerVector::ReadFieldRules()
{
  // Rules are read only beside a file; until the field rules are built a layer has none.
}

bool TGIS_LayerVector::FieldRulesModified() const
{
  return false;
}

void TGIS_LayerVector::WriteFieldRules()
{
}
