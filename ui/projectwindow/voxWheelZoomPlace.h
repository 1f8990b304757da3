#pragma once

#include "gis/core/GisPointsAndExtents.h"

class TGIS_Viewer;

// Where a wheel notch leaves the view: the map point under the pointer stays under it, whatever
// the viewer's drag restriction would make of the move, as long as the view shows no more than
// the whole-extent view shows.

// The region a wheel zoom may show of the viewer's map: the viewer's big extent at its zoom, grown
// to hold the whole-extent view (the map centred at the zoom that fits it); unbounded when the
// viewer does not restrict its moves.
TGIS_Extent voxWheelZoomRoom(const TGIS_Viewer &AViewer);

// The centre of a view of AClientWidth x AClientHeight pixels at AZoom (pixels per map unit) that
// shows the map point APlace at the client position APixel; on an axis where that view would
// leave ARoom it is moved back inside, and on one where it is larger than ARoom it is centred
// on it.
TGIS_Point voxWheelZoomCentre(const TGIS_Point &APlace, const TGIS_Point &APixel, double AZoom, double AClientWidth,
                              double AClientHeight, const TGIS_Extent &ARoom);

// Sets the viewer's centre so that APlace shows at the client position APixel (moved back into
// voxWheelZoomRoom where the view would leave it), bypassing the drag restriction's own rule,
// which would centre a map narrower than the window and so move the point.
void voxKeepPlaceAtPixel(TGIS_Viewer &AViewer, const TGIS_Point &APlace, const TGIS_Point &APixel);
