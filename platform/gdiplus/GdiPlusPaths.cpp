#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/GdiPlusPainting.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiRegions.h"

#include <QPainterPathStroker>

namespace GdiPlus {

namespace {

QPolygonF PolygonOf(const GpPoint *points, int count)
{
  QPolygonF polygon;
  polygon.reserve(count);
  for (int i = 0; i < count; ++i)
    polygon << QPointF(points[i].X, points[i].Y);
  return polygon;
}

QPainterPath WholeArea(const GpRegion &region)
{
  if (!region.Infinite)
    return region.Area;
  QPainterPath all;
  all.addRect(QRectF(-4194304.0, -4194304.0, 8388608.0, 8388608.0));
  return all;
}

} // namespace

GpStatus GdipCreatePath(int fillMode, GpPath **path)
{
  if (!path)
    return InvalidParameter;
  *path = new GpPath;
  (*path)->FillMode = fillMode;
  (*path)->Path.setFillRule(fillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
  return Ok;
}

GpStatus GdipDeletePath(GpPath *path)
{
  if (!path)
    return InvalidParameter;
  delete path;
  return Ok;
}

GpStatus GdipAddPathLine2I(GpPath *path, const GpPoint *points, int count)
{
  if (!path || !points || count < 1)
    return InvalidParameter;
  const QPolygonF polygon = PolygonOf(points, count);
  if (path->FigureOpen)
    path->Path.lineTo(polygon.first());
  else
    path->Path.moveTo(polygon.first());
  for (qsizetype i = 1; i < polygon.size(); ++i)
    path->Path.lineTo(polygon[i]);
  path->FigureOpen = true;
  return Ok;
}

GpStatus GdipAddPathPolygonI(GpPath *path, const GpPoint *points, int count)
{
  if (!path || !points || count < 3)
    return InvalidParameter;
  path->Path.addPolygon(PolygonOf(points, count));
  path->Path.closeSubpath();
  path->FigureOpen = false;
  return Ok;
}

GpStatus GdipAddPathRectangleI(GpPath *path, int x, int y, int width, int height)
{
  if (!path)
    return InvalidParameter;
  path->Path.addRect(QRectF(x, y, width, height));
  path->FigureOpen = false;
  return Ok;
}

GpStatus GdipClosePathFigure(GpPath *path)
{
  if (!path)
    return InvalidParameter;
  path->Path.closeSubpath();
  path->FigureOpen = false;
  return Ok;
}

GpStatus GdipStartPathFigure(GpPath *path)
{
  if (!path)
    return InvalidParameter;
  path->FigureOpen = false;
  return Ok;
}

GpStatus GdipWidenPath(GpPath *path, GpPen *pen, const void * /*matrix*/, float /*flatness*/)
{
  if (!path || !pen)
    return InvalidParameter;
  QPainterPathStroker stroker(pen->Qt);
  stroker.setWidth(std::max<qreal>(pen->Qt.widthF(), 1));
  path->Path = stroker.createStroke(path->Path);
  path->Path.setFillRule(Qt::WindingFill);
  path->FillMode = FillModeWinding;
  path->FigureOpen = false;
  return Ok;
}

GpStatus GdipCreateRegionRectI(const GpRect *rect, GpRegion **region)
{
  if (!region)
    return InvalidParameter;
  *region = nullptr;
  if (!rect)
    return InvalidParameter;
  auto *made = new GpRegion;
  if (rect->Width > 0 && rect->Height > 0)
    made->Area.addRect(QRectF(rect->X, rect->Y, rect->Width, rect->Height));
  *region = made;
  return Ok;
}

GpStatus GdipCreateRegionPath(GpPath *path, GpRegion **region)
{
  if (!region)
    return InvalidParameter;
  *region = nullptr;
  if (!path)
    return InvalidParameter;
  *region = new GpRegion{false, path->Path};
  return Ok;
}

GpStatus GdipCreateRegionHrgn(HRGN hrgn, GpRegion **region)
{
  if (!region)
    return InvalidParameter;
  *region = nullptr;
  if (!hrgn)
    return InvalidParameter;
  auto *made = new GpRegion;
  made->Area.addRegion(hrgn->Region());
  *region = made;
  return Ok;
}

GpStatus GdipCloneRegion(GpRegion *region, GpRegion **cloneRegion)
{
  if (!cloneRegion)
    return InvalidParameter;
  *cloneRegion = nullptr;
  if (!region)
    return InvalidParameter;
  *cloneRegion = new GpRegion(*region);
  return Ok;
}

GpStatus GdipDeleteRegion(GpRegion *region)
{
  if (!region)
    return InvalidParameter;
  delete region;
  return Ok;
}

GpStatus GdipGetRegionBounds(GpRegion *region, GpGraphics * /*graphics*/, GpRectF *rect)
{
  if (!rect)
    return InvalidParameter;
  *rect = {};
  if (!region)
    return InvalidParameter;
  const QRectF bounds = WholeArea(*region).boundingRect();
  *rect = {static_cast<float>(bounds.x()), static_cast<float>(bounds.y()), static_cast<float>(bounds.width()),
           static_cast<float>(bounds.height())};
  return Ok;
}

GpStatus GdipGetRegionHRgn(GpRegion *region, GpGraphics * /*graphics*/, HRGN *hrgn)
{
  if (!hrgn)
    return InvalidParameter;
  *hrgn = nullptr;
  if (!region)
    return InvalidParameter;
  if (region->Infinite)
    return Ok; // the platform answers no region for an infinite one
  HRGN made = Gdi::CreateRectRgn(0, 0, 0, 0);
  made->SetRegion(Gdi::RegionFromPath(region->Area));
  *hrgn = made;
  return Ok;
}

namespace {

// Whether the area is what its outlines' parity says: a parity-filled path, or one closed outline,
// which by either rule covers the same ground unless it winds twice around some point.
bool FilledByParity(const QPainterPath &area)
{
  if (area.fillRule() == Qt::OddEvenFill)
    return true;
  int outlines = 0;
  for (int i = 0; i < area.elementCount() && outlines < 2; ++i)
    outlines += area.elementAt(i).isMoveTo();
  return outlines == 1;
}

// Areas filled by parity join into one path of all their outlines, whose parity is the exclusive
// or of theirs: each ring of a polygon of many islands then needs no boolean operation of its own.
QPainterPath Xored(const QPainterPath &a, const QPainterPath &b)
{
  if (!FilledByParity(a) || !FilledByParity(b))
    return a.united(b).subtracted(a.intersected(b));
  QPainterPath both = a;
  both.addPath(b);
  both.setFillRule(Qt::OddEvenFill);
  return both;
}

} // namespace

GpStatus GdipCombineRegionRegion(GpRegion *region, GpRegion *region2, int combineMode)
{
  if (!region || !region2)
    return InvalidParameter;
  const QPainterPath a = WholeArea(*region);
  const QPainterPath b = WholeArea(*region2);
  switch (combineMode) {
  case CombineModeReplace: *region = *region2; return Ok;
  case CombineModeIntersect: region->Area = a.intersected(b); break;
  case CombineModeUnion: region->Area = a.united(b); break;
  case CombineModeXor: region->Area = Xored(a, b); break;
  case CombineModeExclude: region->Area = a.subtracted(b); break;
  case CombineModeComplement: region->Area = b.subtracted(a); break;
  default: return InvalidParameter;
  }
  region->Infinite = false;
  return Ok;
}

GpStatus GdiplusStartup(std::uintptr_t *token, const GdiplusStartupInput * /*input*/, GdiplusStartupOutput *output)
{
  // Nothing to start: what drawing needs is the application object.
  if (token)
    *token = 1;
  if (output)
    *output = {};
  return Ok;
}

void GdiplusShutdown(std::uintptr_t /*token*/) {}

} // namespace GdiPlus
