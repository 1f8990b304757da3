#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

// PNG pictures written through libpng, with the row filter and the zlib level in the caller's
// hands (the store's tiles and the PNG writer both set them). The form follows the image:
// Format_Indexed8 is written as a palette picture of PaletteBits, Format_Mono as a 1-bit palette picture
// (the image's colour table, at most 256 or 2 entries), Format_Grayscale8 as 8-bit grey,
// Format_ARGB32 (not premultiplied) as 8-bit RGBA, everything else as 24-bit RGB.
struct TGIS_PngEncodeOptions
{
  // The zlib level, 0 (stored) to 9; values outside are limited to it.
  int32_t Level = 6;
  // Rows unfiltered (filter type "none" on every row) when set, else libpng's adaptive choice.
  bool NoFilter = false;
  // The bit depth of a Format_Indexed8 image's palette picture: 8, or 4, 2 or 1 to pack that
  // many bits a pixel (every index must then be below 2 to that power).
  int32_t PaletteBits = 8;
};

// The picture's bytes; empty, with the reason in why when given, for a null image or a failure
// of libpng.
QByteArray GisEncodePng(const QImage &image, const TGIS_PngEncodeOptions &options, QString *why = nullptr);
