#include "gis/raster/GisPixelTransClass.h"

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/raster/GisLayerPixel.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/viewer/GisTransform.h"
#include "gis/viewer/GisViewer.h"

#include <QImage>

#include <atomic>
#include <cmath>

namespace {

std::atomic<int64_t> transClassesMade{0};

// Beyond this a coordinate is "not on any map".
constexpr double RangeLimit = 1e30;

} // namespace

T_TransClass::~T_TransClass() = default;

int64_t T_TransClass::InstancesMade() { return transClassesMade.load(); }

T_TransClass::T_TransClass(TGIS_LayerPixel *_layer) : player(_layer), baseRotation(_layer->baseRotation)
{
  ++transClassesMade;
  // A cutting polygon belongs to the rectified picture: while the transform is switched off it
  // would cut in the wrong place.
  TGIS_Transform *transform = player->Transform();
  if (!transform || transform->Active())
    cutpolygon = player->CuttingPolygon();
  internalTransparentColor = player->internalTransparentColor;
  if (!baseRotation || player->rotationCentreFromWorld)
    return;
  // The first pixel's centre: the extent's upper-left corner moved in by half a cell. A world file
  // gave it already; recomputing it from a cell size that the projected extent has since changed
  // would move the raster.
  const TGIS_Extent extent = player->Extent();
  player->cntrRotX = extent.XMin + player->scaleX / 2;
  player->cntrRotY = extent.YMax + player->scaleY / 2;
  player->cntrRotFactX = (1 - player->scaleXFactor) * player->cntrRotX;
  player->cntrRotFactY = (1 - player->scaleYFactor) * player->cntrRotY;
}

TGIS_Point T_TransClass::ProjectPoint(const TGIS_Point &_ptg)
{
  RangeError = false;
  TGIS_Point result = baseRotation ? player->RotatePoint(_ptg) : _ptg;
  result = player->Project(result);
  RangeError = !(std::abs(result.X) <= RangeLimit && std::abs(result.Y) <= RangeLimit);
  return result;
}

TGIS_Extent T_TransClass::LayerToMapExtent(const TGIS_Extent &_extent) const
{
  TGIS_Viewer *viewer = player->Viewer();
  if (!viewer)
    return baseRotation ? player->RotateExtent(player->Extent()) : player->Extent();
  TGIS_Extent extent = baseRotation ? player->RotateExtent(_extent) : _extent;
  extent = player->TransformExtent(true, extent);
  TGIS_CSCoordinateSystem *target = viewer->CS();
  const TGIS_Extent converted = target->ExtentFromCS(player->CS(), extent);
  return target->Error() != 0 ? extent : converted;
}

TGIS_Extent T_TransClass::MapToLayerExtent(const TGIS_Extent &_extent) const
{
  TGIS_Viewer *viewer = player->Viewer();
  TGIS_Extent extent = _extent;
  if (viewer) {
    TGIS_CSCoordinateSystem *own = player->CS();
    const TGIS_Extent converted = own->ExtentFromCS(viewer->CS(), extent);
    if (own->Error() == 0)
      extent = converted;
  }
  if (baseRotation)
    extent = player->UnrotateExtent(extent);
  return player->TransformExtent(false, extent);
}
