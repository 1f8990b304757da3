#pragma once

#include <QByteArray>
#include <QImage>

class QColor;
class QFont;
class QString;

// The picture work of the about window's translucent style. The pictures written to are 32-bit
// with a straight (not premultiplied) alpha channel, QImage::Format_ARGB32; others are converted
// first.

// Whether a picture of the container format (such as "png" or "tiff") is taken as opaque: any
// format but PNG is, and a PNG is when its pixels carry no alpha (QImage::hasAlphaChannel).
bool IsOpaqueWICPicture(const QByteArray &format, bool pixelsHaveAlpha);

// Draws the text in the font and colour with the top left of its line at (x, y), antialiased, into
// the picture's colour channels only: every pixel keeps the alpha it had.
void DrawTextKeepingAlpha(QImage &picture, const QFont &font, const QColor &color, int x, int y, const QString &text);

// Gives the text drawn at (x, y) in the font an opacity of its own: a scratch picture over the
// text's part of the picture, filled with red 1, green 0, blue 0, takes the text in black; every pixel
// that is pure black there gets the alpha in the picture. Edge pixels that the smoothing did not
// paint pure black keep their alpha. Nothing for an alpha outside 0..255.
void ApplyTextOpacity(QImage &picture, const QFont &font, int x, int y, const QString &text, int alpha);

// The picture the window falls back to: 420 x 240 pixels with alpha, near-white with rounded
// corners, and a grey band behind the two text rows.
QImage AboutFormDefaultImage();

// The tile that shows transparent parts of a picture in designer mode: 520 x 391 opaque pixels, a
// grey checkerboard of 5-pixel squares whose contrast is strongest at the top and bottom and
// weakest in the middle.
QImage AboutFormTransparentBackgroundTile();
