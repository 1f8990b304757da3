// The by-data modes of the attribute grid: the rows' shapes selected, centred or zoomed to, and
// flashed one after another.

#include "ui/projectwindow/voxGridByData.h"

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisSelectionChangeScope.h"
#include "gis/viewer/GisViewer.h"
#include "services/GisViewerLockScope.h"

#include <algorithm>
#include <exception>

namespace {

// The zoom-to mode shows a fifth more around the shapes.
constexpr double ByDataZoomOutFactor = 0.8;
// An empty union is widened by this part of the layer's smaller side.
constexpr double ByDataPointMarginDivisor = 500;

// The shape of the uid made editable and selected; nil when it is gone or cannot be changed.
TGIS_Shape *SelectShapeOfUid(TGIS_LayerVector &ALayer, std::int32_t AUid)
{
  try {
    TGIS_Shape *shape = ALayer.GetShape(AUid);
    if (!shape)
      return nullptr;
    shape = shape->MakeEditable();
    if (!shape)
      return nullptr;
    shape->SetIsSelected(true);
    shape->Invalidate();
    return shape;
  } catch (const std::exception &) {
    return nullptr;
  }
}

TGIS_Extent ExtentInViewerCS(TGIS_Viewer &AViewer, TGIS_LayerVector &ALayer, const TGIS_Extent &AExtent)
{
  TGIS_CSCoordinateSystem *viewerCS = AViewer.CS();
  TGIS_CSCoordinateSystem *layerCS = ALayer.CS();
  if (!viewerCS || !layerCS || viewerCS == layerCS)
    return AExtent;
  return viewerCS->ExtentFromCS(layerCS, AExtent);
}

} // namespace

TGIS_Extent WidenEmptyUnion(const TGIS_Extent &AUnion, const TGIS_Extent &ALayerExtent)
{
  const double side =
      std::min(ALayerExtent.XMax - ALayerExtent.XMin, ALayerExtent.YMax - ALayerExtent.YMin) / ByDataPointMarginDivisor;
  // A union reaching past a stale layer extent would give a negative margin and turn the union inside out.
  const double margin = std::max(0.0, std::min({side, AUnion.XMin - ALayerExtent.XMin, ALayerExtent.XMax - AUnion.XMax,
                                                AUnion.YMin - ALayerExtent.YMin, ALayerExtent.YMax - AUnion.YMax}));
  return {AUnion.XMin - margin, AUnion.YMin - margin, AUnion.XMax + margin, AUnion.YMax + margin};
}

void ApplyByDataSelection(TGIS_Viewer &AViewer, TGIS_LayerVector &ALayer, const std::vector<std::int32_t> &AUids,
                          TvoxByDataMode AMode)
{
  // Making the rows' shapes editable and selecting them leaves the layers' picture as it was.
  const TGIS_SelectionChangeScope selectionOnly(AViewer);
  {
    const TvoxViewerLockScope lock(AViewer);
    ALayer.DeselectAll();
    if (AMode != TvoxByDataMode::Nothing) {
      TGIS_Extent shapes = GisNoExtent();
      for (const std::int32_t uid : AUids)
        if (TGIS_Shape *shape = SelectShapeOfUid(ALayer, uid))
          shapes = GisExtentUnion(shapes, shape->Extent());
      if ((AMode == TvoxByDataMode::Center || AMode == TvoxByDataMode::ZoomTo) && !GisIsNoExtent(shapes)) {
        if (AMode == TvoxByDataMode::ZoomTo && GisIsEmptyExtent(shapes))
          shapes = WidenEmptyUnion(shapes, ALayer.Extent());
        const TGIS_Extent shown = ExtentInViewerCS(AViewer, ALayer, shapes);
        const TGIS_Point centre{(shown.XMin + shown.XMax) / 2, (shown.YMin + shown.YMax) / 2};
        if (GisIsNoExtent(shown)) {
          // The union does not reach the map's system: nothing to show.
        } else if (AMode == TvoxByDataMode::Center || GisIsEmptyExtent(shown)) {
          AViewer.SetCenter(centre);
        } else {
          AViewer.SetVisibleExtent(shown);
          AViewer.SetZoom(AViewer.Zoom() * ByDataZoomOutFactor);
        }
      }
    }
  }
  AViewer.Update();
}

std::function<void(TGIS_Shape &)> &ByDataShapeFlasher()
{
  static std::function<void(TGIS_Shape &)> flasher = [](TGIS_Shape &AShape) { AShape.Flash(); };
  return flasher;
}

void FlashShapesByUid(TGIS_Viewer &AViewer, TGIS_LayerVector &ALayer, const std::vector<std::int32_t> &AUids,
                      const std::function<void(TGIS_Shape &)> &AFlash,
                      const std::function<bool()> &ALayerStillShown)
{
  // One busy bracket over all rows: an Esc during one shape's flash stays noticed after it and ends
  // the loop (a second a shape would block the window for hours over thousands of rows).
  AViewer.HourglassPrepare();
  struct TReleaseHourglass
  {
    TGIS_Viewer &Viewer;
    ~TReleaseHourglass() { Viewer.HourglassRelease(); }
  } release{AViewer};
  for (const std::int32_t uid : AUids) {
    if (!ALayerStillShown())
      return;
    try {
      if (TGIS_Shape *shape = ALayer.GetShape(uid))
        AFlash(*shape);
    } catch (const std::exception &) {
      // A shape that cannot be read or drawn is left; the next one flashes.
    }
    if (AViewer.HourglassShake())
      return;
  }
}
