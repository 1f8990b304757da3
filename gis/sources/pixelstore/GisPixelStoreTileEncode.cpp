/*
 * Turns tiles into the bytes a store keeps. For images the type selects the BMP, JPEG or PNG
 * encoder, and PNG tiles are first brought to 24-bit, palette or black and white pixels. Grids
 * take their own path, a grid record deflated by zlib, and the image encoder turns them down with
 * a reason. One compression number serves both lossy and lossless types: a higher one raises the
 * JPEG quality but lowers the PNG level. Halving averages blocks of four pixels.
 */
#include "gis/sources/pixelstore/GisPixelStoreTileEncode.h"

#include "gis/raster/GisBitmapFile.h"
#include "gis/raster/GisJpegEncoder.h"
#include "gis/raster/GisPngEncoder.h"
#include "gis/sources/pixelstore/GisPixelStoreGrid.h"
#include "platform/rtl/MemoryStream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

namespace {

// The cube's 216 colours and the 40 greys make 256 entries, exactly what a byte index can address.
constexpr int32_t kPaletteCubeSteps = 6;
constexpr int32_t kPaletteCubeSize = kPaletteCubeSteps * kPaletteCubeSteps * kPaletteCubeSteps;
constexpr int32_t kPaletteGreyLevels = 40;

// Grey level i of the palette: evenly between black and white, never one of the cube's greys.
constexpr int32_t PaletteGreyValue(int32_t i)
{
  // This is (i + 1) * 255 / 41 rounded to nearest in integers: level 0 gives 6 and level 39 gives
  // 249. Black and white are left out because the cube has them.
  return ((i + 1) * 255 * 2 + 41) / (2 * 41);
}

// Built once, on first use. The order matters: NearestPaletteIndex computes cube entries as r * 36
// + g * 6 + b and expects the greys right after them.
const QList<QRgb> &FixedTilePalette()
{
  static const QList<QRgb> palette = [] {
    QList<QRgb> colours;
    for (int32_t r = 0; r < kPaletteCubeSteps; ++r)
      for (int32_t g = 0; g < kPaletteCubeSteps; ++g)
        for (int32_t b = 0; b < kPaletteCubeSteps; ++b)
          colours.append(qRgb(r * 51, g * 51, b * 51));
    for (int32_t i = 0; i < kPaletteGreyLevels; ++i)
      colours.append(qRgb(PaletteGreyValue(i), PaletteGreyValue(i), PaletteGreyValue(i)));
    return colours;
  }();
  return palette;
}

int32_t PaletteSquaredDistance(int32_t r, int32_t g, int32_t b, QRgb colour)
{
  const int32_t dr = r - qRed(colour);
  const int32_t dg = g - qGreen(colour);
  const int32_t db = b - qBlue(colour);
  return dr * dr + dg * dg + db * db;
}

// The nearest cube step of a channel; the lower one on a tie.
int32_t PaletteCubeStep(int32_t value)
{
  // Steps lie 51 apart, so 25 still goes to step 0 and 26 to step 1.
  return (value + 25) / 51;
}

uint8_t NearestPaletteIndex(int32_t r, int32_t g, int32_t b)
{
  const QList<QRgb> &palette = FixedTilePalette();
  // The nearest cube colour is the nearest step of each channel; the nearest grey lies beside the
  // channels' mean. The lowest index wins a tie, and every cube entry precedes the greys.
  int32_t best = PaletteCubeStep(r) * 36 + PaletteCubeStep(g) * 6 + PaletteCubeStep(b);
  int32_t bestDistance = PaletteSquaredDistance(r, g, b, palette[best]);
  const int32_t mean = (r + g + b) / 3;
  // Inverts PaletteGreyValue roughly, and the loop then tries the neighbours. For 100, 100, 100
  // this gives 15 and levels 14 to 17 are tried; level 15 is exactly 100 and beats the cube's 102,
  // so the index is 216 + 15 = 231.
  const int32_t near = std::clamp(mean * 41 / 255 - 1, 0, kPaletteGreyLevels - 1);
  for (int32_t i = std::max(0, near - 1); i <= std::min(kPaletteGreyLevels - 1, near + 2); ++i) {
    const int32_t distance = PaletteSquaredDistance(r, g, b, palette[kPaletteCubeSize + i]);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = kPaletteCubeSize + i;
    }
  }
  return uint8_t(best);
}

} // namespace

int32_t GisPixelStoreJpegQuality(int32_t compression)
{
  return std::clamp(compression, 10, 100);
}

int32_t GisPixelStorePngLevel(int32_t compression)
{
  // Gives levels 0 to 9: compression 100 becomes 0, 75 becomes 2, and 10 or less becomes 9.
  return std::min(std::max(100 - compression, 0), 90) / 10;
}

QImage GisPixelStorePaletteImage(const QImage &image)
{
  const QImage source = image.convertToFormat(QImage::Format_RGB888);
  QImage result(source.size(), QImage::Format_Indexed8);
  result.setColorTable(FixedTilePalette());
  for (int y = 0; y < source.height(); ++y) {
    const uchar *in = source.constScanLine(y);
    uchar *out = result.scanLine(y);
    for (int x = 0; x < source.width(); ++x, in += 3)
      out[x] = NearestPaletteIndex(in[0], in[1], in[2]);
  }
  return result;
}

QImage GisPixelStoreMonoImage(const QImage &image)
{
  const QImage source = image.convertToFormat(QImage::Format_RGB888);
  QImage result(source.size(), QImage::Format_Mono);
  result.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  // A new QImage has undefined pixels and the loop only sets bits, so every pixel must start
  // black.
  result.fill(0);
  for (int y = 0; y < source.height(); ++y) {
    const uchar *in = source.constScanLine(y);
    uchar *out = result.scanLine(y);
    for (int x = 0; x < source.width(); ++x, in += 3) {
      // Integer weights in thousandths, so that the threshold is exact.
      const int32_t luminance1000 = 299 * in[0] + 587 * in[1] + 114 * in[2];
      // The weights add up to 1000, so grey 128 turns white and 127 stays black. The leftmost
      // pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
      if (luminance1000 >= 128 * 1000)
        out[x >> 3] |= uchar(0x80 >> (x & 7));
    }
  }
  return result;
}

QByteArray GisPixelStoreEncodeImageTile(TGIS_PixelStoreType2 type, const QImage &tile, int32_t compression,
                                        QString &why)
{
  TGIS_PngEncodeOptions png;
  png.Level = GisPixelStorePngLevel(compression);
  png.NoFilter = true;
  switch (type) {
  case gisPixelStoreTypeBMP:
    return GisEncodeBitmapFile(tile);
  case gisPixelStoreTypeJPEG24:
  case gisPixelStoreTypeJPEG8:
    return GisEncodeJpeg(tile, {GisPixelStoreJpegQuality(compression), type == gisPixelStoreTypeJPEG8}, &why);
  case gisPixelStoreTypePNG24:
    return GisEncodePng(tile.convertToFormat(QImage::Format_RGB888), png, &why);
  case gisPixelStoreTypePNG8:
    return GisEncodePng(GisPixelStorePaletteImage(tile), png, &why);
  case gisPixelStoreTypePNG1:
    return GisEncodePng(GisPixelStoreMonoImage(tile), png, &why);
  case gisPixelStoreTypeGRID:
    break;
  }
  why = QStringLiteral("not an image tile");
  return QByteArray();
}

QByteArray GisPixelStoreDeflateGridTile(const TGIS_GridClass &grid)
{
  TMemoryStream record;
  grid.SaveToStream(record);
  // compressBound gives the worst case, so the output always has room. compress2 replaces size
  // with the bytes really written, and the array is then cut to that. A failure returns an empty
  // array.
  uLongf size = compressBound(uLong(record.Size()));
  QByteArray out(qsizetype(size), '\0');
  if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(record.Memory()),
                uLong(record.Size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return QByteArray();
  out.resize(qsizetype(size));
  return out;
}

// Each result pixel is the rounded mean of a 2 x 2 block: 1, 1, 2 and 2 give (6 + 2) >> 2 = 2. An
// odd last row or column is dropped, so a width of 5 becomes 2 and row 2 * y + 1 always exists.
QImage GisPixelStoreHalveImage(const QImage &image)
{
  const QImage source = image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
  QImage result(source.width() / 2, source.height() / 2, QImage::Format_BGR888);
  const int width = result.width();
  for (int y = 0; y < result.height(); ++y) {
    const uchar *top = source.constScanLine(2 * y);
    const uchar *bottom = source.constScanLine(2 * y + 1);
    uchar *out = result.scanLine(y);
    // Pixel x takes source pixels 2x and 2x + 1 of both rows, channel by channel.
    for (int x = 0; x < width; ++x, top += 6, bottom += 6, out += 3)
      for (int c = 0; c < 3; ++c)
        out[c] = uchar((top[c] + top[c + 3] + bottom[c] + bottom[c + 3] + 2) >> 2);
  }
  return result;
}
