#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

// Windows bitmap file images (a file header, an information header, a palette and rows stored
// bottom-up, each padded to 4 bytes), as stored tiles hold them. The reader trusts nothing of the
// bytes: every header field is checked against the length of the data before a pixel is read.

// The image as a 24-bit bottom-up bitmap file image (blue, green, red per pixel, no palette).
QByteArray GisEncodeBitmapFile(const QImage &image);

// The picture of a bitmap file image as a 24-bit image (Format_BGR888): uncompressed 1, 4 and 8
// bits with a palette, 16 bits (5-5-5), 24 and 32 bits, stored bottom-up or top-down. A null
// image when the data is not such an image, its headers, palette or rows reach beyond the data,
// a pixel names a colour beyond the palette, or a side is 0 or above maxSide; why then tells
// the reason.
QImage GisDecodeBitmapFile(const char *data, int64_t size, int32_t maxSide, QString *why = nullptr);
