#pragma once

class TGIS_LayerAbstract;

// Whether the layer is a web map service or web tile layer, which the legend marks with the web
// node picture. Those layer kinds are not built yet, so for now no layer is one.
bool LegendIsWebLayer(const TGIS_LayerAbstract &ALayer);
