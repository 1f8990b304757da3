// The layer's coordinates in the viewer's map: projecting points and extents between the layer's
// system (after its rectification) and the viewer's (with the view rotation), and the cached
// projected extent.

#include "gis/viewer/GisLayerAbstract.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/viewer/GisTransform.h"
#include "gis/viewer/GisViewer.h"

#include <cmath>

namespace {

// Where a point goes that cannot be converted: far beyond the 1e30 that drawing and clipping
// take as "not on any map", so it is skipped rather than drawn half converted.
constexpr double FailedCoordinate = 1.7e308;

// Both coordinates are replaced even if only one was bad, since a half valid point could still
// land on the map. Z is left alone.
void MarkFailed(TGIS_Point3D &_ptg)
{
  _ptg.X = FailedCoordinate;
  _ptg.Y = FailedCoordinate;
}

// One step through the WGS 84 pivot, in place; False when the system failed or left a
// coordinate that is not a number.
bool ConvertStep(TGIS_CSCoordinateSystem *_cs, TGIS_Point3D &_ptg, bool _toWGS)
{
  // An exception is turned into an ordinary failure, so one bad point does not stop the drawing of
  // the rest. The point may already be changed by then, which is why callers overwrite it on
  // False.
  try {
    if (_toWGS)
      _cs->ToWGS3D_Ref(_ptg);
    else
      _cs->FromWGS3D_Ref(_ptg);
  } catch (...) {
    return false;
  }
  return _cs->Error() == 0 && std::isfinite(_ptg.X) && std::isfinite(_ptg.Y);
}

} // namespace

// A code of 0 on either side means the system is not known, and coordinates then pass unconverted:
// layer 4326 in viewer 3857 gives True, layer 0 in viewer 3857 gives False.
bool TGIS_LayerAbstract::NeedsReprojection() const
{
  if (!FViewer)
    return false;
  const int32_t viewerEPSG = FViewer->CS()->EPSG();
  const int32_t layerEPSG = FCS->EPSG();
  return viewerEPSG != 0 && layerEPSG != 0 && viewerEPSG != layerEPSG;
}

// The order is fixed: rectification yields coordinates in the layer's system, conversion takes
// them to the viewer's, and rotation works on map coordinates. Without a viewer only the
// rectification applies.
void TGIS_LayerAbstract::Project3D_Ref(TGIS_Point3D &_ptg)
{
  if (FTransform && FTransform->Active())
    FTransform->Transform3D_Ref(_ptg);
  if (!FViewer)
    return;
  // The second step runs only if the first succeeded. A failed point returns before the rotation,
  // which would otherwise alter the marker value.
  if (NeedsReprojection() && !(ConvertStep(FCS, _ptg, true) && ConvertStep(FViewer->CS(), _ptg, false))) {
    MarkFailed(_ptg);
    return;
  }
  if (FViewer->RotationAngle() != 0)
    _ptg = FViewer->RotatedPoint3D(_ptg);
}

// Takes the steps of Project3D_Ref in reverse, rotation first and rectification last, because each
// must be undone in the coordinates it produced.
void TGIS_LayerAbstract::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  if (!FViewer)
    return;
  if (FViewer->RotationAngle() != 0)
    _ptg = FViewer->UnrotatedPoint3D(_ptg);
  if (NeedsReprojection() && !(ConvertStep(FViewer->CS(), _ptg, true) && ConvertStep(FCS, _ptg, false))) {
    MarkFailed(_ptg);
    return;
  }
  if (FTransform && FTransform->Active())
    FTransform->Untransform3D_Ref(_ptg);
}

// True only when none of the three steps would change a point, so a caller may then use layer
// coordinates directly as map coordinates.
bool TGIS_LayerAbstract::ProjectionIsIdentity() const
{
  if (FTransform && FTransform->Active())
    return false;
  return !FViewer || (!NeedsReprojection() && FViewer->RotationAngle() == 0);
}

// Goes through the 3D version so that both follow one sequence of steps; the resulting Z is
// dropped.
void TGIS_LayerAbstract::Project_Ref(TGIS_Point &_ptg)
{
  TGIS_Point3D p = GisPointTo3D(_ptg);
  Project3D_Ref(p);
  _ptg = GisPoint3DTo2D(p);
}

void TGIS_LayerAbstract::Unproject_Ref(TGIS_Point &_ptg)
{
  TGIS_Point3D p = GisPointTo3D(_ptg);
  Unproject3D_Ref(p);
  _ptg = GisPoint3DTo2D(p);
}

TGIS_Point TGIS_LayerAbstract::Project(const TGIS_Point &_ptg)
{
  TGIS_Point p = _ptg;
  Project_Ref(p);
  return p;
}

TGIS_Point3D TGIS_LayerAbstract::Project3D(const TGIS_Point3D &_ptg)
{
  TGIS_Point3D p = _ptg;
  Project3D_Ref(p);
  return p;
}

TGIS_Point TGIS_LayerAbstract::Unproject(const TGIS_Point &_ptg)
{
  TGIS_Point p = _ptg;
  Unproject_Ref(p);
  return p;
}

TGIS_Point3D TGIS_LayerAbstract::Unproject3D(const TGIS_Point3D &_ptg)
{
  TGIS_Point3D p = _ptg;
  Unproject3D_Ref(p);
  return p;
}

// Gives the upright box around the four moved corners. For a quarter turn to the left about the
// origin, X 0..2 and Y 0..1 become X -1..0 and Y 0..2.
TGIS_Extent TGIS_LayerAbstract::TransformExtent(bool _forward, const TGIS_Extent &_extent) const
{
  if (!FTransform || !FTransform->Active())
    return _extent;
  // Starts inside out, so the first corner sets all four bounds.
  TGIS_Extent result{1.7e308, 1.7e308, -1.7e308, -1.7e308};
  const TGIS_Point corners[] = {{_extent.XMin, _extent.YMin},
                                {_extent.XMin, _extent.YMax},
                                {_extent.XMax, _extent.YMax},
                                {_extent.XMax, _extent.YMin}};
  for (const TGIS_Point &corner : corners) {
    TGIS_Point3D p = GisPointTo3D(corner);
    if (_forward)
      FTransform->Transform3D_Ref(p);
    else
      FTransform->Untransform3D_Ref(p);
    result.XMin = std::min(result.XMin, p.X);
    result.YMin = std::min(result.YMin, p.Y);
    result.XMax = std::max(result.XMax, p.X);
    result.YMax = std::max(result.YMax, p.Y);
  }
  return result;
}

// FProjectedExtentKeys holds the inputs of the last result, and the costly conversion is repeated
// only when one of them differs.
void TGIS_LayerAbstract::RecalcProjectedExtent()
{
  if (!FViewer || GisIsNoExtent(FExtent)) {
    FProjectedExtent = FExtent;
    // These codes keep the keys from matching a real system later, so the extent is computed anew
    // once there is a viewer and an extent.
    FProjectedExtentKeys.ViewerEPSG = -1;
    FProjectedExtentKeys.LayerEPSG = -1;
    return;
  }
  const TGIS_Extent e = TransformExtent(true, FExtent);
  const int32_t viewerEPSG = FViewer->CS()->EPSG();
  const int32_t layerEPSG = FCS->EPSG();
  const double angle = FViewer->RotationAngle();
  const TGIS_Point point = FViewer->RotationPoint();

  if (!NeedsReprojection() && angle == 0) {
    FProjectedExtent = e;
  } else {
    const TProjectedExtentKeys &keys = FProjectedExtentKeys;
    const bool unchanged = keys.ViewerEPSG == viewerEPSG && keys.LayerEPSG == layerEPSG &&
                           keys.RotationAngle == angle && GisIsSamePoint(keys.RotationPoint, point) &&
                           GisIsSameExtent(keys.Base, FExtent);
    if (unchanged)
      return;
    FProjectedExtent = FViewer->RotatedExtent(FViewer->CS()->ExtentFromCS(FCS, e));
  }
  // Stored after the cheap branch too, because it also overwrites the result: on turning from 30
  // degrees to 0 and back to 30, the keys hold 0 and the rotated extent is computed again.
  FProjectedExtentKeys = {viewerEPSG, layerEPSG, FExtent, angle, point};
}

// Converts between the two systems only, without the layer's rectification or the view rotation.
// The whole-world and empty extents are markers, not real coordinates, and pass unchanged.
TGIS_Extent TGIS_LayerAbstract::LayerToViewerExtent(const TGIS_Extent &_extent) const
{
  if (GisIsWholeWorldExtent(_extent) || GisIsNoExtent(_extent) || !FViewer)
    return _extent;
  if (!NeedsReprojection() && FViewer->RotationAngle() == 0)
    return _extent;
  return FViewer->CS()->ExtentFromCS(FCS, _extent);
}

TGIS_Extent TGIS_LayerAbstract::ViewerToLayerExtent(const TGIS_Extent &_extent) const
{
  if (GisIsWholeWorldExtent(_extent) || GisIsNoExtent(_extent) || !FViewer)
    return _extent;
  if (!NeedsReprojection() && FViewer->RotationAngle() == 0)
    return _extent;
  // The system the call is made on is the target and the argument is the source, so the two swap
  // places compared with LayerToViewerExtent.
  return FCS->ExtentFromCS(FViewer->CS(), _extent);
}

namespace {

// A device rectangle in map coordinates without rotation.
TGIS_Extent DeviceRectToMap(const TGIS_Viewer &_viewer, const TRect &_rect)
{
  const TGIS_Extent extent = _viewer.Extent();
  const TGIS_Point viewport = _viewer.Viewport();
  const TPoint offset = _viewer.ViewportOffset();
  const TPoint shift = _viewer.PrintShiftPt();
  const double zoom = _viewer.Zoom();
  // Pixels are divided by the zoom, in pixels per map unit: with XMin 100, zoom 2 and no offsets,
  // pixel 50 is at 125. Device Y grows downwards, so it is subtracted from YMax, and the
  // rectangle's bottom gives YMin.
  const auto x = [&](double px) { return extent.XMin + viewport.X + (px - offset.X - shift.X) / zoom; };
  const auto y = [&](double py) { return extent.YMax - viewport.Y - (py - offset.Y - shift.Y) / zoom; };
  return {x(_rect.Left), y(_rect.Bottom), x(_rect.Right), y(_rect.Top)};
}

} // namespace

TGIS_Extent TGIS_LayerAbstract::ViewerScreenExtent() const
{
  if (!FViewer)
    return GisNoExtent();
  return DeviceRectToMap(*FViewer, FViewer->GetDeviceRect());
}

// Starts from the device rectangle and widens it, so that objects lying outside but reaching in
// with a symbol, label or wide line are still found.
TGIS_Extent TGIS_LayerAbstract::ViewerDrawExtent() const
{
  if (!FViewer)
    return GisNoExtent();
  if (FViewer->DeviceOld() == gisDeviceDC &&
      (FViewer->Device() == gisDeviceTransparent || FViewer->Device() == gisDeviceGhost))
    return FViewer->FullDrawExtent();
  TRect rect = FViewer->GetDeviceRect();
  if (!FViewer->FullPaint()) {
    // In device pixels, so its size on the map depends on the zoom: at 2 pixels per unit it adds
    // 256 units on each side.
    constexpr int32_t Margin = 512;
    rect = {rect.Left - Margin, rect.Top - Margin, rect.Right + Margin, rect.Bottom + Margin};
  }
  // Tiles of an exported image are drawn one by one: what reaches into a tile from the whole image
  // around it must be found, so the rectangle grows by the image's size.
  if (FViewer->DeviceOld() == gisDeviceBigImage) {
    const TPoint image = FViewer->BigImageSize();
    rect = {rect.Left - image.X, rect.Top - image.Y, rect.Right + image.X, rect.Bottom + image.Y};
  }
  TGIS_Extent result = DeviceRectToMap(*FViewer, rect);
  // Comes after the widening, so a full paint never asks for anything beyond the viewer's extent,
  // even for a tile grown by the whole image.
  if (FViewer->FullPaint())
    result = GisExtentIntersection(result, FViewer->Extent());
  return result;
}
