#pragma once

class TGIS_LayerAbstract;

// The kinds of layer the legend tells apart: its node images and which rows it builds.
bool LegendIsProjectLayer(const TGIS_LayerAbstract *ALayer);
bool LegendIsVectorLayer(const TGIS_LayerAbstract *ALayer);
// Raster layers come with the raster layer kind; until then there are none.
bool LegendIsPixelLayer(const TGIS_LayerAbstract *ALayer);
// Web map service and web tile layers come with their kinds; until then there are none.
bool LegendIsWebLayer(const TGIS_LayerAbstract *ALayer);
bool LegendIsSubLayerClass(const TGIS_LayerAbstract *ALayer);
bool LegendIsGroupLayer(const TGIS_LayerAbstract *ALayer);
bool LegendIsCompoundLayer(const TGIS_LayerAbstract *ALayer);
// A member of another layer's sub-layer list.
bool LegendIsSubLayer(const TGIS_LayerAbstract *ALayer);
