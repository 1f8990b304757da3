#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRegion>

#include <cstdint>
#include <vector>

// The drawing objects of the platform's drawing interface: pens, brushes, fonts and regions. A
// device context takes a copy of what is selected into it, so deleting an object never leaves a
// device context pointing at freed memory.

namespace Gdi {

struct TGdiObject
{
  TGdiObject();
  virtual ~TGdiObject();
  // Stock objects are never freed by DeleteObject.
  bool Stock = false;
  // Tells objects apart for as long as the process runs (never 0): a copy keeps the serial of what
  // it copies, so a device context can tell that what it holds is still what the painter was given,
  // where an address could be reused by an object made after the first was freed.
  std::uint64_t Serial;
};

struct TPenObject : TGdiObject
{
  // The whole style word: style, end cap, join and type (cosmetic or geometric).
  std::uint32_t Style = PS_SOLID;
  std::int32_t Width = 1;
  // Colour, and for geometric pens the brush that paints wide lines.
  LOGBRUSH Brush = {BS_SOLID, 0, 0};
  QImage Pattern;
  // On and off lengths of a user-styled pen, in pixels.
  std::vector<std::uint32_t> UserDashes;
  // The Qt pen drawing as this pen does, made once with the pen.
  QPen Painting;
  // Whether it strokes solid lines of one colour, which no background mode changes.
  bool PaintsSolid = false;

  std::uint32_t BaseStyle() const { return Style & PS_STYLE_MASK; }
  bool Geometric() const { return (Style & PS_TYPE_MASK) == PS_GEOMETRIC; }
  bool Null() const { return BaseStyle() == PS_NULL; }
};

struct TBrushObject : TGdiObject
{
  LOGBRUSH Brush = {BS_SOLID, 0, 0};
  QImage Pattern;
  // The Qt brush filling as this brush does, made once with the brush.
  QBrush Painting;
  // Whether it fills with one colour, which no background mode changes.
  bool PaintsSolid = false;
};

struct TFontObject : TGdiObject
{
  LOGFONTW Log;
  QFont Font;
};

struct TRegionObject : TGdiObject
{
  // The region, with the areas added by UniteLater folded in first.
  const QRegion &Region();
  void SetRegion(QRegion region);
  // Adds an area to the region. Pending areas are united like the digits of a binary counter
  // (two of one size become one of the next), so that adding n shapes' areas one by one costs
  // n log n rather than the n squared of uniting each with an ever larger region.
  void UniteLater(QRegion area);

private:
  struct TPendingArea
  {
    QRegion Area;
    int Level;
  };
  QRegion FRegion;
  std::vector<TPendingArea> FPending;
};

// A cosmetic pen; styles 1 to 4 dash only at a width of 1 or less, wider pens draw solid.
HPEN CreatePen(std::uint32_t style, std::int32_t width, COLORREF color);
// A pen of the full style word. A geometric pen paints with the brush (solid, hatched or a
// pattern); PS_USERSTYLE takes the dash lengths (at most 16), other styles ignore them. A cosmetic
// pen must have width 1 and a solid brush, or it is not made (nullptr).
HPEN ExtCreatePen(std::uint32_t style, std::uint32_t width, const LOGBRUSH &brush, std::uint32_t dashCount,
                  const std::uint32_t *dashes);
// A brush; a pattern brush copies the bitmap the handle names, and is not made for a handle that names none.
HBRUSH CreateBrushIndirect(const LOGBRUSH &brush);
HBRUSH CreateSolidBrush(COLORREF color);
// The face is looked up through the font substitution table; the character set is kept as asked
// (EnumFontCharsets tells which sets a face offers).
HFONT CreateFontIndirectW(const LOGFONTW &font);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// Frees the object; stock objects and nullptr are refused (false).
bool DeleteObject(HGDIOBJ object);

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
HGDIOBJ GetStockObject(int index);

// The image a bitmap handle names, or nullptr for 0 and for hatch indices.
const QImage *BitmapImage(HBITMAP bitmap);
HBITMAP BitmapHandle(TSurface *surface);

} // namespace Gdi
