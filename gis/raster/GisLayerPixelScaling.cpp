// Smooth resampling of a whole picture (Lanczos, radius 3) for antialiased picture display.

#include "gis/raster/GisLayerPixel.h"

#include "platform/vcl/Bitmap.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

float LanczosSinc(float _x)
{
  if (_x == 0.0f)
    return 1.0f;
  const float a = std::numbers::pi_v<float> * _x;
  return std::sin(a) / a;
}

float LanczosKernel(float _x) { return std::abs(_x) < 3.0f ? LanczosSinc(_x) * LanczosSinc(_x / 3.0f) : 0.0f; }

struct TLanczosContributor
{
  int32_t index;
  int32_t weight;
};
using TLanczosContributors = std::vector<std::vector<TLanczosContributor>>;

// Each destination index's source indices and integer weights (256 = 1), computed once a size pair.
TLanczosContributors LanczosContributors(int32_t _source, int32_t _destination, float _support)
{
  const float scale = (_source == 1 || _destination == 1) ? float(_destination) / float(_source)
                                                          : float(_destination - 1) / float(_source - 1);
  const float halfWidth = scale >= 1 ? _support : _support / scale;
  TLanczosContributors result(static_cast<std::size_t>(_destination));
  for (int32_t i = 0; i < _destination; ++i) {
    const float centre = float(i) / scale;
    const int32_t from = int32_t(std::floor(centre - halfWidth));
    const int32_t to = int32_t(std::ceil(centre + halfWidth));
    for (int32_t k = from; k <= to; ++k) {
      const float weight = scale >= 1 ? LanczosKernel(centre - float(k)) * 256.0f
                                      : LanczosKernel(scale * (centre - float(k))) * scale * 256.0f;
      const int32_t rounded = int32_t(std::nearbyint(weight));
      if (rounded == 0)
        continue;
      // Mirrored at the edges; a picture narrower than the kernel is held inside it.
      int32_t index = k < 0 ? -k : k >= _source ? 2 * _source - 1 - k : k;
      index = std::clamp(index, 0, _source - 1);
      result[std::size_t(i)].push_back({index, rounded});
    }
  }
  return result;
}

uint8_t LanczosChannel(int64_t _sum, int64_t _weights)
{
  int64_t value;
  if (_weights != 0)
    value = _sum / _weights;
  else
    value = int64_t(uint64_t(_sum) / 256u > 255u ? 255u : uint64_t(_sum) / 256u);
  return uint8_t(std::clamp<int64_t>(value, 0, 255));
}

// One pass: _lines lines, each resampled through the contributors; _in and _out give the address of
// a line's pixel.
template <typename PixelAt, typename OutAt>
void LanczosPass(const TLanczosContributors &_contributors, int32_t _lines, PixelAt _in, OutAt _out)
{
  for (int32_t line = 0; line < _lines; ++line)
    for (std::size_t i = 0; i < _contributors.size(); ++i) {
      int64_t sum[3] = {0, 0, 0};
      int64_t weights = 0;
      for (const TLanczosContributor &c : _contributors[i]) {
        const uint8_t *pixel = _in(line, c.index);
        for (int k = 0; k < 3; ++k)
          sum[k] += int64_t(c.weight) * pixel[k];
        weights += c.weight;
      }
      uint8_t *out = _out(line, int32_t(i));
      for (int k = 0; k < 3; ++k)
        out[k] = LanczosChannel(sum[k], weights);
    }
}

} // namespace

void TGIS_LayerPixel::ScaleBitmap(TBitmap &_source, TBitmap &_destination)
{
  const int32_t sw = _source.Width();
  const int32_t sh = _source.Height();
  const int32_t dw = _destination.Width();
  const int32_t dh = _destination.Height();
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
    return;
  if (_source.PixelFormat() != pf24bit)
    _source.SetPixelFormat(pf24bit);
  if (_destination.PixelFormat() != pf24bit)
    _destination.SetPixelFormat(pf24bit);
  if (sw == dw && sh == dh) {
    // At the same size every kernel weight but the pixel's own rounds to 0: the passes would give
    // back each pixel, so the rows are copied.
    for (int32_t y = 0; y < sh; ++y)
      std::memcpy(_destination.ScanLine(y), _source.ScanLine(y), std::size_t(sw) * 3);
    return;
  }
  const float support = dw > 6 ? 3.0f : 1.0f;
  const TLanczosContributors columns = LanczosContributors(sw, dw, support);
  const TLanczosContributors rows = LanczosContributors(sh, dh, support);

  // Row addresses taken once: a bitmap's scanline access ends its drawing each time.
  std::vector<uint8_t *> sourceRows(static_cast<std::size_t>(sh));
  for (int32_t y = 0; y < sh; ++y)
    sourceRows[std::size_t(y)] = _source.ScanLine(y);
  std::vector<uint8_t *> destinationRows(static_cast<std::size_t>(dh));
  for (int32_t y = 0; y < dh; ++y)
    destinationRows[std::size_t(y)] = _destination.ScanLine(y);
  QImage between(dw, sh, QImage::Format_BGR888);
  LanczosPass(
      columns, sh, [&](int32_t _row, int32_t _x) { return sourceRows[std::size_t(_row)] + 3 * _x; },
      [&](int32_t _row, int32_t _x) { return between.scanLine(_row) + 3 * _x; });
  LanczosPass(
      rows, dw, [&](int32_t _column, int32_t _y) { return between.constScanLine(_y) + 3 * _column; },
      [&](int32_t _column, int32_t _y) { return destinationRows[std::size_t(_y)] + 3 * _column; });
}
