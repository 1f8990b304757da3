#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/render/GisGdiState.h"
#include "platform/rtl/Types.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TGIS_GDI;

// Markup labels: a label text with bold, italic and underline switches, font changes, colours,
// line breaks, rules, case runs and a few entities, parsed against a canvas, laid out in a box
// (word wrap, cutting, alignment), measured and drawn with an optional halo. Malformed markup is
// laid out as plain text.

// One parsed element: a run of text, a blank, a line break or a horizontal rule, with a copy of
// the canvas font it was made under and its measures in that font.
class T_htmlText : public TGIS_ObjectDisposable
{
public:
  enum TKind { Text, Blank, LineBreak, HorzLine };

  // A non-breaking blank (U+00A0) in the text is measured and drawn as a blank.
  T_htmlText(TGIS_GDI *canvas, const QString &text, TKind kind = Text);
  ~T_htmlText() override;

  // Measures the text again in the element's font (after it was cut or extended).
  void Measure();
  // Makes the element's font the canvas font.
  void UseFont() const;

  TGIS_GDI *oCanvas;
  std::unique_ptr<TGIS_Font> oFont;
  QString sText;
  TSize iSize = {0, 0};
  TSize iSizeNoTrail = {0, 0};
  QChar tmBreakChar = QLatin1Char(' ');
  int tmHeight = 0;
  int tmAscent = 0;
  bool bHorzLine = false;
  bool bNewLine = false;
  bool bSpace = false;
  bool bPathEnabled = false;
};

// One laid-out line; its elements belong to the label.
class T_htmlLine : public TGIS_ObjectDisposable
{
public:
  T_htmlLine() = default;

  // Appends the element, or merges its text into the last element when both share face, style,
  // size and colour.
  void AddText(T_htmlText *element);
  // Draws the elements at (x + xoff, y + the line's offset); width is the box width (rules).
  void Draw(int x, int y, int width, int xoff);
  // The same with every element in one colour and rules one pixel wide.
  void Draw(int x, int y, TColor color, int width, int xoff);

  int Width() const { return iWidth; }
  bool CanBreak() const { return bCanBreak; }
  bool IsEmpty() const { return oElements.empty(); }

  int iWidth = 0;
  int iWidthNoTrail = 0;
  int iHeight = 0;
  int iAscent = 0;
  int iYOffset = 0;
  std::vector<T_htmlText *> oElements;
  bool bPathEnabled = true;
  bool bCanBreak = false;

private:
  void DrawElements(int x, int y, int width, int xoff, const TColor *color);
};

class TGIS_HtmlLabel : public TGIS_ObjectDisposable
{
public:
  // Parses, lays out and measures at once, starting from the canvas font, which is the same
  // afterwards. align: 0 single line, 1 left, 2 centre, 3 right, 4 follow.
  TGIS_HtmlLabel(TGIS_GDI *canvas, const QString &text, int align, int width, int height);
  ~TGIS_HtmlLabel() override;

  // (0, 0, width - 1, height - 1) of the laid-out text; (0, 0, 0, 0) when nothing fits.
  TRect BoundingBox() const { return oBoundingBox; }
  // Draws in the rectangle (its left and top are the text's origin, its width aligns the lines),
  // turned by angle (radians) about origin, with a halo shadowWidth pixels wide when above 0.
  void Draw(const TRect &rect, TPoint origin, double angle, int shadowWidth, TColor shadowColor);

  // What was parsed and laid out.
  const std::vector<std::unique_ptr<T_htmlText>> &Elements() const { return oElements; }
  const std::vector<std::unique_ptr<T_htmlLine>> &Lines() const { return oLines; }
  // The lines that are measured and drawn: all of them when the alignment is 1, 2 or 3, else the first.
  int CountedLines() const;
  bool PathEnabled() const { return bPathEnabled; }
  bool MarkupError() const { return bError; }

private:
  // Reading ---------------------------------------------------------------------------------------
  void ReadMarkup();
  void ReadPlain();
  bool ReadRun();
  void ReadEntity();
  bool ReadTag();
  void ApplyTag(const QString &name);
  void ApplyFont();
  QString Attribute(const QString &name, bool *present = nullptr) const;
  void AddElement(const QString &text);
  void AddSpecial(T_htmlText::TKind kind);
  void RemoveTrailingBlanks();
  // Layout ----------------------------------------------------------------------------------------
  void Layout();
  T_htmlLine *NewLine();
  void Measure();
  void DrawLines(const TRect &rect, const TColor *color);

  TRect oBoundingBox = {0, 0, 0, 0};
  TGIS_GDI *oCanvas;
  std::vector<std::unique_ptr<T_htmlLine>> oLines;
  int iAlign;
  QStringList oAttributes;
  std::unique_ptr<TGIS_Font> oPrevFont;
  TColor oPrevColor = 0;
  std::vector<std::unique_ptr<T_htmlText>> oElements;
  int iWidth;
  int iHeight;
  int cWidth = 0;
  int cHeight = 0;
  qsizetype iPos = 0;
  bool bError = false;
  QString sLabel;
  bool bPathEnabled = true;
  bool bUpperCase = false;
  bool bLowerCase = false;
  bool bNbsp = false;
};
