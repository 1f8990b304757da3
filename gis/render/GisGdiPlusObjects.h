#pragma once

#include "gis/render/GisGdiState.h"

#include <memory>

class TGIS_GdipBrush;
class TGIS_GdipFont;
class TGIS_GdipPen;

// The pen, brush and font of the antialiased canvas: each turns its state into an object of the
// antialiased layer, made anew only when the state changed.

class TGIS_PenPlus : public TGIS_Pen
{
public:
  TGIS_PenPlus();
  ~TGIS_PenPlus() override;

  // The plain pen; nil when the style is clear or the width 0.
  TGIS_GdipPen *SelectPen();
  // The pen painted with the log brush (a hatch or a pattern for wide lines); nil also for a null
  // log brush.
  TGIS_GdipPen *SelectPenEx();

private:
  void Finish(TGIS_GdipPen *pen);
  std::unique_ptr<TGIS_GdipPen> FPen;
  // The brush a hatched or patterned pen paints with.
  std::unique_ptr<TGIS_GdipBrush> FPaint;
};

class TGIS_BrushPlus : public TGIS_Brush
{
public:
  TGIS_BrushPlus();
  ~TGIS_BrushPlus() override;

  // nil for a clear brush.
  TGIS_GdipBrush *SelectBrush();

private:
  std::unique_ptr<TGIS_GdipBrush> FBrush;
};

class TGIS_FontPlus : public TGIS_Font
{
public:
  explicit TGIS_FontPlus(int pixelsPerInch);
  ~TGIS_FontPlus() override;

  void SaveState() override;
  bool IsStateChanged() const override;

  // The font at its size times factor; a family without the style asked for takes its first
  // style among regular, bold and italic, which becomes this font's Style.
  TGIS_GdipFont *SelectFont(float factor);

private:
  std::unique_ptr<TGIS_GdipFont> FFont;
  TFontName st_Name;
  TFontStyles st_Style;
  int st_Height = 0;
  int st_Orientation = 0;
  int st_PixelsPerInch = 0;
  TFontCharset st_Charset = 0;
  float st_Factor = 0;
};
