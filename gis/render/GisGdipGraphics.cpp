/*
 * Forwards drawing, clipping, transform and text calls to one native GDI+ graphics, created from a
 * device context or an image and deleted with the wrapper. The typed wrappers passed in are
 * unwrapped through GisGdipNative, and rectangles and points are converted to the native layout
 * just before the call. Results travel through SetStatus into the inherited lastResult instead of
 * exceptions, so a caller that needs to know about a failure reads GetLastStatus. Clip, transform,
 * page unit and rendering modes live in the native graphics and affect the calls that come after
 * them.
 */
#include "gis/render/GisGdipGraphics.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/rtl/Math.h"

#include <vector>

using namespace GdiPlus;

namespace {

// The flat API takes an int count beside the point pointer, hence the narrowing from size_t.
int Count(std::span<const TPoint> points)
{
  return static_cast<int>(points.size());
}

// The pointer belongs to the string, so it is good only while that string lives unmodified.
// Lengths passed with it count UTF-16 units: a character outside the basic plane counts as 2.
const char16_t *Utf16(const QString &text)
{
  return reinterpret_cast<const char16_t *>(text.utf16());
}

} // namespace

TGIS_GdipGraphics::TGIS_GdipGraphics(HDC hdc)
{
  SetStatus(GdipCreateFromHDC(hdc, &nativeGraphics));
}

// The image must outlive this graphics. GDI+ refuses a graphics on a bitmap with an indexed pixel
// format, which shows up only in the status.
TGIS_GdipGraphics::TGIS_GdipGraphics(TGIS_GdipImage *image)
{
  if (image)
    SetStatus(GdipGetImageGraphicsContext(image->Native(), &nativeGraphics));
  else
    SetStatus(InvalidParameter);
}

// Only the native graphics goes; the device context or image it was made on stays with its owner.
TGIS_GdipGraphics::~TGIS_GdipGraphics()
{
  if (nativeGraphics)
    GdipDeleteGraphics(nativeGraphics);
}

// Replaces the current clip instead of narrowing it.
void TGIS_GdipGraphics::SetClip(TGIS_GdipRegion *region)
{
  SetStatus(GdipSetClipRegion(nativeGraphics, GisGdipNative(region), CombineModeReplace));
}

void TGIS_GdipGraphics::SetClip(const TRect &rect, TGIS_GdipCombineMode combineMode)
{
  const GpRect r = GisGdipRect(rect);
  SetStatus(GdipSetClipRectI(nativeGraphics, r.X, r.Y, r.Width, r.Height, combineMode));
}

void TGIS_GdipGraphics::SetClip(TGIS_GdipRegion *region, TGIS_GdipCombineMode combineMode)
{
  SetStatus(GdipSetClipRegion(nativeGraphics, GisGdipNative(region), combineMode));
}

// Can only shrink the clip: with x from 0 to 100 in force, intersecting with 50 to 150 leaves 50
// to 100. Widening again takes ResetClip or a replacing SetClip.
void TGIS_GdipGraphics::IntersectClip(const TRect &rect)
{
  SetClip(rect, gisGdipCombineModeIntersect);
}

void TGIS_GdipGraphics::ResetClip()
{
  SetStatus(GdipResetClip(nativeGraphics));
}

TRect TGIS_GdipGraphics::ClipBounds()
{
  GpRectF bounds = {};
  SetStatus(GdipGetClipBounds(nativeGraphics, &bounds));
  return GisGdipRectFToRect(bounds);
}

// Unlike ClipBounds, this is also limited to the visible part of the surface, so it stays finite
// after ResetClip has made the clip infinite.
TRect TGIS_GdipGraphics::VisibleClipBounds()
{
  GpRectF bounds = {};
  SetStatus(GdipGetVisibleClipBounds(nativeGraphics, &bounds));
  return GisGdipRectFToRect(bounds);
}

float TGIS_GdipGraphics::DpiX()
{
  // Stays 0 if the call fails without writing, so check before dividing by it.
  float dpi = 0;
  SetStatus(GdipGetDpiX(nativeGraphics, &dpi));
  return dpi;
}

float TGIS_GdipGraphics::DpiY()
{
  float dpi = 0;
  SetStatus(GdipGetDpiY(nativeGraphics, &dpi));
  return dpi;
}

void TGIS_GdipGraphics::SetPageUnit(TGIS_GdipUnit value)
{
  SetStatus(GdipSetPageUnit(nativeGraphics, value));
}

int TGIS_GdipGraphics::SmoothingMode()
{
  int mode = 0;
  SetStatus(GdipGetSmoothingMode(nativeGraphics, &mode));
  return mode;
}

void TGIS_GdipGraphics::SetSmoothingMode(int value)
{
  SetStatus(GdipSetSmoothingMode(nativeGraphics, value));
}

TGIS_GdipTextRenderingHint TGIS_GdipGraphics::TextRenderingHint()
{
  int hint = 0;
  SetStatus(GdipGetTextRenderingHint(nativeGraphics, &hint));
  return static_cast<TGIS_GdipTextRenderingHint>(hint);
}

void TGIS_GdipGraphics::SetTextRenderingHint(TGIS_GdipTextRenderingHint value)
{
  SetStatus(GdipSetTextRenderingHint(nativeGraphics, value));
}

void TGIS_GdipGraphics::ResetTransform()
{
  SetStatus(GdipResetWorldTransform(nativeGraphics));
}

// The order decides whether the new step acts before or after the existing transform. After a
// translation by (100, 50), prepending a 90 degree turn sends (10, 0) to (0, 10) and then to (100,
// 60); appending it moves the point to (110, 50) first and then turns it to (-50, 110).
void TGIS_GdipGraphics::RotateTransform(float angle, TGIS_GdipMatrixOrder order)
{
  SetStatus(GdipRotateWorldTransform(nativeGraphics, angle, order));
}

void TGIS_GdipGraphics::TranslateTransform(float dx, float dy, TGIS_GdipMatrixOrder order)
{
  SetStatus(GdipTranslateWorldTransform(nativeGraphics, dx, dy, order));
}

// Until ReleaseHdc gives the context back, GDI+ answers other calls on this graphics with a busy
// status, so keep the pair tight and draw nothing through this object in between.
HDC TGIS_GdipGraphics::GetHdc()
{
  HDC hdc = nullptr;
  SetStatus(GdipGetDC(nativeGraphics, &hdc));
  return hdc;
}

void TGIS_GdipGraphics::ReleaseHdc(HDC hdc)
{
  SetStatus(GdipReleaseDC(nativeGraphics, hdc));
}

void TGIS_GdipGraphics::DrawLine(TGIS_GdipPen *pen, int x1, int y1, int x2, int y2)
{
  SetStatus(GdipDrawLineI(nativeGraphics, GisGdipNative(pen), x1, y1, x2, y2));
}

// Leaves the line open, whereas DrawPolygon also joins the last point to the first.
void TGIS_GdipGraphics::DrawLines(TGIS_GdipPen *pen, std::span<const TPoint> points)
{
  SetStatus(GdipDrawLinesI(nativeGraphics, GisGdipNative(pen), GisGdipPoints(points), Count(points)));
}

void TGIS_GdipGraphics::DrawPolygon(TGIS_GdipPen *pen, std::span<const TPoint> points)
{
  SetStatus(GdipDrawPolygonI(nativeGraphics, GisGdipNative(pen), GisGdipPoints(points), Count(points)));
}

void TGIS_GdipGraphics::FillPolygon(TGIS_GdipBrush *brush, std::span<const TPoint> points)
{
  // With the alternate rule an area enclosed an even number of times stays empty, such as the
  // centre of a five-pointed star drawn in one stroke.
  SetStatus(GdipFillPolygonI(nativeGraphics, GisGdipNative(brush), GisGdipPoints(points), Count(points), FillModeAlternate));
}

void TGIS_GdipGraphics::DrawRectangle(TGIS_GdipPen *pen, const TRect &rect)
{
  const GpRect r = GisGdipRect(rect);
  SetStatus(GdipDrawRectangleI(nativeGraphics, GisGdipNative(pen), r.X, r.Y, r.Width, r.Height));
}

void TGIS_GdipGraphics::FillRectangle(TGIS_GdipBrush *brush, const TRect &rect)
{
  const GpRect r = GisGdipRect(rect);
  SetStatus(GdipFillRectangleI(nativeGraphics, GisGdipNative(brush), r.X, r.Y, r.Width, r.Height));
}

// Takes a size, not edges: left 10 and width 20 fill x from 10 up to 30.
void TGIS_GdipGraphics::FillRectangle(TGIS_GdipBrush *brush, int left, int top, int width, int height)
{
  SetStatus(GdipFillRectangleI(nativeGraphics, GisGdipNative(brush), left, top, width, height));
}

void TGIS_GdipGraphics::DrawEllipse(TGIS_GdipPen *pen, int x, int y, int width, int height)
{
  SetStatus(GdipDrawEllipseI(nativeGraphics, GisGdipNative(pen), x, y, width, height));
}

void TGIS_GdipGraphics::FillEllipse(TGIS_GdipBrush *brush, int x, int y, int width, int height)
{
  SetStatus(GdipFillEllipseI(nativeGraphics, GisGdipNative(brush), x, y, width, height));
}

// The second angle is a sweep, not an end: start 90 and sweep 45 cover 90 to 135 degrees.
void TGIS_GdipGraphics::DrawPie(TGIS_GdipPen *pen, int x, int y, int width, int height, int startAngle,
                                int sweepAngle)
{
  SetStatus(GdipDrawPieI(nativeGraphics, GisGdipNative(pen), x, y, width, height, static_cast<float>(startAngle),
                         static_cast<float>(sweepAngle)));
}

void TGIS_GdipGraphics::FillPie(TGIS_GdipBrush *brush, int x, int y, int width, int height, int startAngle,
                                int sweepAngle)
{
  SetStatus(GdipFillPieI(nativeGraphics, GisGdipNative(brush), x, y, width, height, static_cast<float>(startAngle),
                         static_cast<float>(sweepAngle)));
}

void TGIS_GdipGraphics::DrawPath(TGIS_GdipPen *pen, TGIS_GdipGraphicsPath *path)
{
  SetStatus(GdipDrawPath(nativeGraphics, GisGdipNative(pen), GisGdipNative(path)));
}

void TGIS_GdipGraphics::DrawImage(TGIS_GdipImage *image, int x, int y)
{
  SetStatus(GdipDrawImageI(nativeGraphics, GisGdipNative(image), x, y));
}

// Scales the source rectangle, measured in srcUnit, to fill destRect. The two trailing nulls mean
// no abort callback and no data for it.
void TGIS_GdipGraphics::DrawImage(TGIS_GdipImage *image, const TRect &destRect, int srcX, int srcY, int srcWidth,
                                  int srcHeight, TGIS_GdipUnit srcUnit, TGIS_GdipImageAttributes *imageAttr)
{
  const GpRect r = GisGdipRect(destRect);
  SetStatus(GdipDrawImageRectRectI(nativeGraphics, GisGdipNative(image), r.X, r.Y, r.Width, r.Height, srcX, srcY, srcWidth,
                                   srcHeight, srcUnit, GisGdipNative(imageAttr), nullptr, nullptr));
}

void TGIS_GdipGraphics::DrawString(const QString &s, TGIS_GdipFont *font, TGIS_GdipBrush *brush,
                                   const TRect &layoutRectangle, TGIS_GdipStringFormat *format)
{
  const GpRectF layout = GisGdipRectF(layoutRectangle);
  SetStatus(GdipDrawString(nativeGraphics, Utf16(s), static_cast<int>(s.size()), GisGdipNative(font), &layout,
                           GisGdipNative(format), GisGdipNative(brush)));
}

void TGIS_GdipGraphics::DrawString(const QString &s, TGIS_GdipFont *font, TGIS_GdipBrush *brush, float x, float y,
                                   TGIS_GdipStringFormat *format)
{
  // The origin is rounded to whole units, so x 10.6 starts at 11. A layout of zero width and
  // height sets no limit: the text is neither wrapped nor clipped, and the format's alignment
  // works relative to the point itself.
  const GpRectF layout = {static_cast<float>(Round(x)), static_cast<float>(Round(y)), 0, 0};
  SetStatus(GdipDrawString(nativeGraphics, Utf16(s), static_cast<int>(s.size()), GisGdipNative(font), &layout,
                           GisGdipNative(format), GisGdipNative(brush)));
}

TGIS_GdipSizeF TGIS_GdipGraphics::MeasureString(const QString &text, TGIS_GdipFont *font,
                                                TGIS_GdipStringFormat *stringFormat)
{
  // The zero-sized layout lets the text run unwrapped, so the result is its natural extent: 41.7
  // by 12.2 is returned as 42 by 12.
  const GpRectF layout = {0, 0, 0, 0};
  GpRectF bounds = {};
  SetStatus(GdipMeasureString(nativeGraphics, Utf16(text), static_cast<int>(text.size()), GisGdipNative(font), &layout,
                              GisGdipNative(stringFormat), &bounds, nullptr, nullptr));
  return {static_cast<float>(Round(bounds.Width)), static_cast<float>(Round(bounds.Height))};
}

// Reading clears the status, so a second call returns Ok unless something failed in between.
TGIS_GdipStatus TGIS_GdipGraphics::GetLastStatus()
{
  const TGIS_GdipStatus status = lastResult;
  lastResult = Ok;
  return status;
}
