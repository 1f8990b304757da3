/*
 * Keeps the settings of a pen, a brush and a font as plain values. Most setters go through Store,
 * which raises FChanged only when a value really differs, so setting the same value again costs
 * nothing. Reset and the assignments from platform pens and brushes raise the flag in any case.
 * The constructors clear it at the end, so a new object counts as unchanged.
 */
#include "gis/render/GisGdiState.h"

#include "gis/core/GisColors.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/PenAndBrush.h"

namespace {

// The platform's pen styles keep their numbering as style codes.
int PenStyleCode(TPenStyle style)
{
  return static_cast<int>(style);
}

template <typename T>
void Store(T &field, const T &value, bool &changed)
{
  // An equal value leaves the flag as it is; it is not cleared, so an earlier change is not lost.
  if (field == value)
    return;
  field = value;
  changed = true;
}

} // namespace

// Pen ---------------------------------------------------------------------------------------------

TGIS_Pen::TGIS_Pen()
{
  Reset();
  // Reset has just raised the flag, so it has to be cleared after that call.
  FChanged = false;
  FExSelected = false;
}

void TGIS_Pen::Reset()
{
  FColor = clBlack;
  FWidth = 1;
  FStyle = PenStyleCode(psSolid);
  FMode = pmCopy;
  FEndCap = 0;
  FJoin = 0;
  // The log brush takes its colour from FColor, so this must follow the assignment of the colour.
  FLogBrush = ResetLogBrush();
  FChanged = true;
}

// Goes through the setters, so copying a pen with equal settings does not raise the flag, unlike
// the assignment from a TPen below.
void TGIS_Pen::Assign(const TGIS_Pen &source)
{
  SetColor(source.FColor);
  SetWidth(source.FWidth);
  SetStyle(static_cast<TPenStyle>(source.FStyle));
  SetMode(source.FMode);
  SetEndCap(source.FEndCap);
  SetLogBrush(source.FLogBrush);
  Store(FJoin, 0, FChanged);
}

void TGIS_Pen::Assign(const TPen &source)
{
  Reset();
  FColor = source.Color;
  FWidth = source.Width;
  FStyle = PenStyleCode(source.Style);
  FMode = source.Mode;
  FEndCap = 0;
  FJoin = 0;
  FLogBrush = {0, source.Color, 0};
  FChanged = true;
}

TGIS_LogBrush TGIS_Pen::ResetLogBrush() const
{
  return {0, FColor, 0};
}

void TGIS_Pen::SetColor(TColor value)
{
  Store(FColor, value, FChanged);
  // The colour is held twice, in the pen and in its log brush, and both must change together.
  Store(FLogBrush.color, value, FChanged);
}

void TGIS_Pen::SetWidth(int value)
{
  Store(FWidth, value, FChanged);
}

void TGIS_Pen::SetStyle(TPenStyle value)
{
  Store(FStyle, PenStyleCode(value), FChanged);
}

void TGIS_Pen::SetMode(TPenMode value)
{
  Store(FMode, value, FChanged);
}

void TGIS_Pen::SetEndCap(int value)
{
  Store(FEndCap, value, FChanged);
}

void TGIS_Pen::SetLogBrush(const TGIS_LogBrush &value)
{
  Store(FLogBrush, value, FChanged);
  // Brings the pen's own colour in line with the new log brush.
  SetColor(value.color);
}

// Brush -------------------------------------------------------------------------------------------

TGIS_Brush::TGIS_Brush()
{
  Reset();
  FChanged = false;
}

void TGIS_Brush::Reset()
{
  FColor = clWhite;
  FStyle = 0;
  FHatch = 0;
  FChanged = true;
}

void TGIS_Brush::Assign(const TGIS_Brush &source)
{
  Reset();
  SetColor(source.FColor);
  // A bitmap has to be recognised by the inner code 3. Style() would pass that code on as an
  // ordinary brush style, and the handle would be lost.
  if (source.FStyle == 3)
    SetHbitmap(source.FHatch);
  else
    SetStyle(source.Style());
}

void TGIS_Brush::Assign(const TBrush &source)
{
  Reset();
  SetColor(source.Color);
  if (source.Bitmap)
    SetBitmap(source.Bitmap);
  else
    SetStyle(source.Style);
}

// Only the handle is stored, not a copy of the bitmap, so the bitmap must live as long as the
// brush is used with it.
void TGIS_Brush::SetHbitmap(HBITMAP handle)
{
  Store(FStyle, 3, FChanged);
  Store(FHatch, handle, FChanged);
}

void TGIS_Brush::SetColor(TColor value)
{
  Store(FColor, value, FChanged);
}

// The inner code 2 stands for all hatches, and FHatch tells which one; adding 2 undoes the
// subtraction in SetStyle.
TBrushStyle TGIS_Brush::Style() const
{
  if (FStyle == 2)
    return static_cast<TBrushStyle>(FHatch + 2);
  return static_cast<TBrushStyle>(FStyle);
}

void TGIS_Brush::SetStyle(TBrushStyle value)
{
  switch (value) {
  case bsSolid:
  case bsClear:
    Store(FStyle, static_cast<int>(value), FChanged);
    // Clears a handle or hatch number left from before, so FHatch has a meaning only with the
    // codes 2 and 3.
    Store(FHatch, HBITMAP{0}, FChanged);
    break;
  default:
    Store(FStyle, 2, FChanged);
    // The hatches follow solid and clear in TBrushStyle, while GDI counts them from 0:
    // bsHorizontal is 2 and becomes 0.
    Store(FHatch, static_cast<HBITMAP>(value - 2), FChanged);
    break;
  }
}

void TGIS_Brush::SetBitmap(TBitmap *bitmap)
{
  // A null bitmap leaves the brush as it is.
  if (bitmap)
    SetHbitmap(bitmap->Handle());
}

// Font --------------------------------------------------------------------------------------------

TGIS_Font::TGIS_Font(int pixelsPerInch)
    : FName(QStringLiteral("MS Sans Serif")), FPixelsPerInch(pixelsPerInch > 0 ? pixelsPerInch : 96),
      FVcl(std::make_unique<TFont>())
{
  // Heights are negative, which in GDI means the character height without internal leading. Size 8
  // at 96 pixels per inch gives 8 * 96 / 72 = 10.67, rounded to -11.
  FHeight = -MulDiv(8, FPixelsPerInch, 72);
  FChanged = false;
}

TGIS_Font::~TGIS_Font() = default;

void TGIS_Font::Reset()
{
  FName = QStringLiteral("MS Sans Serif");
  FCharset = 1;
  FColor = clWindowText;
  FOrientation = 0;
  FStyle = fsBold;
  FPitch = fpDefault;
  FChanged = true;
}

void TGIS_Font::Assign(const TGIS_Font &source)
{
  SetName(source.FName);
  // The size is passed on in points, not the height in pixels, so this font keeps its own
  // resolution: a height of -11 at 96 per inch is size 8, which becomes -16 at 144.
  SetSize(source.Size());
  SetCharset(source.FCharset);
  SetColor(GisNonZeroColor(source.FColor));
  SetPitch(source.FPitch);
  SetStyle(source.FStyle);
  SetOrientation(source.FOrientation);
}

void TGIS_Font::Assign(const TFont &source)
{
  SetName(source.Name());
  SetSize(source.Size());
  SetCharset(source.Charset());
  SetColor(GisNonZeroColor(source.Color()));
  SetPitch(source.Pitch());
  SetStyle(source.Style());
  SetOrientation(source.Orientation());
}

void TGIS_Font::SaveState() {}

bool TGIS_Font::IsStateChanged() const
{
  return false;
}

void TGIS_Font::SetName(const TFontName &value)
{
  // An empty name is ignored and the former one stays.
  if (value.isEmpty())
    return;
  Store(FName, value, FChanged);
}

void TGIS_Font::SetCharset(TFontCharset value)
{
  Store(FCharset, value, FChanged);
}

void TGIS_Font::SetColor(TColor value)
{
  // The flag is left alone, because TextOut and TextInRect take the text colour from the brush and
  // not from the font object.
  FColor = value;
}

void TGIS_Font::SetOrientation(int value)
{
  Store(FOrientation, value, FChanged);
}

void TGIS_Font::SetStyle(TFontStyles value)
{
  Store(FStyle, value, FChanged);
}

void TGIS_Font::SetPitch(TFontPitch value)
{
  Store(FPitch, value, FChanged);
}

int TGIS_Font::Size() const
{
  // The inverse of SetSize: a height of -11 at 96 per inch gives 8.25, rounded to 8.
  return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TGIS_Font::SetSize(int value)
{
  SetHeight(-MulDiv(value, FPixelsPerInch, 72));
}

void TGIS_Font::SetHeight(int value)
{
  Store(FHeight, value, FChanged);
}

void TGIS_Font::SetPixelsPerInch(int value)
{
  // The size must be read before the resolution changes, because Size() divides by it. The height
  // is then worked out anew, so the text keeps its size in points.
  const int points = Size();
  Store(FPixelsPerInch, value > 0 ? value : 96, FChanged);
  SetSize(points);
}

// The settings are copied into the same TFont on each call. The font object owns it, so callers
// must not delete it, and changes they make to it do not come back and are overwritten by the next
// call.
TFont *TGIS_Font::Vcl()
{
  FVcl->SetName(FName);
  FVcl->SetPixelsPerInch(FPixelsPerInch);
  FVcl->SetHeight(FHeight);
  FVcl->SetCharset(FCharset);
  FVcl->SetColor(FColor);
  FVcl->SetPitch(FPitch);
  FVcl->SetStyle(FStyle);
  FVcl->SetOrientation(FOrientation);
  return FVcl.get();
}
