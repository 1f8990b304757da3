#pragma once

#include "gis/render/GisGdipObjects.h"

// The drawing surface of the antialiased layer: a graphics on a device context (sharing the
// context's surface) or on an image.
class TGIS_GdipGraphics : public TGIS_GdipBase
{
public:
  explicit TGIS_GdipGraphics(HDC hdc);
  // nil makes no native graphics.
  explicit TGIS_GdipGraphics(TGIS_GdipImage *image);
  ~TGIS_GdipGraphics() override;

  // Clip
  void SetClip(TGIS_GdipRegion *region);
  void SetClip(const TRect &rect, TGIS_GdipCombineMode combineMode);
  void SetClip(TGIS_GdipRegion *region, TGIS_GdipCombineMode combineMode);
  void IntersectClip(const TRect &rect);
  void ResetClip();
  TRect ClipBounds();
  TRect VisibleClipBounds();

  // State
  float DpiX();
  float DpiY();
  void SetPageUnit(TGIS_GdipUnit value);
  int SmoothingMode();
  void SetSmoothingMode(int value);
  TGIS_GdipTextRenderingHint TextRenderingHint();
  void SetTextRenderingHint(TGIS_GdipTextRenderingHint value);
  void ResetTransform();
  // Degrees.
  void RotateTransform(float angle, TGIS_GdipMatrixOrder order);
  void TranslateTransform(float dx, float dy, TGIS_GdipMatrixOrder order);
  // A platform device context on the same surface, until ReleaseHdc.
  HDC GetHdc();
  void ReleaseHdc(HDC hdc);

  // Drawing
  void DrawLine(TGIS_GdipPen *pen, int x1, int y1, int x2, int y2);
  void DrawLines(TGIS_GdipPen *pen, std::span<const TPoint> points);
  void DrawPolygon(TGIS_GdipPen *pen, std::span<const TPoint> points);
  // Alternate fill.
  void FillPolygon(TGIS_GdipBrush *brush, std::span<const TPoint> points);
  void DrawRectangle(TGIS_GdipPen *pen, const TRect &rect);
  void FillRectangle(TGIS_GdipBrush *brush, const TRect &rect);
  void FillRectangle(TGIS_GdipBrush *brush, int left, int top, int width, int height);
  void DrawEllipse(TGIS_GdipPen *pen, int x, int y, int width, int height);
  void FillEllipse(TGIS_GdipBrush *brush, int x, int y, int width, int height);
  // Angles in degrees, clockwise from the x axis.
  void DrawPie(TGIS_GdipPen *pen, int x, int y, int width, int height, int startAngle, int sweepAngle);
  void FillPie(TGIS_GdipBrush *brush, int x, int y, int width, int height, int startAngle, int sweepAngle);
  void DrawPath(TGIS_GdipPen *pen, TGIS_GdipGraphicsPath *path);
  void DrawImage(TGIS_GdipImage *image, int x, int y);
  void DrawImage(TGIS_GdipImage *image, const TRect &destRect, int srcX, int srcY, int srcWidth, int srcHeight,
                 TGIS_GdipUnit srcUnit, TGIS_GdipImageAttributes *imageAttr);
  void DrawString(const QString &s, TGIS_GdipFont *font, TGIS_GdipBrush *brush, const TRect &layoutRectangle,
                  TGIS_GdipStringFormat *format);
  void DrawString(const QString &s, TGIS_GdipFont *font, TGIS_GdipBrush *brush, float x, float y,
                  TGIS_GdipStringFormat *format);
  // Width and height, each rounded to a whole number.
  TGIS_GdipSizeF MeasureString(const QString &text, TGIS_GdipFont *font, TGIS_GdipStringFormat *stringFormat);

  TGIS_GdipStatus GetLastStatus();
  GdiPlus::GpGraphics *Native() const { return nativeGraphics; }

private:
  GdiPlus::GpGraphics *nativeGraphics = nullptr;
};
