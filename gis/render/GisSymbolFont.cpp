/*
 * Draws one character of a font as a symbol. The constructor splits the name at colons into face,
 * character and style words and fixes the text to draw; the point size follows later from symSize.
 * UpdateSize measures that text, and PrepareForViewer puts font and angle on the canvas. Draw sets
 * the font again, since the canvas font can change in between, and paints an outline under the
 * character when the two colours differ.
 */
#include "gis/render/GisSymbolFont.h"

#include "gis/core/GisTokenizer.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdi32.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/render/GisSymbolViewer.h"
#include "platform/fonts/SymbolFontMap.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/StringList.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int TextAlignBaseline = 24;

// A single character is itself; else a decimal or "$" hexadecimal code; 0 when neither.
QChar CharacterOf(const QString &text)
{
  // Tested first, so "5" is the digit itself; "53" is a code that gives the same character, and
  // "$41" gives "A".
  if (text.size() == 1)
    return text.at(0);
  bool ok = false;
  const uint code = text.startsWith(QLatin1Char('$')) ? text.mid(1).toUInt(&ok, 16) : text.toUInt(&ok, 10);
  return ok && code <= 0xFFFF ? QChar(static_cast<char16_t>(code)) : QChar(u'\0');
}

} // namespace

QString GisSymbolFontDrawnText(const QString &face, QChar character)
{
  if (IsSymbolFontFace(face)) {
    const char32_t codePoint = SymbolFontCodePoint(face, character.unicode());
    // A mapped code point may need two UTF-16 units, hence a string as result; 0 means no mapping,
    // and the character is drawn as it is.
    if (codePoint != 0)
      return QString::fromUcs4(&codePoint, 1);
  }
  return QString(character);
}

TGIS_SymbolFont::TGIS_SymbolFont(const QString &name) : TGIS_SymbolAbstract(name)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.Execute(name.isEmpty() ? QStringLiteral("Arial:?") : name, QStringLiteral(":"), true);
  const TStringList &parts = tokenizer.Result();
  QStringList styleWords;
  for (int i = 2; i < parts.Count(); ++i)
    styleWords << parts[i];
  if (parts.Count() > 0)
    fntFont.SetName(parts[0]);
  fntChar = parts.Count() > 1 ? CharacterOf(parts[1]) : QChar(u'\0');
  fntFont.SetStyle(ParseParamFontStyle(styleWords.join(QLatin1Char(':')), TFontStyles()));
  // Holds just until ApplyFont sets the size worked out by PointSize.
  fntFont.SetSize(8);
  FDrawnText = GisSymbolFontDrawnText(fntFont.Name(), fntChar);
}

TGIS_SymbolFont::~TGIS_SymbolFont() = default;

int TGIS_SymbolFont::PointSize() const
{
  if (symSize == 0 || !symViewer)
    return 0;
  // A point is 20 twips, so 240 twips give 12. Tiny sizes become 2, which keeps 0 for a symbol
  // without size or viewer.
  const int points = symViewer->PixelsToTwips(static_cast<int>(Trunc(symSize))) * 72 / 1440;
  return points <= 1 ? 2 : points;
}

bool TGIS_SymbolFont::ApplyFont()
{
  const int points = PointSize();
  if (points == 0 || !symCanvas)
    return false;
  fntFont.SetSize(points);
  TGIS_Font *font = symCanvas->Font();
  font->SetName(fntFont.Name());
  font->SetStyle(fntFont.Style());
  font->SetSize(points);
  return true;
}

void TGIS_SymbolFont::ApplyOrientation()
{
  if (!symCanvas)
    return;
  // The font's orientation runs against symFullRot and is in tenths of a degree: a quarter turn
  // becomes three quarters, or 2700.
  double angle = -symFullRot;
  if (angle < 0)
    angle += 2 * std::numbers::pi;
  symCanvas->Font()->SetOrientation(static_cast<int>(Round(angle * 180.0 / std::numbers::pi * 10.0)));
}

int TGIS_SymbolFont::MeasureWidth()
{
  if (PointSize() == 0)
    return 0;
  return ApplyFont() ? symCanvas->TextWidth(FDrawnText) : 1;
}

int TGIS_SymbolFont::MeasureHeight()
{
  if (PointSize() == 0)
    return 0;
  return ApplyFont() ? symCanvas->TextHeight(FDrawnText) : 1;
}

void TGIS_SymbolFont::UpdateSize(bool absolute)
{
  if (PointSize() == 0) {
    FWidth = FHeight = 0;
  } else if (!ApplyFont()) {
    FWidth = FHeight = 1;
  } else {
    // One call yields both extents; the base method would measure twice.
    const TSize extent = symCanvas->GetTextExtent(FDrawnText);
    FWidth = extent.cx;
    FHeight = extent.cy;
  }
  FSize = std::max(FWidth, FHeight);
  PrepareForViewer(absolute, symAngle);
}

void TGIS_SymbolFont::PrepareForViewer(bool absolute, double angle)
{
  // The base goes first because ApplyOrientation reads the symFullRot it sets.
  TGIS_SymbolAbstract::PrepareForViewer(absolute, angle);
  ApplyFont();
  ApplyOrientation();
}

void TGIS_SymbolFont::Draw(int x, int y)
{
  if (symSize < 1 || !symCanvas)
    return;
  TGIS_GDI *canvas = symCanvas;
  ApplyFont();
  canvas->Brush()->SetStyle(bsClear);
  const int oldAlign = canvas->SetTextAlign(TextAlignBaseline);
  // The baseline is placed h / 2 below the centre: for a height of 40 that is 10 on a TGIS_GDI32
  // canvas and 20 on others.
  int h = FHeight;
  if (dynamic_cast<TGIS_GDI32 *>(canvas))
    h /= 2;
  const double w = FWidth;
  // From the centre, half the width back and half of h down, turned with the symbol. Unrotated, a
  // width of 30 and h of 20 start the text at (x - 15, y + 10).
  const int originX = x + static_cast<int>(Round(-w / 2 * symCos - h / 2.0 * symSin)) + symOffset.X;
  const int originY = y + static_cast<int>(Round(-w / 2 * symSin + h / 2.0 * symCos)) + symOffset.Y;

  if (symColor1 != symColor2) {
    canvas->Font()->SetColor(symColor2);
    canvas->Pen()->SetColor(symColor2);
    const TGIS_Device device = symViewer ? symViewer->Device() : gisDeviceUnknown;
    const int ppi = canvas->Font()->PixelsPerInch();
    int rings = 1;
    // More rings keep the outline's thickness on finer devices: 300 pixels per inch give 3.
    if (device == gisDeviceDC || (device == gisDeviceMetafile && ppi != 96))
      rings = ppi / 96;
    const bool diagonals = device == gisDeviceDC;
    for (int i = 1; i <= rings; ++i) {
      canvas->TextOut(originX - i, originY, FDrawnText);
      canvas->TextOut(originX + i, originY, FDrawnText);
      canvas->TextOut(originX, originY - i, FDrawnText);
      canvas->TextOut(originX, originY + i, FDrawnText);
      if (diagonals) {
        canvas->TextOut(originX - i, originY - i, FDrawnText);
        canvas->TextOut(originX + i, originY + i, FDrawnText);
        canvas->TextOut(originX - i, originY + i, FDrawnText);
        canvas->TextOut(originX + i, originY - i, FDrawnText);
      }
    }
  }
  // Painted last so that it covers the middle of the shifted copies and leaves their rim as the
  // outline.
  canvas->Font()->SetColor(symColor1);
  canvas->TextOut(originX, originY, FDrawnText);
  canvas->SetTextAlign(oldAlign);
}
