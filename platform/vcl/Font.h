#pragma once

#include "platform/rtl/Color.h"
#include "platform/rtl/Graphics.h"

// The platform's font description: face, size, resolution, character set, colour, pitch, style and
// orientation. The size in points and the height in pixels (negative, a character height) are two
// views of one value at the font's resolution.
class TFont
{
public:
  TFont();

  void Assign(const TFont &source);

  const TFontName &Name() const { return FName; }
  void SetName(const TFontName &value) { FName = value; }
  // Points: -MulDiv(Height, 72, PixelsPerInch).
  int Size() const;
  void SetSize(int points);
  int Height() const { return FHeight; }
  void SetHeight(int value) { FHeight = value; }
  // Keeps the size in points and recomputes the height; 0 or below is taken as 96.
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset value) { FCharset = value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor value) { FColor = value; }
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch value) { FPitch = value; }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles value) { FStyle = value; }
  // Tenths of a degree, counter-clockwise.
  int Orientation() const { return FOrientation; }
  void SetOrientation(int value) { FOrientation = value; }

private:
  TFontName FName;
  int FHeight;
  int FPixelsPerInch = 96;
  TFontCharset FCharset = 1;
  TColor FColor = clWindowText;
  TFontPitch FPitch = fpDefault;
  TFontStyles FStyle;
  int FOrientation = 0;
};
