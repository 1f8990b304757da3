#pragma once

#include <cstdint>

// The working modes a layer's configuration selects. Values are in their stored order.

// How much of its data a layer may release while it is not drawn.
enum TGIS_LayerDormantMode : std::uint8_t {
  gisLayerDormantOff,
  gisLayerDormantStandard,
  gisLayerDormantAgressive,
};

// How a layer takes part in the 3D view.
enum TGIS_3DLayerType : std::uint8_t {
  gis3DLayerTypeOff,
  gis3DLayerTypeDem,
  gis3DLayerTypeShapes,
};

// Whether a layer's data source may be shared with other users while it is open.
enum TGIS_MultiUser : std::uint8_t {
  gisDefault,
  gisSingleUser,
  gisMultiUser,
};
