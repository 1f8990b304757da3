#pragma once

class TGIS_LayerAbstract;

// Whether the layer is a web map service or web tile layer, which the legend marks with the web
// node picture. Web-tile layers are; the web map service layer joins them when it is built.
bool LegendIsWebLayer(const TGIS_LayerAbstract &ALayer);
