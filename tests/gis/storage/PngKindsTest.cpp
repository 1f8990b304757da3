// PNG pictures of every kind (grey, palette, RGB, with alpha or a transparent colour; 1 to 16
// bits; interlaced or not), written here through libpng, decoded by the picture layers' reader and
// compared pixel by pixel with what GDAL reads from the same file (gdal_translate to raw bands,
// gdalinfo for the bands' kinds and no-data values). Sixteen-bit samples compare at their nearest
// 8-bit value; a transparent colour is the file's, compared at its own depth.

#include "tests/gis/storage/PictureLayerTestSupport.h"
#include "tests/support/MemoryCeiling.h"
#include "tests/support/ReferenceTools.h"

#include "gis/storage/GisDecodedPicture.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <png.h>

#include <array>
#include <cstdio>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr int KindWidth = 37;
constexpr int KindHeight = 23;

struct TPngKind
{
  const char *Name;
  int ColorType;
  int BitDepth;
  bool Keyed;  // a tRNS chunk: the transparent colour, or the palette's alpha
};

int ChannelsOf(int _colorType)
{
  switch (_colorType) {
  case PNG_COLOR_TYPE_GRAY:
  case PNG_COLOR_TYPE_PALETTE:
    return 1;
  case PNG_COLOR_TYPE_GRAY_ALPHA:
    return 2;
  case PNG_COLOR_TYPE_RGB:
    return 3;
  default:
    return 4;
  }
}

// A sample of channel _c at (_x, _y), spread over the depth's whole range; the first pixel's
// samples come again every 5 pixels of a row (so a transparent colour made of them marks many
// pixels), and their neighbours differ only in the low byte at 16 bits.
unsigned KindSample(int _x, int _y, int _c, int _depth)
{
  const unsigned range = 1u << _depth;
  if (_x % 5 == 0)
    return (_c * 97 + 11) % range;
  if (_depth == 16 && _x % 5 == 1)
    return ((_c * 97 + 11) % range) ^ 0x01;
  return unsigned(_x * 2654435761u + _y * 40503u + _c * 977u) % range;
}

// A PNG written through libpng: its header, what _describe adds (palette, tRNS), then each row as
// _row gives it (once a pass when interlaced).
QByteArray WritePng(int _width, int _height, int _colorType, int _depth, bool _interlaced,
                    const std::function<void(png_structp, png_infop)> &_describe,
                    const std::function<const png_byte *(int)> &_row)
{
  QByteArray out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the picture";
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp _png, png_bytep _data, png_size_t _length) {
        static_cast<QByteArray *>(png_get_io_ptr(_png))->append(reinterpret_cast<const char *>(_data), qsizetype(_length));
      },
      nullptr);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, png_uint_32(_width), png_uint_32(_height), _depth, _colorType,
               _interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  if (_describe)
    _describe(png, info);
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < _height; ++y)
      png_write_row(png, const_cast<png_bytep>(_row(y)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The file of a kind: samples from KindSample, packed as libpng wants them at the depth.
QByteArray WriteKind(const TPngKind &_kind, bool _interlaced)
{
  const int channels = ChannelsOf(_kind.ColorType);
  const int depth = _kind.BitDepth;
  std::vector<std::vector<png_byte>> rows(KindHeight);
  for (int y = 0; y < KindHeight; ++y) {
    std::vector<png_byte> &row = rows[std::size_t(y)];
    row.assign(std::size_t((KindWidth * channels * depth + 7) / 8), 0);
    for (int x = 0; x < KindWidth; ++x)
      for (int c = 0; c < channels; ++c) {
        const unsigned v = KindSample(x, y, c, depth);
        const int at = x * channels + c;
        if (depth == 16) {
          row[std::size_t(2 * at)] = png_byte(v >> 8);
          row[std::size_t(2 * at + 1)] = png_byte(v & 0xFF);
        } else if (depth == 8) {
          row[std::size_t(at)] = png_byte(v);
        } else {
          const int bit = at * depth;
          row[std::size_t(bit / 8)] |= png_byte(v << (8 - depth - bit % 8));
        }
      }
  }
  std::vector<png_color> palette;
  std::vector<png_byte> paletteAlpha;
  for (int i = 0; _kind.ColorType == PNG_COLOR_TYPE_PALETTE && i < (1 << depth); ++i) {
    palette.push_back(png_color{png_byte(i * 53 + 7), png_byte(255 - i * 29), png_byte(i * 11 + 100)});
    paletteAlpha.push_back(png_byte(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : 90 + i));
  }
  png_color_16 key{};
  key.gray = png_uint_16(KindSample(0, 0, 0, depth));
  key.red = png_uint_16(KindSample(0, 0, 0, depth));
  key.green = png_uint_16(KindSample(0, 0, 1, depth));
  key.blue = png_uint_16(KindSample(0, 0, 2, depth));
  const auto describe = [&](png_structp _png, png_infop _info) {
    if (!palette.empty())
      png_set_PLTE(_png, _info, palette.data(), int(palette.size()));
    if (_kind.Keyed && !palette.empty())
      png_set_tRNS(_png, _info, paletteAlpha.data(), int(paletteAlpha.size()), nullptr);
    else if (_kind.Keyed)
      png_set_tRNS(_png, _info, nullptr, 0, &key);
  };
  return WritePng(KindWidth, KindHeight, _kind.ColorType, depth, _interlaced, describe,
                  [&](int _y) { return rows[std::size_t(_y)].data(); });
}

// What GDAL reads: red, green, blue and alpha of every pixel, rows first, at 8 bits.
std::vector<std::array<int, 4>> GdalPixels(const QString &_png, const QString &_raw)
{
  const QJsonObject info = GdalInfoJson(_png);
  const QJsonArray bands = info.value(QStringLiteral("bands")).toArray();
  const bool paletted = bands.size() == 1 && bands[0].toObject().contains(QStringLiteral("colorTable"));
  QStringList arguments{QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("ENVI"), QStringLiteral("-co"),
                        QStringLiteral("INTERLEAVE=BSQ")};
  if (paletted)
    arguments << QStringLiteral("-expand") << QStringLiteral("rgba");
  RunReferenceTool(QStringLiteral("gdal_translate"), arguments << _png << _raw);
  const QByteArray raw = PictureBytes(_raw);
  const int count = paletted ? 4 : int(bands.size());
  const bool wide = bands[0].toObject().value(QStringLiteral("type")).toString() == QStringLiteral("UInt16");
  const qsizetype cells = qsizetype(KindWidth) * KindHeight;
  EXPECT_EQ(raw.size(), cells * count * (wide ? 2 : 1));
  std::vector<std::array<int, 4>> pixels(std::size_t(cells), {0, 0, 0, 255});
  if (raw.size() != cells * count * (wide ? 2 : 1))
    return pixels;
  // Grey below 8 bits comes as its own levels (NBITS): the full range is 0 to 255.
  const int bits = bands[0]
                       .toObject()
                       .value(QStringLiteral("metadata"))
                       .toObject()
                       .value(QStringLiteral("IMAGE_STRUCTURE"))
                       .toObject()
                       .value(QStringLiteral("NBITS"))
                       .toString(QStringLiteral("8"))
                       .toInt();
  const int levels = paletted || wide ? 1 : 255 / ((1 << bits) - 1);
  const auto sample = [&](int _band, qsizetype _cell) {
    const qsizetype at = _band * cells + _cell;
    return wide ? int(uint8_t(raw[2 * at])) | (int(uint8_t(raw[2 * at + 1])) << 8) : int(uint8_t(raw[at]));
  };
  const bool withAlpha = count == 2 || count == 4;
  const int colours = withAlpha ? count - 1 : count;
  for (qsizetype cell = 0; cell < cells; ++cell) {
    std::array<int, 4> &p = pixels[std::size_t(cell)];
    bool allNoData = !paletted;
    for (int c = 0; c < 3; ++c) {
      const int band = colours == 1 ? 0 : c;
      const int value = sample(band, cell);
      p[std::size_t(c)] = wide ? int(std::lround(value / 257.0)) : value * levels;
      const QJsonValue noData = bands[band].toObject().value(QStringLiteral("noDataValue"));
      allNoData = allNoData && !noData.isUndefined() && noData.toDouble() == value;
    }
    if (withAlpha) {
      const int a = sample(count - 1, cell);
      p[3] = wide ? int(std::lround(a / 257.0)) : a;
    } else if (allNoData) {
      p[3] = 0;
    }
  }
  return pixels;
}

// What the picture layers' reader decoded, in the same form.
std::vector<std::array<int, 4>> DecodedPixels(const TGIS_DecodedPicture &_picture)
{
  std::vector<std::array<int, 4>> pixels;
  for (int y = 0; y < _picture.Rows.height(); ++y) {
    const uint8_t *row = _picture.Rows.constScanLine(y);
    for (int x = 0; x < _picture.Rows.width(); ++x) {
      const int b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
      int a = 255;
      if (!_picture.Alpha.empty())
        a = _picture.Alpha[std::size_t(y) * std::size_t(_picture.Rows.width()) + std::size_t(x)];
      else if (_picture.HasTransparentColor && uint32_t((r << 16) | (g << 8) | b) == _picture.TransparentColor)
        a = 0;
      pixels.push_back({r, g, b, a});
    }
  }
  return pixels;
}

} // namespace

TEST(PngKinds, EveryKindDecodesAsGdalReadsIt)
{
  const TPngKind kinds[] = {
      {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1, false},
      {"grey 2 bits", PNG_COLOR_TYPE_GRAY, 2, false},
      {"grey 4 bits", PNG_COLOR_TYPE_GRAY, 4, false},
      {"grey 8 bits", PNG_COLOR_TYPE_GRAY, 8, false},
      {"grey 16 bits", PNG_COLOR_TYPE_GRAY, 16, false},
      {"grey 8 bits, transparent grey", PNG_COLOR_TYPE_GRAY, 8, true},
      {"grey 16 bits, transparent grey", PNG_COLOR_TYPE_GRAY, 16, true},
      {"grey and alpha 8 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
      {"grey and alpha 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
      {"palette 1 bit", PNG_COLOR_TYPE_PALETTE, 1, false},
      {"palette 4 bits", PNG_COLOR_TYPE_PALETTE, 4, false},
      {"palette 8 bits", PNG_COLOR_TYPE_PALETTE, 8, false},
      {"palette 8 bits with alpha", PNG_COLOR_TYPE_PALETTE, 8, true},
      {"palette 2 bits with alpha", PNG_COLOR_TYPE_PALETTE, 2, true},
      {"RGB 8 bits", PNG_COLOR_TYPE_RGB, 8, false},
      {"RGB 16 bits", PNG_COLOR_TYPE_RGB, 16, false},
      {"RGB 8 bits, transparent colour", PNG_COLOR_TYPE_RGB, 8, true},
      {"RGB 16 bits, transparent colour", PNG_COLOR_TYPE_RGB, 16, true},
      {"RGBA 8 bits", PNG_COLOR_TYPE_RGBA, 8, false},
      {"RGBA 16 bits", PNG_COLOR_TYPE_RGBA, 16, false},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  int number = 0;
  for (const TPngKind &kind : kinds) {
    // Both forms hold the same samples and are compared with GDAL's reading of the plain one:
    // GDAL 3.6 swaps the bytes of interlaced 16-bit samples as it reads them.
    const QString name = QStringLiteral("kind%1").arg(++number);
    const QString png = folder.filePath(name + QStringLiteral(".png"));
    {
      QFile file(png);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(WriteKind(kind, false));
    }
    const std::vector<std::array<int, 4>> expected = GdalPixels(png, folder.filePath(name + QStringLiteral(".raw")));
    for (const bool interlaced : {false, true}) {
      SCOPED_TRACE(std::string(kind.Name) + (interlaced ? ", interlaced" : ""));
      const std::vector<std::array<int, 4>> decoded = DecodedPixels(GisDecodePicture(WriteKind(kind, interlaced)));
      ASSERT_EQ(decoded.size(), expected.size());
      int wrong = 0;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::array<int, 4> &e = expected[i];
        const std::array<int, 4> &d = decoded[i];
        // A clear pixel's colour is no part of the picture.
        const bool same = e[3] == d[3] && (e[3] == 0 || (e[0] == d[0] && e[1] == d[1] && e[2] == d[2]));
        if (!same && wrong++ < 3)
          ADD_FAILURE() << "pixel " << i << ": GDAL " << e[0] << " " << e[1] << " " << e[2] << " " << e[3]
                        << ", decoded " << d[0] << " " << d[1] << " " << d[2] << " " << d[3];
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Large pictures open as layers: decoded whole (three bytes a pixel) within the layer's bound of
// 1 GB, not refused by the platform reader's own allocation limit. Each opens in a child process;
// its peak memory is printed.
TEST(PngKinds, LargePicturesOpenAsLayers)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const QSize size : {QSize(7000, 5000), QSize(10000, 10000)}) {
    SCOPED_TRACE(size.width());
    std::vector<png_byte> row(std::size_t(3 * size.width()));
    const QByteArray bytes = WritePng(size.width(), size.height(), PNG_COLOR_TYPE_RGB, 8, false, nullptr, [&](int _y) {
      for (int x = 0; x < size.width(); ++x) {
        row[std::size_t(3 * x)] = png_byte(x / 40);
        row[std::size_t(3 * x + 1)] = png_byte(_y / 40);
        row[std::size_t(3 * x + 2)] = png_byte((x + _y) % 7 * 30);
      }
      return row.data();
    });
    const QString path = folder.filePath(QStringLiteral("large%1.png").arg(size.width()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const TMemoryCeilingRun run = RunUnderMemoryCeiling(2048LL * 1024 * 1024, [&] {
      TGIS_LayerPNG layer;
      layer.SetPath(path);
      layer.SetName(QStringLiteral("large"));
      try {
        layer.Open();
      } catch (const Exception &e) {
        return "refused: " + e.Message().toStdString();
      }
      // The last row's last pixel, blue green red as the layer delivers them.
      std::array<uint8_t, 3> last{};
      layer.ReadBitmapLine(last.data(), size.height() - 1, 3 * (size.width() - 1), 3);
      return std::to_string(layer.BitWidth()) + " x " + std::to_string(layer.BitHeight()) + ": " +
             std::to_string(last[0]) + " " + std::to_string(last[1]) + " " + std::to_string(last[2]);
    });
    ASSERT_TRUE(run.Returned) << run.Outcome;
    const int x = size.width() - 1, y = size.height() - 1;
    EXPECT_EQ(run.Outcome, std::to_string(size.width()) + " x " + std::to_string(size.height()) + ": " +
                               std::to_string((x + y) % 7 * 30) + " " + std::to_string(y / 40) + " " +
                               std::to_string(x / 40));
    std::printf("%d x %d PNG (%lld bytes) opened as a layer: peak resident memory %lld MB\n", size.width(),
                size.height(), static_cast<long long>(bytes.size()), run.PeakBytes / (1024 * 1024));
  }
}
