#include "gis/storage/GisDecodedPicture.h"

#include "gis/core/GisPictureHeader.h"
#include "gis/raster/GisGifDecoder.h"
#include "gis/raster/GisPngDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace {

constexpr uint32_t PictureColourCount = 1u << 24;
constexpr uint32_t LowestKeyLevel = 2;

// The colour as the drawing shows it: a zero channel is raised to 1.
uint32_t RaisedPictureColour(QRgb _rgb)
{
  const uint32_t r = std::max(qRed(_rgb), 1);
  const uint32_t g = std::max(qGreen(_rgb), 1);
  const uint32_t b = std::max(qBlue(_rgb), 1);
  return (r << 16) | (g << 8) | b;
}

bool IsKeyCandidate(uint32_t _colour)
{
  return ((_colour >> 16) & 0xFF) >= LowestKeyLevel && ((_colour >> 8) & 0xFF) >= LowestKeyLevel &&
         (_colour & 0xFF) >= LowestKeyLevel;
}

// A colour no opaque pixel has, near _wanted (raised to the key levels); false when every
// candidate is taken.
bool FindFreePictureColour(const QImage &_argb, uint32_t _wanted, uint32_t &_found)
{
  std::vector<uint64_t> used(PictureColourCount / 64, 0);
  for (int y = 0; y < _argb.height(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(_argb.constScanLine(y));
    for (int x = 0; x < _argb.width(); ++x)
      if (qAlpha(line[x]) != 0) {
        const uint32_t c = RaisedPictureColour(line[x]);
        used[c / 64] |= uint64_t(1) << (c % 64);
      }
  }
  const uint32_t start = (std::max((_wanted >> 16) & 0xFF, LowestKeyLevel) << 16) |
                         (std::max((_wanted >> 8) & 0xFF, LowestKeyLevel) << 8) | std::max(_wanted & 0xFF, LowestKeyLevel);
  for (uint32_t step = 0; step < PictureColourCount; ++step) {
    const uint32_t c = (start + step) % PictureColourCount;
    if (IsKeyCandidate(c) && !(used[c / 64] & (uint64_t(1) << (c % 64)))) {
      _found = c;
      return true;
    }
  }
  return false;
}

// The rows and transparency of _drawn, lying at _at on a picture of _size whose other pixels are
// _clear.
TGIS_DecodedPicture DecodedPictureOf(QImage _drawn, const QSize &_size, const QPoint &_at, QRgb _clear)
{
  TGIS_DecodedPicture result;
  if (_drawn.isNull() || _drawn.width() <= 0 || _drawn.height() <= 0)
    return result;
  result.Size = _size;
  result.RowsAt = _at;
  result.ClearColor = _clear & 0xFFFFFF;
  if (!_drawn.hasAlphaChannel()) {
    // Converted where it lies: a second picture's memory would cost more than the conversion.
    _drawn.convertTo(QImage::Format_BGR888);
    result.Rows = std::move(_drawn);
    return result;
  }
  _drawn.convertTo(QImage::Format_ARGB32);
  const QImage &argb = _drawn;
  bool anyClear = false;
  bool anyPartial = false;
  QRgb firstClear = 0;
  const auto notePixel = [&](QRgb _pixel) {
    const int a = qAlpha(_pixel);
    if (a == 0 && !anyClear) {
      anyClear = true;
      firstClear = _pixel;
    } else if (a != 0 && a != 255) {
      anyPartial = true;
    }
  };
  if (_drawn.size() != _size)
    notePixel(_clear);
  for (int y = 0; y < argb.height(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      notePixel(line[x]);
  }
  result.Rows = QImage(argb.width(), argb.height(), QImage::Format_BGR888);
  uint32_t key = 0;
  // Only 0 and 255: the clear pixels take a colour of their own, so that opaque pixels of the
  // colour the file gave them stay (a GIF's clear pixels arrive as white).
  const bool keyed = anyClear && !anyPartial && FindFreePictureColour(argb, firstClear & 0xFFFFFF, key);
  const bool withAlpha = anyPartial || (anyClear && !keyed);
  if (withAlpha)
    result.Alpha.resize(std::size_t(argb.width()) * std::size_t(argb.height()));
  for (int y = 0; y < argb.height(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
    uint8_t *out = result.Rows.scanLine(y);
    for (int x = 0; x < argb.width(); ++x) {
      QRgb colour = line[x];
      if (keyed && qAlpha(colour) == 0)
        colour = key;
      out[3 * x] = uint8_t(qBlue(colour));
      out[3 * x + 1] = uint8_t(qGreen(colour));
      out[3 * x + 2] = uint8_t(qRed(colour));
      if (withAlpha)
        result.Alpha[std::size_t(y) * std::size_t(argb.width()) + std::size_t(x)] = uint8_t(qAlpha(line[x]));
    }
  }
  result.HasTransparentColor = keyed;
  result.TransparentColor = key;
  if (keyed && qAlpha(_clear) == 0)
    result.ClearColor = key;
  result.ClearAlpha = uint8_t(qAlpha(_clear));
  return result;
}

} // namespace

TGIS_DecodedPicture GisDecodedPictureOf(const QImage &_image)
{
  return DecodedPictureOf(_image, _image.size(), QPoint(), qRgb(0, 0, 0));
}

TGIS_DecodedPicture GisDecodePicture(const QByteArray &_bytes, QString *_why)
{
  // The readers allocate what a chunk declares before they find it longer than the file.
  if (const QString damage = GisPngChunkDamage(_bytes); !damage.isEmpty()) {
    if (_why)
      *_why = damage;
    return {};
  }
  // PNG and GIF decode without the platform reader's process-wide allocation limit: PNG through
  // libpng (right for every kind, a 16-bit transparent colour among them), GIF with our own decoder,
  // which leaves undrawn the part of a far larger screen its image does not cover.
  if (GisIsGifData(_bytes)) {
    TGIS_GifScreen gif = GisDecodeGifOnScreen(_bytes, _why);
    return DecodedPictureOf(std::move(gif.Drawn), gif.Screen, gif.DrawnAt, gif.Clear);
  }
  QImage image;
  if (GisIsPngData(_bytes)) {
    image = GisDecodePng(_bytes, _why);
  } else {
    QBuffer buffer;
    buffer.setData(_bytes);
    if (!buffer.open(QIODevice::ReadOnly))
      return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    if (!reader.read(&image))
      return {};
  }
  const QSize size = image.size();
  return DecodedPictureOf(std::move(image), size, QPoint(), qRgb(0, 0, 0));
}
