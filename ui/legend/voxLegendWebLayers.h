#pragma once

class TGIS_LayerAbstract;

// Whether the layer is a web layer (a web map service or web tile layer), which the legend marks
// with the web node picture.
bool LegendIsWebLayer(const TGIS_LayerAbstract &ALayer);
