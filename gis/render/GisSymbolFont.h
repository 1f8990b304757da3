#pragma once

#include "gis/render/GisSymbols.h"
#include "platform/vcl/Font.h"

#include <QChar>

// A character of a font as a symbol: "face:character[:style words]", the character literal or a
// decimal (or "$" hexadecimal) code. A character of a Windows symbol font draws the Unicode
// character it stands for in the face's stand-in.
class TGIS_SymbolFont : public TGIS_SymbolAbstract
{
public:
  explicit TGIS_SymbolFont(const QString &name);
  ~TGIS_SymbolFont() override;

  const TFont &Font() const { return fntFont; }
  QChar Char() const { return fntChar; }
  // The text drawn for the character.
  QString DrawnText() const { return FDrawnText; }

  int MeasureWidth() override;
  int MeasureHeight() override;
  void UpdateSize(bool absolute) override;
  void PrepareForViewer(bool absolute, double angle) override;
  void Draw(int x, int y) override;

  // The point size drawn at: 0 when the prepared size is 0, at least 2 otherwise.
  int PointSize() const;

private:
  // Sets the character's font into the canvas at the drawn point size; false when nothing is to
  // be measured or drawn on a canvas.
  bool ApplyFont();
  void ApplyOrientation();

  TFont fntFont;
  QChar fntChar;
  QString FDrawnText;
};

// The text a font symbol draws for the character of the face: the Unicode character a Windows
// symbol face's code stands for, the character itself otherwise. Pickers show characters through
// it so that they show what the map will show.
QString GisSymbolFontDrawnText(const QString &face, QChar character);
