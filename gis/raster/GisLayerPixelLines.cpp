// Rows of a raster as BGR triplets: the line reader a format's bit depth asks for, the palette
// readers over raw rows, the base reader over an imported bitmap or grid, and the palette helpers.

#include "gis/raster/GisLayerPixel.h"

#include "gis/render/GisParamsPixel.h"
#include "platform/rtl/Stream.h"

#include <QImage>

#include <algorithm>
#include <cstring>

// Turns a raster row into blue, green, red bytes. InitLineReading binds getLineFunc to one reader,
// and callers then ask for a row by byte offset and byte count within the 24-bit row, not by
// pixel. The palette readers convert that request to packed bytes or indices, fetch them through
// ReadBitmapLine and look each pixel up in bitPalette, so the palette must be filled before a row
// is read. They return the number of bytes asked for, while ReadBitmapLine returns the number it
// wrote.
void TGIS_LayerPixel::InitLineReading()
{
  ResetColorCorrection();
  colorsNo = 256;
  using namespace std::placeholders;
  if (realBitCount == 1) {
    // The leftmost pixel sits in the highest bit: pixel 10 of a row is in byte 1 under mask 32.
    testMask = {128, 64, 32, 16, 8, 4, 2, 1};
    getLineFunc = std::bind(&TGIS_LayerPixel::ReadLine1Bit, this, _1, _2, _3, _4);
  } else if (realBitCount == 4) {
    // The even pixel is the high half of a byte, the odd one the low half; ReadLine4Bit uses only
    // these first two masks.
    testMask = {240, 15, 0, 0, 0, 0, 0, 0};
    getLineFunc = std::bind(&TGIS_LayerPixel::ReadLine4Bit, this, _1, _2, _3, _4);
  } else {
    SetupLineReader(getLineFunc);
  }
  workSrcRect = {0, 0, FCellWidth - 1, FCellHeight - 1};
}

void TGIS_LayerPixel::SetupLineReader(T_GetLineFunc &_func)
{
  // A reader already bound is kept, so a caller that wants another must clear _func first. The
  // 1-bit and 4-bit branches of InitLineReading replace it outright.
  if (_func)
    return;
  using namespace std::placeholders;
  if (realBitCount == 8)
    _func = std::bind(&TGIS_LayerPixel::ReadLine8Bit, this, _1, _2, _3, _4);
  else
    _func = std::bind(&TGIS_LayerPixel::ReadBitmapLine, this, _1, _2, _3, _4);
}

namespace {

// A request's pixel range cut to what exists: no negative rows, starts or counts.
struct TPixelSpan
{
  int32_t first = 0;
  int32_t count = 0;
};

TPixelSpan PixelSpanOf(int32_t _start, int32_t _bytes, int32_t _width)
{
  TPixelSpan span;
  if (_start < 0 || _bytes <= 0 || _width <= 0)
    return span;
  span.first = _start / 3;
  // Start 30 and 12 bytes in a row of 12 pixels give first 10 and count min(4, 2) = 2. A start
  // past the row's end makes the difference negative, which becomes 0.
  span.count = std::max(0, std::min(_bytes / 3, _width - span.first));
  return span;
}

void StorePaletteEntry(uint8_t *_out, const RGBQUAD &_entry)
{
  _out[0] = _entry.rgbBlue;
  _out[1] = _entry.rgbGreen;
  _out[2] = _entry.rgbRed;
}

} // namespace

int32_t TGIS_LayerPixel::ReadLine1Bit(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes)
{
  const TPixelSpan span = PixelSpanOf(_start, _bytes, FBitWidth);
  if (span.count == 0 || realLineWidth <= 0)
    return _bytes > 0 ? _bytes : 0;
  const int32_t firstByte = span.first / 8;
  const int32_t lastByte = std::min((span.first + span.count) / 8, realLineWidth - 1);
  if (firstByte > lastByte)
    return _bytes;
  // Zero-filled, so bytes that ReadBitmapLine does not deliver are looked up as palette entry 0.
  std::vector<uint8_t> raw(std::size_t(lastByte - firstByte + 1), 0);
  ReadBitmapLine(raw.data(), _linenr, firstByte, lastByte - firstByte + 1);
  for (int32_t k = 0; k < span.count; ++k) {
    const int32_t pixel = span.first + k;
    const int32_t byte = pixel / 8 - firstByte;
    // The packed row may hold fewer pixels than FBitWidth; those past its last byte keep what the
    // buffer held.
    if (byte > lastByte - firstByte)
      break;
    const bool set = (raw[std::size_t(byte)] & testMask[std::size_t(pixel % 8)]) != 0;
    StorePaletteEntry(_buffer + 3 * k, bitPalette[set ? 1 : 0]);
  }
  return _bytes;
}

int32_t TGIS_LayerPixel::ReadLine4Bit(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes)
{
  const TPixelSpan span = PixelSpanOf(_start, _bytes, FBitWidth);
  if (span.count == 0 || realLineWidth <= 0)
    return _bytes > 0 ? _bytes : 0;
  const int32_t firstByte = span.first / 2;
  // Two pixels share a byte, so pixels 3 to 6 need bytes 1 to 3.
  const int32_t lastByte = std::min((span.first + span.count - 1) / 2, realLineWidth - 1);
  if (firstByte > lastByte)
    return _bytes;
  std::vector<uint8_t> raw(std::size_t(lastByte - firstByte + 1), 0);
  ReadBitmapLine(raw.data(), _linenr, firstByte, lastByte - firstByte + 1);
  for (int32_t k = 0; k < span.count; ++k) {
    const int32_t pixel = span.first + k;
    const int32_t byte = pixel / 2 - firstByte;
    if (byte > lastByte - firstByte)
      break;
    const uint8_t value = raw[std::size_t(byte)];
    // A byte of 0xA7 gives index 10 for the even pixel and 7 for the odd one.
    const uint8_t index = (pixel % 2 == 0) ? uint8_t((value & testMask[0]) >> 4) : uint8_t(value & testMask[1]);
    StorePaletteEntry(_buffer + 3 * k, bitPalette[index]);
  }
  return _bytes;
}

int32_t TGIS_LayerPixel::ReadLine8Bit(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes)
{
  const TPixelSpan span = PixelSpanOf(_start, _bytes, FBitWidth);
  const int32_t count = std::min(span.count, realLineWidth - span.first);
  if (count <= 0)
    return _bytes > 0 ? _bytes : 0;
  std::vector<uint8_t> raw(std::size_t(count), 0);
  // Unlike the packed readers this one uses the count delivered: after a short or failed read the
  // remaining triplets stay untouched instead of taking entry 0.
  const int32_t read = std::clamp(ReadBitmapLine(raw.data(), _linenr, span.first, count), 0, count);
  for (int32_t k = 0; k < read; ++k)
    StorePaletteEntry(_buffer + 3 * k, bitPalette[raw[std::size_t(k)]]);
  return _bytes;
}

int32_t TGIS_LayerPixel::ReadBitmapLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes)
{
  if (_linenr < 0 || _start < 0 || _bytes <= 0)
    return 0;
  if (impBmp && !impBmp->isNull()) {
    if (_linenr >= impBmp->height())
      return 0;
    // Counted at three bytes a pixel, which leaves out the padding QImage may add at the end of a
    // scan line.
    const int32_t rowBytes = impBmp->width() * 3;
    const int32_t count = std::min(_bytes, rowBytes - _start);
    if (count <= 0)
      return 0;
    std::memcpy(_buffer, impBmp->constScanLine(_linenr) + _start, std::size_t(count));
    return count;
  }
  if (!impGrid.empty() && _linenr < FCellHeight && std::size_t(_linenr) < impGrid.size()) {
    const TGIS_SingleArray &row = impGrid[std::size_t(_linenr)];
    const int32_t first = _start / 3;
    // Start 9 and 12 bytes ask for cells 3 to 6. The row's own length also limits the range, since
    // grid rows may differ in length.
    const int32_t last = std::min({first + _bytes / 3 - 1, FCellWidth - 1, int32_t(row.size()) - 1});
    if (last < first)
      return 0;
    return GridValuesToColors(row.data() + first, last - first + 1, _buffer);
  }
  return 0;
}

int32_t TGIS_LayerPixel::GridValuesToColors(const float *_values, int32_t _count, uint8_t *_buffer)
{
  // Restarts the row's hill-shading state before the first cell.
  GetColorRamp(FNoDataValue);
  for (int32_t k = 0; k < _count; ++k) {
    const float value = _values[k];
    uint32_t color;
    // The match is exact. One such cell turns makeTransparent on, and nothing in this method turns
    // it off.
    if (value == FNoDataValue) {
      color = colorNoData;
      makeTransparent = true;
    } else {
      color = GetColorRamp(value);
    }
    uint8_t *out = _buffer + 3 * k;
    // The low byte of the colour goes first, so 0x102030 is stored as 0x30, 0x20, 0x10.
    out[0] = uint8_t(color & 0xFF);
    out[1] = uint8_t((color >> 8) & 0xFF);
    out[2] = uint8_t((color >> 16) & 0xFF);
  }
  return 3 * std::max(_count, 0);
}

void TGIS_LayerPixel::MarkBlackTransparent()
{
  redTransp[0] |= 1;
  greenTransp[0] |= 1;
  blueTransp[0] |= 1;
}

void TGIS_LayerPixel::ApplyLineTransparency(uint8_t *_alpha, int32_t _linenr, int32_t _first, int32_t _count)
{
  if (_count <= 0 || _first < 0 || _linenr < 0)
    return;
  if (defaultPartialTransparent) {
    // impAlpha holds one byte a cell, row after row. Where it ends early, the rest of _alpha is
    // left as it was.
    const std::size_t from = std::size_t(_linenr) * std::size_t(FCellWidth) + std::size_t(_first);
    if (from >= impAlpha.size())
      return;
    const std::size_t count = std::min<std::size_t>(std::size_t(_count), impAlpha.size() - from);
    std::memcpy(_alpha, impAlpha.data() + from, count);
  } else if (isPartialTransparent && workAlpha) {
    // AlphaBand counts from 1. workAlpha is indexed from 0 and not from _first, because
    // DrawExtentToBitmap points it at a line that already starts at that pixel.
    const int32_t band = std::clamp(PixelParams()->AlphaBand() - 1, 0, 2);
    for (int32_t k = 0; k < _count; ++k)
      _alpha[k] = workAlpha[3 * k + band];
  }
}

// --- Palettes --------------------------------------------------------------------------------

void TGIS_LayerPixel::MakeGrayPalette()
{
  // Fewer than two levels would divide by zero below. 16 levels step by 17 and end at 255; 100
  // levels step by 2 and end at 198.
  const int32_t count = std::clamp(colorsNo, 2, 256);
  const uint8_t step = uint8_t(255 / (count - 1));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t gray = uint8_t(i * step);
    bitPalette[std::size_t(i)] = {gray, gray, gray, 0};
  }
  imageType = count == 2 ? 1 : 2;
}

void TGIS_LayerPixel::RaisePaletteZeros()
{
  // Level 0 stays free for transparent and no-data cells.
  const int32_t count = std::clamp(colorsNo, 0, 256);
  for (int32_t i = 0; i < count; ++i) {
    RGBQUAD &entry = bitPalette[std::size_t(i)];
    // Each channel is raised on its own, so pure red 255, 0, 0 becomes 255, 1, 1.
    for (uint8_t *channel : {&entry.rgbBlue, &entry.rgbGreen, &entry.rgbRed})
      if (*channel == 0)
        *channel = 1;
  }
}

// A channel of 255 becomes 0 here, so RaisePaletteZeros has to run after the inversion if no zero
// may remain.
void TGIS_LayerPixel::InvertPalette()
{
  const int32_t count = std::clamp(colorsNo, 0, 256);
  for (int32_t i = 0; i < count; ++i) {
    RGBQUAD &entry = bitPalette[std::size_t(i)];
    entry.rgbBlue = uint8_t(255 - entry.rgbBlue);
    entry.rgbGreen = uint8_t(255 - entry.rgbGreen);
    entry.rgbRed = uint8_t(255 - entry.rgbRed);
  }
}

namespace {

double ReadEightBytes(TStream *_stream, bool _reversed)
{
  // Zeroed first, so without a stream the result is 0.0.
  uint8_t bytes[8] = {};
  if (_stream)
    _stream->Read(bytes, 8);
  if (_reversed)
    std::reverse(std::begin(bytes), std::end(bytes));
  double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

} // namespace

// Taking the bytes in stream order suits little-endian data on a little-endian host; ReadDoubleBE
// reverses them on the same assumption.
double TGIS_LayerPixel::ReadDoubleLE() { return ReadEightBytes(fileStream, false); }

double TGIS_LayerPixel::ReadDoubleBE() { return ReadEightBytes(fileStream, true); }

int32_t GisSwapInt32(int32_t _value)
{
  // Unsigned, so right shifts bring in zeros for negative values too. 0x11223344 becomes
  // 0x44332211.
  const uint32_t v = uint32_t(_value);
  return int32_t((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
}

int32_t GisSwapWords16(int32_t _value)
{
  const uint32_t v = uint32_t(_value);
  // Bytes change places inside each half while the halves stay put: 0x11223344 becomes 0x22114433.
  return int32_t(((v >> 8) & 0x00FF00FFu) | ((v << 8) & 0xFF00FF00u));
}
