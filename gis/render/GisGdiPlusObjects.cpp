/*
 * Turns pen, brush and font state into GDI+ objects and keeps each one until FChanged, or for the
 * font a changed factor, calls for a new one. The plain and the log-brush pen share the single
 * FPen, and FExSelected tells which of the two made it, so switching between them rebuilds it.
 * Returned pointers stay owned by these classes and are dead after the next rebuild, so callers
 * use them at once and do not keep them. A null result means there is nothing to draw with.
 */
#include "gis/render/GisGdiPlusObjects.h"

#include "gis/core/GisColors.h"
#include "gis/render/GisGdipObjects.h"
#include "platform/rtl/Math.h"

namespace {

constexpr int PenClear = 5;
constexpr int PenDot = 2;

// Dash styles of the platform's pen codes 1 to 4.
TGIS_GdipDashStyle DashStyleOf(int style)
{
  switch (style) {
  case 1: return gisGdipDashStyleDash;
  case 2: return gisGdipDashStyleDot;
  case 3: return gisGdipDashStyleDashDot;
  case 4: return gisGdipDashStyleDashDotDot;
  default: return gisGdipDashStyleSolid;
  }
}

TGIS_GdipLineJoin LineJoinOf(int join)
{
  switch (join) {
  case 0x1000: return gisGdipLineJoinBevel;
  case 0x2000: return gisGdipLineJoinMiter;
  default: return gisGdipLineJoinRound;
  }
}

// Code 0 and unlisted codes give a round cap, just as LineJoinOf falls back to a round join.
int LineCapOf(int cap)
{
  switch (cap) {
  case 0x100: return GdiPlus::LineCapSquare;
  case 0x200: return GdiPlus::LineCapFlat;
  case 0xF00: return GdiPlus::LineCapAnchorMask;
  default: return GdiPlus::LineCapRound;
  }
}

// A one-pixel dotted pen: 2 on, 3 off.
constexpr float PlusDotDashes[] = {2, 3};

// The bits follow the GDI+ font style values, so bold with underline gives 1 + 4 = 5.
int StyleBits(TFontStyles style)
{
  return (style.testFlag(fsBold) ? 1 : 0) | (style.testFlag(fsItalic) ? 2 : 0) |
         (style.testFlag(fsUnderline) ? 4 : 0) | (style.testFlag(fsStrikeOut) ? 8 : 0);
}

} // namespace

// Pen ---------------------------------------------------------------------------------------------

TGIS_PenPlus::TGIS_PenPlus() = default;

TGIS_PenPlus::~TGIS_PenPlus() = default;

void TGIS_PenPlus::Finish(TGIS_GdipPen *pen)
{
  // Other styles keep the solid line a new pen starts with.
  if (FStyle > 0 && FStyle < PenClear)
    pen->SetDashStyle(DashStyleOf(FStyle));
  // Must come after SetDashStyle: a custom pattern replaces the dash style, and setting the style
  // afterwards would discard the pattern.
  if (FStyle == PenDot && FWidth <= 1)
    pen->SetDashPattern(PlusDotDashes);
  pen->SetLineJoin(LineJoinOf(FJoin));
  pen->SetEndCap(LineCapOf(FEndCap));
  pen->SetStartCap(LineCapOf(FEndCap));
}

TGIS_GdipPen *TGIS_PenPlus::SelectPen()
{
  if (FStyle == PenClear || FWidth == 0) {
    FPen.reset();
    return nullptr;
  }
  // FExSelected means the cached pen came from SelectPenEx and may paint with a hatch or texture,
  // so it cannot be reused here even if nothing else changed.
  if (!FPen || FChanged || FExSelected) {
    FPaint.reset();
    FPen = std::make_unique<TGIS_GdipPen>(GisNonZeroColor(FColor), static_cast<float>(FWidth));
    Finish(FPen.get());
    FLogBrush = ResetLogBrush();
  }
  FChanged = false;
  FExSelected = false;
  return FPen.get();
}

TGIS_GdipPen *TGIS_PenPlus::SelectPenEx()
{
  if (FStyle == PenClear || FWidth == 0) {
    FPen.reset();
    return nullptr;
  }
  // The mirror of the test in SelectPen: a pen made there does not serve here. A null log brush
  // leaves FPen empty, so this block runs again on the next call.
  if (!FPen || FChanged || !FExSelected) {
    FPen.reset();
    FPaint.reset();
    const float width = static_cast<float>(FWidth);
    switch (FLogBrush.style) {
    case 1: break; // a null log brush: no pen
    // The hatch field has two meanings: a bitmap handle for style 3 and a hatch style number for
    // style 2.
    case 3: {
      TGIS_GdipBitmap pattern(FLogBrush.hatch, nullptr);
      FPaint = std::make_unique<TGIS_GdipTextureBrush>(&pattern);
      FPen = std::make_unique<TGIS_GdipPen>(FPaint.get(), width);
      break;
    }
    case 2:
      FPaint = std::make_unique<TGIS_GdipHatchBrush>(static_cast<TGIS_GdipHatchStyle>(FLogBrush.hatch),
                                                     GisNonZeroColor(FColor), clWhite);
      FPen = std::make_unique<TGIS_GdipPen>(FPaint.get(), width);
      break;
    default: FPen = std::make_unique<TGIS_GdipPen>(GisNonZeroColor(FLogBrush.color), width); break;
    }
    if (FPen)
      Finish(FPen.get());
  }
  FChanged = false;
  FExSelected = true;
  return FPen.get();
}

// Brush -------------------------------------------------------------------------------------------

TGIS_BrushPlus::TGIS_BrushPlus() = default;

TGIS_BrushPlus::~TGIS_BrushPlus() = default;

TGIS_GdipBrush *TGIS_BrushPlus::SelectBrush()
{
  if (FStyle == 1) {
    FBrush.reset();
    return nullptr;
  }
  // The clear style dropped FBrush above, so leaving that style rebuilds the brush here even when
  // FChanged is not set.
  if (!FBrush || FChanged) {
    switch (FStyle) {
    case 2:
      FBrush = std::make_unique<TGIS_GdipHatchBrush>(static_cast<TGIS_GdipHatchStyle>(FHatch),
                                                     GisNonZeroColor(FColor), clWhite);
      break;
    case 3: {
      TGIS_GdipBitmap pattern(FHatch, nullptr);
      FBrush = std::make_unique<TGIS_GdipTextureBrush>(&pattern);
      break;
    }
    default: FBrush = std::make_unique<TGIS_GdipSolidBrush>(FColor); break;
    }
  }
  FChanged = false;
  return FBrush.get();
}

// Font --------------------------------------------------------------------------------------------

TGIS_FontPlus::TGIS_FontPlus(int pixelsPerInch) : TGIS_Font(pixelsPerInch)
{
  // The qualified name calls this class's own version, recording the starting values as the state
  // to compare with.
  TGIS_FontPlus::SaveState();
}

TGIS_FontPlus::~TGIS_FontPlus() = default;

void TGIS_FontPlus::SaveState()
{
  st_Name = FName;
  st_Style = FStyle;
  st_Height = FHeight;
  st_Orientation = FOrientation;
  st_PixelsPerInch = FPixelsPerInch;
  st_Charset = FCharset;
}

bool TGIS_FontPlus::IsStateChanged() const
{
  return st_Name != FName || st_Style != FStyle || st_Height != FHeight || st_Orientation != FOrientation ||
         st_PixelsPerInch != FPixelsPerInch || st_Charset != FCharset;
}

// FChanged alone does not force a rebuild: a property set and then set back compares equal in
// IsStateChanged, and the font is kept.
TGIS_GdipFont *TGIS_FontPlus::SelectFont(float factor)
{
  // A changed factor (the device's resolution) also makes the font anew.
  if (FFont && !(FChanged && IsStateChanged()) && factor == st_Factor)
    return FFont.get();
  SaveState();
  st_Factor = factor;
  // Negative heights are character heights in pixels, so the sign is turned: -16 at 96 pixels per
  // inch gives 12 points, and a factor of 2 makes it 24.
  const float points = static_cast<float>(-MulDiv(FHeight, 72, FPixelsPerInch)) * factor;
  FFont = std::make_unique<TGIS_GdipFont>(FName, points, StyleBits(FStyle), gisGdipUnitPoint);
  if (FFont->LastResult() == GdiPlus::FontStyleNotFound && FFont->FontFamily()) {
    TGIS_GdipFontFamily *family = FFont->FontFamily();
    for (const TFontStyles fallback : {TFontStyles(), TFontStyles(fsBold), TFontStyles(fsItalic)})
      if (family->IsStyleAvailable(StyleBits(fallback))) {
        // The substitute is stored and saved again so that FStyle and st_Style agree; otherwise
        // the next raised FChanged would find a difference and rebuild the font for nothing.
        // Underline and strikeout are dropped with the original style.
        SetStyle(fallback);
        SaveState();
        FFont = std::make_unique<TGIS_GdipFont>(FName, points, StyleBits(fallback), gisGdipUnitPoint);
        break;
      }
  }
  FChanged = false;
  return FFont.get();
}
