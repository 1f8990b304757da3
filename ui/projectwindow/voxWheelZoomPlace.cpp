/*
 * Computes the view centre that keeps a map point under a given pixel, and applies it to the
 * viewer. voxKeepPlaceAtPixel() takes the permitted region from voxWheelZoomRoom(), lets
 * voxWheelZoomCentre() fit the view into it axis by axis, and then sets the centre. It works with
 * the viewer's current zoom, so the zoom must be changed before the call.
 */
#include "ui/projectwindow/voxWheelZoomPlace.h"

#include "gis/viewer/GisViewer.h"

#include <algorithm>
#include <limits>

namespace {

// The low end of a view of the given size on one axis: AWanted, moved into [ARoomMin, ARoomMax]
// when it fits there, else centred on that range.
double PlaceOnAxis(double AWanted, double ASize, double ARoomMin, double ARoomMax)
{
  // In a room of 0 to 100, a view of size 40 wanted at 80 is moved to 60, while one of size 120
  // starts at -10 and overhangs equally on both sides. This test also keeps the upper bound of the
  // clamp from falling below the lower one.
  if (ASize >= ARoomMax - ARoomMin)
    return (ARoomMin + ARoomMax - ASize) / 2;
  return std::clamp(AWanted, ARoomMin, ARoomMax - ASize);
}

} // namespace

TGIS_Extent voxWheelZoomRoom(const TGIS_Viewer &AViewer)
{
  if (!AViewer.RestrictedDrag() || AViewer.IsEmpty()) {
    // A quarter of the largest double keeps the width of the room, max minus min, finite.
    constexpr double unbounded = std::numeric_limits<double>::max() / 4;
    return {-unbounded, -unbounded, unbounded, unbounded};
  }
  const TGIS_Extent extent = AViewer.Extent();
  const double fullZoom = AViewer.FullExtentZoom();
  const TGIS_Point middle = GisExtentCenter(extent);
  const double halfWidth = AViewer.ClientWidth() / fullZoom / 2;
  const double halfHeight = AViewer.ClientHeight() / fullZoom / 2;
  const TGIS_Extent wholeView{middle.X - halfWidth, middle.Y - halfHeight, middle.X + halfWidth, middle.Y + halfHeight};
  return GisExtentUnion(AViewer.BigExtent(), wholeView);
}

TGIS_Point voxWheelZoomCentre(const TGIS_Point &APlace, const TGIS_Point &APixel, double AZoom, double AClientWidth,
                              double AClientHeight, const TGIS_Extent &ARoom)
{
  // At zoom 4, 800 pixels span 200 units; place 50 at pixel 200 puts the left edge at 50 - 200 / 4
  // = 0 and the centre at 100, if the room allows it.
  const double width = AClientWidth / AZoom;
  const double height = AClientHeight / AZoom;
  const double left = PlaceOnAxis(APlace.X - APixel.X / AZoom, width, ARoom.XMin, ARoom.XMax);
  // Pixels count downwards from the top, map units upwards.
  const double bottom = PlaceOnAxis(APlace.Y + APixel.Y / AZoom - height, height, ARoom.YMin, ARoom.YMax);
  return {left + width / 2, bottom + height / 2};
}

void voxKeepPlaceAtPixel(TGIS_Viewer &AViewer, const TGIS_Point &APlace, const TGIS_Point &APixel)
{
  // Written as a negation so that a NaN zoom is turned away too, before anything is divided by it.
  if (AViewer.IsEmpty() || !(AViewer.Zoom() > 0))
    return;
  const TGIS_Point centre = voxWheelZoomCentre(APlace, APixel, AViewer.Zoom(), AViewer.ClientWidth(),
                                               AViewer.ClientHeight(), voxWheelZoomRoom(AViewer));
  if (!AViewer.RestrictedDrag()) {
    AViewer.SetCenter(centre);
    return;
  }
  AViewer.SetRestrictedDrag(false);
  try {
    AViewer.SetCenter(centre);
  } catch (...) {
    // The restriction is switched back on before the error travels on, so a failed move does not
    // leave the viewer unrestricted.
    AViewer.SetRestrictedDrag(true);
    throw;
  }
  AViewer.SetRestrictedDrag(true);
}
