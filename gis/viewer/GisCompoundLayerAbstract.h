#pragma once

#include "gis/core/GisTypes.h"
#include "gis/viewer/GisLayerAbstract.h"

class TGIS_Shape;

// A layer made of complete member layers, each with its own data, drawn one after the other,
// located over and reported as one extent. The members live in SubLayers under their own names
// (not prefixed); a viewer reaches them by qualified names ("Group.Sub"): its Get asks this layer
// for the member named by the part after the first ".".
class TGIS_CompoundLayerAbstract : public TGIS_LayerAbstract
{
public:
  TGIS_CompoundLayerAbstract();

  // Opens the layer when it is not and makes it a member; GIS_RS_ERR_LAYEREXIST for a name a
  // member has already (the layer is then destroyed).
  TGIS_LayerAbstract *Add(std::unique_ptr<TGIS_LayerAbstract> _layer);
  // The member of that name (letter case ignored), nil when there is none.
  virtual TGIS_LayerAbstract *Get(const QString &_name) const;
  // The member at the index; nil outside 0 .. LayersCount - 1.
  TGIS_LayerAbstract *GetLayer(int32_t _index) const;
  int32_t LayersCount() const;

  QString FileCopyrights() const override;
  void SetViewer(TGIS_Viewer *value) override;
  void StampAndReadConfig() override;
  void ApplyConfigParams() override;
  void Paint() override;
  // The visible members in order; a member's failure is reported under its name and the others
  // are still drawn.
  bool Draw() override;
  void DrawEditingPoints() override;
  void PaintLabel() override;
  void PaintChart() override;
  bool DrawLabel() override;
  bool DrawChart() override;
  void RevertAll() override;
  void RecalcExtent() override;
  void RecalcProjectedExtent() override;

protected:
  const TGIS_LayerAbstractList &Members() const { return *SubLayers(); }
};

// A compound layer of vector members, located over as one.
class TGIS_CompoundLayerVector : public TGIS_CompoundLayerAbstract
{
public:
  // The nearest shape over the active members, top member first; at equal distance the lower
  // member's shape wins. The uid is not passed on.
  TGIS_Shape *LocateEx(const TGIS_Point &_ptg, double _prec, int32_t _uid, double &_dist, int32_t &_part,
                       TGIS_Point &_proj, bool _visibleOnly);
};
