/*
 * Keeps the drawing state of a device context and hands out its surface's painter set to match.
 * Most setters only store a value; Prepare and PrepareBare bring the painter up to date when
 * something is drawn. Several contexts can share a surface, so the surface records which context
 * last set the clip and transform (StateOwner) and which last set the pen, brush and background
 * (PaintOwner). A change of World or Clip needs Touch to be noticed, while Prepare itself compares
 * the raster mode, colours, pen, brush and brush origin.
 */
#include "platform/gdi/GdiDeviceContext.h"

#include "platform/gdi/GdiPainting.h"
#include "platform/gdi/GdiSurface.h"

#include <QPainter>

#include <cmath>

namespace Gdi {

TDeviceContext::TDeviceContext(TSurface *surface, int dpi) : FSurface(surface), FDpi(dpi > 0 ? dpi : 96)
{
  SelectPen(*static_cast<TPenObject *>(GetStockObject(BLACK_PEN)));
  Brush = *static_cast<TBrushObject *>(GetStockObject(WHITE_BRUSH));
  Font = *static_cast<TFontObject *>(GetStockObject(SYSTEM_FONT));
  Brush.Stock = Font.Stock = false;
  // The handles name the stock objects themselves, so the first SelectObject of each kind returns
  // one the caller can select again.
  PenHandle = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  BrushHandle = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FontHandle = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Withdraws this context from the surface, which must still exist. Otherwise a new context
// allocated at the same address, also starting at serial 1, could be taken for the owner and draw
// with this one's clip and transform.
TDeviceContext::~TDeviceContext()
{
  if (FSurface && FSurface->StateOwner == this)
    FSurface->StateOwner = nullptr;
  if (FSurface && FSurface->PaintOwner == this)
    FSurface->PaintOwner = nullptr;
}

QPainter *TDeviceContext::ApplyState()
{
  if (!FSurface)
    return nullptr;
  QPainter *painter = FSurface->Painter();
  if (!painter)
    return nullptr;
  // The painter is set again when another context used it or Touch was called since: after one
  // Touch the context's serial is 2 while the surface still holds 1.
  if (FSurface->StateOwner != this || FSurface->StateSerial != FSerial) {
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The clip is in device coordinates, but the painter reads a clip region through its current
    // transform. It is therefore set under the identity, and the world transform follows.
    painter->resetTransform();
    if (Clip)
      painter->setClipRegion(*Clip);
    else
      painter->setClipping(false);
    painter->setTransform(World);
    FSurface->StateOwner = this;
    FSurface->StateSerial = FSerial;
  }
  return painter;
}

// Sets the clip and transform, then gives up the paint ownership, so that the next Prepare sets
// the raster mode, background, pen and brush afresh whatever the caller did to them.
QPainter *TDeviceContext::PrepareBare()
{
  QPainter *painter = ApplyState();
  if (painter) {
    // The callers set the raster mode, background or brush origin their own way.
    FSurface->PaintOwner = nullptr;
    painter->setCompositionMode(CompositionForRop2(Rop2));
  }
  return painter;
}

QPainter *TDeviceContext::Prepare(TPaintUse use, TPaintShape shape)
{
  const bool outline = use == TPaintUse::Outline || use == TPaintUse::OutlineAndFill;
  const bool fill = use == TPaintUse::Fill || use == TPaintUse::OutlineAndFill;
  const bool penDraws = !Pen().Null() && Pen().Brush.lbStyle != BS_NULL;
  const bool brushDraws = Brush.Brush.lbStyle != BS_NULL;
  // Outline and fill together go on when just one of them paints; the other is then switched off
  // below. An Image use passes here and gets neither pen nor brush.
  if ((use == TPaintUse::Outline && !penDraws) || (use == TPaintUse::Fill && !brushDraws) ||
      (use == TPaintUse::OutlineAndFill && !penDraws && !brushDraws))
    return nullptr;
  QPainter *painter = ApplyState();
  if (!painter)
    return nullptr;
  if (use == TPaintUse::Text) {
    // Text leaves its own pen, font and modes on the painter, so the next shape must set
    // everything again. Rop2 and BkMode have no effect on this branch.
    FSurface->PaintOwner = nullptr;
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setPen(QtColor(TextColor));
    painter->setBrush(Qt::NoBrush);
    painter->setFont(Font.Font);
    return painter;
  }
  // Only what differs from what the painter holds is set again: a dashed line drawn piece by piece
  // alternates two pens, and a map's shapes mostly share one pen and brush.
  TPreparedPaint &p = FPrepared;
  // FPrepared describes the painter only while the surface still names this context; after any
  // other use each setting is given again.
  const bool known = FSurface->PaintOwner == this;
  if (!known || p.Rop2 != Rop2) {
    painter->setCompositionMode(CompositionForRop2(Rop2));
    p.Rop2 = Rop2;
  }
  // An unneeded pen counts as serial 0, so a fill after an outline takes the pen off, and the next
  // outline puts it back.
  const std::uint64_t penSerial = outline && penDraws ? Pen().Serial : 0;
  const std::uint64_t brushSerial = fill && brushDraws ? Brush.Serial : 0;
  // An opaque background is dropped only if all the conditions hold. A straight shape on a surface
  // with a device-pixel ratio of 2, for example, keeps it.
  const bool opaque = BkMode == OPAQUE &&
                     !(shape == TPaintShape::Straight && (!penSerial || Pen().PaintsSolid) &&
                       (!brushSerial || Brush.PaintsSolid) && World.type() <= QTransform::TxTranslate &&
                       !FSurface->IsRecording() && FSurface->DevicePixelRatio() == 1.0);
  if (!known || p.Opaque != opaque) {
    painter->setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    p.Opaque = opaque;
  }
  if (!known || p.BkColor != BkColor) {
    painter->setBackground(QtColor(BkColor));
    p.BkColor = BkColor;
  }
  if (!known || p.PenSerial != penSerial) {
    static const QPen noPen(Qt::NoPen);
    painter->setPen(penSerial ? Pen().Painting : noPen);
    p.PenSerial = penSerial;
  }
  if (!known || p.BrushSerial != brushSerial) {
    static const QBrush noBrush(Qt::NoBrush);
    painter->setBrush(brushSerial ? Brush.Painting : noBrush);
    p.BrushSerial = brushSerial;
  }
  // The painter's origin is unknown now. Forgetting the remembered one makes the next pattern or
  // hatch set it, even if solid brushes are used in between.
  if (!known)
    p.BrushOrigin.reset();
  // Hatches follow the brush origin as pattern bitmaps do, so a hatch can be fixed to a shape.
  if (brushSerial && (Brush.Brush.lbStyle == BS_PATTERN || Brush.Brush.lbStyle == BS_HATCHED) &&
      p.BrushOrigin != BrushOrigin) {
    painter->setBrushOrigin(BrushOrigin);
    p.BrushOrigin = BrushOrigin;
  }
  // A recording's painter is also drawn on directly by its owner: its state is never taken as kept.
  FSurface->PaintOwner = FSurface->IsRecording() ? nullptr : this;
  return painter;
}

void TDeviceContext::SelectPen(const TPenObject &pen)
{
  // Objects never change once made: a copy is still right while its serial is the object's.
  if (FPens[FPenSlot].Serial == pen.Serial)
    return;
  // The other slot becomes current either way; if it holds a different pen, that one is
  // overwritten. With A selected in slot 0 and B in slot 1, going to B and back to A copies
  // nothing, while selecting C replaces B.
  FPenSlot ^= 1;
  if (FPens[FPenSlot].Serial == pen.Serial)
    return;
  FPens[FPenSlot] = pen;
  FPens[FPenSlot].Stock = false;
}

HDC CreateDC(TSurface *surface, int dpi)
{
  return new TDeviceContext(surface, dpi);
}

// Call this before the surface goes away, because the destructor reads it. Null is allowed.
void DeleteDC(HDC dc)
{
  delete dc;
}

bool IsMetafileDC(HDC dc)
{
  return dc && dc->Surface() && dc->Surface()->IsRecording();
}

bool DrawsOnPixelGrid(HDC dc)
{
  if (!dc || dc->Recording || !dc->Surface() || dc->Surface()->IsRecording() ||
      dc->Surface()->DevicePixelRatio() != 1.0)
    return false;
  // A shift by 10 passes, a shift by 10.5 or any scaling does not.
  const QTransform &world = dc->World;
  return world.type() <= QTransform::TxTranslate && world.dx() == std::round(world.dx()) &&
         world.dy() == std::round(world.dy());
}

int GetDeviceCaps(HDC dc, int index)
{
  if (!dc)
    return 0;
  switch (index) {
  case LOGPIXELSX:
  case LOGPIXELSY: return dc->Dpi();
  case HORZRES: return dc->Surface() ? dc->Surface()->Size().width() : 0;
  case VERTRES: return dc->Surface() ? dc->Surface()->Size().height() : 0;
  // The same for every surface, whatever its image format.
  case BITSPIXEL: return 24;
  default: return 0;
  }
}

HPEN SelectObject(HDC dc, HPEN pen)
{
  if (!dc || !pen)
    return nullptr;
  const HPEN previous = dc->PenHandle;
  // Prepare paints with this copy and notices a new pen by its serial, so no Touch is needed.
  dc->SelectPen(*pen);
  dc->PenHandle = pen;
  return previous;
}

HBRUSH SelectObject(HDC dc, HBRUSH brush)
{
  if (!dc || !brush)
    return nullptr;
  const HBRUSH previous = dc->BrushHandle;
  // Objects never change once made: the copy held is still right when the serials agree.
  if (dc->Brush.Serial != brush->Serial) {
    dc->Brush = *brush;
    dc->Brush.Stock = false;
  }
  dc->BrushHandle = brush;
  return previous;
}

HFONT SelectObject(HDC dc, HFONT font)
{
  if (!dc || !font)
    return nullptr;
  const HFONT previous = dc->FontHandle;
  if (dc->Font.Serial != font->Serial) {
    dc->Font = *font;
    dc->Font.Stock = false;
  }
  dc->FontHandle = font;
  return previous;
}

int SetROP2(HDC dc, int mode)
{
  if (!dc || mode < R2_BLACK || mode > R2_WHITE)
    return 0;
  const int previous = dc->Rop2;
  dc->Rop2 = mode;
  return previous;
}

int GetROP2(HDC dc)
{
  return dc ? dc->Rop2 : 0;
}

int SetBkMode(HDC dc, int mode)
{
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
    return 0;
  const int previous = dc->BkMode;
  dc->BkMode = mode;
  return previous;
}

int GetBkMode(HDC dc)
{
  return dc ? dc->BkMode : 0;
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
  if (!dc)
    return 0xFFFFFFFF;
  const COLORREF previous = dc->BkColor;
  // Dropping the top byte keeps a stored colour distinct from the 0xFFFFFFFF returned on failure:
  // 0x02FF8000 is kept as 0xFF8000.
  dc->BkColor = color & 0xFFFFFF;
  return previous;
}

COLORREF GetBkColor(HDC dc)
{
  return dc ? dc->BkColor : 0xFFFFFFFF;
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
  if (!dc)
    return 0xFFFFFFFF;
  const COLORREF previous = dc->TextColor;
  dc->TextColor = color & 0xFFFFFF;
  return previous;
}

std::uint32_t SetTextAlign(HDC dc, std::uint32_t flags)
{
  if (!dc)
    return GDI_ERROR;
  const std::uint32_t previous = dc->TextAlign;
  dc->TextAlign = flags;
  return previous;
}

std::uint32_t GetTextAlign(HDC dc)
{
  return dc ? dc->TextAlign : GDI_ERROR;
}

int SetPolyFillMode(HDC dc, int mode)
{
  if (!dc || (mode != ALTERNATE && mode != WINDING))
    return 0;
  const int previous = dc->PolyFillMode;
  dc->PolyFillMode = mode;
  return previous;
}

bool SetBrushOrgEx(HDC dc, int x, int y, TPoint *previous)
{
  if (!dc)
    return false;
  if (previous)
    *previous = {dc->BrushOrigin.x(), dc->BrushOrigin.y()};
  // Takes effect with the next pattern or hatched brush, when Prepare compares it with the origin
  // last set.
  dc->BrushOrigin = QPoint(x, y);
  return true;
}

int SetGraphicsMode(HDC dc, int mode)
{
  if (!dc || (mode != GM_COMPATIBLE && mode != GM_ADVANCED))
    return 0;
  const int previous = dc->GraphicsMode;
  // With the mode check in SetWorldTransform, this keeps transforms other than the identity to
  // GM_ADVANCED.
  if (mode == GM_COMPATIBLE && !dc->World.isIdentity())
    return 0; // the world transform must be reset first
  dc->GraphicsMode = mode;
  return previous;
}

int GetGraphicsMode(HDC dc)
{
  return dc ? dc->GraphicsMode : 0;
}

bool SetWorldTransform(HDC dc, const XFORM &transform)
{
  if (!dc || dc->GraphicsMode != GM_ADVANCED)
    return false;
  const QTransform world(transform.eM11, transform.eM12, transform.eM21, transform.eM22, transform.eDx,
                         transform.eDy);
  // A matrix that flattens the plane is refused and the old one stays: eM11 = 2 with the other
  // factors 0 has determinant 0.
  if (!world.isInvertible())
    return false;
  dc->World = world;
  // ApplyState looks at the serial, not at World, so without this the painter would keep the old
  // transform.
  dc->Touch();
  return true;
}

bool GetWorldTransform(HDC dc, XFORM &transform)
{
  if (!dc)
    return false;
  // Unlike setting, reading works in either graphics mode.
  const QTransform &w = dc->World;
  transform = {static_cast<float>(w.m11()), static_cast<float>(w.m12()), static_cast<float>(w.m21()),
               static_cast<float>(w.m22()), static_cast<float>(w.dx()),  static_cast<float>(w.dy())};
  return true;
}

bool MoveToEx(HDC dc, int x, int y, TPoint *previous)
{
  if (!dc)
    return false;
  if (previous)
    *previous = {dc->Position.x(), dc->Position.y()};
  // The position stays in logical coordinates, while the recorded path takes transformed points.
  // With a world shift of (10, 0), moving to (5, 5) stores (5, 5) but starts the path at (15, 5),
  // where later transform changes leave it.
  dc->Position = QPoint(x, y);
  if (dc->Recording)
    dc->RecordedPath.moveTo(dc->World.map(QPointF(x, y)));
  return true;
}

bool GetCurrentPositionEx(HDC dc, TPoint &position)
{
  if (!dc)
    return false;
  position = {dc->Position.x(), dc->Position.y()};
  return true;
}

} // namespace Gdi
