#pragma once

#include "platform/gdi/GdiTypes.h"

class QPainterPath;
class QRegion;

// Clipping, regions and paths of the drawing interface. Regions and the clip are kept in device
// pixels; rectangles given in logical coordinates go through the world transform first.

namespace Gdi {

// The clip's bounding box in logical coordinates; without a clip, the surface's bounds.
int GetClipBox(HDC dc, TRect &rect);
// 1 and a copy of the clip in region when there is a clip, 0 when there is none, -1 on failure.
int GetClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// A copy of the region becomes the clip; nullptr removes clipping.
int SelectClipRgn(HDC dc, HRGN region);
// The clip combined with the region (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY).
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);

// dest := src1 combined with src2 (src2 unused for RGN_COPY); the result's kind.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
// dest := dest united with src, as CombineRgn's RGN_OR but made when dest is next read, so that
// many areas added one by one (the selected shapes of a drawing) are united in a balanced order.
void UniteRgnLater(HRGN dest, HRGN src);
// Bounding box with exclusive right and bottom; (0, 0, 0, 0) for an empty region.
int GetRgnBox(HRGN region, TRect &rect);
int RegionKind(const QRegion &region);

// Paths: between BeginPath and EndPath the primitives are recorded instead of drawn.
bool BeginPath(HDC dc);
bool EndPath(HDC dc);
bool AbortPath(HDC dc);
// Draws the closed path with the selected pen and discards it.
bool StrokePath(HDC dc);
// Replaces the closed path by the outline of drawing it with the selected pen.
bool WidenPath(HDC dc);
// The closed path's area as a region by the fill mode, the path discarded; nullptr without a
// path or for an empty one.
HRGN PathToRegion(HDC dc);
// The area a path covers under the fill rule it carries, in whole pixels.
QRegion RegionFromPath(const QPainterPath &path);

} // namespace Gdi
