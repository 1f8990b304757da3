/*
 * Pens, brushes and fonts are made lazily: setters elsewhere only change fields and flags, and the
 * handle is settled when a Select method is called with a device context. The pen keeps its two
 * latest handles with the arguments they were made from, the brush keeps one handle guarded by its
 * change flag, and the font also compares a snapshot of its state. Raster mode and text colour
 * belong to the device context rather than to a handle, so they are set again on each selection
 * into one. The objects own their handles and free them when replaced or destroyed.
 */
#include "gis/render/GisGdi32Objects.h"

#include "gis/core/GisColors.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiFonts.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

// The platform's fixed table from pen modes to raster modes, in the order of TPenMode.
constexpr int PenModeRop2[] = {
    R2_BLACK,     R2_WHITE,      R2_NOP,       R2_NOT,         R2_COPYPEN,   R2_NOTCOPYPEN,
    R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
    R2_MASKPEN,   R2_NOTMASKPEN, R2_XORPEN,    R2_NOTXORPEN,
};

// A one-pixel dotted extended pen: 2 pixels on, 3 off.
constexpr std::uint32_t DotDashes[] = {2, 3};

} // namespace

int Rop2OfPenMode(TPenMode mode)
{
  // A mode beyond the 16 table entries draws as an ordinary copy pen instead of reading past the
  // table.
  return mode < std::size(PenModeRop2) ? PenModeRop2[mode] : R2_COPYPEN;
}

COLORREF GisColorRef(TColor color)
{
  // The mask clears the top byte, leaving 8 bits each of red, green and blue.
  return static_cast<COLORREF>(ColorToRGB(color)) & 0xFFFFFF;
}

// Pen ---------------------------------------------------------------------------------------------

TGIS_Pen32::~TGIS_Pen32()
{
  Gdi::DeleteObject(FCurrent.Handle);
  Gdi::DeleteObject(FPrevious.Handle);
}

bool TGIS_Pen32::SameRecipe(const TRecipe &a, const TRecipe &b)
{
  return a.Extended == b.Extended && a.Style == b.Style && a.Width == b.Width && a.Brush.lbStyle == b.Brush.lbStyle &&
         a.Brush.lbColor == b.Brush.lbColor && a.Brush.lbHatch == b.Brush.lbHatch;
}

HPEN TGIS_Pen32::Make(const TRecipe &recipe)
{
  if (!recipe.Extended)
    return Gdi::CreatePen(recipe.Style, recipe.Width, recipe.Brush.lbColor);
  // Only a user-style pen may carry a dash array; the other styles get a count of 0 and no array.
  const bool userDots = (recipe.Style & PS_STYLE_MASK) == PS_USERSTYLE;
  // The clamp comes before the unsigned cast, since a width of -1 would otherwise become
  // 4294967295.
  return Gdi::ExtCreatePen(recipe.Style, static_cast<std::uint32_t>(std::max(recipe.Width, 0)), recipe.Brush,
                           userDots ? static_cast<std::uint32_t>(std::size(DotDashes)) : 0,
                           userDots ? DotDashes : nullptr);
}

void TGIS_Pen32::SelectMade(HDC dc, const TRecipe &recipe)
{
  // A pattern pen copies its bitmap when made, and the bitmap may have been drawn on since.
  const bool reusable = recipe.Brush.lbStyle != BS_PATTERN;
  // With colours A, B, A the third call swaps the two slots and makes nothing; a following C then
  // frees B and keeps A as the previous pen. If making a pen fails, both slots stay untouched.
  if (!(FCurrent.Handle && reusable && SameRecipe(FCurrent.Recipe, recipe))) {
    if (FPrevious.Handle && reusable && SameRecipe(FPrevious.Recipe, recipe)) {
      std::swap(FCurrent, FPrevious);
    } else if (HPEN made = Make(recipe)) {
      Gdi::DeleteObject(FPrevious.Handle);
      FPrevious = FCurrent;
      FCurrent = {made, recipe};
    }
  }
  SelectCurrent(dc);
}

void TGIS_Pen32::SelectCurrent(HDC dc)
{
  if (FCurrent.Handle)
    Gdi::SelectObject(dc, FCurrent.Handle);
  // The mode is not part of the recipe, so switching to not-xor for a rubber band and back can
  // keep the same handle.
  Gdi::SetROP2(dc, Rop2OfPenMode(FMode));
}

HPEN TGIS_Pen32::SelectPen(HDC dc)
{
  // FExSelected forces a new choice after SelectPenEx, because FCurrent may then hold an extended
  // pen although no property changed.
  if (!FCurrent.Handle || FChanged || FExSelected)
    SelectMade(dc, {false, static_cast<std::uint32_t>(FStyle), FWidth,
                    {BS_SOLID, GisColorRef(GisNonZeroColor(FColor)), 0}});
  else
    SelectCurrent(dc);
  FChanged = false;
  FExSelected = false;
  return FCurrent.Handle;
}

HPEN TGIS_Pen32::SelectPenEx(HDC dc)
{
  if (FCurrent.Handle && !FChanged && FExSelected) {
    SelectCurrent(dc);
    return FCurrent.Handle;
  }
  const bool userDots = FStyle == PS_DOT && FWidth <= 1;
  const std::uint32_t style = (userDots ? PS_USERSTYLE : static_cast<std::uint32_t>(FStyle)) |
                              static_cast<std::uint32_t>(FEndCap) | static_cast<std::uint32_t>(FJoin) | PS_GEOMETRIC;
  const LOGBRUSH brush = {FLogBrush.style, GisColorRef(GisNonZeroColor(FLogBrush.color)), FLogBrush.hatch};
  // A null brush or zero width selects a pen that draws nothing. A solid pen of width 1 takes the
  // cheaper plain form, with the same recipe SelectPen would build for that colour, so both can
  // share the handle. The rest, such as a dotted pen of width 1 or a hatched one of width 5,
  // becomes geometric.
  if (FLogBrush.style == BS_NULL || FWidth == 0)
    SelectMade(dc, {false, PS_NULL, 1, {BS_SOLID, 0, 0}});
  else if (FLogBrush.style == BS_SOLID && FStyle == PS_SOLID && FWidth == 1)
    SelectMade(dc, {false, PS_SOLID, 1, {BS_SOLID, brush.lbColor, 0}});
  else
    SelectMade(dc, {true, style, FWidth, brush});
  FChanged = false;
  FExSelected = true;
  return FCurrent.Handle;
}

// Brush -------------------------------------------------------------------------------------------

TGIS_Brush32::~TGIS_Brush32()
{
  Gdi::DeleteObject(FHandle);
}

HBRUSH TGIS_Brush32::SelectBrush(HDC dc)
{
  if (!FHandle || FChanged) {
    // Hatch lines are drawn colours and pass GisNonZeroColor; a solid fill may be black.
    const TColor color = FStyle == BS_HATCHED ? GisNonZeroColor(FColor) : FColor;
    if (HBRUSH made = Gdi::CreateBrushIndirect({static_cast<std::uint32_t>(FStyle), GisColorRef(color), FHatch})) {
      // The new brush goes in first, because a brush still selected in a device context cannot be
      // deleted.
      Gdi::SelectObject(dc, made);
      Gdi::DeleteObject(FHandle);
      FHandle = made;
    }
  } else {
    Gdi::SelectObject(dc, FHandle);
  }
  FChanged = false;
  return FHandle;
}

// Font --------------------------------------------------------------------------------------------

TGIS_Font32::TGIS_Font32(int pixelsPerInch) : TGIS_Font(pixelsPerInch)
{
  // The snapshot needs a valid start before the first comparison.
  TGIS_Font32::SaveState();
}

TGIS_Font32::~TGIS_Font32()
{
  Gdi::DeleteObject(FHandle);
}

void TGIS_Font32::SaveState()
{
  st_Name = FName;
  st_Height = FHeight;
  st_Orientation = FOrientation;
  st_Style = FStyle;
  st_CharSet = FCharset;
  st_PixelsPerInch = FPixelsPerInch;
  st_Pitch = FPitch;
}

// Colour is left out on purpose: it is applied at selection and needs no new font.
bool TGIS_Font32::IsStateChanged() const
{
  return st_Name != FName || st_Height != FHeight || st_Orientation != FOrientation || st_Style != FStyle ||
         st_CharSet != FCharset || st_PixelsPerInch != FPixelsPerInch || st_Pitch != FPitch;
}

HFONT TGIS_Font32::SelectFont(HDC dc)
{
  if (!dc)
    return FHandle;
  // A property changed and then set back raises the flag but matches the snapshot, so the existing
  // font is kept.
  if (!FHandle || (FChanged && IsStateChanged())) {
    const QString face = SameText(FName, QStringLiteral("Default")) ? Gdi::DefaultFontFace() : FName;
    // The character set falls back to one the face offers: the last one listed, or the default
    // set for a face that is not installed at all.
    enum_lst.clear();
    for (const std::uint8_t charset : Gdi::EnumFontCharsets(face))
      enum_lst << QString::number(charset);
    if (!enum_lst.contains(QString::number(FCharset)))
      FCharset = enum_lst.isEmpty() ? DEFAULT_CHARSET : static_cast<TFontCharset>(enum_lst.last().toInt());
    // Saved after the character set fallback, which overwrites FCharset; an earlier snapshot would
    // differ from the field and make the font again at the next change.
    SaveState();

    LOGFONTW log;
    log.lfHeight = FHeight;
    log.lfWidth = 0;
    log.lfEscapement = 0;
    log.lfOrientation = 0;
    log.lfWeight = FStyle.testFlag(fsBold) ? FW_BOLD : FW_NORMAL;
    log.lfItalic = FStyle.testFlag(fsItalic);
    log.lfUnderline = FStyle.testFlag(fsUnderline);
    log.lfStrikeOut = FStyle.testFlag(fsStrikeOut);
    log.lfCharSet = FCharset;
    log.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    log.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    // Smoothed edges would mix the text colour with a cache's black ground, and PostCache would
    // copy those non-black mixtures as dark fringes.
    log.lfQuality = NONANTIALIASED_QUALITY;
    log.lfPitchAndFamily = FPitch == fpVariable ? VARIABLE_PITCH : FPitch == fpFixed ? FIXED_PITCH : DEFAULT_PITCH;
    Gdi::SetFaceName(log, face);
    HFONT made = Gdi::CreateFontIndirectW(log);
    Gdi::SelectObject(dc, made);
    Gdi::DeleteObject(FHandle);
    FHandle = made;
  } else {
    Gdi::SelectObject(dc, FHandle);
  }
  Gdi::SetTextColor(dc, GisColorRef(GisNonZeroColor(FColor)));
  FChanged = false;
  return FHandle;
}
