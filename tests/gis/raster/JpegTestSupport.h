#pragma once

// Shared by the JPEG decoder tests: fixture bytes, decoders over bytes, whole-image reads and
// comparisons with reference pictures.

#include "gis/raster/GisFileJPEG.h"
#include "gis/core/GisMemoryStream.h"

#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdlib>
#include <memory>
#include <vector>

inline QString JpegFixturePath(const QString &name)
{
  return QStringLiteral(CARTEVA_TEST_FIXTURES "/jpeg/") + name;
}

inline QString JpegSamplePicturePath()
{
  return QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/earth/earth.jpg");
}

inline QByteArray ReadJpegBytes(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return file.readAll();
}

inline QByteArray JpegFixture(const QString &name)
{
  return ReadJpegBytes(JpegFixturePath(name));
}

// A decoder reading a copy of the bytes.
inline std::unique_ptr<TGIS_JPEGDecoder> JpegDecoderOver(const QByteArray &bytes)
{
  TGIS_MemoryStream stream;
  stream.Write(bytes.constData(), int32_t(bytes.size()));
  stream.Seek(0, soBeginning);
  auto decoder = std::make_unique<TGIS_JPEGDecoder>();
  decoder->LoadFromStream(stream);
  return decoder;
}

// Every line of an initialised decoder, top to bottom, as a 24-bit BGR picture.
inline QImage JpegReadAllLines(TGIS_JPEGDecoder &decoder)
{
  QImage image(decoder.Width(), decoder.Height(), QImage::Format_BGR888);
  for (int line = 0; line < image.height(); ++line)
    decoder.DecodeLine(image.scanLine(line), line, 0, image.width());
  return image;
}

// The whole image of the bytes; a null image when Initialize refuses them (code set).
inline QImage JpegDecodeBytes(const QByteArray &bytes, uint16_t *code = nullptr,
                              TGIS_LayerDormantMode mode = gisLayerDormantOff)
{
  auto decoder = JpegDecoderOver(bytes);
  const uint16_t result = decoder->Initialize(mode);
  if (code)
    *code = result;
  return result ? QImage() : JpegReadAllLines(*decoder);
}

// Splits a JPEG into its segments before the scan (marker and whole segment bytes) and the rest.
struct JpegSegments
{
  QList<QByteArray> Segments;
  QByteArray Rest;
};

inline JpegSegments SplitJpegSegments(const QByteArray &bytes)
{
  JpegSegments result;
  qsizetype at = 2;
  while (at + 4 <= bytes.size() && uchar(bytes[at + 1]) != 0xDA) {
    const int length = (uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]);
    result.Segments << bytes.mid(at, length + 2);
    at += length + 2;
  }
  result.Rest = bytes.mid(at);
  return result;
}

inline QByteArray JoinJpegSegments(const QList<QByteArray> &segments, const QByteArray &rest)
{
  QByteArray bytes("\xFF\xD8", 2);
  for (const QByteArray &segment : segments)
    bytes += segment;
  return bytes + rest;
}

inline QByteArray JpegSegment(uchar marker, const QByteArray &payload)
{
  QByteArray segment;
  segment += char(0xFF);
  segment += char(marker);
  segment += char((payload.size() + 2) >> 8);
  segment += char((payload.size() + 2) & 0xFF);
  return segment + payload;
}

struct JpegDifference
{
  int Max = 0;
  double Mean = 0;
  bool SameSize = false;
};

// Channel differences of two pictures of the same size (compared as RGB).
inline JpegDifference JpegCompare(const QImage &actual, const QImage &expected)
{
  JpegDifference result;
  result.SameSize = actual.size() == expected.size();
  if (!result.SameSize || actual.isNull())
    return result;
  const QImage a = actual.convertToFormat(QImage::Format_RGB888);
  const QImage b = expected.convertToFormat(QImage::Format_RGB888);
  int64_t sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uchar *pa = a.constScanLine(y);
    const uchar *pb = b.constScanLine(y);
    for (int x = 0; x < a.width() * 3; ++x) {
      const int d = std::abs(int(pa[x]) - int(pb[x]));
      result.Max = std::max(result.Max, d);
      sum += d;
    }
  }
  result.Mean = double(sum) / (double(a.width()) * a.height() * 3);
  return result;
}
