/*
 * Holds the zoom arithmetic and the row copying for pictures: choosing a JPEG reduction, limiting
 * a pair of zooms, rounding a scaled size and copying part of a scan line. The functions share no
 * state.
 */
#include "gis/storage/GisPictureZoom.h"

#include "platform/rtl/Math.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

constexpr double PictureZoomLow = 0.05;
constexpr double PictureZoomHigh = 2.0;
constexpr double PictureZoomLowFactor = 0.5;
constexpr int32_t JpegLargestReduction = 8;

} // namespace

int32_t GisJpegScaleForZoom(double _destination, double _source)
{
  if (_source == 0)
    return 1;
  const double z = _destination / _source;
  // Written as a negation so that NaN also gives 1.
  if (!(z > 0 && z < 1))
    return 1;
  int32_t scale = 1;
  // For 100 from 500, z is 0.2: below 1/2 and 1/4 but not 1/8, so the result is 4. Exactly 0.5
  // stays at 1.
  while (scale < JpegLargestReduction && z < 1.0 / (2 * scale))
    scale *= 2;
  return scale;
}

void GisLimitPictureZooms(double &_zx, double &_zy)
{
  if (_zx > _zy) {
    if (_zy < PictureZoomLow) {
      // The ratio needs the old _zy, so _zx is set first: 0.04 and 0.02 become 1 and 0.05.
      _zx = (_zx / _zy) * PictureZoomLowFactor;
      _zy = PictureZoomLow;
    } else if (_zx > PictureZoomHigh) {
      _zy = (_zy / _zx) * PictureZoomHigh;
      _zx = PictureZoomHigh;
    }
  } else {
    if (_zx < PictureZoomLow) {
      _zy = (_zy / _zx) * PictureZoomLowFactor;
      _zx = PictureZoomLow;
    } else if (_zy > PictureZoomHigh) {
      _zx = (_zx / _zy) * PictureZoomHigh;
      _zy = PictureZoomHigh;
    }
  }
}

int32_t GisScaledPictureSize(int32_t _size, double _zoom)
{
  return int32_t(std::max<int64_t>(1, Round(_size * _zoom)));
}

int32_t GisReadPictureSegment(const QImage &_picture, uint8_t *_buffer, int32_t _row, int32_t _start, int32_t _bytes)
{
  if (_picture.isNull() || !_buffer)
    return 0;
  const int32_t length = 3 * _picture.width();
  int32_t start = _start;
  int32_t count = _bytes;
  if (start + count > length) {
    if (start < 1) {
      count = length - start;
    } else {
      // With a 30-byte row, 12 bytes from 24 become 12 bytes from 18.
      start = length - count;
      if (start < 0) {
        start = 0;
        count = length;
      }
    }
  }
  start = std::max(start, 0);
  count = std::min(count, length - start);
  if (count <= 0)
    return 0;
  const int32_t row = std::clamp(_row, 0, _picture.height() - 1);
  std::memcpy(_buffer, _picture.constScanLine(row) + start, std::size_t(count));
  return count;
}
