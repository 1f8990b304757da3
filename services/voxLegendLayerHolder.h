#pragma once

class TGIS_LayerAbstract;

// What the layer services need of a legend: its current layer. Removing a layer clears the
// legend's current layer first, so that the legend never points at a freed layer. The legend
// control implements it; the services never see the control itself.
class TvoxLegendLayerHolder
{
public:
  virtual ~TvoxLegendLayerHolder() = default;

  // The layer the legend has selected; nullptr when none.
  virtual TGIS_LayerAbstract *GIS_Layer() const = 0;
  virtual void SetGIS_Layer(TGIS_LayerAbstract *ALayer) = 0;
};
