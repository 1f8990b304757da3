/*
 * Keeps a font's height in pixels and converts it to and from points, 72 to the inch.
 */
#include "platform/vcl/Font.h"

#include "platform/rtl/Math.h"

TFont::TFont() : FName(QStringLiteral("Tahoma")), FHeight(-MulDiv(8, 96, 72)) {}

void TFont::Assign(const TFont &source)
{
  FName = source.FName;
  FPixelsPerInch = source.FPixelsPerInch;
  FHeight = source.FHeight;
  FCharset = source.FCharset;
  FColor = source.FColor;
  FPitch = source.FPitch;
  FStyle = source.FStyle;
  FOrientation = source.FOrientation;
}

int TFont::Size() const
{
  return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int points)
{
  FHeight = -MulDiv(points, FPixelsPerInch, 72);
}

void TFont::SetPixelsPerInch(int value)
{
  // Read before the resolution changes: height -12 at 96 is 9 points, which at 192 becomes -24.
  const int points = Size();
  FPixelsPerInch = value > 0 ? value : 96;
  SetSize(points);
}
