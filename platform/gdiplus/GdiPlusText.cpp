#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/GdiPlusPainting.h"

#include "platform/fonts/FontSubstitution.h"
#include "platform/gdi/GdiSurface.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace GdiPlus {

namespace {

constexpr int FontStyleBold = 1;
constexpr int FontStyleItalic = 2;
constexpr int FontStyleUnderline = 4;
constexpr int FontStyleStrikeout = 8;
// The generic sans-serif family.
const char16_t GenericSansSerif[] = u"DejaVu Sans";
// Flags of the generic typographic format: fit the black box, whole lines only, no clipping.
constexpr int GenericTypographicFlags = 0x0004 | 0x2000 | 0x4000;
constexpr int StringFormatFlagsNoClip = 0x4000;

QFont StyledFont(const QString &family, int style)
{
  QFont font(family);
  font.setBold(style & FontStyleBold);
  font.setItalic(style & FontStyleItalic);
  font.setUnderline(style & FontStyleUnderline);
  font.setStrikeOut(style & FontStyleStrikeout);
  return font;
}

bool StyleAvailable(const QString &family, int style)
{
  const bool bold = style & FontStyleBold;
  const bool italic = style & FontStyleItalic;
  const QStringList styles = QFontDatabase::styles(family);
  return std::any_of(styles.begin(), styles.end(), [&](const QString &name) {
    return QFontDatabase::bold(family, name) == bold && QFontDatabase::italic(family, name) == italic;
  });
}

QString TextOf(const char16_t *string, int length)
{
  if (!string)
    return {};
  return length < 0 ? QString::fromUtf16(string) : QString::fromUtf16(string, length);
}

// The lines of a text laid out with a font: each line's width, and the line height.
struct TLayout
{
  QStringList Lines;
  std::vector<double> Widths;
  double Width = 0;
  double LineHeight = 0;
  double Ascent = 0;
  double Height() const { return LineHeight * Lines.size(); }
};

TLayout Lay(const QString &text, const QFont &font, bool trailingSpaces)
{
  const QFontMetricsF metrics(font);
  TLayout layout;
  layout.LineHeight = metrics.lineSpacing();
  layout.Ascent = metrics.ascent();
  layout.Lines = text.split(QLatin1Char('\n'));
  for (QString &line : layout.Lines) {
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    QString measured = line;
    if (!trailingSpaces)
      while (measured.endsWith(QLatin1Char(' ')))
        measured.chop(1);
    const double width = metrics.horizontalAdvance(measured);
    layout.Widths.push_back(width);
    layout.Width = std::max(layout.Width, width);
  }
  return layout;
}

// Where a block of the size starts along one axis: at the anchor or within the layout span.
double Start(double origin, double span, double size, int alignment)
{
  switch (alignment) {
  case StringAlignmentCenter: return span > 0 ? origin + (span - size) / 2 : origin - size / 2;
  case StringAlignmentFar: return span > 0 ? origin + span - size : origin - size;
  default: return origin;
  }
}

double DpiOf(const GpGraphics *graphics)
{
  return graphics ? graphics->DpiY : 96.0;
}

} // namespace

QFont GpFont::At(double dpi) const
{
  QFont font = StyledFont(Family, Style);
  const double pixels = Unit == UnitPoint ? EmSize * dpi / 72.0 : EmSize;
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  font.setKerning(false);
  return font;
}

GpStatus GdipCreateFontFamilyFromName(const char16_t *name, GpFontCollection * /*collection*/, GpFontFamily **family)
{
  if (!family)
    return InvalidParameter;
  *family = nullptr;
  if (!name)
    return InvalidParameter;
  const QString installed = InstalledFontFamily(QString::fromUtf16(name));
  if (installed.isEmpty())
    return FontFamilyNotFound;
  *family = new GpFontFamily{installed, false};
  return Ok;
}

GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily **family)
{
  if (!family)
    return InvalidParameter;
  *family = nullptr;
  const GpStatus status = GdipCreateFontFamilyFromName(GenericSansSerif, nullptr, family);
  if (*family)
    (*family)->Shared = true;
  return status;
}

GpStatus GdipDeleteFontFamily(GpFontFamily *family)
{
  if (!family)
    return InvalidParameter;
  delete family;
  return Ok;
}

GpStatus GdipIsStyleAvailable(const GpFontFamily *family, int style, int *available)
{
  if (!available)
    return InvalidParameter;
  *available = 0;
  if (!family)
    return InvalidParameter;
  *available = StyleAvailable(family->Name, style) ? 1 : 0;
  return Ok;
}

namespace {

// Cell ascent or descent in design units of an em of 2048.
GpStatus CellMeasure(const GpFontFamily *family, int style, std::uint16_t *value, bool ascent)
{
  if (!value)
    return InvalidParameter;
  *value = 0;
  if (!family)
    return InvalidParameter;
  QFont font = StyledFont(family->Name, style);
  font.setPixelSize(2048);
  const QFontMetricsF metrics(font);
  *value = static_cast<std::uint16_t>(std::clamp(std::lround(ascent ? metrics.ascent() : metrics.descent()), 0L, 65535L));
  return Ok;
}

} // namespace

GpStatus GdipGetCellAscent(const GpFontFamily *family, int style, std::uint16_t *cellAscent)
{
  return CellMeasure(family, style, cellAscent, true);
}

GpStatus GdipGetCellDescent(const GpFontFamily *family, int style, std::uint16_t *cellDescent)
{
  return CellMeasure(family, style, cellDescent, false);
}

GpStatus GdipCreateFont(const GpFontFamily *family, float emSize, int style, int unit, GpFont **font)
{
  if (!font)
    return InvalidParameter;
  *font = nullptr;
  if (!family || !(emSize > 0))
    return InvalidParameter;
  if (!StyleAvailable(family->Name, style))
    return FontStyleNotFound;
  *font = new GpFont{family->Name, emSize, style, unit};
  return Ok;
}

GpStatus GdipDeleteFont(GpFont *font)
{
  if (!font)
    return InvalidParameter;
  delete font;
  return Ok;
}

GpStatus GdipGetFontHeight(const GpFont *font, const GpGraphics *graphics, float *height)
{
  if (!height)
    return InvalidParameter;
  *height = 0;
  if (!font)
    return InvalidParameter;
  *height = static_cast<float>(QFontMetricsF(font->At(DpiOf(graphics))).lineSpacing());
  return Ok;
}

GpStatus GdipCreateStringFormat(int formatAttributes, std::uint16_t /*language*/, GpStringFormat **format)
{
  if (!format)
    return InvalidParameter;
  *format = new GpStringFormat{formatAttributes, StringAlignmentNear, StringAlignmentNear, false};
  return Ok;
}

GpStatus GdipCloneStringFormat(const GpStringFormat *format, GpStringFormat **newFormat)
{
  if (!newFormat)
    return InvalidParameter;
  *newFormat = nullptr;
  if (!format)
    return InvalidParameter;
  *newFormat = new GpStringFormat(*format);
  (*newFormat)->Shared = false;
  return Ok;
}

GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat **format)
{
  if (!format)
    return InvalidParameter;
  *format = new GpStringFormat{GenericTypographicFlags, StringAlignmentNear, StringAlignmentNear, true};
  return Ok;
}

GpStatus GdipDeleteStringFormat(GpStringFormat *format)
{
  if (!format)
    return InvalidParameter;
  delete format;
  return Ok;
}

GpStatus GdipGetStringFormatFlags(const GpStringFormat *format, int *flags)
{
  if (!flags)
    return InvalidParameter;
  *flags = 0;
  if (!format)
    return InvalidParameter;
  *flags = format->Flags;
  return Ok;
}

GpStatus GdipSetStringFormatFlags(GpStringFormat *format, int flags)
{
  if (!format)
    return InvalidParameter;
  format->Flags = flags;
  return Ok;
}

GpStatus GdipGetStringFormatAlign(const GpStringFormat *format, int *align)
{
  if (!align)
    return InvalidParameter;
  *align = 0;
  if (!format)
    return InvalidParameter;
  *align = format->Alignment;
  return Ok;
}

GpStatus GdipSetStringFormatAlign(GpStringFormat *format, int align)
{
  if (!format || align < StringAlignmentNear || align > StringAlignmentFar)
    return InvalidParameter;
  format->Alignment = align;
  return Ok;
}

GpStatus GdipGetStringFormatLineAlign(const GpStringFormat *format, int *align)
{
  if (!align)
    return InvalidParameter;
  *align = 0;
  if (!format)
    return InvalidParameter;
  *align = format->LineAlignment;
  return Ok;
}

GpStatus GdipSetStringFormatLineAlign(GpStringFormat *format, int align)
{
  if (!format || align < StringAlignmentNear || align > StringAlignmentFar)
    return InvalidParameter;
  format->LineAlignment = align;
  return Ok;
}

GpStatus GdipDrawString(GpGraphics *graphics, const char16_t *string, int length, const GpFont *font,
                        const GpRectF *layoutRect, const GpStringFormat *format, const GpBrush *brush)
{
  if (!graphics || !string || !font || !layoutRect || !brush)
    return InvalidParameter;
  const QString text = TextOf(string, length);
  if (text.isEmpty())
    return Ok;
  const GpStringFormat plain;
  const GpStringFormat &f = format ? *format : plain;
  const QFont qtFont = font->At(graphics->DpiY);
  const TLayout layout = Lay(text, qtFont, false);
  QPainter *painter = BeginPaint(graphics);
  if (!painter)
    return Ok;
  painter->setFont(qtFont);
  painter->setPen(brush->Kind == GpBrush::Solid ? QPen(brush->Paint.color()) : QPen(brush->Paint, 1));
  painter->setBrush(Qt::NoBrush);
  const bool clipped = (f.Flags & StringFormatFlagsNoClip) == 0 && layoutRect->Width > 0 && layoutRect->Height > 0;
  if (clipped) {
    painter->save();
    painter->setClipRect(QRectF(layoutRect->X, layoutRect->Y, layoutRect->Width, layoutRect->Height),
                         Qt::IntersectClip);
  }
  const double top = Start(layoutRect->Y, layoutRect->Height, layout.Height(), f.LineAlignment);
  for (qsizetype i = 0; i < layout.Lines.size(); ++i) {
    const double left = Start(layoutRect->X, layoutRect->Width, layout.Widths[static_cast<std::size_t>(i)], f.Alignment);
    painter->drawText(QPointF(left, top + i * layout.LineHeight + layout.Ascent), layout.Lines.at(i));
  }
  if (clipped) {
    painter->restore();
    graphics->Surface->StateOwner = nullptr;
  }
  return Ok;
}

GpStatus GdipMeasureString(GpGraphics *graphics, const char16_t *string, int length, const GpFont *font,
                           const GpRectF *layoutRect, const GpStringFormat *format, GpRectF *boundingBox,
                           int *codepointsFitted, int *linesFilled)
{
  if (boundingBox)
    *boundingBox = {};
  if (codepointsFitted)
    *codepointsFitted = 0;
  if (linesFilled)
    *linesFilled = 0;
  if (!graphics || !string || !font || !layoutRect || !boundingBox)
    return InvalidParameter;
  const QString text = TextOf(string, length);
  if (text.isEmpty()) {
    *boundingBox = {layoutRect->X, layoutRect->Y, 0, 0};
    return Ok;
  }
  const bool trailing = format && (format->Flags & StringFormatFlagsMeasureTrailingSpaces);
  const TLayout layout = Lay(text, font->At(graphics->DpiY), trailing);
  *boundingBox = {layoutRect->X, layoutRect->Y, static_cast<float>(layout.Width), static_cast<float>(layout.Height())};
  if (codepointsFitted)
    *codepointsFitted = static_cast<int>(text.size());
  if (linesFilled)
    *linesFilled = static_cast<int>(layout.Lines.size());
  return Ok;
}

} // namespace GdiPlus
