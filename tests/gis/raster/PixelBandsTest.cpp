#include "tests/gis/raster/PixelTestSupport.h"

#include "gis/render/GisParamsPixel.h"

#include <chrono>
#include <stdexcept>

namespace {

// A picture one pixel high whose pixel x is (x + 1, 10 x + 2, 100 + x) in blue, green, red.
QImage BandRowImage(int _width, int _height = 1)
{
  QImage image(_width, _height, QImage::Format_RGB888);
  for (int y = 0; y < _height; ++y)
    for (int x = 0; x < _width; ++x)
      image.setPixel(x, y, qRgb(100 + x + y, 10 * x + 2, x + 1 + 20 * y));
  return image;
}

std::unique_ptr<TTestRasterLayer> OpenBandLayer(const PixelFolder &_folder, const QImage &_image, int32_t _bits = 24)
{
  auto layer = TTestRasterLayer::Picture(_folder.Path(QStringLiteral("band.png")), _image, _bits);
  layer->Open();
  return layer;
}

// The source pixel indices that a resampled row took, read back from its blue bytes (x + 1).
std::vector<int> TakenPixels(const std::vector<uint8_t> &_row)
{
  std::vector<int> taken;
  for (std::size_t k = 0; k + 2 < _row.size(); k += 3)
    taken.push_back(_row[k] - 1);
  return taken;
}

} // namespace

TEST(PixelBands, RowsAreResampledToTheDestinationWidth)
{
  PixelFolder folder;
  auto layer = OpenBandLayer(folder, BandRowImage(8));
  const std::vector<uint8_t> source = layer->ReadRow(0, 0, 8);
  ASSERT_EQ(source.size(), 24u);
  struct TCase
  {
    int32_t width;
    std::vector<int> taken;
  };
  const TCase cases[] = {
    {16, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}}, // twice as wide: each pixel twice
    {4, {0, 2, 4, 6}},                                      // half as wide: every second, the first first
    {8, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const TCase &c : cases) {
    std::vector<uint8_t> row(std::size_t(3 * c.width), 0xEE);
    layer->ResampleRGBLine(source.data(), row.data(), 8, c.width, std::max(1.0, c.width / 8.0));
    EXPECT_EQ(TakenPixels(row), c.taken) << c.width;
  }
}

TEST(PixelBands, AOneBitSourceReducedKeepsAThinDarkLine)
{
  PixelFolder folder;
  // White with a one-pixel black column at 6 (and at 0): any reduction keeps it.
  const QImage image = PixelPaletteImage(16, 1, {qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                         [](int _x, int) { return _x == 6 || _x == 0 ? 0 : 1; });
  auto layer = OpenBandLayer(folder, image, 1);
  const std::vector<uint8_t> source = layer->ReadRow(0, 0, 16);
  ASSERT_EQ(source.size(), 48u);
  // The palette's black is kept off level 0 (1, 1, 1).
  const uint8_t dark = source[18];
  ASSERT_LE(dark, 1);
  std::vector<uint8_t> row(12, 0xEE);
  layer->ResampleRGBLine(source.data(), row.data(), 16, 4, 1.0);
  std::vector<int> blue;
  for (std::size_t k = 0; k < row.size(); k += 3)
    blue.push_back(row[k]);
  // Pixel 0 alone, then 1-4, 5-8, 9-12 and-combined: the line at 6 darkens the third.
  EXPECT_EQ(blue, (std::vector<int>{dark, 255, dark, 255}));
}

TEST(PixelBands, BandSwitchesZeroTheirBytes)
{
  PixelFolder folder;
  auto image = OpenBandLayer(folder, BandRowImage(4));
  image->PixelParams()->SetGreenBand(-1);
  const std::vector<uint8_t> source = image->ReadRow(0, 0, 4);
  std::vector<uint8_t> row(12, 0xEE);
  image->ResampleRGBLine(source.data(), row.data(), 4, 4, 1.0);
  for (std::size_t k = 0; k < row.size(); k += 3) {
    EXPECT_EQ(row[k + 1], 0) << k;
    EXPECT_EQ(row[k], source[k]);
    EXPECT_EQ(row[k + 2], source[k + 2]);
  }

  auto grid = TTestRasterLayer::Grid(folder.Path(QStringLiteral("band.grd")), {{1, 2, 3, 4}});
  grid->Open();
  grid->PixelParams()->SetGridBand(-1);
  const std::vector<uint8_t> colours = grid->ReadRow(0, 0, 4);
  std::vector<uint8_t> out(12, 0xEE);
  grid->ResampleRGBLine(colours.data(), out.data(), 4, 4, 1.0);
  EXPECT_EQ(out, std::vector<uint8_t>(12, 0));
}

TEST(PixelBands, BandRowsLandBottomUpFromRowZero)
{
  PixelFolder folder;
  auto layer = OpenBandLayer(folder, BandRowImage(4, 6));
  // Rows of 2 pixels (6 bytes) padded to 8; the source's blue byte is x + 1 + 20 y.
  const int32_t rows = 3;
  std::vector<uint8_t> buffer(std::size_t(8 * rows), 0xEE);
  // A top above the raster starts at row 0; three source rows onto three destination rows.
  layer->ReadBandRows(buffer.data(), int64_t(buffer.size()), TRect(0, -2, 4, 1), rows, 2);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t *bufferRow = buffer.data() + 8 * (rows - 1 - r);
    EXPECT_EQ(bufferRow[0], 1 + 20 * r) << "source row " << r << " lands in buffer row " << rows - 1 - r;
    EXPECT_EQ(bufferRow[3], 3 + 20 * r) << "every second pixel";
    EXPECT_EQ(bufferRow[6], 0xEE) << "the padding is not written";
  }
}

TEST(PixelBands, ABandBufferTooSmallIsNeverWrittenPast)
{
  PixelFolder folder;
  auto layer = OpenBandLayer(folder, BandRowImage(4, 4));
  std::vector<uint8_t> buffer(40, 0xEE);
  // Four rows of 12 bytes need 48: the first row read would land at byte 36..47.
  layer->ReadBandRows(buffer.data(), 30, TRect(0, 0, 4, 4), 4, 4);
  EXPECT_EQ(buffer, std::vector<uint8_t>(40, 0xEE));
}

namespace {

// A format whose line reader delivers less than asked, or fails.
class TShortLineLayer : public TGIS_LayerPixel
{
public:
  TShortLineLayer()
  {
    baseCellWidth = 4;
    baseCellHeight = 2;
    getLineFunc = [this](uint8_t *_buffer, int32_t, int32_t, int32_t) {
      if (fails)
        throw std::runtime_error("line reader failed");
      std::fill(_buffer, _buffer + 3, uint8_t(50));
      return 3;
    };
  }
  bool fails = false;
};

} // namespace

TEST(PixelBands, AShortOrFailingLineReaderLeavesTheRestAndPassesItsError)
{
  TShortLineLayer layer;
  std::vector<uint8_t> buffer(12, 0xEE);
  layer.ReadBandRows(buffer.data(), 12, TRect(0, 0, 4, 1), 1, 4);
  // One pixel delivered; the rest of the source row stays as the row buffer held it (zero, made 1).
  EXPECT_EQ(buffer[0], 50);
  EXPECT_EQ(buffer[3], 1);
  layer.fails = true;
  EXPECT_THROW(layer.ReadBandRows(buffer.data(), 12, TRect(0, 0, 4, 1), 1, 4), std::runtime_error);
}

TEST(PixelBands, AlphaIsReadOnlyWithinItsLine)
{
  PixelFolder folder;
  auto layer = OpenBandLayer(folder, BandRowImage(64));
  // Two alpha values followed by a byte that is not part of the line.
  const uint8_t source[] = {10, 20, 99};
  std::vector<uint8_t> alpha(8, 0);
  layer->ResampleAlphaLine(source, alpha.data(), 2, 8, 1.0);
  for (uint8_t value : alpha)
    EXPECT_NE(value, 99);
  EXPECT_EQ(alpha.front(), 10);
  EXPECT_EQ(alpha.back(), 20);
}

TEST(PixelBands, ReducedGridRowsAreKernelWeightedMeans)
{
  PixelFolder folder;
  auto layer = TTestRasterLayer::Grid(folder.Path(QStringLiteral("kernel.grd")), {{1, 2, 3, 4, 5}}, -9999);
  layer->Open();
  // K(t) = 1 - 3t^2 + 2|t|^3; cell i samples x = i / scale between trunc(x) and trunc(x) + 1.
  struct TCase
  {
    const char *what;
    TGIS_SingleArray source;
    double scale;
    float minimum;
    std::vector<float> expected;
  };
  const float untouched = -1;
  const TCase cases[] = {
    // x = 0 and 2 fall on cells: their values.
    {"half of 1, 2, 3, 4", {1, 2, 3, 4}, 0.5, 0, {1, 3}},
    // x = 2.5: K(0.5) = 0.5 each for 3 and 4; x = 1.25: K(0.25) = 0.84375 for 2, 0.15625 for 3.
    {"0.4 of 1..4", {1, 2, 3, 4}, 0.4, 0, {1, 3.5}},
    {"0.8 of 1..5", {1, 2, 3, 4, 5}, 0.8, 0, {1, 2.15625, 3.5}},
    // x = 2.5 over 2, no data, 4: the no-data cell borrows 2 before it: 0.5 x 2 + 0.5 x 4.
    {"a no-data neighbour", {1, 2, -9999, 4}, 0.4, 0, {1, 3}},
    // 1 and 3.5 are raised to the minimum 3.2.
    {"below the minimum", {1, 2, 3, 4}, 0.4, 3.2f, {3.2f, 3.5}},
  };
  for (const TCase &c : cases) {
    layer->SetMinHeight(c.minimum);
    TGIS_SingleArray row(3, untouched);
    layer->ResampleGridRow(c.source, 0, int32_t(c.source.size()), row, 0, int32_t(c.expected.size()), c.scale, 1);
    for (std::size_t i = 0; i < row.size(); ++i)
      EXPECT_FLOAT_EQ(row[i], i < c.expected.size() ? c.expected[i] : untouched) << c.what << ", cell " << i;
  }
}

TEST(PixelBands, EnlargedGridRowsRepeatValuesAndSkipNoData)
{
  PixelFolder folder;
  auto layer = TTestRasterLayer::Grid(folder.Path(QStringLiteral("wide.grd")), {{1, 2}}, -9999);
  layer->Open();
  TGIS_SingleArray row(7, 0);
  // Three cells a value; the no-data value leaves its cells; the destination is cut at its end.
  layer->ResampleGridRow({5, -9999, 7}, 0, 3, row, 0, 10, 3, 3);
  EXPECT_EQ(row, (TGIS_SingleArray{5, 5, 5, 0, 0, 0, 7}));
}

TEST(PixelBands, ZeroChannelsBecomeOneOnImagesOnly)
{
  PixelFolder folder;
  auto image = OpenBandLayer(folder, BandRowImage(2));
  uint8_t line[] = {0, 5, 0, 0, 0, 0};
  image->ReplaceZeroChannels(line, 6);
  EXPECT_EQ(std::vector<uint8_t>(line, line + 6), (std::vector<uint8_t>{1, 5, 1, 1, 1, 1}));
  // Every byte value, at every alignment and with a tail shorter than a word: only zeros change,
  // and not the zero just past the given bytes.
  const int32_t count = 256 + 3;
  std::vector<uint8_t> values(std::size_t(7 + count + 1));
  for (int32_t offset = 0; offset < 8; ++offset) {
    for (std::size_t k = 0; k < values.size(); ++k)
      values[k] = uint8_t(k - std::size_t(offset) - 3);
    image->ReplaceZeroChannels(values.data() + offset, count);
    for (std::size_t k = 0; k < values.size(); ++k) {
      const uint8_t before = uint8_t(k - std::size_t(offset) - 3);
      const bool inside = k >= std::size_t(offset) && k < std::size_t(offset + count);
      EXPECT_EQ(values[k], inside && before == 0 ? 1 : before) << "offset " << offset << ", byte " << k;
    }
  }

  auto grid = TTestRasterLayer::Grid(folder.Path(QStringLiteral("zero.grd")), {{1, 2}});
  grid->Open();
  uint8_t gridLine[] = {0, 0, 0};
  grid->ReplaceZeroChannels(gridLine, 3);
  EXPECT_EQ(gridLine[0], 0);
}

namespace {

// A format that reports its data pending for ever, on a clock the test moves.
class TPendingFormatLayer : public TGIS_LayerPixel
{
public:
  TPendingFormatLayer()
  {
    formatWaitClock = [this] {
      now += std::chrono::seconds(1);
      return now;
    };
  }
  void GetRefreshState(bool &, bool &_ready, bool &_pending) override
  {
    _ready = false;
    _pending = true;
  }
  void FormatPrepare(const TRect &) override { ++prepared; }
  std::chrono::steady_clock::time_point now{};
  int32_t prepared = 0;
};

} // namespace

TEST(PixelBands, WaitingForAFormatEndsAfterThirtySeconds)
{
  TPendingFormatLayer layer;
  std::vector<uint8_t> buffer(12, 0);
  EXPECT_FALSE(layer.ReadBand(buffer.data(), 12, TRect(0, 0, 4, 1), 1, 4));
  // One second a poll: about thirty polls, each asking the format to prepare.
  EXPECT_GE(layer.prepared, 29);
  EXPECT_LE(layer.prepared, 32);
}
