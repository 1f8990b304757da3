#pragma once

// A picture decoded whole (PNG, GIF), as the picture layers keep it:
// BGR rows, and what its alpha channel says about transparency.

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <vector>

struct TGIS_DecodedPicture
{
  // 24-bit rows (blue, green, red); null when the picture could not be read.
  QImage Rows;
  // The picture's size, and where Rows lie on it: they cover it all but for a GIF whose logical
  // screen is far larger than its image, whose other pixels are ClearColor (0x00RRGGBB, the
  // transparent colour when the picture has one and they are clear) with ClearAlpha.
  QSize Size;
  QPoint RowsAt;
  uint32_t ClearColor = 0;
  uint8_t ClearAlpha = 255;
  // Bit transparency: the pixels of TransparentColor (0x00RRGGBB, no channel below 2, a colour
  // no opaque pixel has once zero channels are raised to 1) are the transparent ones.
  bool HasTransparentColor = false;
  uint32_t TransparentColor = 0;
  // Partial transparency: one alpha byte a pixel of Rows, rows first (empty when the picture has none).
  std::vector<uint8_t> Alpha;
};

// The first image of the bytes (PNG through libpng, GIF87a and GIF89a through GisDecodeGif, other
// formats through the platform's image readers); Rows stays null when the decoders refuse them or
// when a PNG chunk is longer than the bytes that remain (GisPngChunkDamage), with the reason in
// _why when given and known. The declared size is the caller's to bound first
// (GisPictureRefusal); formats other than PNG and GIF stay within the platform readers'
// process-wide allocation limit.
TGIS_DecodedPicture GisDecodePicture(const QByteArray &_bytes, QString *_why = nullptr);
// The same for a picture already decoded (for tests of the transparency rules).
TGIS_DecodedPicture GisDecodedPictureOf(const QImage &_image);
