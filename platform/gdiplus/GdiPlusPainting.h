#pragma once

#include "platform/gdiplus/GdiPlusObjects.h"

#include <QPoint>

#include <vector>

class QPainter;

// How a graphics' state reaches the shared painter.

namespace GdiPlus {

// What a draw paints: strokes are shifted by half a pixel so that a line on whole coordinates
// covers whole pixels, as the platform draws it; fills, images and text are not.
enum class TPaintUse { Stroke, Fill, Image, Text };

// The surface's painter with the graphics' clip, hints and world transform; nullptr when there is
// nothing to draw on.
QPainter *BeginPaint(GpGraphics *graphics, TPaintUse use);

// The points as Qt takes them, in a buffer reused by the calling thread.
const std::vector<QPoint> &QtPoints(const GpPoint *points, int count);

} // namespace GdiPlus
