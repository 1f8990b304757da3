#pragma once

#include "platform/gdi/GdiObjects.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPen>

// How the drawing interface's objects become Qt's: colours, pens, brushes and raster modes.

namespace Gdi {

inline QColor QtColor(COLORREF color)
{
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QPen QtPen(const TPenObject &pen);
QBrush QtBrush(const TBrushObject &brush);
Qt::BrushStyle QtHatch(std::uintptr_t hatch);
QPainter::CompositionMode CompositionForRop2(int rop2);

} // namespace Gdi
