#include "gis/vector/GisShape.h"

#include "gis/vector/GisLayerVector.h"

// What depends on the layer's coordinate system and its viewer.

TGIS_Extent TGIS_Shape::GetProjectedExtent() const
{
  // TODO(viewer): with a viewer whose system, rotation or the layer's transform differ, the four
  // corners go through the layer's Project; the layer base brings those members.
  return GetExtent();
}

double TGIS_Shape::AreaCS() const
{
  // TODO(viewer): 0 when the layer's system is projected or geographic; the layer base brings CS.
  return -1;
}

double TGIS_Shape::LengthCS() const
{
  return AreaCS();
}

double TGIS_Shape::PartLengthCS(std::int32_t) const
{
  return AreaCS();
}
