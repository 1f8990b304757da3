#pragma once

#include "platform/rtl/Color.h"
#include "platform/rtl/Graphics.h"

class TBitmap;

// The platform's pen and brush descriptions, as the canvas state objects take them over.

struct TPen
{
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

struct TBrush
{
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  // A pattern bitmap (not owned); when set it paints instead of the style.
  TBitmap *Bitmap = nullptr;
};
