/*
 * Supplies what the drawing back ends share: sizes taken from the virtual ClipRect, access to the
 * optional bitmap, and the pen and brush setup that works through the virtual Pen and Brush.
 */
#include "gis/render/GisGdi.h"

#include "platform/vcl/Bitmap.h"

namespace {

// These match the Windows BS_ brush styles, so they must not be renumbered.
constexpr std::uint32_t LogBrushSolid = 0;
constexpr std::uint32_t LogBrushNull = 1;
constexpr std::uint32_t LogBrushHatched = 2;
constexpr std::uint32_t LogBrushPattern = 3;

} // namespace

TGIS_GDI::TGIS_GDI() = default;

TGIS_GDI::~TGIS_GDI() = default;

int TGIS_GDI::Width()
{
  // An empty clip such as 0, 0, 0, 0 gives a width of 1, not 0.
  const TRect clip = ClipRect();
  return clip.Right - clip.Left + 1;
}

int TGIS_GDI::Height()
{
  const TRect clip = ClipRect();
  return clip.Bottom - clip.Top + 1;
}

int TGIS_GDI::BitmapWidth() const
{
  return FBitmap ? FBitmap->Width() : 0;
}

void TGIS_GDI::SetBitmapWidth(int value)
{
  if (FBitmap)
    FBitmap->SetWidth(value);
}

int TGIS_GDI::BitmapHeight() const
{
  return FBitmap ? FBitmap->Height() : 0;
}

void TGIS_GDI::SetBitmapHeight(int value)
{
  if (FBitmap)
    FBitmap->SetHeight(value);
}

TObject *TGIS_GDI::InternalBitmap() const
{
  return FBitmap;
}

TBitmap *TGIS_GDI::VclBitmap() const
{
  return FBitmap;
}

void TGIS_GDI::ApplyLinePen(TColor color, TPenStyle style, TBitmap *bitmap, TBrushStyle pattern, int width, int endCap)
{
  TGIS_Pen *pen = Pen();
  pen->SetStyle(style);
  TGIS_LogBrush brush;
  if (bitmap) {
    // The type is set first, so that the handle read next belongs to the device-dependent bitmap.
    // A bitmap takes precedence over the pattern.
    bitmap->SetHandleType(bmDDB);
    brush = {LogBrushPattern, color, bitmap->Handle()};
  } else if (pattern == bsSolid) {
    brush = {LogBrushSolid, color, 0};
  } else if (pattern == bsClear) {
    brush = {LogBrushNull, color, 0};
  } else {
    // Hatch numbers start at 0 after the solid and clear styles, so a pattern value of 2 becomes
    // hatch 0.
    brush = {LogBrushHatched, color, static_cast<HBITMAP>(pattern - 2)};
  }
  pen->SetLogBrush(brush);
  pen->SetWidth(width);
  pen->SetColor(color);
  pen->SetEndCap(endCap);
  // Must come last to override the style set above; a Windows pen of width 0 would still draw a
  // one-pixel line.
  if (width == 0)
    pen->SetStyle(psClear);
}

void TGIS_GDI::ApplySymbolLinePen(TColor color, int width, int size)
{
  TGIS_Pen *pen = Pen();
  pen->SetStyle(psSolid);
  pen->SetLogBrush({LogBrushSolid, color, 0});
  pen->SetWidth(width);
  pen->SetColor(color);
  pen->SetEndCap(static_cast<int>(PS_ENDCAP_FLAT));
  // The symbol's size decides here, not the width: width 0 with a nonzero size keeps the solid
  // style.
  if (size == 0)
    pen->SetStyle(psClear);
}

void TGIS_GDI::ApplyFillBrush(TColor color, TBitmap *bitmap, TBrushStyle pattern)
{
  TGIS_Brush *brush = Brush();
  if (bitmap) {
    bitmap->SetHandleType(bmDDB);
    brush->SetBitmap(bitmap);
  } else {
    brush->SetStyle(pattern);
  }
  brush->SetColor(color);
}
