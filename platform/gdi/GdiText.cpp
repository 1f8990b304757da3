/*
 * Places, draws and measures text with the font selected in a device context. ExtTextOutW first
 * turns the reference point into a left edge and a baseline by the alignment flags. It then either
 * adds the glyph outlines to the path being recorded or paints backgrounds and text, in that
 * order. The measuring functions use the same font metrics, so their sizes agree with the box
 * filled behind the text.
 */
#include "platform/gdi/GdiText.h"

#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiPainting.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace Gdi {

bool TextOutW(HDC dc, int x, int y, const QString &text)
{
  return ExtTextOutW(dc, x, y, 0, nullptr, text);
}

bool ExtTextOutW(HDC dc, int x, int y, std::uint32_t options, const TRect *rect, const QString &text)
{
  if (!dc)
    return false;
  const QFont &font = dc->Font.Font;
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(text);
  int left = x;
  // The flags share bits, so each group is masked and compared as a whole: TA_RIGHT (2) lies
  // within TA_CENTER (6), and TA_BOTTOM (8) within TA_BASELINE (24). Centred text 50 wide at x 100
  // starts at 75.
  switch (dc->TextAlign & TA_CENTER) {
  case TA_RIGHT: left = x - width; break;
  case TA_CENTER: left = x - width / 2; break;
  default: break;
  }
  int baseline = y + metrics.ascent();
  switch (dc->TextAlign & TA_BASELINE) {
  case TA_BOTTOM: baseline = y - metrics.descent(); break;
  case TA_BASELINE: baseline = y; break;
  default: break;
  }
  const QRect box(left, baseline - metrics.ascent(), width, metrics.height());

  // A recorded path is kept in device pixels, so the outlines go through the world transform here;
  // no background is filled.
  if (dc->Recording) {
    QPainterPath glyphs;
    glyphs.addText(QPointF(left, baseline), font, text);
    dc->RecordedPath.addPath(dc->World.map(glyphs));
    return true;
  }
  QPainter *painter = dc->Prepare(TPaintUse::Text);
  if (!painter)
    return true;
  const QRect given = rect ? QRect(QPoint(rect->Left, rect->Top), QPoint(rect->Right - 1, rect->Bottom - 1)) : QRect();
  // Done before the check for empty text, so an empty string with ETO_OPAQUE still fills the
  // rectangle.
  if (rect && (options & ETO_OPAQUE))
    painter->fillRect(given, QtColor(dc->BkColor));
  if (dc->BkMode == OPAQUE && !text.isEmpty())
    painter->fillRect(box, QtColor(dc->BkColor));
  if (text.isEmpty())
    return true;
  const bool clipped = rect && (options & ETO_CLIPPED);
  if (clipped) {
    painter->save();
    painter->setClipRect(given, Qt::IntersectClip);
  }
  painter->drawText(QPointF(left, baseline), text);
  if (clipped)
    painter->restore();
  return true;
}

bool GetTextExtentPoint32W(HDC dc, const QString &text, TSize &size)
{
  if (!dc)
    return false;
  const QFontMetrics metrics(dc->Font.Font);
  size = {metrics.horizontalAdvance(text), metrics.height()};
  return true;
}

bool GetTextMetricsW(HDC dc, TEXTMETRICW &metrics)
{
  if (!dc)
    return false;
  const QFont &font = dc->Font.Font;
  const QFontMetrics measure(font);
  const QFontInfo info(font);
  metrics = {};
  metrics.tmHeight = measure.height();
  metrics.tmAscent = measure.ascent();
  metrics.tmDescent = measure.descent();
  // The part of the height beyond the character size: a height of 19 with a pixel size of 16 gives
  // 3.
  metrics.tmInternalLeading = std::max(0, measure.height() - info.pixelSize());
  metrics.tmAveCharWidth = measure.averageCharWidth();
  metrics.tmMaxCharWidth = measure.maxWidth();
  metrics.tmWeight = info.weight();
  metrics.tmBreakChar = u' ';
  metrics.tmItalic = info.italic();
  metrics.tmUnderlined = font.underline();
  metrics.tmStruckOut = font.strikeOut();
  // The low bit set means a variable pitch, as the platform has it.
  metrics.tmPitchAndFamily = static_cast<std::uint8_t>((info.fixedPitch() ? 0 : 0x01) |
                                                       (QFontDatabase::isScalable(info.family()) ? TMPF_TRUETYPE : 0));
  metrics.tmCharSet = dc->Font.Log.lfCharSet;
  return true;
}

} // namespace Gdi
