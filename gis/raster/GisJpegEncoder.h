#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

// Baseline JPEG pictures written through libjpeg: the library's default tables scaled to the
// quality (limited to baseline values), 2 x 2 subsampled colour, Huffman tables not optimised, and
// the resolution in dots per inch in the JFIF header. 24-bit and 32-bit images are encoded
// from their own pixel rows without a converted copy; Format_Grayscale8 gives a one-component
// picture, every other format is converted to 24 bits first.
struct TGIS_JpegEncodeOptions
{
  // 1 (smallest) to 100 (best); values outside are limited to it.
  int32_t Quality = 75;
  // A one-component picture of the image's grey levels (Qt's grey conversion).
  bool Grey = false;
  // The resolution the header gives; 0 for the image's own (which, for an image made without a
  // screen, is only Qt's default).
  int32_t DotsPerInch = 0;
};

// The picture's bytes; empty, with libjpeg's reason in why when given, for a null image or a
// failure of libjpeg.
QByteArray GisEncodeJpeg(const QImage &image, const TGIS_JpegEncodeOptions &options, QString *why = nullptr);
