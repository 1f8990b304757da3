#pragma once

#include "gis/viewer/GisLayerAbstract.h"

// The legend node of a group of layers: it draws nothing and keeps a caption, the general
// settings and the styles of its group section in the viewer's project text. It is neither
// persistent nor exportable, so it never counts among the project's layers.
class TGIS_LayerGroup : public TGIS_LayerAbstract
{
public:
  TGIS_LayerGroup();

  bool Draw() override { return false; }
  bool DrawLabel() override { return false; }
  bool DrawChart() override { return false; }
  void DrawEditingPoints() override {}
  void Paint() override {}
  bool PictureIgnoresSelection() override { return true; }
  void PaintLabel() override {}
  void PaintChart() override {}
  void RevertAll() override {}
  // Both work on the group's section of the viewer's project text; without one nothing happens.
  void ReadConfig() override;
  void WriteConfig() override;
};
