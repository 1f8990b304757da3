#pragma once

#include "gis/render/GisGdiState.h"

#include <QStringList>

// The pen, brush and font of the GDI canvas: each turns its state into a handle of the platform's
// drawing interface, made anew only when the state changed, and selects it into a device context.

class TGIS_Pen32 : public TGIS_Pen
{
public:
  TGIS_Pen32() = default;
  ~TGIS_Pen32() override;

  // The plain pen: style, width and colour.
  HPEN SelectPen(HDC dc);
  // The extended pen: caps, joins and the log brush (hatched or patterned wide lines); a one-pixel
  // dotted pen dashes 2 on, 3 off.
  HPEN SelectPenEx(HDC dc);

  HPEN Handle() const { return FCurrent.Handle; }

private:
  // What a handle was made from: the arguments of the call that made it.
  struct TRecipe
  {
    bool Extended = false;
    std::uint32_t Style = 0;
    std::int32_t Width = 0;
    LOGBRUSH Brush = {};
  };
  struct TMadePen
  {
    HPEN Handle = nullptr;
    TRecipe Recipe;
  };

  static bool SameRecipe(const TRecipe &a, const TRecipe &b);
  static HPEN Make(const TRecipe &recipe);
  // Selects the pen of the recipe: the current handle, the one before it, or a new one. Lines
  // drawn in two alternating colours (a dash pattern and its gaps), or shapes whose pen state
  // toggles without changing the pen made from it, so switch between two handles without making
  // and freeing one for every piece.
  void SelectMade(HDC dc, const TRecipe &recipe);
  void SelectCurrent(HDC dc);

  TMadePen FCurrent;
  TMadePen FPrevious;
};

class TGIS_Brush32 : public TGIS_Brush
{
public:
  TGIS_Brush32() = default;
  ~TGIS_Brush32() override;

  HBRUSH SelectBrush(HDC dc);
  HBRUSH Handle() const { return FHandle; }

private:
  HBRUSH FHandle = nullptr;
};

class TGIS_Font32 : public TGIS_Font
{
public:
  explicit TGIS_Font32(int pixelsPerInch);
  ~TGIS_Font32() override;

  void SaveState() override;
  bool IsStateChanged() const override;

  // Makes the font when needed (the face "Default" being the platform's default face, the
  // character set falling back to one the face offers) and selects it with its colour.
  HFONT SelectFont(HDC dc);
  HFONT Handle() const { return FHandle; }

private:
  HFONT FHandle = nullptr;
  // The character sets found for the face, as numbers.
  QStringList enum_lst;
  TFontName st_Name;
  int st_Height = 0;
  int st_Orientation = 0;
  TFontStyles st_Style;
  TFontCharset st_CharSet = 0;
  int st_PixelsPerInch = 0;
  TFontPitch st_Pitch = fpDefault;
};

// The platform's raster mode of a pen mode.
int Rop2OfPenMode(TPenMode mode);
// A colour as the drawing interface takes it: system colours resolved.
COLORREF GisColorRef(TColor color);
