#include "app/voxAboutFormPictures.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace {

void ToStraightArgb(QImage &picture)
{
  if (picture.format() != QImage::Format_ARGB32)
    picture = picture.convertToFormat(QImage::Format_ARGB32);
}

// Draws the text with the top left of its line at (x, y) into a scratch that starts at origin in
// the picture: the whole-pixel shift leaves every glyph's pixels as they are at the picture's size.
void DrawTextAt(QImage &target, QPoint origin, const QFont &font, const QColor &color, int x, int y,
                const QString &text)
{
  QPainter painter(&target);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(font);
  painter.setPen(color);
  painter.translate(-origin.x(), -origin.y());
  painter.drawText(x, y + QFontMetrics(font).ascent(), text);
}

// The part of the picture the text drawn at (x, y) can touch: its line and its ink, widened by a
// line's height on every side for the smoothing and for glyphs reaching past their metrics. The
// pictures are window-sized and the texts a line each, so the scratch work shrinks to the texts.
QRect TextReach(const QImage &picture, const QFont &font, int x, int y, const QString &text)
{
  const QFontMetrics metrics(font);
  const QRect line(0, 0, metrics.horizontalAdvance(text), metrics.height());
  const QRect ink = metrics.boundingRect(text).translated(0, metrics.ascent());
  const int margin = metrics.height();
  return (line | ink).translated(x, y).adjusted(-margin, -margin, margin, margin) & picture.rect();
}

} // namespace

bool IsOpaqueWICPicture(const QByteArray &format, bool pixelsHaveAlpha)
{
  return format.compare("png", Qt::CaseInsensitive) != 0 || !pixelsHaveAlpha;
}

void DrawTextKeepingAlpha(QImage &picture, const QFont &font, const QColor &color, int x, int y, const QString &text)
{
  ToStraightArgb(picture);
  const QRect reach = TextReach(picture, font, x, y, text);
  if (reach.isEmpty())
    return;
  // The text's coverage, drawn on its own, then mixed into the colour channels.
  QImage coverage(reach.size(), QImage::Format_ARGB32);
  coverage.fill(Qt::transparent);
  DrawTextAt(coverage, reach.topLeft(), font, Qt::white, x, y, text);
  const int red = color.red(), green = color.green(), blue = color.blue();
  for (int row = 0; row < reach.height(); ++row) {
    const QRgb *cover = reinterpret_cast<const QRgb *>(coverage.constScanLine(row));
    QRgb *pixel = reinterpret_cast<QRgb *>(picture.scanLine(reach.top() + row)) + reach.left();
    for (int column = 0; column < reach.width(); ++column) {
      const int a = qAlpha(cover[column]);
      if (a == 0)
        continue;
      const QRgb old = pixel[column];
      const auto mix = [a](int from, int to) { return (to * a + from * (255 - a) + 127) / 255; };
      pixel[column] = qRgba(mix(qRed(old), red), mix(qGreen(old), green), mix(qBlue(old), blue), qAlpha(old));
    }
  }
}

void ApplyTextOpacity(QImage &picture, const QFont &font, int x, int y, const QString &text, int alpha)
{
  if (alpha < 0 || alpha > 255)
    return;
  ToStraightArgb(picture);
  const QRect reach = TextReach(picture, font, x, y, text);
  if (reach.isEmpty())
    return;
  QImage scratch(reach.size(), QImage::Format_ARGB32);
  scratch.fill(qRgb(1, 0, 0));
  DrawTextAt(scratch, reach.topLeft(), font, Qt::black, x, y, text);
  for (int row = 0; row < reach.height(); ++row) {
    const QRgb *mark = reinterpret_cast<const QRgb *>(scratch.constScanLine(row));
    QRgb *pixel = reinterpret_cast<QRgb *>(picture.scanLine(reach.top() + row)) + reach.left();
    for (int column = 0; column < reach.width(); ++column)
      if ((mark[column] & 0x00FFFFFFu) == 0)
        pixel[column] = (pixel[column] & 0x00FFFFFFu) | (QRgb(alpha) << 24);
  }
}

QImage AboutFormDefaultImage()
{
  QImage picture(420, 240, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath outline;
  outline.addRoundedRect(QRectF(0.5, 0.5, 419, 239), 12, 12);
  painter.fillPath(outline, QColor(250, 250, 250, 245));
  painter.setPen(QColor(200, 200, 200));
  painter.drawPath(outline);
  // The band lies behind the two text rows of the new-style arrangement (25 pixels from the bottom).
  painter.setClipPath(outline);
  painter.fillRect(QRect(0, 158, 420, 62), QColor(128, 128, 128, 230));
  return picture;
}

QImage AboutFormTransparentBackgroundTile()
{
  constexpr int Square = 5;
  QImage tile(520, 391, QImage::Format_RGB32);
  const int height = tile.height();
  const int width = tile.width();
  for (int y = 0; y < height; ++y) {
    // 0 in the middle row, 1 at the top and bottom rows.
    const double edge = std::abs(2.0 * y - (height - 1)) / (height - 1);
    const int contrast = int(8 + 40 * edge);
    const QRgb light = qRgb(200 + contrast / 2, 200 + contrast / 2, 200 + contrast / 2);
    const QRgb dark = qRgb(200 - contrast, 200 - contrast, 200 - contrast);
    QRgb *pixel = reinterpret_cast<QRgb *>(tile.scanLine(y));
    // The squares of a row, each filled whole: a division per pixel made this tile a tenth of
    // the splash's start-up work.
    for (int left = 0; left < width; left += Square) {
      const QRgb colour = ((left / Square + y / Square) % 2 == 0) ? light : dark;
      std::fill(pixel + left, pixel + std::min(left + Square, width), colour);
    }
  }
  return tile;
}
