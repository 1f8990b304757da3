#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

// The first image of a GIF87a or GIF89a picture decoded whole: global and local colour tables, LZW
// data, interlaced or not, the transparent index of the graphic control extension before it. The
// image lies on the logical screen (the image's own extent when the screen declares no size) at
// its offset; the rest of the screen is the transparent index's colour made clear, else the
// background colour, else black; pixels beyond the screen are dropped. Indices beyond the colour
// table are clear white.
//
// Format_ARGB32 (not premultiplied) for a picture with a transparent index, Format_BGR888
// otherwise; nothing, with the reason in why when given, for bytes that are no such picture,
// an empty image, image data that cannot hold the image's pixels (checked before anything of
// the picture's size is allocated), data the file ends inside of, or LZW codes beyond the table.

// The screen as drawn: all of it, or on a screen far larger than its image only the image's
// rectangle (GisGifDrawnSize), the rest of the screen being Clear.
struct TGIS_GifScreen
{
  // Null when the picture could not be read.
  QImage Drawn;
  QSize Screen;
  QPoint DrawnAt;
  // Alpha 0 when the screen is cleared to transparency.
  QRgb Clear = 0;
};
// The caller bounds GisGifDrawnSize before.
TGIS_GifScreen GisDecodeGifOnScreen(const QByteArray &bytes, QString *why = nullptr);

// The whole screen; a screen far larger than its image is refused with the reason. The caller
// bounds the declared size before (GisPictureRefusal).
QImage GisDecodeGif(const QByteArray &bytes, QString *why = nullptr);

// The size GisDecodeGifOnScreen draws, read without decoding; invalid when the bytes end or go
// wrong before the first image's data.
QSize GisGifDrawnSize(const QByteArray &bytes);
