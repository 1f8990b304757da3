#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// PNG pictures read whole through libpng, every kind the format has: grey, palette, RGB, with or
// without alpha, 1 to 16 bits, interlaced or not. Sixteen-bit samples are scaled to the nearest
// 8-bit value; a transparent colour (tRNS) is compared at the file's own depth before that.
// Gamma and background chunks are not applied: the samples are the file's.
//
// The image is Format_BGR888 for a picture without alpha and without a transparent colour,
// Format_ARGB32 (not premultiplied) otherwise; a null image, with libpng's reason in why when
// given, for bytes libpng refuses. The caller bounds the declared size before (GisPictureRefusal):
// the rows are allocated as the header declares them.
QImage GisDecodePng(const QByteArray &bytes, QString *why = nullptr);
