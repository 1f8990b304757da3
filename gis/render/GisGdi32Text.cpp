/*
 * Measures and draws text on the device context with the font in FFont and the background taken
 * from FBrush. The font is selected before each measurement or output, because the device context
 * works with whatever was selected last. Plain text goes directly to GDI, while markup text is
 * handed to a TGIS_HtmlLabel that works through this object. Turned text borrows the
 * transformation stack and releases it before returning.
 */
#include "gis/render/GisGdi32.h"

#include "gis/core/GisColors.h"
#include "gis/render/GisHtmlLabel.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiText.h"

#include <algorithm>
#include <numbers>

namespace {

// Character sets for which markup text asks for right-to-left reading.
bool ReadsRightToLeft(TFontCharset charset)
{
  return charset == 1 || charset == 13 || charset == 41;
}

} // namespace

int TGIS_GDI32::SetTextAlign(int flags)
{
  // GDI returns the previous flags, which lets a caller restore them later.
  return static_cast<int>(Gdi::SetTextAlign(Handle(), static_cast<std::uint32_t>(flags)));
}

int TGIS_GDI32::SetHtmlTextAlign(int flags)
{
  FFont->SelectFont(Handle());
  // The reading order is added to the caller's flags, so the requested alignment is kept.
  if (ReadsRightToLeft(FFont->Charset()))
    flags |= static_cast<int>(TA_RTLREADING);
  return SetTextAlign(flags);
}

int TGIS_GDI32::SetPolyFillMode(int polyFillMode)
{
  return Gdi::SetPolyFillMode(Handle(), polyFillMode);
}

void TGIS_GDI32::SetBrushOrgEx(int x, int y)
{
  Gdi::SetBrushOrgEx(Handle(), x, y, nullptr);
}

bool TGIS_GDI32::GetTextMetrics(QChar &breakChar, int &height, int &ascent, bool &trueType)
{
  FFont->SelectFont(Handle());
  TEXTMETRICW metrics;
  // On failure the output arguments keep the values the caller gave them.
  if (!Gdi::GetTextMetricsW(Handle(), metrics))
    return false;
  breakChar = QChar(metrics.tmBreakChar);
  height = metrics.tmHeight;
  ascent = metrics.tmAscent;
  trueType = (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
  return true;
}

TSize TGIS_GDI32::GetTextExtent(const QString &str)
{
  FFont->SelectFont(Handle());
  TSize size = {0, 0};
  Gdi::GetTextExtentPoint32W(Handle(), str, size);
  return size;
}

int TGIS_GDI32::TextHeight(const QString &str)
{
  return GetTextExtent(str).cy;
}

int TGIS_GDI32::TextWidth(const QString &str)
{
  return GetTextExtent(str).cx;
}

void TGIS_GDI32::TextOut(int x, int y, const QString &text)
{
  HDC dc = Handle();
  FFont->SelectFont(dc);
  int previousMode;
  // A clear brush lets the map show between the letters; other styles paint the text's box in the
  // brush colour.
  if (FBrush->Style() == bsClear) {
    previousMode = Gdi::SetBkMode(dc, TRANSPARENT);
  } else {
    previousMode = Gdi::SetBkMode(dc, OPAQUE);
    Gdi::SetBkColor(dc, GisColorRef(FBrush->Color()));
  }
  if (FFont->Orientation() != 0) {
    // The font counts tenths of a degree counterclockwise, the transformation radians clockwise.
    // An orientation of 900 becomes 360 - 90 = 270 degrees, or 1.5 pi.
    const double degrees = 360.0 - FFont->Orientation() / 10.0;
    SetTransformation(degrees * std::numbers::pi / 180.0, x, y);
    // Drawn at the origin, because the transformation already moves it to (x, y).
    Gdi::TextOutW(dc, 0, 0, text);
    ResetTransformation();
  } else {
    Gdi::TextOutW(dc, x, y, text);
  }
  Gdi::SetBkMode(dc, previousMode);
}

void TGIS_GDI32::TextRect(const TRect &rect, int x, int y, const QString &text)
{
  TextInRect(rect, x, y, text);
}

void TGIS_GDI32::TextRect(int left, int top, int right, int bottom, int x, int y, const QString &text)
{
  TextInRect({left, top, right, bottom}, x, y, text);
}

// Does the work for both TextRect overloads. The font's orientation is not turned into a
// transformation here, unlike in TextOut.
void TGIS_GDI32::TextInRect(const TRect &rect, int x, int y, const QString &text)
{
  HDC dc = Handle();
  FFont->SelectFont(dc);
  int previousMode;
  if (FBrush->Style() == bsClear) {
    previousMode = Gdi::SetBkMode(dc, TRANSPARENT);
  } else {
    previousMode = Gdi::SetBkMode(dc, OPAQUE);
    Gdi::SetBkColor(dc, GisColorRef(FBrush->Color()));
  }
  Gdi::ExtTextOutW(dc, x, y, 0, &rect, text);
  Gdi::SetBkMode(dc, previousMode);
}

int TGIS_GDI32::GetSpace4Underline()
{
  return setTransform ? 0 : 1;
}

void TGIS_GDI32::DrawText(const QString &txt, TRect &rect, int align, double angle, TPoint origin, bool shadow,
                          bool draw)
{
  FFont->SelectFont(Handle());
  const bool turned = angle != 0;
  if (turned)
    SetTransformation(angle, origin.X, origin.Y);
  // The rectangle's edges are inclusive, hence the added 1: from 0 to 99 the label gets a width of
  // 100.
  TGIS_HtmlLabel label(this, txt, align, rect.Right - rect.Left + 1, rect.Bottom - rect.Top + 1);
  // The shadow's offset grows with the resolution: 300 / 96 gives 3 pixels, and 72 / 96 gives 0,
  // which is raised to 1. Without drawing, the call only measures and returns the box in rect.
  if (draw)
    label.Draw(rect, origin, 0, shadow ? std::max(1, FFont->PixelsPerInch() / 96) : 0, FPen->Color());
  else
    rect = label.BoundingBox();
  if (turned)
    ResetTransformation();
}
