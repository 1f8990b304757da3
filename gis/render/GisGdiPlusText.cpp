/*
 * Measures and draws text on a GDI+ graphics object, as plain strings or as HTML labels.
 * SetTextAlign has to come first, because it creates the string format that holds both alignments
 * and that measuring and drawing read. Plain text borrows FBrush as ink in the font's colour, and
 * turned text is drawn under a temporary transformation. HTML text goes to a TGIS_HtmlLabel, which
 * works on this same canvas.
 */
#include "gis/render/GisGdiPlus.h"

#include "gis/core/GisColors.h"
#include "gis/render/GisGdipGraphics.h"
#include "gis/render/GisHtmlLabel.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <numbers>

namespace {

// These are the values of GDI's TA_BOTTOM, TA_CENTER and TA_RIGHT. The value for centre contains
// the bit for right.
constexpr int TextBottom = 8;
constexpr int TextCentre = 6;
constexpr int TextRight = 2;

TGIS_GdipStringAlignment LineAlignmentOf(int flags)
{
  return (flags & TextBottom) ? gisGdipStringAlignmentFar : gisGdipStringAlignmentNear;
}

TGIS_GdipStringAlignment AlignmentOf(int flags)
{
  // Centre needs both of its bits and must be tested before right: the value 6 would also pass the
  // test for 2.
  if ((flags & TextCentre) == TextCentre)
    return gisGdipStringAlignmentCenter;
  if (flags & TextRight)
    return gisGdipStringAlignmentFar;
  return gisGdipStringAlignmentNear;
}

// The start of a box of the size anchored at the point by the alignment.
int Anchored(int at, int size, TGIS_GdipStringAlignment alignment)
{
  // With the anchor at 100 and a size of 40, the box starts at 80 when centred, at 60 for far and
  // at 100 for near.
  switch (alignment) {
  case gisGdipStringAlignmentCenter: return at - size / 2;
  case gisGdipStringAlignmentFar: return at - size;
  default: return at;
  }
}

} // namespace

int TGIS_GDIPlus::SetTextAlign(int flags)
{
  // A fresh format is made on each call, so nothing of an earlier alignment remains. The result is
  // the flags just passed in, not the previous ones as with the GDI function.
  string_format = std::make_unique<TGIS_GdipStringFormat>(TGIS_GdipStringFormat::GenericTypographic());
  string_format->SetLineAlignment(LineAlignmentOf(flags));
  string_format->SetAlignment(AlignmentOf(flags));
  return flags;
}

int TGIS_GDIPlus::SetHtmlTextAlign(int flags)
{
  return SetTextAlign(flags);
}

bool TGIS_GDIPlus::GetTextMetrics(QChar &breakChar, int &height, int &ascent, bool &trueType)
{
  // The outputs are filled before the font is looked up, so a missing font leaves zeros, and the
  // result is still true.
  breakChar = QLatin1Char(' ');
  trueType = false;
  height = 0;
  ascent = 0;
  TGIS_GdipFont *font = FFont->SelectFont(FAdjustFactor);
  if (!font || !font->Native())
    return true;
  ReleaseHandles();
  height = static_cast<int>(Round(font->GetHeight(FGraphics.get())));
  TGIS_GdipFontFamily *family = font->FontFamily();
  if (family) {
    // Bold is 1 and italic is 2, as in the GDI+ font style; the family's cell sizes are asked for
    // this style.
    const int style = (FFont->Style().testFlag(fsBold) ? 1 : 0) | (FFont->Style().testFlag(fsItalic) ? 2 : 0);
    const int cellAscent = family->GetCellAscent(style);
    const int cellDescent = family->GetCellDescent(style);
    // The cell sizes are in the font's design units, so the pixel height is divided in their
    // proportion: ascent 900 and descent 300 with a height of 20 give 900 * 20 / 1200 = 15. The
    // test before it prevents a division by zero.
    if (cellAscent + cellDescent > 0)
      ascent = cellAscent * height / (cellAscent + cellDescent);
  }
  return true;
}

TSize TGIS_GDIPlus::GetTextExtent(const QString &str)
{
  if (!FGraphics || !string_format)
    return {0, 0};
  TGIS_GdipFont *font = FFont->SelectFont(FAdjustFactor);
  // The measuring flag goes on a separate format, so drawing keeps its own flags. Without the flag
  // GDI+ leaves out spaces at the end, and text put together from measured pieces would move
  // closer.
  TGIS_GdipStringFormat measuring(string_format.get());
  measuring.SetFormatFlags(measuring.FormatFlags() | GdiPlus::StringFormatFlagsMeasureTrailingSpaces);
  ReleaseHandles();
  const TGIS_GdipSizeF size = FGraphics->MeasureString(str, font, &measuring);
  // A failed measurement shows only in the status, so it is checked before the size is used.
  if (FGraphics->GetLastStatus() != GdiPlus::Ok)
    return {0, 0};
  return {static_cast<std::int32_t>(Round(size.Width)), static_cast<std::int32_t>(Round(size.Height))};
}

int TGIS_GDIPlus::TextHeight(const QString &str)
{
  return GetTextExtent(str).cy;
}

int TGIS_GDIPlus::TextWidth(const QString &str)
{
  return GetTextExtent(str).cx;
}

void TGIS_GDIPlus::TextOut(int x, int y, const QString &text)
{
  if (!FGraphics || text.isEmpty())
    return;
  const TSize size = GetTextExtent(text);
  if (FBrush->Style() != bsClear) {
    // The box the text stands in, placed by both alignments.
    const int left = Anchored(x, size.cx, string_format->Alignment());
    const int top = Anchored(y, size.cy, string_format->LineAlignment());
    if (TGIS_GdipBrush *brush = FBrush->SelectBrush()) {
      ReleaseHandles();
      FGraphics->FillRectangle(brush, left, top, size.cx, size.cy);
    }
  }
  // The background box is already painted, so the brush can now become the ink; its colour and
  // style are put back after drawing.
  const TColor brushColor = FBrush->Color();
  const TBrushStyle brushStyle = FBrush->Style();
  FBrush->SetColor(GisNonZeroColor(FFont->Color()));
  FBrush->SetStyle(bsSolid);
  TGIS_GdipBrush *ink = FBrush->SelectBrush();
  TGIS_GdipFont *font = FFont->SelectFont(FAdjustFactor);
  ReleaseHandles();
  if (FFont->Orientation() != 0) {
    // The orientation counts tenths of a degree anticlockwise, while GDI+ turns clockwise: 900
    // becomes 360 - 90 = 270. The origin is first moved to the anchor, so the text turns around
    // that point and is drawn at 0, 0.
    const float degrees = 360.0f - FFont->Orientation() / 10.0f;
    FGraphics->TranslateTransform(static_cast<float>(x), static_cast<float>(y), gisGdipMatrixOrderPrepend);
    FGraphics->RotateTransform(degrees, gisGdipMatrixOrderPrepend);
    FGraphics->DrawString(text, font, ink, 0.0f, 0.0f, string_format.get());
    // Undone step by step, so that a transformation set before stays.
    FGraphics->RotateTransform(-degrees, gisGdipMatrixOrderPrepend);
    FGraphics->TranslateTransform(static_cast<float>(-x), static_cast<float>(-y), gisGdipMatrixOrderPrepend);
  } else {
    FGraphics->DrawString(text, font, ink, static_cast<float>(x), static_cast<float>(y), string_format.get());
  }
  FBrush->SetColor(brushColor);
  FBrush->SetStyle(brushStyle);
}

void TGIS_GDIPlus::TextRect(const TRect &rect, int x, int y, const QString &text)
{
  TextInRect(rect, x, y, text);
}

void TGIS_GDIPlus::TextRect(int left, int top, int right, int bottom, int x, int y, const QString &text)
{
  TextInRect({left, top, right, bottom}, x, y, text);
}

void TGIS_GDIPlus::TextInRect(const TRect &rect, int x, int y, const QString &text)
{
  if (!FGraphics || text.isEmpty())
    return;
  const TBrushStyle brushStyle = FBrush->Style();
  FBrush->SetColor(GisNonZeroColor(FFont->Color()));
  FBrush->SetStyle(bsSolid);
  TGIS_GdipBrush *ink = FBrush->SelectBrush();
  TGIS_GdipFont *font = FFont->SelectFont(FAdjustFactor);
  // The layout rectangle narrowed to the anchor.
  TRect layout = rect;
  // The alignment acts inside the layout rectangle, so its sides are moved until near, far or
  // centre falls on x. Near and far only ever narrow the rectangle; an x outside it on the other
  // side changes nothing.
  switch (string_format->Alignment()) {
  case gisGdipStringAlignmentNear:
    if (layout.Left < x)
      layout.Left = x;
    break;
  case gisGdipStringAlignmentFar:
    if (layout.Right > x)
      layout.Right = x;
    break;
  default: {
    // The side farther from x is pulled in by twice the distance. In a rectangle from 0 to 100
    // with x at 30, the right side becomes 100 - 2 * 20 = 60, and the new centre is 30.
    const int centre = (layout.Left + layout.Right) / 2;
    if (x < centre)
      layout.Right -= 2 * (centre - x);
    else if (x > centre)
      layout.Left += 2 * (x - centre);
    break;
  }
  }
  ReleaseHandles();
  if (FFont->Orientation() != 0) {
    const float degrees = 360.0f - FFont->Orientation() / 10.0f;
    FGraphics->TranslateTransform(static_cast<float>(x), static_cast<float>(y), gisGdipMatrixOrderPrepend);
    FGraphics->RotateTransform(degrees, gisGdipMatrixOrderPrepend);
    FGraphics->DrawString(text, font, ink, layout, string_format.get());
    FGraphics->RotateTransform(-degrees, gisGdipMatrixOrderPrepend);
    FGraphics->TranslateTransform(static_cast<float>(-x), static_cast<float>(-y), gisGdipMatrixOrderPrepend);
  } else {
    FGraphics->DrawString(text, font, ink, layout, string_format.get());
  }
  FBrush->SetStyle(brushStyle);
}

void TGIS_GDIPlus::DrawText(const QString &txt, TRect &rect, int align, double angle, TPoint origin, bool shadow,
                            bool draw)
{
  // The transformation is in place before the label is built and is removed only after the label
  // has been drawn or measured. ResetTransformation clears all of it, including one the caller had
  // set earlier.
  const bool turned = angle != 0;
  if (turned)
    SetTransformation(angle, origin.X, origin.Y);
  // Both edges of the rectangle count, so Left 0 and Right 99 make a width of 100.
  TGIS_HtmlLabel label(this, txt, align, rect.Right - rect.Left + 1, rect.Bottom - rect.Top + 1);
  if (draw) {
    rect.Right += 1;
    // The shadow offset grows with the resolution: 1 pixel at 96 per inch and 2 at 192, and at
    // least 1 below that, where the division gives 0.
    label.Draw(rect, origin, 0, shadow ? std::max(1, FFont->PixelsPerInch() / 96) : 0, FPen->Color());
  } else {
    // When only measuring, the caller's rectangle is replaced by the label's box.
    rect = label.BoundingBox();
  }
  if (turned)
    ResetTransformation();
}

int TGIS_GDIPlus::GetSpace4Underline()
{
  return setTransform ? 0 : 2;
}
