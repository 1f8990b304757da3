/*
 * Answers what depends on the layer's coordinate system: the extent of a shape as its viewer shows
 * it, and the base answers of the metric measures. The extent is returned unchanged while viewer
 * and layer agree, and is otherwise rebuilt from its projected corners.
 */
#include "gis/vector/GisShape.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisViewer.h"

#include <algorithm>

// What depends on the layer's coordinate system and its viewer.

TGIS_Extent TGIS_Shape::GetProjectedExtent() const
{
  TGIS_Viewer *viewer = FLayer ? FLayer->Viewer() : nullptr;
  if (!viewer)
    return GetExtent();
  const std::int32_t viewerCode = viewer->CS() ? viewer->CS()->EPSG() : 0;
  const std::int32_t layerCode = FLayer->CS() ? FLayer->CS()->EPSG() : 0;
  // A code of 0, from a missing system or one without a code, counts as equal to any other, so
  // 4326 against 0 needs no conversion.
  const bool sameSystem = viewerCode == layerCode || viewerCode == 0 || layerCode == 0;
  if (sameSystem && viewer->RotationAngle() == 0 && !FLayer->Transform())
    return GetExtent();
  if (GetNumPoints() == 0)
    return GisNoExtent();

  // The box's corners in the viewer's system, bounded.
  const TGIS_Extent box = GetExtent();
  const TGIS_Point corners[4] = {{box.XMin, box.YMin}, {box.XMax, box.YMin}, {box.XMax, box.YMax}, {box.XMin, box.YMax}};
  TGIS_Extent result{0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const TGIS_Point ptg = FLayer->Project(corners[i]);
    // The first corner starts the box; growing it from the zeros above would pull the origin into
    // every result.
    if (i == 0) {
      result = TGIS_Extent{ptg.X, ptg.Y, ptg.X, ptg.Y};
    } else {
      result.XMin = std::min(result.XMin, ptg.X);
      result.YMin = std::min(result.YMin, ptg.Y);
      result.XMax = std::max(result.XMax, ptg.X);
      result.YMax = std::max(result.YMax, ptg.Y);
    }
  }
  return result;
}

namespace {

// The metric measures of the kinds need a projected or geographic system; without one they
// answer -1.
double metricBase(const TGIS_LayerVector *layer)
{
  // A missing layer or system ends at -1 too, because dynamic_cast turns a null pointer into null.
  const TGIS_CSCoordinateSystem *cs = layer ? layer->CS() : nullptr;
  if (dynamic_cast<const TGIS_CSProjectedCoordinateSystem *>(cs) ||
      dynamic_cast<const TGIS_CSGeographicCoordinateSystem *>(cs))
    return 0;
  return -1;
}

} // namespace

double TGIS_Shape::AreaCS() const
{
  return metricBase(FLayer);
}

double TGIS_Shape::LengthCS() const
{
  return metricBase(FLayer);
}

double TGIS_Shape::PartLengthCS(std::int32_t) const
{
  return metricBase(FLayer);
}
