#include "gis/vector/GisLayerVector.h"

#include "gis/vector/GisShape.h"
#include "gis/vector/GisSpatialIndex.h"

// Saving a vector layer: a persistent one writes its field rules; an in-memory one compacts
// itself, dropping deleted shapes and numbering the others from 1.

bool TGIS_LayerVector::MustSave() const
{
  if (!IsPersistent())
    return false;
  return TGIS_LayerAbstract::MustSave() || IsModified || FieldRulesModified();
}

void TGIS_LayerVector::SaveData()
{
  if (IsPersistent()) {
    WriteFieldRules();
    return;
  }
  // The compacted copy is made aside and swapped in only once complete, so that a failure
  // leaves the layer as it was.
  TGIS_LayerVector compacted;
  compacted.ImportLayer(this, Extent(), gisShapeTypeUnknown, QString(), false);

  for (T_cursorState &state : cursorState) {
    state.curShape = nullptr;
    state.curPos = -1;
    state.curCandidates.clear();
  }
  FItems = std::move(compacted.FItems);
  compacted.FItems.clear();
  FFields = std::move(compacted.FFields);
  compacted.FFields.clear();
  ClearAllFieldNameCaches();
  bindOffset = -1;
  for (const auto &item : FItems)
    item->SetLayer(this);
  if (FRTreeFile) {
    FRTreeFile->Clear();
    for (const auto &item : FItems)
      item->AddToIndex();
  }
  if (!GisIsNoExtent(compacted.Extent()))
    SetExtent(compacted.Extent());
  IsModified = false;
}
