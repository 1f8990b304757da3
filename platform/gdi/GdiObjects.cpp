/*
 * Creates, keeps and frees the pens, brushes, fonts and regions of the drawing interface. A create
 * function checks its input, fills a heap object and works out its Qt counterpart once, so drawing
 * need not translate it again; the caller owns the result until DeleteObject. Stock objects are
 * made on first request and flagged so that DeleteObject refuses them. Regions collect added areas
 * and unite them only when read.
 */
#include "platform/gdi/GdiObjects.h"

#include "platform/gdi/GdiFonts.h"
#include "platform/gdi/GdiPainting.h"
#include "platform/gdi/GdiSurface.h"

#include <algorithm>
#include <atomic>

namespace Gdi {

namespace {

// Call this last: QtPen reads the style, width, brush, pattern and dashes, and a field changed
// afterwards does not reach Painting. A dash pattern changes the Qt style from SolidLine, so
// dashed pens do not count as solid, nor do hatched or null ones.
void SetPainting(TPenObject &pen)
{
  pen.Painting = QtPen(pen);
  pen.PaintsSolid = pen.Painting.style() == Qt::SolidLine && pen.Painting.brush().style() == Qt::SolidPattern;
}

void SetPainting(TBrushObject &brush)
{
  brush.Painting = QtBrush(brush);
  brush.PaintsSolid = brush.Painting.style() == Qt::SolidPattern;
}

std::uint64_t NextObjectSerial()
{
  // Only uniqueness matters, not order against other memory, so relaxed ordering is enough. The
  // first serial is 1, which leaves 0 free to mean no object.
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

TGdiObject::TGdiObject() : Serial(NextObjectSerial()) {}

TGdiObject::~TGdiObject() = default;

HPEN CreatePen(std::uint32_t style, std::int32_t width, COLORREF color)
{
  auto *pen = new TPenObject;
  // Only the base style is kept: end cap, join and type bits passed in are dropped. A negative
  // width becomes 0, which CosmeticPen draws one pixel wide.
  pen->Style = (style & PS_STYLE_MASK) | PS_COSMETIC;
  pen->Width = std::max(width, 0);
  pen->Brush = {BS_SOLID, color, 0};
  SetPainting(*pen);
  return pen;
}

HPEN ExtCreatePen(std::uint32_t style, std::uint32_t width, const LOGBRUSH &brush, std::uint32_t dashCount,
                  const std::uint32_t *dashes)
{
  const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  if (!geometric && (width != 1 || brush.lbStyle != BS_SOLID))
    return nullptr;
  const bool userStyle = (style & PS_STYLE_MASK) == PS_USERSTYLE;
  if (userStyle && (dashCount == 0 || dashCount > 16 || !dashes))
    return nullptr;
  auto *pen = new TPenObject;
  pen->Style = style;
  // Capped at the largest signed value, so a huge width does not turn negative.
  pen->Width = static_cast<std::int32_t>(std::min<std::uint32_t>(width, 0x7FFFFFFF));
  pen->Brush = brush;
  // For a pattern the hatch field holds a bitmap handle. The image is stored in the pen, and
  // painting uses that copy rather than the handle.
  if (brush.lbStyle == BS_PATTERN) {
    const QImage *pattern = BitmapImage(static_cast<HBITMAP>(brush.lbHatch));
    if (!pattern) {
      delete pen;
      return nullptr;
    }
    pen->Pattern = *pattern;
  }
  if (userStyle)
    pen->UserDashes.assign(dashes, dashes + dashCount);
  SetPainting(*pen);
  return pen;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH &brush)
{
  auto *object = new TBrushObject;
  object->Brush = brush;
  if (brush.lbStyle == BS_PATTERN) {
    const QImage *pattern = BitmapImage(static_cast<HBITMAP>(brush.lbHatch));
    if (!pattern) {
      delete object;
      return nullptr;
    }
    object->Pattern = *pattern;
  }
  SetPainting(*object);
  return object;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
  return CreateBrushIndirect({BS_SOLID, color, 0});
}

HFONT CreateFontIndirectW(const LOGFONTW &font)
{
  auto *object = new TFontObject;
  object->Log = font;
  object->Font = QFontFor(font);
  return object;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
  // A QRect made from two points includes its second point, hence the 1 taken off: edges 10 and 20
  // cover columns 10 to 19. Equal edges give an empty region.
  auto *region = new TRegionObject;
  region->SetRegion(QRegion(QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                                  QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1))));
  return region;
}

// Folds the pending areas into the region on reading, so the first call after UniteLater does the
// work and later ones return at once. The reference shows later changes to the region and dies
// with the object.
const QRegion &TRegionObject::Region()
{
  if (!FPending.empty()) {
    // The smallest pending areas are the latest: united from there up.
    QRegion pending = std::move(FPending.back().Area);
    FPending.pop_back();
    while (!FPending.empty()) {
      pending = FPending.back().Area.united(pending);
      FPending.pop_back();
    }
    FRegion = FRegion.united(pending);
  }
  return FRegion;
}

void TRegionObject::SetRegion(QRegion region)
{
  // The new region replaces the whole content, so areas still waiting must not be added to it
  // later.
  FPending.clear();
  FRegion = std::move(region);
}

void TRegionObject::UniteLater(QRegion area)
{
  if (area.isEmpty())
    return;
  // Levels fall strictly towards the back, like binary digits. Adding A, B, C, D: A waits at level
  // 0; B joins it as AB at level 1; C waits at level 0; D joins C at level 1, and that joins AB at
  // level 2, leaving one entry.
  int level = 0;
  while (!FPending.empty() && FPending.back().Level == level) {
    area = FPending.back().Area.united(area);
    FPending.pop_back();
    ++level;
  }
  FPending.push_back({std::move(area), level});
}

bool DeleteObject(HGDIOBJ object)
{
  if (!object || object->Stock)
    return false;
  delete object;
  return true;
}

namespace {

template <typename T>
T *MakeStock(T *object)
{
  object->Stock = true;
  return object;
}

} // namespace

// The first call makes all of these objects, whichever index is asked for, and they last until the
// process ends. Every later call returns the same pointers; an unlisted index gives nullptr.
HGDIOBJ GetStockObject(int index)
{
  static TBrushObject *const whiteBrush = MakeStock(CreateSolidBrush(RGB(255, 255, 255)));
  static TBrushObject *const blackBrush = MakeStock(CreateSolidBrush(0));
  static TBrushObject *const nullBrush = MakeStock(CreateBrushIndirect({BS_NULL, 0, 0}));
  static TPenObject *const whitePen = MakeStock(static_cast<TPenObject *>(CreatePen(PS_SOLID, 1, RGB(255, 255, 255))));
  static TPenObject *const blackPen = MakeStock(static_cast<TPenObject *>(CreatePen(PS_SOLID, 1, 0)));
  static TPenObject *const nullPen = MakeStock(static_cast<TPenObject *>(CreatePen(PS_NULL, 1, 0)));
  static TFontObject *const systemFont = MakeStock(static_cast<TFontObject *>(CreateFontIndirectW(LOGFONTW{})));
  switch (index) {
  case WHITE_BRUSH: return whiteBrush;
  case BLACK_BRUSH: return blackBrush;
  case NULL_BRUSH: return nullBrush;
  case WHITE_PEN: return whitePen;
  case BLACK_PEN: return blackPen;
  case NULL_PEN: return nullPen;
  case SYSTEM_FONT: return systemFont;
  default: return nullptr;
  }
}

const QImage *BitmapImage(HBITMAP bitmap)
{
  // Hatch indices share the field with bitmap handles; no surface lives in the first page.
  if (bitmap < 0x10000)
    return nullptr;
  // The handle is the surface's address as BitmapHandle made it, so the surface must still exist.
  // The image stays the surface's own: callers copy it and do not free it.
  auto *surface = reinterpret_cast<TSurface *>(bitmap);
  surface->End();
  const QImage *image = surface->Image();
  return image && !image->isNull() ? image : nullptr;
}

HBITMAP BitmapHandle(TSurface *surface)
{
  return reinterpret_cast<HBITMAP>(surface);
}

} // namespace Gdi
