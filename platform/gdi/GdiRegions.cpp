/*
 * Keeps the clip of a device context, combines regions and turns recorded paths into strokes or
 * regions. The clip is optional: where it is missing, the whole surface stands in for it as
 * operand or answer. A path moves through flags on the context: BeginPath starts recording,
 * EndPath closes the path, and StrokePath, WidenPath and PathToRegion refuse one that is not
 * closed. StrokePath and PathToRegion use the path up through AbortPath, while WidenPath leaves it
 * closed for a further step.
 */
#include "platform/gdi/GdiRegions.h"

#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiPainting.h"
#include "platform/gdi/GdiSurface.h"

#include <QPainter>
#include <QPainterPathStroker>

namespace Gdi {

namespace {

// Recordings have no size of their own: their clip is as large as a coordinate the platform allows.
QRect WholeSurfaceRect(HDC dc)
{
  if (dc->Surface() && !dc->Surface()->IsRecording())
    return QRect(QPoint(0, 0), dc->Surface()->Size());
  return QRect(0, 0, 32767, 32767);
}

QRegion WholeSurface(HDC dc)
{
  return QRegion(WholeSurfaceRect(dc));
}

QRect DeviceRect(HDC dc, int left, int top, int right, int bottom)
{
  // A QRect built from two points counts both as inside, hence the - 1. Swapped edges are put in
  // order first, so left 10 and right 4 cover pixels 4 to 9.
  const QRect logical(QPoint(std::min(left, right), std::min(top, bottom)),
                      QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
  return dc->World.isIdentity() ? logical : dc->World.mapRect(logical);
}

int ClipKind(HDC dc)
{
  return RegionKind(dc->Clip ? *dc->Clip : WholeSurface(dc));
}

} // namespace

int RegionKind(const QRegion &region)
{
  if (region.isEmpty())
    return NULLREGION;
  return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int GetClipBox(HDC dc, TRect &rect)
{
  if (!dc) {
    rect = {0, 0, 0, 0};
    return ERROR;
  }
  // Asked for every shape drawn: without a clip region the box is the surface's rectangle, known
  // without making a region of it.
  QRect box = dc->Clip ? dc->Clip->boundingRect() : WholeSurfaceRect(dc);
  if (box.isEmpty()) {
    rect = {0, 0, 0, 0};
    return NULLREGION;
  }
  const int kind = dc->Clip ? RegionKind(*dc->Clip) : SIMPLEREGION;
  if (!dc->World.isIdentity())
    box = dc->World.inverted().mapRect(box);
  // right() is the last pixel inside: a surface 100 wide has right() 99 and answers 100, the
  // exclusive edge.
  rect = {box.left(), box.top(), box.right() + 1, box.bottom() + 1};
  return kind;
}

int GetClipRgn(HDC dc, HRGN region)
{
  if (!dc || !region)
    return -1;
  if (!dc->Clip)
    return 0;
  region->SetRegion(*dc->Clip);
  return 1;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
  if (!dc)
    return ERROR;
  dc->Clip = (dc->Clip ? *dc->Clip : WholeSurface(dc)).intersected(DeviceRect(dc, left, top, right, bottom));
  dc->Touch();
  return ClipKind(dc);
}

int SelectClipRgn(HDC dc, HRGN region)
{
  return ExtSelectClipRgn(dc, region, RGN_COPY);
}

int ExtSelectClipRgn(HDC dc, HRGN region, int mode)
{
  if (!dc)
    return ERROR;
  if (!region) {
    if (mode != RGN_COPY)
      return ERROR;
    dc->Clip.reset();
    dc->Touch();
    return SIMPLEREGION;
  }
  // The region is combined in device pixels as it stands, without the world transform that
  // IntersectClipRect applies. On a 100 by 100 surface with no clip, RGN_DIFF with the left 50
  // columns leaves columns 50 to 99.
  const QRegion current = dc->Clip ? *dc->Clip : WholeSurface(dc);
  switch (mode) {
  case RGN_AND: dc->Clip = current.intersected(region->Region()); break;
  case RGN_OR: dc->Clip = current.united(region->Region()); break;
  case RGN_XOR: dc->Clip = current.xored(region->Region()); break;
  case RGN_DIFF: dc->Clip = current.subtracted(region->Region()); break;
  case RGN_COPY: dc->Clip = region->Region(); break;
  default: return ERROR;
  }
  dc->Touch();
  return ClipKind(dc);
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
  if (!dest || !src1 || (mode != RGN_COPY && !src2))
    return ERROR;
  switch (mode) {
  // A combination of two regions is a new QRegion before SetRegion stores it, so dest may also be
  // one of the sources.
  case RGN_AND: dest->SetRegion(src1->Region().intersected(src2->Region())); break;
  case RGN_OR: dest->SetRegion(src1->Region().united(src2->Region())); break;
  case RGN_XOR: dest->SetRegion(src1->Region().xored(src2->Region())); break;
  case RGN_DIFF: dest->SetRegion(src1->Region().subtracted(src2->Region())); break;
  case RGN_COPY: dest->SetRegion(src1->Region()); break;
  default: return ERROR;
  }
  return RegionKind(dest->Region());
}

void UniteRgnLater(HRGN dest, HRGN src)
{
  if (dest && src && dest != src)
    dest->UniteLater(src->Region());
}

int GetRgnBox(HRGN region, TRect &rect)
{
  if (!region) {
    rect = {0, 0, 0, 0};
    return ERROR;
  }
  const QRegion &area = region->Region();
  if (area.isEmpty()) {
    rect = {0, 0, 0, 0};
    return NULLREGION;
  }
  const QRect box = area.boundingRect();
  rect = {box.left(), box.top(), box.right() + 1, box.bottom() + 1};
  return RegionKind(area);
}

bool BeginPath(HDC dc)
{
  if (!dc)
    return false;
  dc->Recording = true;
  dc->PathClosed = false;
  dc->PathWidened = false;
  dc->RecordedPath = QPainterPath();
  return true;
}

bool EndPath(HDC dc)
{
  if (!dc || !dc->Recording)
    return false;
  dc->Recording = false;
  dc->PathClosed = true;
  return true;
}

bool AbortPath(HDC dc)
{
  if (!dc)
    return false;
  dc->Recording = false;
  dc->PathClosed = false;
  dc->PathWidened = false;
  dc->RecordedPath = QPainterPath();
  return true;
}

bool StrokePath(HDC dc)
{
  if (!dc || !dc->PathClosed)
    return false;
  // Copied first, because AbortPath empties RecordedPath.
  const QPainterPath path = dc->RecordedPath;
  AbortPath(dc);
  QPainter *painter = dc->Prepare(TPaintUse::Outline);
  if (!painter)
    return true;
  // The path is in device pixels already.
  painter->save();
  painter->resetTransform();
  painter->drawPath(path);
  painter->restore();
  // The transform was changed here outside the surface's record of who set the painter's state;
  // with the owner cleared, the next drawing sets its state again.
  dc->Surface()->StateOwner = nullptr;
  return true;
}

bool WidenPath(HDC dc)
{
  if (!dc || !dc->PathClosed)
    return false;
  const QPen &pen = dc->Pen().Painting;
  QPainterPathStroker stroker;
  // At least 1 wide, so that a pen of width 0 still yields an outline with an area. A null pen is
  // outlined as a solid line of width 1.
  stroker.setWidth(pen.style() == Qt::NoPen ? 1 : std::max<qreal>(pen.widthF(), 1));
  stroker.setCapStyle(pen.capStyle());
  stroker.setJoinStyle(pen.joinStyle());
  if (pen.style() != Qt::NoPen && pen.style() != Qt::SolidLine)
    stroker.setDashPattern(pen.dashPattern());
  dc->RecordedPath = stroker.createStroke(dc->RecordedPath);
  dc->PathWidened = true;
  return true;
}

QRegion RegionFromPath(const QPainterPath &path)
{
  if (path.isEmpty())
    return QRegion();
  // toFillPolygon joins the subpaths into one polygon and toPolygon rounds its points to whole
  // pixels; the fill rule then decides how overlapping parts count.
  return QRegion(path.toFillPolygon().toPolygon(), path.fillRule());
}

HRGN PathToRegion(HDC dc)
{
  if (!dc || !dc->PathClosed)
    return nullptr;
  QPainterPath path = dc->RecordedPath;
  if (path.isEmpty()) {
    AbortPath(dc);
    return nullptr;
  }
  // A widened outline can overlap itself where segments meet, and the odd-even rule would leave
  // holes there, so it is filled by winding whatever the context's fill mode.
  path.setFillRule(dc->PathWidened || dc->PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  AbortPath(dc);
  auto *region = new TRegionObject;
  region->SetRegion(RegionFromPath(path));
  return region;
}

} // namespace Gdi
