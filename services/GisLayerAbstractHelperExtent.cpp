// A layer's extent in its own coordinate system and in its viewer's.

#include "services/GisLayerAbstractHelper.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"
#include "services/voxLayerKinds.h"

namespace TGIS_LayerAbstractHelper {

namespace {

// A raster layer of its own source: its extent in its own system is what the viewer shows of it
// (rectification included), taken back into the layer's system. Layers of an SQL store or a web
// service behind a connector know their extent in their own system already.
bool extentFollowsTheView(const TGIS_LayerAbstract &ALayer)
{
  return voxIsPixelLayer(ALayer) && !voxIsSQLServerBasedWithFileBasedConnector(ALayer) &&
         !voxIsSQLServerBasedWithEmbeddedConnector(ALayer) &&
         !voxIsInternetServerBasedWithFileBasedConnector(ALayer) &&
         !voxIsInternetServerBasedWithEmbeddedConnector(ALayer);
}

} // namespace

TGIS_Extent voxExtent(TGIS_LayerAbstract &ALayer)
{
  if (!extentFollowsTheView(ALayer))
    return ALayer.Extent();
  const TGIS_Viewer *viewer = ALayer.Viewer();
  // Without a viewer nothing is projected: the rectified extent is already in the layer's system.
  // (A detour through an off-screen viewer would hand the layer's ownership to that viewer.)
  if (!viewer)
    return ALayer.TransformExtent(true, ALayer.Extent());
  TGIS_CSCoordinateSystem *own = ALayer.CS();
  if (own->IsSame(viewer->CS()))
    return ALayer.ProjectedExtent();
  const TGIS_Extent extent = own->ExtentFromCS(viewer->CS(), ALayer.ProjectedExtent());
  if (own->Error() != 0)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_NOTSOLVABLE), QString(), 0);
  return extent;
}

TGIS_Extent voxProjectedExtent(TGIS_LayerAbstract &ALayer)
{
  return ALayer.Viewer() ? ALayer.ProjectedExtent() : voxExtent(ALayer);
}

} // namespace TGIS_LayerAbstractHelper
