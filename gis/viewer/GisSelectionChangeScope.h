#pragma once

#include "gis/viewer/GisViewer.h"

// The viewer's selection-only changes for the life of the scope (BeginSelectionChange), ended also
// when the change throws.
class TGIS_SelectionChangeScope
{
public:
  explicit TGIS_SelectionChangeScope(TGIS_Viewer &_viewer) : viewer(_viewer) { viewer.BeginSelectionChange(); }
  ~TGIS_SelectionChangeScope() { viewer.EndSelectionChange(); }
  TGIS_SelectionChangeScope(const TGIS_SelectionChangeScope &) = delete;
  TGIS_SelectionChangeScope &operator=(const TGIS_SelectionChangeScope &) = delete;

private:
  TGIS_Viewer &viewer;
};
