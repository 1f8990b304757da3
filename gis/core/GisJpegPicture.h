#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

// The kernel decodes JPEG pictures with its own decoder (gis/raster/GisFileJPEG); the readers of
// whole pictures below the raster folder reach it through these two functions.

// True when the bytes begin with a JPEG signature (FF D8 FF).
bool GisIsJpegData(const char *data, int64_t size);
inline bool GisIsJpegData(const QByteArray &bytes)
{
  return GisIsJpegData(bytes.constData(), bytes.size());
}

// The whole picture as 24-bit BGR, read line by line; a null image when the decoder refuses the
// data, with its result code in code when given. Damaged data the decoder reads in part give the
// picture as far as it was decoded (grey for the rest) and the code of the damage.
QImage GisDecodeJpegPicture(const QByteArray &bytes, uint16_t *code = nullptr);

// What the decoder's result code means, in words (empty for 0).
QString GisJpegResultSentence(uint16_t code);
