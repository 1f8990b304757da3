#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The first image of a GIF87a or GIF89a picture decoded whole: global and local colour tables, LZW
// data, interlaced or not, the transparent index of the graphic control extension before it. The
// image covers the logical screen (the image's own extent when the screen declares no size); an
// image smaller than the screen lies at its offset over the transparent index's colour made clear,
// else over the background colour, else black; pixels beyond the screen are dropped. Indices
// beyond the colour table are clear white.
//
// Format_ARGB32 (not premultiplied) for a picture with a transparent index, Format_BGR888
// otherwise; a null image, with the reason in why when given, for bytes that are no such picture,
// an empty image, image data that cannot hold the image's pixels (checked before anything of
// the picture's size is allocated), data the file ends inside of, or LZW codes beyond the table.
// The caller bounds the declared size before (GisPictureRefusal).
QImage GisDecodeGif(const QByteArray &bytes, QString *why = nullptr);
