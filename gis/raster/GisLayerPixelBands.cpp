// Reading a raster in bands of rows: waiting for a format's data, filling a bottom-up buffer row by
// row, and the horizontal resamplers of colour, alpha and grid rows.

#include "gis/raster/GisLayerPixel.h"

#include "gis/render/GisParamsPixel.h"
#include "gis/viewer/GisViewer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Fills a caller's bottom-up buffer with a rectangle of the raster scaled to the wanted size,
// after giving the format a limited time to report its data. ReadBand decides whether to wait
// through WaitForFormat, then hands over to ReadBandRows, which fetches a source row, derives its
// alpha and sends both through the horizontal resamplers before the colour steps. Rows and columns
// are scaled by a running credit: an output is written while the credit is at least 1, and a step
// in the source adds the ratio of output to source size. ResampleGridRow does the same job for
// rows of float grid values.
bool TGIS_LayerPixel::WaitForFormat(const TRect *_prepare)
{
  // Start and expiry test both read the time through this lambda, so a clock put into
  // formatWaitClock governs the whole wait.
  const auto now = [this] { return formatWaitClock ? formatWaitClock() : std::chrono::steady_clock::now(); };
  const auto started = now();
  const auto expired = [&] { return now() - started > FormatWaitLimit; };
  const bool screen = Viewer() && Viewer()->InScreenContext();
  bool abort = false;
  bool ready = false;
  bool pending = false;
  for (;;) {
    GetRefreshState(abort, ready, pending);
    while (pending) {
      if (_prepare && !useCallBack)
        FormatPrepare(*_prepare);
      if (ViewerHourglassShake()) {
        abort = true;
        // The answer is the state after this call, which gets abort as true, and not the state
        // from before the user's break.
        GetRefreshState(abort, ready, pending);
        return ready;
      }
      // A format that never ends pending must not hold the drawing forever.
      if (expired())
        return ready;
      GetRefreshState(abort, ready, pending);
    }
    // On screen one answer that is no longer pending is enough, ready or not; elsewhere the outer
    // loop keeps asking until the format is ready or the limit has passed.
    if (ready || screen || expired())
      return ready;
  }
}

bool TGIS_LayerPixel::ReadBand(uint8_t *_buffer, int64_t _size, const TRect &_rect, int32_t _rows, int32_t _width)
{
  bool abort = false;
  bool ready = false;
  bool pending = false;
  GetRefreshState(abort, ready, pending);
  // The wait is left out only for a viewer in screen context whose format is not pending; then the
  // state just read is the result.
  if (pending || !Viewer() || !Viewer()->InScreenContext())
    ready = WaitForFormat(&_rect);
  // Rows are read even when the wait ended without a ready format, so the caller must use the
  // result to tell whether the band is final.
  ReadBandRows(_buffer, _size, _rect, _rows, _width);
  return ready;
}

void TGIS_LayerPixel::ReadBandRows(uint8_t *_buffer, int64_t _size, const TRect &_rect, int32_t _rows,
                                   int32_t _width)
{
  const int32_t srcPixels = _rect.Right - _rect.Left;
  if (!_buffer || !getLineFunc || srcPixels <= 0 || _rows <= 0 || _width <= 0 || _size <= 0)
    return;
  const int64_t dstBytes = int64_t(3) * _width;
  // Colour rows are padded to four bytes: a width of 5 gives 15 bytes of pixels and a pitch of 16.
  // The alpha buffer has no padding and must hold _rows * _width bytes.
  const int64_t pitch = (dstBytes + 3) / 4 * 4;
  const int32_t srcHeight = std::abs(_rect.Bottom - _rect.Top);
  // Output rows per source row. A rectangle of zero height gives a step of 1 instead of a division
  // by zero.
  const double rowStep = double(_rows) / (srcHeight > 0 ? srcHeight : _rows);
  // Enlarging gives the first source pixel its full share; reducing starts on the first pixel.
  const double columnStart = std::max(1.0, double(_width) / srcPixels);
  const int32_t lastRow = int32_t(std::lround(baseCellHeight * extZoom)) - 1;
  const TGIS_ParamsPixel *style = PixelParams();
  const bool alpha = isPartialTransparent && alphaBuffer;

  std::vector<uint8_t> line(std::size_t(3) * std::size_t(srcPixels), 0);
  std::vector<uint8_t> alphaLine(alpha ? std::size_t(srcPixels) : 0, 0);
  int32_t row = std::max(_rect.Top, 0);
  int32_t readRow = -1;
  // A credit of 1 lets the first row be written before any step. Reducing 4 rows to 2 has a step
  // of 0.5: row 0 is written, two steps bring the credit back to 1, and row 2 is written.
  double acc = 1;
  // The first row read goes to the highest address and the position then falls by one pitch per
  // row, which makes the buffer bottom-up.
  int64_t position = int64_t(_rows - 1) * pitch;
  int64_t alphaPosition = int64_t(_rows - 1) * _width;
  int32_t written = 0;
  while (written < _rows) {
    if (acc < 1) {
      ++row;
      acc += rowStep;
      continue;
    }
    const int32_t sourceRow = std::max(0, std::min(row, lastRow));
    // The highest row comes first, so a buffer too small for it gets nothing at all. Only the
    // pixel bytes are counted, so the padding of that row may be absent.
    if (position < 0 || position + dstBytes > _size)
      break;
    // Consecutive output rows from the same source row reuse the prepared line, so the steps in
    // this block must not depend on the output row.
    if (sourceRow != readRow) {
      SetShadowEx(style->GridShadow(), sourceRow);
      getLineFunc(line.data(), sourceRow, 3 * _rect.Left, int32_t(line.size()));
      if (alpha) {
        // Alpha is worked out here, before the steps below rewrite the line, so it is based on the
        // values as they were read.
        if (!defaultPartialTransparent)
          workAlpha = line.data();
        ApplyLineTransparency(alphaLine.data(), sourceRow, _rect.Left, srcPixels);
      }
      if (FIsGridImage && !FIsNativeGridImage && !is48BitsPerPixel)
        GridLineToColors(line.data(), int32_t(line.size()));
      else if (!FIsGridImage && !impBmp && realBitCount == 24)
        ReplaceZeroChannels(line.data(), int32_t(line.size()));
      readRow = sourceRow;
    }
    if (alpha)
      ResampleAlphaLine(alphaLine.data(), alphaBuffer + alphaPosition, srcPixels, _width, columnStart);
    uint8_t *target = _buffer + position;
    ResampleRGBLine(line.data(), target, srcPixels, _width, columnStart);
    // Gray conversion looks up corRGB itself, so the correction is an alternative to it and not a
    // further step. Keep this order equal to ApplyColorChain, which treats single colours the same
    // way.
    if (style->GrayScale())
      ConvertLineToGray(target, int32_t(dstBytes));
    else if (makeSomeCorrection)
      ApplyColorCorrection(target, int32_t(dstBytes));
    if (makeFullRGBMap)
      ApplyColorMapping(target, int32_t(dstBytes));
    acc -= 1;
    position -= pitch;
    alphaPosition -= _width;
    ++written;
  }
  // workAlpha points into the local line and would dangle after the return; leaving the loop early
  // also passes here.
  if (alpha && !defaultPartialTransparent)
    workAlpha = nullptr;
}

void TGIS_LayerPixel::ResampleRGBLine(const uint8_t *_src, uint8_t *_dst, int32_t _srcWidth, int32_t _dstWidth,
                                      double _acc) const
{
  if (!_src || !_dst || _srcWidth <= 0 || _dstWidth <= 0)
    return;
  const TGIS_ParamsPixel *style = PixelParams();
  // A band set to -1 is switched off and its channel is written as 0. A grid has one such switch
  // for all three channels.
  std::array<bool, 3> on{};
  if (FIsGridImage)
    on.fill(style->GridBand() != -1);
  else
    on = {style->BlueBand() != -1, style->GreenBand() != -1, style->RedBand() != -1};
  std::array<int32_t, 3> from{};
  // Gives for each output channel the source channel it is taken from; the clamp keeps the index
  // inside the triplet. A remap of 2, 1, 0 swaps blue and red.
  for (std::size_t k = 0; k < 3; ++k)
    from[k] = std::clamp(bandsIdxReMapArray[k], 0, 2);
  const double ratio = double(_dstWidth) / _srcWidth;
  const bool andCombined = realBitCount == 1;
  const auto put = [&on, &from](uint8_t *_out, const uint8_t *_pixel) {
    _out[0] = on[0] ? _pixel[from[0]] : 0;
    _out[1] = on[1] ? _pixel[from[1]] : 0;
    _out[2] = on[2] ? _pixel[from[2]] : 0;
  };
  if (!andCombined && _dstWidth == _srcWidth && _acc == 1) {
    // One to one: the walk below gives every pixel its own source pixel; with every band on and
    // in its own place that is a plain copy.
    if (on[0] && on[1] && on[2] && from[0] == 0 && from[1] == 1 && from[2] == 2) {
      std::memcpy(_dst, _src, std::size_t(3) * std::size_t(_dstWidth));
      return;
    }
    for (int32_t column = 0; column < _dstWidth; ++column)
      put(_dst + 3 * column, _src + 3 * column);
    return;
  }
  if (!andCombined) {
    // The walk below without the darkening, which only one-bit pictures take.
    int32_t source = 0;
    int32_t done = 0;
    // Enlarging 2 pixels to 4 has a ratio of 2 and a start of 2, so the sources are 0, 0, 1, 1.
    // Reducing 4 to 2 has a ratio of 0.5 and a start of 1, so they are 0 and 2.
    double acc = _acc;
    while (done < _dstWidth) {
      if (acc >= 1) {
        put(_dst + 3 * done, _src + 3 * source);
        ++done;
        acc -= 1;
        continue;
      }
      source = std::min(source + 1, _srcWidth - 1);
      acc += ratio;
    }
    return;
  }
  std::array<uint8_t, 3> combined{255, 255, 255};
  int32_t source = 0;
  int32_t done = 0;
  double acc = _acc;
  while (done < _dstWidth) {
    const uint8_t *pixel = _src + 3 * source;
    if (acc >= 1) {
      uint8_t *out = _dst + 3 * done;
      for (std::size_t k = 0; k < 3; ++k) {
        // When enlarging, one source pixel is written several times and combined is back at 255
        // after each write, so the pixel has to be ANDed in again here.
        combined[k] &= pixel[from[k]];
        out[k] = on[k] ? (andCombined ? combined[k] : pixel[from[k]]) : 0;
      }
      combined = {255, 255, 255};
      ++done;
      acc -= 1;
      continue;
    }
    // Rounding in the credit can ask for one step too many; the last pixel is then repeated
    // instead of reading past the row.
    source = std::min(source + 1, _srcWidth - 1);
    acc += ratio;
    // Every source pixel passed on the way to the next destination pixel darkens it.
    for (std::size_t k = 0; k < 3; ++k)
      combined[k] &= _src[3 * source + from[k]];
  }
}

void TGIS_LayerPixel::ResampleAlphaLine(const uint8_t *_src, uint8_t *_dst, int32_t _srcWidth, int32_t _dstWidth,
                                        double _acc) const
{
  if (!_src || !_dst || _srcWidth <= 0 || _dstWidth <= 0)
    return;
  // With extZoom at most 1 an output costs a full credit, so this walk picks the same source
  // pixels as ResampleRGBLine and alpha stays aligned with colour.
  const double drop = extZoom > 1 ? 1 / extZoom : 1;
  const double ratio = double(_dstWidth) / _srcWidth;
  int32_t source = 0;
  int32_t done = 0;
  double acc = _acc;
  while (done < _dstWidth) {
    if (acc >= 1) {
      _dst[done++] = _src[source];
      acc -= drop;
    } else {
      // The alpha line is as long as the band's source row, not the whole raster row.
      source = std::min(source + 1, _srcWidth - 1);
      acc += ratio;
    }
  }
}

namespace {

// The smoothing kernel of reduced grid rows: 1 at 0, falling to 0 at distance 1.
double GridRowKernel(double _t)
{
  // The weights at distances t and 1 - t add up to 1: 0.25 gives 0.84375 and 0.75 gives 0.15625.
  const double t = std::abs(_t);
  return t < 1 ? 1 - 3 * t * t + 2 * t * t * t : 0;
}

} // namespace

void TGIS_LayerPixel::ResampleGridRow(const TGIS_SingleArray &_src, int32_t _offset, int32_t _srcCount,
                                      TGIS_SingleArray &_dst, int32_t _start, int32_t _count, double _scale,
                                      double _acc) const
{
  // The sums are made in 64 bits so that a large count cannot overflow before it is cut to the
  // array. A count of zero leaves last below _start and ends the call.
  const int32_t last = std::min<int64_t>(int64_t(_start) + _count - 1, int64_t(_dst.size()) - 1);
  const int32_t lastSource = std::min<int64_t>(int64_t(_offset) + _srcCount - 1, int64_t(_src.size()) - 1);
  if (_start < 0 || _offset < 0 || last < _start || lastSource < _offset || !(_scale > 0))
    return;
  const float noData = FNoDataValue;
  // The sign of the no-data value sets the direction: with -9999 everything at or below it is no
  // data, with 9999 everything at or above it.
  const auto isNoData = [noData](float _v) { return noData > 0 ? _v >= noData : _v <= noData; };

  if (_scale >= 1) {
    int32_t source = _offset;
    double acc = _acc;
    for (int32_t i = _start; i <= last; ++i) {
      const float value = _src[std::size_t(source)];
      // No-data cells leave the destination as it was, so the caller must fill it beforehand.
      if (value != noData)
        _dst[std::size_t(i)] = value;
      // The credit is the number of cells still owed to this sample. With a scale and start of 2.5
      // the first sample fills three cells and the second two.
      acc -= 1;
      if (acc <= 0) {
        acc += _scale;
        source = std::min(source + 1, lastSource);
      }
    }
    return;
  }

  for (int32_t i = _start; i <= last; ++i) {
    const double x = (i - _start) / _scale;
    const int32_t middle = int32_t(x);
    std::array<double, 3> weights{};
    // This sample lies at a distance of 1 or more, so the kernel gives it 0. It gains weight only
    // at the end of the row, where it takes the share of the next sample. At a scale of 0.4 the
    // second cell has x = 2.5 and weights 0, 0.5, 0.5.
    weights[0] = middle - 1 < 0 ? 0 : GridRowKernel(x - (middle - 1));
    weights[1] = GridRowKernel(x - middle);
    if (_offset + middle + 1 > lastSource) {
      weights[2] = 0;
      weights[0] = 1 - weights[1];
    } else {
      weights[2] = 1 - weights[0] - weights[1];
    }
    const int32_t first = _offset + middle - 1;
    float borrowed = first >= _offset && first <= lastSource ? _src[std::size_t(first)] : 0.0f;
    bool missing = false;
    double sum = 0;
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t index = first + k;
      float value = borrowed;
      // A no-data sample inside the window takes the last good value to its left, which keeps the
      // weights adding up to 1. If that value is no data too, the cell is left untouched.
      if (index >= _offset && index <= lastSource && !isNoData(_src[std::size_t(index)])) {
        value = _src[std::size_t(index)];
        borrowed = value;
      } else if (isNoData(borrowed)) {
        missing = true;
      }
      sum += weights[std::size_t(k)] * value;
    }
    if (missing)
      continue;
    float result = float(sum);
    if (result < FMinZ)
      result = FMinZ;
    if (result != noData)
      _dst[std::size_t(i)] = result;
  }
}

void TGIS_LayerPixel::ReplaceZeroChannels(uint8_t *_line, int32_t _bytes) const
{
  if (FIsGridImage || !_line)
    return;
  // Zero becomes one, every other value stays: eight bytes at a time. A byte's top bit after
  // adding 0x7F to its low seven bits, ORed with the byte, is set exactly when the byte is not
  // zero; no carry crosses into the next byte.
  constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t top = 0x8080808080808080ull;
  int32_t k = 0;
  for (; k + 8 <= _bytes; k += 8) {
    uint64_t word;
    std::memcpy(&word, _line + k, 8);
    // A byte of 0x80 has low bits 0, which become 0x7F; ORed with the byte that is 0xFF, so its
    // top bit is set. A byte of 0 stays at 0x7F, and the XOR and shift below turn its clear top
    // bit into 1.
    const uint64_t nonZero = (((word & low7) + low7) | word) & top;
    word |= (nonZero ^ top) >> 7;
    std::memcpy(_line + k, &word, 8);
  }
  // Takes the up to seven bytes left over: a row of 5 pixels is one word and 7 single bytes.
  for (; k < _bytes; ++k)
    _line[k] |= uint8_t(_line[k] == 0);
}
