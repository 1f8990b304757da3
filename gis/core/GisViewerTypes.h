#pragma once

#include <cstdint>

// Enumerations of the viewer that reach beyond it: the canvas back end a viewer draws with, what a
// viewer is drawing on, which layers a paint draws, and the mouse mode of a map window. Values are
// in their stored order.

enum TGIS_GdiType : std::uint8_t {
  gisGDI32,
  gisGDIPLUS,
};

enum TGIS_Device : std::uint8_t {
  gisDeviceUnknown,
  gisDeviceWindow,
  gisDeviceDC,
  gisDeviceBitmap,
  gisDeviceGhost,
  gisDeviceGhostLabel,
  gisDeviceGhostChart,
  gisDeviceTransparent,
  gisDeviceBigImage,
  gisDeviceMetafile,
};

enum TGIS_DrawMode : std::uint8_t {
  gisDrawAll,
  gisDrawAllExceptTop,
  gisDrawTop,
};

enum TGIS_ViewerMode : std::uint8_t {
  gisSelect,
  gisDrag,
  gisZoom,
  gisEdit,
  gisZoomEx,
  gisUserDefined,
};
