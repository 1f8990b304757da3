#pragma once

#include "platform/gdiplus/GdiPlusObjects.h"

#include <QPoint>
#include <QPointF>

#include <vector>

class QPainter;

// How a graphics' state reaches the shared painter.

namespace GdiPlus {

// The surface's painter with the graphics' clip, hints and world transform; nullptr when there is
// nothing to draw on.
QPainter *BeginPaint(GpGraphics *graphics);

// Strokes are shifted by half a device pixel, so that a line on whole coordinates covers whole
// pixels as the platform draws it; fills, images and text are not. The shift in world units.
QPointF StrokeShift(const GpGraphics *graphics);

// The points as Qt takes them, in buffers reused by the calling thread; the shifted form for strokes.
const std::vector<QPoint> &QtPoints(const GpPoint *points, int count);
const std::vector<QPointF> &QtPoints(const GpPoint *points, int count, QPointF shift);

} // namespace GdiPlus
