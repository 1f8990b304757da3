#pragma once

#include "gis/core/GisTypes.h"

#include <cstdint>

class TGIS_LayerPixel;

// The conversions between a raster layer's own coordinates and the viewer's map: the world file's
// rotation and flips, the layer's rectifying transform and the coordinate-system conversion. One
// object serves one request; the layer is borrowed.
//
// Making one for a layer with a base rotation sets the layer's rotation centre to the first pixel's
// centre (the extent's upper-left corner moved in by half a cell).
class T_TransClass
{
public:
  explicit T_TransClass(TGIS_LayerPixel *_layer);

  // Layer coordinates to map coordinates: base rotation, then the layer's Project (transform,
  // coordinate systems, view rotation). RangeError tells whether the result left +-1e30.
  TGIS_Point ProjectPoint(const TGIS_Point &_ptg);
  // An extent of the layer in the viewer's system (without the view rotation); without a viewer
  // the layer's own extent. A failed conversion gives the extent unconverted.
  TGIS_Extent LayerToMapExtent(const TGIS_Extent &_extent) const;
  // An extent of the viewer's system in the layer's own coordinates.
  TGIS_Extent MapToLayerExtent(const TGIS_Extent &_extent) const;

  bool RangeError = false;

  // How many objects the process has made: the projected extent is computed only when something
  // changed, which this lets a check observe.
  static int64_t InstancesMade();

private:
  TGIS_LayerPixel *player;
  bool baseRotation;
};
