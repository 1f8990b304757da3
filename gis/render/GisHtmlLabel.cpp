/*
 * Reads a label written in a small HTML-like markup, breaks it into lines and draws it on a
 * canvas. The constructor does the reading, layout and measuring; drawing only replays the
 * finished lines. While reading, the canvas font is the parser's current state: tags change it,
 * and each new element copies it and measures itself with it. The label owns the elements and the
 * lines only point at them, so the elements must outlive the lines. Markup that cannot be read is
 * thrown away and the whole text is taken again as plain words.
 */
#include "gis/render/GisHtmlLabel.h"

#include "gis/render/GisGdi.h"
#include "platform/fonts/FontSubstitution.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

constexpr QChar NonBreakingBlank = QChar(0x00A0);
constexpr QChar LineBreakMark = QLatin1Char('\r');

// A detached copy: tags that change the canvas font later leave it alone.
std::unique_ptr<TGIS_Font> CopyOfFont(const TGIS_Font &font)
{
  auto copy = std::make_unique<TGIS_Font>(font.PixelsPerInch());
  copy->Assign(font);
  copy->SetColor(font.Color());
  return copy;
}

// Makes target the font source describes, colour included as it is.
void SetFont(TGIS_Font &target, const TGIS_Font &source)
{
  target.SetPixelsPerInch(source.PixelsPerInch());
  target.Assign(source);
  target.SetColor(source.Color());
}

// Decides whether two neighbouring pieces may be drawn as one. Underline is part of the style, so
// an underlined piece stays apart from a plain one.
bool SameLook(const TGIS_Font &a, const TGIS_Font &b)
{
  return SameText(a.Name(), b.Name()) && a.Style() == b.Style() && a.Size() == b.Size() && a.Color() == b.Color();
}

// The canvas font, kept while a label works with it and put back afterwards.
class KeptFont
{
public:
  explicit KeptFont(TGIS_GDI *canvas) : FCanvas(canvas), FFont(CopyOfFont(*canvas->Font())) {}
  // Restoring in the destructor covers an exception too. Copying is deleted because a second
  // holder would put the font back twice.
  ~KeptFont() { SetFont(*FCanvas->Font(), *FFont); }
  KeptFont(const KeptFont &) = delete;
  KeptFont &operator=(const KeptFont &) = delete;
  const TGIS_Font &Font() const { return *FFont; }

private:
  TGIS_GDI *FCanvas;
  std::unique_ptr<TGIS_Font> FFont;
};

// Anything unreadable counts as 0. The length test rejects half a pair at the end: in "#FF8" the
// first pair gives 255 and the lone 8 gives 0.
int HexPair(const QString &text, qsizetype index)
{
  bool ok = false;
  const int value = text.mid(index, 2).toInt(&ok, 16);
  return ok && index + 2 <= text.size() ? value : 0;
}

struct NamedColor
{
  const char *Name;
  TColor Color;
};

// The colour names of the FONT tag (red in the low byte).
constexpr NamedColor FontColors[] = {
    {"BLUE", 0xFF0000},  {"FUCHSIA", 0xFF00FF}, {"GRAY", 0x808080},   {"GREEN", 0x008000}, {"LIME", 0x00FF00},
    {"MAROON", 0x000080}, {"NAVY", 0x800000},   {"OLIVE", 0x008080},  {"PURPLE", 0x800080}, {"RED", 0x0000FF},
    {"SILVER", 0xC0C0C0}, {"TEAL", 0x808000},   {"WHITE", 0xFFFFFF},  {"YELLOW", 0x00FFFF},
};

// Names match in any case. An unknown name falls through to the hexadecimal reading, where
// "ORANGE" yields three zeros and so black; "#FF8000" gives 0x0080FF.
TColor FontColor(const QString &value)
{
  const QString name = value.toUpper();
  if (name.isEmpty() || name == QLatin1String("BLACK"))
    return 0x000000;
  for (const NamedColor &color : FontColors)
    if (name == QLatin1String(color.Name))
      return color.Color;
  // "#RRGGBB": the first character skipped, then three hexadecimal pairs.
  return HexPair(value, 1) | (HexPair(value, 3) << 8) | (HexPair(value, 5) << 16);
}

// Changes only the ASCII letters, whose two cases lie 32 apart; accented and other letters pass
// unchanged.
QChar CaseOf(QChar c, bool upper, bool lower)
{
  if (upper && c >= QLatin1Char('a') && c <= QLatin1Char('z'))
    return QChar(c.unicode() - 32);
  if (lower && c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
    return QChar(c.unicode() + 32);
  return c;
}

// Carriage return falls in this range as well, so a reader that treats it as a line break has to
// test for it first.
bool IsControl(QChar c)
{
  return c.unicode() < 32;
}

} // namespace

// Elements ----------------------------------------------------------------------------------------

T_htmlText::T_htmlText(TGIS_GDI *canvas, const QString &text, TKind kind)
    : oCanvas(canvas), oFont(CopyOfFont(*canvas->Font())), sText(text)
{
  bool trueType = false;
  // These metrics belong to the font just copied, since nothing has touched the canvas in between.
  canvas->GetTextMetrics(tmBreakChar, tmHeight, tmAscent, trueType);
  bPathEnabled = trueType;
  switch (kind) {
  case LineBreak:
    bNewLine = true;
    sText.clear();
    iSize = iSizeNoTrail = {0, tmHeight};
    break;
  case HorzLine:
    bHorzLine = true;
    sText.clear();
    // Without an ascent the rule cannot push down a baseline. It is three pixels high because the
    // stroke is drawn one pixel below its top, on the middle row.
    tmAscent = 0;
    iSize = iSizeNoTrail = {0, 3};
    break;
  case Blank:
    bSpace = true;
    sText = QStringLiteral(" ");
    Measure();
    break;
  default:
    // AddElement has already compared the text by now, so a non-breaking blank looks like a blank
    // but is kept as text: it is not collapsed and offers no place to break.
    sText.replace(NonBreakingBlank, QLatin1Char(' '));
    Measure();
    break;
  }
}

T_htmlText::~T_htmlText() = default;

// Leaves the canvas font changed; measuring and drawing both run while a KeptFont is alive to put
// it back.
void T_htmlText::UseFont() const
{
  SetFont(*oCanvas->Font(), *oFont);
}

void T_htmlText::Measure()
{
  // Breaks and rules keep the fixed sizes given by the constructor.
  if (bNewLine || bHorzLine)
    return;
  UseFont();
  iSize = oCanvas->GetTextExtent(sText);
  iSizeNoTrail = iSize;
  if (sText.endsWith(QLatin1Char(' '))) {
    QString trimmed = sText;
    while (trimmed.endsWith(QLatin1Char(' ')))
      trimmed.chop(1);
    iSizeNoTrail = oCanvas->GetTextExtent(trimmed);
  }
  // Slanted letters reach past their measured width, so half a break character is added to both
  // widths: with one 6 pixels wide, 3 more.
  if (oFont->Style().testFlag(fsItalic)) {
    const int lean = oCanvas->TextWidth(QString(tmBreakChar)) / 2;
    iSize.cx += lean;
    iSizeNoTrail.cx += lean;
  }
}

// Lines -------------------------------------------------------------------------------------------

void T_htmlLine::AddText(T_htmlText *element)
{
  // Must come before iWidth grows. With 40 pixels placed and a blank 5 wide that measures 0 when
  // trimmed, the line is 45 wide but 40 without its trailing blank.
  iWidthNoTrail = iWidth + element->iSizeNoTrail.cx;
  iWidth += element->iSize.cx;
  T_htmlText *last = oElements.empty() ? nullptr : oElements.back();
  if (last && !last->bHorzLine && !element->bHorzLine && SameLook(*last->oFont, *element->oFont)) {
    // Pieces of the same look are joined and drawn in one call. The joined element stays in the
    // label's list, but no line points at it.
    last->sText += element->sText;
    last->iSize.cx += element->iSize.cx;
    // The old width plus the new trimmed width: 30 joined by a piece of 12, or 10 trimmed, gives
    // 42 and 40.
    last->iSizeNoTrail.cx = last->iSize.cx - element->iSize.cx + element->iSizeNoTrail.cx;
  } else {
    oElements.push_back(element);
  }
  // A line may be broken only right after a blank, so "A&amp;B", read as three elements, stays
  // together.
  bCanBreak = element->bSpace;
  iAscent = std::max(iAscent, element->tmAscent);
  iHeight = std::max(iHeight, element->iSize.cy);
  // A single font that is not TrueType rules out path drawing for the whole line.
  bPathEnabled = bPathEnabled && element->bPathEnabled;
}

void T_htmlLine::Draw(int x, int y, int width, int xoff)
{
  DrawElements(x, y, width, xoff, nullptr);
}

void T_htmlLine::Draw(int x, int y, TColor color, int width, int xoff)
{
  DrawElements(x, y, width, xoff, &color);
}

void T_htmlLine::DrawElements(int x, int y, int width, int xoff, const TColor *color)
{
  for (T_htmlText *element : oElements) {
    TGIS_GDI *canvas = element->oCanvas;
    if (element->bHorzLine) {
      TGIS_Pen *pen = canvas->Pen();
      // The pen is shared with the other users of the canvas, so its three settings are put back
      // after the rule.
      const TColor penColor = pen->Color();
      const int penWidth = pen->Width();
      const int penStyle = pen->Style();
      pen->SetColor(color ? *color : element->oFont->Color());
      // One pixel per 96 dots per inch: 2 at 192, while 72 would give 0 and is raised to 1.
      pen->SetWidth(color ? 1 : std::max(element->oFont->PixelsPerInch() / 96, 1));
      pen->SetStyle(psSolid);
      const int ruleY = y + iYOffset + 1;
      // The rule spans the whole box and ignores the alignment offset, which applies to text only.
      canvas->DrawLine(x, ruleY, x + width, ruleY);
      pen->SetColor(penColor);
      pen->SetWidth(penWidth);
      pen->SetStyle(static_cast<TPenStyle>(penStyle));
      continue;
    }
    element->UseFont();
    // After UseFont, which would overwrite it with the element's own colour.
    if (color)
      canvas->Font()->SetColor(*color);
    // Lines up the baselines: in a line with ascent 20, a piece with ascent 12 starts 8 pixels
    // lower.
    canvas->TextOut(x + xoff, y + iYOffset + iAscent - element->tmAscent, element->sText);
    xoff += element->iSize.cx;
  }
}

// Label -------------------------------------------------------------------------------------------

TGIS_HtmlLabel::TGIS_HtmlLabel(TGIS_GDI *canvas, const QString &text, int align, int width, int height)
    : oCanvas(canvas), iAlign(align), iWidth(width), iHeight(height), sLabel(text)
{
  {
    const KeptFont kept(oCanvas);
    // A closing FONT or CLR tag without an opening one thus goes back to the font and colour the
    // label started with.
    oPrevFont = CopyOfFont(kept.Font());
    oPrevColor = kept.Font().Color();
    ReadMarkup();
    if (bError) {
      // Elements read before the error are dropped and the font the tags changed is put back, so
      // the plain reading starts afresh.
      oAttributes.clear();
      oElements.clear();
      SetFont(*oCanvas->Font(), kept.Font());
      ReadPlain();
    }
    // Still inside the block, because cutting an element measures it again and changes the canvas
    // font.
    Layout();
  }
  // Runs with the caller's font back in place, so the underline space is asked for under that
  // font.
  Measure();
}

TGIS_HtmlLabel::~TGIS_HtmlLabel() = default;

int TGIS_HtmlLabel::CountedLines() const
{
  const int lines = static_cast<int>(oLines.size());
  // Alignments 1 to 3 use all the lines; another value uses the first line only, or none when the
  // layout kept none.
  return iAlign >= 1 && iAlign <= 3 ? lines : std::min(lines, 1);
}

// Reading -----------------------------------------------------------------------------------------

void TGIS_HtmlLabel::RemoveTrailingBlanks()
{
  while (!oElements.empty() && oElements.back()->bSpace)
    oElements.pop_back();
}

void TGIS_HtmlLabel::AddElement(const QString &text)
{
  if (text == QLatin1String(" ")) {
    // Runs of blanks collapse to one, and the last one wins: in "a <B> b" the blank that stays is
    // the bold one. At the start of the text or after a line break none is kept.
    RemoveTrailingBlanks();
    if (oElements.empty() || oElements.back()->bNewLine)
      return;
    oElements.push_back(std::make_unique<T_htmlText>(oCanvas, text, T_htmlText::Blank));
    return;
  }
  if (text == LineBreakMark) {
    // Blanks before a break would only widen the line.
    RemoveTrailingBlanks();
    oElements.push_back(std::make_unique<T_htmlText>(oCanvas, QString(), T_htmlText::LineBreak));
    return;
  }
  oElements.push_back(std::make_unique<T_htmlText>(oCanvas, text, T_htmlText::Text));
}

void TGIS_HtmlLabel::AddSpecial(T_htmlText::TKind kind)
{
  oElements.push_back(std::make_unique<T_htmlText>(oCanvas, QString(), kind));
}

void TGIS_HtmlLabel::ReadMarkup()
{
  iPos = 0;
  // Each reader either moves iPos forward or reports an error, which is what ends this loop.
  while (iPos < sLabel.size() && !bError) {
    const QChar c = sLabel.at(iPos);
    if (c == QLatin1Char('<')) {
      bError = !ReadTag();
    } else if (c == QLatin1Char('&')) {
      ReadEntity();
    } else if (c == QLatin1Char('\r')) {
      // In a "\r\n" pair the line feed that follows is read as a blank, and AddElement drops it
      // after the break.
      AddElement(LineBreakMark);
      ++iPos;
    } else if (c == QLatin1Char(' ') || IsControl(c)) {
      // Between NBSP tags each blank becomes text of its own, so none is collapsed and no line
      // breaks there.
      AddElement(bNbsp ? QString(NonBreakingBlank) : QStringLiteral(" "));
      ++iPos;
    } else {
      bError = !ReadRun();
    }
  }
}

bool TGIS_HtmlLabel::ReadRun()
{
  QString run;
  while (iPos < sLabel.size()) {
    const QChar c = sLabel.at(iPos);
    if (c == QLatin1Char('<') || c == QLatin1Char('&') || c == QLatin1Char(' ') || IsControl(c))
      break;
    // A bare ">" is an error that turns the whole label into plain text, as in "a > b"; in markup
    // it is written "&gt;".
    if (c == QLatin1Char('>'))
      return false;
    run += CaseOf(c, bUpperCase, bLowerCase);
    ++iPos;
  }
  AddElement(run);
  return true;
}

void TGIS_HtmlLabel::ReadEntity()
{
  ++iPos; // the "&"
  QString name;
  while (iPos < sLabel.size()) {
    const QChar c = sLabel.at(iPos);
    if (c == QLatin1Char(';')) {
      ++iPos;
      // A closed name that matches none of the four adds nothing to the label.
      const QString upper = name.toUpper();
      if (upper == QLatin1String("AMP"))
        AddElement(QStringLiteral("&"));
      else if (upper == QLatin1String("NBSP"))
        AddElement(QString(NonBreakingBlank));
      else if (upper == QLatin1String("GT"))
        AddElement(QStringLiteral(">"));
      else if (upper == QLatin1String("LT"))
        AddElement(QStringLiteral("<"));
      return;
    }
    if (c == QLatin1Char('<'))
      break; // not an entity: what was read is text, the tag follows
    name += c;
    ++iPos;
  }
  // Without a semicolon all that was read stays one piece, blanks included: "R&D costs" gives "R"
  // and "&D costs", with no place to break inside the second.
  AddElement(QLatin1Char('&') + name);
}

// Returns false, and so sends the label to the plain reading, when another "<" turns up before the
// tag is closed.
bool TGIS_HtmlLabel::ReadTag()
{
  ++iPos; // the "<"
  QString name;
  while (iPos < sLabel.size()) {
    const QChar c = sLabel.at(iPos);
    if (c == QLatin1Char(' ') || c == QLatin1Char('>'))
      break;
    if (c == QLatin1Char('<'))
      return false;
    name += c;
    ++iPos;
  }
  // Otherwise the attributes of an earlier tag would still be found.
  oAttributes.clear();
  while (iPos < sLabel.size()) {
    const QChar c = sLabel.at(iPos);
    if (c == QLatin1Char('>')) {
      ++iPos;
      // Applied only at the closing ">", when all the attributes have been collected.
      ApplyTag(name);
      return true;
    }
    if (c == QLatin1Char('<'))
      return false;
    if (c == QLatin1Char(' ')) {
      ++iPos;
      continue;
    }
    QString attribute;
    while (iPos < sLabel.size()) {
      const QChar a = sLabel.at(iPos);
      if (a == QLatin1Char('=') || a == QLatin1Char(' ') || a == QLatin1Char('>'))
        break;
      if (a == QLatin1Char('<'))
        return false;
      attribute += a;
      ++iPos;
    }
    QString value;
    if (iPos < sLabel.size() && sLabel.at(iPos) == QLatin1Char('=')) {
      ++iPos;
      const bool quoted = iPos < sLabel.size() && sLabel.at(iPos) == QLatin1Char('"');
      if (quoted)
        ++iPos;
      while (iPos < sLabel.size()) {
        const QChar v = sLabel.at(iPos);
        // Quotes let a value contain blanks, but ">" ends the value even inside them.
        if (v == QLatin1Char('>') || (quoted ? v == QLatin1Char('"') : v == QLatin1Char(' ')))
          break;
        if (v == QLatin1Char('<'))
          return false;
        value += v;
        ++iPos;
      }
      if (quoted && iPos < sLabel.size() && sLabel.at(iPos) == QLatin1Char('"'))
        ++iPos;
    }
    // Stored as NAME=value, with the name in capitals and the value as typed. An attribute without
    // a value is kept as "NAME=", so it still counts as present.
    oAttributes << attribute.toUpper() + QLatin1Char('=') + value;
  }
  // The text ended inside the tag: its name shows as text.
  AddElement(name);
  return true;
}

// The name must be given in capitals. The first match wins, and present tells an empty value from
// a missing attribute.
QString TGIS_HtmlLabel::Attribute(const QString &name, bool *present) const
{
  const QString prefix = name + QLatin1Char('=');
  for (const QString &attribute : oAttributes)
    if (attribute.startsWith(prefix)) {
      if (present)
        *present = true;
      return attribute.mid(prefix.size());
    }
  if (present)
    *present = false;
  return {};
}

// Changes the state that later elements copy; those already read keep their look. Styles are
// switched, not counted, so one "</B>" ends several "<B>". An unknown tag is ignored without an
// error.
void TGIS_HtmlLabel::ApplyTag(const QString &tag)
{
  TGIS_Font *font = oCanvas->Font();
  const QString name = tag.toUpper();
  auto is = [&](std::initializer_list<const char *> names) {
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return name == QLatin1String(n); });
  };
  if (is({"B", "STRONG", "BOL"}))
    font->SetStyle(font->Style() | fsBold);
  else if (is({"/B", "/STRONG", "/BOL"}))
    font->SetStyle(font->Style() & ~TFontStyles(fsBold));
  else if (is({"I", "ITA"}))
    font->SetStyle(font->Style() | fsItalic);
  else if (is({"/I", "/ITA"})) // "/I" too, or a closed italic run would never end
    font->SetStyle(font->Style() & ~TFontStyles(fsItalic));
  else if (is({"U", "UND"}))
    font->SetStyle(font->Style() | fsUnderline);
  else if (is({"/U", "/UND"}))
    font->SetStyle(font->Style() & ~TFontStyles(fsUnderline));
  else if (is({"HR"}))
    AddSpecial(T_htmlText::HorzLine);
  else if (is({"BR", "/BR", "P", "/P"}))
    AddElement(LineBreakMark);
  else if (is({"FONT", "FNT"})) {
    // One font is remembered, not a stack: a second FONT before the closing tag replaces it. The
    // whole font is kept, so closing the tag also undoes bold or italic set inside it.
    oPrevFont = CopyOfFont(*font);
    ApplyFont();
  } else if (is({"/FONT", "/FNT"}))
    SetFont(*font, *oPrevFont);
  else if (is({"CLR"})) {
    oPrevColor = font->Color();
    auto channel = [&](const char *attribute) {
      int value = 0;
      // A missing or unreadable channel counts as 0 and others are held to 0 to 255: RED=300 with
      // GREEN=128 gives 0x0080FF.
      return TryStrToInt(Attribute(QLatin1String(attribute)), value) ? std::clamp(value, 0, 255) : 0;
    };
    font->SetColor(channel("RED") | (channel("GREEN") << 8) | (channel("BLUE") << 16));
  } else if (is({"/CLR"}))
    font->SetColor(oPrevColor);
  else if (is({"UCP"}))
    bUpperCase = true;
  else if (is({"/UCP"}))
    bUpperCase = false;
  else if (is({"SCP"}))
    bLowerCase = true;
  else if (is({"/SCP"}))
    bLowerCase = false;
  else if (is({"NBSP"}))
    bNbsp = true;
  else if (is({"/NBSP"}))
    bNbsp = false;
}

void TGIS_HtmlLabel::ApplyFont()
{
  TGIS_Font *font = oCanvas->Font();
  bool present = false;
  const QString size = Attribute(QStringLiteral("SIZE"), &present);
  int value = 0;
  // Without SIZE the tag sets 8 and does not inherit; a SIZE that is no number leaves the size
  // alone.
  if (!present)
    font->SetSize(8);
  else if (TryStrToInt(size, value))
    font->SetSize(value);
  const QString scale = Attribute(QStringLiteral("SCALE"), &present);
  // A percentage of the size just settled, cut to a whole number: SIZE=10 with SCALE=150 gives 15,
  // and 8 with 120 gives 9.
  if (present && TryStrToInt(scale, value))
    font->SetSize(font->Size() * value / 100);
  // No COLOR means black, not the surrounding colour.
  font->SetColor(FontColor(Attribute(QStringLiteral("COLOR"))));
  QString face = Attribute(QStringLiteral("FACE"));
  if (face.isEmpty())
    face = Attribute(QStringLiteral("NAME"));
  if (face.isEmpty())
    face = QStringLiteral("Tahoma");
  // A face with no installed stand-in is refused: the font stays as it was.
  if (!InstalledFontFamily(face).isEmpty())
    font->SetName(face);
}

// Cannot fail: tags and entities show as typed. Blanks still collapse, because AddElement is
// shared with the markup reader.
void TGIS_HtmlLabel::ReadPlain()
{
  iPos = 0;
  while (iPos < sLabel.size()) {
    const QChar c = sLabel.at(iPos);
    if (c == QLatin1Char('\r')) {
      AddElement(LineBreakMark);
      ++iPos;
    } else if (c == QLatin1Char(' ')) {
      AddElement(QStringLiteral(" "));
      ++iPos;
    } else {
      QString word;
      while (iPos < sLabel.size() && sLabel.at(iPos) != QLatin1Char('\r') && sLabel.at(iPos) != QLatin1Char(' ')) {
        const QChar w = sLabel.at(iPos);
        // A control character inside a word shows as a blank but is no place to break.
        word += IsControl(w) ? QLatin1Char(' ') : w;
        ++iPos;
      }
      AddElement(word);
    }
  }
}

// Layout ------------------------------------------------------------------------------------------

T_htmlLine *TGIS_HtmlLabel::NewLine()
{
  auto line = std::make_unique<T_htmlLine>();
  // Uses the height of the line before, so that line must be complete by now. The pointer returned
  // survives growth of the list, which holds pointers and not the lines themselves.
  if (!oLines.empty())
    line->iYOffset = oLines.back()->iYOffset + oLines.back()->iHeight;
  oLines.push_back(std::move(line));
  return oLines.back().get();
}

void TGIS_HtmlLabel::Layout()
{
  T_htmlLine *line = NewLine();
  for (const std::unique_ptr<T_htmlText> &owned : oElements) {
    T_htmlText *element = owned.get();
    if (element->bNewLine) {
      line = NewLine();
      continue;
    }
    if (element->bHorzLine) {
      // A rule stands on a line of its own, and the text after it starts another.
      line = NewLine();
      line->AddText(element);
      line = NewLine();
      continue;
    }
    // With width 100 and 80 used, a piece of 30 moves to a new line if a blank came last;
    // otherwise it is cut to the 20 left.
    if (line->iWidth + element->iSize.cx > iWidth && line->CanBreak() && !line->IsEmpty())
      line = NewLine();
    // Cut to what fits; an element cut to nothing is not placed.
    while (line->iWidth + element->iSize.cx > iWidth && !element->sText.isEmpty()) {
      // The cut changes the element itself, so the lost characters are not carried to the next
      // line.
      element->sText.chop(1);
      element->Measure();
    }
    if (element->sText.isEmpty())
      continue;
    line->AddText(element);
  }
  // Only whole lines are kept: with a height of 40, the third of three lines of 15 ends at 45 and
  // is dropped.
  while (!oLines.empty() && oLines.back()->iYOffset + oLines.back()->iHeight > iHeight)
    oLines.pop_back();
}

void TGIS_HtmlLabel::Measure()
{
  const int counted = CountedLines();
  cWidth = 0;
  cHeight = 0;
  bPathEnabled = true;
  for (int i = 0; i < counted; ++i) {
    cWidth = std::max(cWidth, oLines[static_cast<std::size_t>(i)]->Width());
    cHeight += oLines[static_cast<std::size_t>(i)]->iHeight;
    bPathEnabled = bPathEnabled && oLines[static_cast<std::size_t>(i)]->bPathEnabled;
  }
  // A height above zero also proves there is a last line to index. Its underline would otherwise
  // fall outside the measured box.
  if (cHeight > 0) {
    const T_htmlLine &last = *oLines[static_cast<std::size_t>(counted - 1)];
    if (std::any_of(last.oElements.begin(), last.oElements.end(),
                    [](const T_htmlText *e) { return e->oFont->Style().testFlag(fsUnderline); }))
      cHeight += oCanvas->GetSpace4Underline();
  }
  // The corners are inclusive: a width of 50 gives a right side of 49, and an empty label stays at
  // 0.
  oBoundingBox = {0, 0, std::max(cWidth - 1, 0), std::max(cHeight - 1, 0)};
}

// Drawing -----------------------------------------------------------------------------------------

void TGIS_HtmlLabel::DrawLines(const TRect &rect, const TColor *color)
{
  const KeptFont kept(oCanvas);
  // Text goes over the background without filling behind it. The previous modes are kept to be put
  // back at the end.
  const int bkMode = oCanvas->SetBkMode(1);
  const int textAlign = oCanvas->SetHtmlTextAlign(0);
  const TBrushStyle brushStyle = oCanvas->Brush()->Style();
  oCanvas->Brush()->SetStyle(bsClear);
  const int boxWidth = rect.Right - rect.Left;
  const int counted = CountedLines();
  for (int i = 0; i < counted; ++i) {
    T_htmlLine &line = *oLines[static_cast<std::size_t>(i)];
    int xoff = 0;
    // In a box of 200, a line of 120 starts at 40 when centred and at 80 when set to the right.
    if (iAlign == 2)
      xoff = (boxWidth - line.Width()) / 2;
    else if (iAlign == 3)
      xoff = boxWidth - line.Width();
    if (color)
      line.Draw(rect.Left, rect.Top, *color, boxWidth, xoff);
    else
      line.Draw(rect.Left, rect.Top, boxWidth, xoff);
  }
  oCanvas->Brush()->SetStyle(brushStyle);
  oCanvas->SetTextAlign(textAlign);
  oCanvas->SetBkMode(bkMode);
}

void TGIS_HtmlLabel::Draw(const TRect &rect, TPoint origin, double angle, int shadowWidth, TColor shadowColor)
{
  // Set once around all the passes, so that shadow and text turn together about the origin.
  if (angle != 0)
    oCanvas->SetTransformation(angle, origin.X, origin.Y);
  if (shadowWidth > 0) {
    // Needs TrueType fonts in all the counted lines; one other font sends the whole label to the
    // repeated drawing below.
    if (bPathEnabled) {
      oCanvas->BeginPath();
      DrawLines(rect, nullptr);
      oCanvas->EndPath();
      oCanvas->Pen()->SetStyle(psSolid);
      oCanvas->Pen()->SetWidth(3 * shadowWidth);
      oCanvas->StrokePath();
    } else {
      // Draws the text at each offset in a square, (2n + 1) squared times: 25 passes for a shadow
      // width of 2.
      for (int dx = -shadowWidth; dx <= shadowWidth; ++dx)
        for (int dy = -shadowWidth; dy <= shadowWidth; ++dy)
          DrawLines({rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy}, &shadowColor);
    }
  }
  // Comes last so that the text lies on top of its shadow.
  DrawLines(rect, nullptr);
  if (angle != 0)
    oCanvas->ResetTransformation();
}
