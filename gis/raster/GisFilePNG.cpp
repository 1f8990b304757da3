/*
 * Collects painted tiles in one picture and, when finalized, reduces it to the sub-format's
 * palette, encodes it as PNG and switches it in with its side files. Each pixel is matched on its
 * own by squared RGB distance or an equivalent brightness threshold, so the result does not depend
 * on tile order. The constructor must have allocated the picture before Write is called, and
 * FinalizeWrite works once.
 */
#include "gis/raster/GisFilePNG.h"

#include "gis/core/GisFileWriteError.h"
#include "gis/raster/GisPngEncoder.h"
#include "platform/rtl/FileStream.h"

#include <algorithm>
#include <array>

namespace {

// The 16 standard colours in their usual order.
constexpr std::array<QRgb, 16> PngStandardColours{
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFF808080,
    0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
// The cube's 6 x 6 x 6 = 216 colours and the 40 greys fill the 256 entries of an 8-bit palette
// exactly; five steps of 51 reach 255.
constexpr int PngCubeSteps = 6;
constexpr int PngCubeStep = 51;
constexpr int PngGreys = 40;

// Dividing by 41 leaves out black and white, which the cube already holds: the levels run from 6
// (index 0) to 248 (index 39).
int pngGreyLevel(int _index) { return (_index + 1) * 255 / (PngGreys + 1); }

QList<QRgb> pngCubeAndGreysTable()
{
  QList<QRgb> table;
  // Red varies slowest and blue fastest; pngNearestCubeOrGrey computes its index from this order,
  // so both must change together.
  for (int r = 0; r < PngCubeSteps; ++r)
    for (int g = 0; g < PngCubeSteps; ++g)
      for (int b = 0; b < PngCubeSteps; ++b)
        table.push_back(qRgb(r * PngCubeStep, g * PngCubeStep, b * PngCubeStep));
  for (int i = 0; i < PngGreys; ++i)
    table.push_back(qRgb(pngGreyLevel(i), pngGreyLevel(i), pngGreyLevel(i)));
  return table;
}

int pngDistance(QRgb _a, int _r, int _g, int _b)
{
  const int dr = qRed(_a) - _r, dg = qGreen(_a) - _g, db = qBlue(_a) - _b;
  return dr * dr + dg * dg + db * db;
}

// Nearest of the cube (per channel) or of the greys (nearest to the mean); the cube wins ties.
uint8_t pngNearestCubeOrGrey(const QList<QRgb> &_table, int _r, int _g, int _b)
{
  // Rounds to the nearest step: 25 gives 0, 26 gives 1 and 255 gives 5.
  const auto step = [](int v) { return (v + PngCubeStep / 2) / PngCubeStep; };
  const int cube = (step(_r) * PngCubeSteps + step(_g)) * PngCubeSteps + step(_b);
  int best = cube;
  int bestDistance = pngDistance(_table[cube], _r, _g, _b);
  const int mean = (_r + _g + _b) / 3;
  for (int i = 0; i < PngGreys; ++i) {
    // Neighbouring levels lie 6 or 7 apart, so this window skips distant greys yet keeps at least
    // one for any mean. For (100, 100, 100) the cube offers 102 at distance 12, but grey 99 (i =
    // 15) is at distance 3, so index 231 wins.
    if (std::abs(pngGreyLevel(i) - mean) > 7)
      continue;
    const int index = PngCubeSteps * PngCubeSteps * PngCubeSteps + i;
    const int distance = pngDistance(_table[index], _r, _g, _b);
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return uint8_t(best);
}

uint8_t pngNearestStandard(int _r, int _g, int _b)
{
  int best = 0;
  int bestDistance = pngDistance(PngStandardColours[0], _r, _g, _b);
  for (int i = 1; i < int(PngStandardColours.size()); ++i) {
    const int distance = pngDistance(PngStandardColours[std::size_t(i)], _r, _g, _b);
    // The strict comparison gives a tie to the lower index: (64, 0, 0) is equally far from black
    // and from 128 red, and becomes black.
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return uint8_t(best);
}

void pngCapability(TGIS_PixelCapabilitiesList &_list, TPixelFormat _format, int32_t _subformat)
{
  _list.push_back(std::make_unique<TGIS_PixelCapabilities>(_format, false, _subformat, gisCompressionTypePNG));
}

} // namespace

QImage GisPngPaletteImage(const QImage &_picture, int32_t _subformat)
{
  if (_subformat < 1 || _subformat > 3)
    return _picture;
  // Fixes the layout at three bytes a pixel in the order red, green, blue, which the loop below
  // relies on.
  const QImage rgb = _picture.convertToFormat(QImage::Format_RGB888);
  // One byte per index for all three palettes, even those of 16 and 2 colours; FinalizeWrite
  // passes the bit depth to the encoder separately.
  QImage out(rgb.size(), QImage::Format_Indexed8);
  QList<QRgb> table;
  if (_subformat == 1)
    table = pngCubeAndGreysTable();
  else if (_subformat == 2)
    table = QList<QRgb>(PngStandardColours.begin(), PngStandardColours.end());
  else
    table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  out.setColorTable(table);
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar *in = rgb.constScanLine(y);
    uchar *row = out.scanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      // With two colours, the nearer one follows from the sum of the channels: 382 gives black
      // (764 < 765), 383 gives white (766).
      const int r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2];
      if (_subformat == 1)
        row[x] = pngNearestCubeOrGrey(table, r, g, b);
      else if (_subformat == 2)
        row[x] = pngNearestStandard(r, g, b);
      else
        row[x] = 2 * (r + g + b) >= 3 * 255 ? 1 : 0;
    }
  }
  return out;
}

void TGIS_FilePNG::PrepareCapabilities(TGIS_PixelCapabilitiesList &_capabilities)
{
  pngCapability(_capabilities, pf24bit, 0);
  pngCapability(_capabilities, pf8bit, 1);
  pngCapability(_capabilities, pf4bit, 2);
  pngCapability(_capabilities, pf1bit, 3);
}

TGIS_FilePNG::TGIS_FilePNG() : TGIS_FilePixel(&TGIS_FilePNG::PrepareCapabilities) {}

TGIS_FilePNG::TGIS_FilePNG(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                           int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
    : TGIS_FilePixel(&TGIS_FilePNG::PrepareCapabilities, _path, _extent, _width, _height, _compression, _subformat,
                     _dpi, _cs)
{
  writeMode = true;
  // Replaces the 24-bit format that the base constructor sets whatever the sub-format.
  SetPixelFormat(Capability()->PixelFormat());
  picture.Allocate(_width, _height);
  WriteGeoreferenceFiles(Extent(), QStringLiteral(".PGW"), _cs);
  // A higher compression value means a lower zlib level: 100 gives 0, 90 gives 1, 85 also gives 1,
  // and 10 or less gives 9.
  zlibLevel = std::min(std::max(100 - Compression(), 0), 90) / 10;
}

TGIS_FilePNG::~TGIS_FilePNG() = default;

void TGIS_FilePNG::Write(int32_t _x, int32_t _y, TBitmap &_bitmap) { picture.Put(_x, _y, _bitmap); }

void TGIS_FilePNG::FinalizeWrite()
{
  if (!writeMode || finalized)
    return;
  // Set first, so a repeated call does nothing even when encoding or writing raised.
  finalized = true;
  const int32_t subformat = Capability()->Subformat();
  TGIS_PngEncodeOptions options;
  options.Level = zlibLevel;
  options.NoFilter = true;
  options.PaletteBits = subformat == 2 ? 4 : subformat == 3 ? 1 : 8;
  QString why;
  const QByteArray bytes = GisEncodePng(GisPngPaletteImage(picture.Image(), subformat), options, &why);
  // Frees the collected pixels before the file is written; only the encoded bytes are needed from
  // here on.
  picture.Release();
  if (bytes.isEmpty())
    GisRaiseFileWriteError(Path(), why, 0);
  WriteWholeFile(Path(), bytes);
  CommitWrite();
}
