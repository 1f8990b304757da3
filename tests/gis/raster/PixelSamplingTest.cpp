/*
 * Checks which source pixels a raster layer picks when a map extent is copied into a bitmap or a
 * grid of values, and how bitmaps are rescaled. The layer tests open a layer, hand it a prefilled
 * destination, and compare the result with GDAL's output or with numbers worked out by hand; the
 * prefill shows which cells were written and which were left alone. The 64 by 48 fixtures cover
 * 1000..1640 by 1000..1480 map units, so a pixel is 10 units and a block of 8 pixels is 80, and
 * the extents below are built on that.
 */
#include "tests/gis/raster/PixelTestSupport.h"

#include "gis/raster/GisPixelZones.h"
#include "platform/vcl/Bitmap.h"

#include <QTextStream>

#include <cmath>
#include <limits>

namespace {

// The same value goes into all three channels, so an untouched pixel reads back alike in any
// channel order.
constexpr uint8_t SamplingMarker = 0x7F;

std::unique_ptr<TBitmap> MarkedBitmap(int _width, int _height)
{
  auto bitmap = std::make_unique<TBitmap>(_width, _height, pf24bit);
  bitmap->ImageForWriting().fill(QColor(SamplingMarker, SamplingMarker, SamplingMarker));
  return bitmap;
}

// Works on pf24bit bitmaps only: a pixel takes three bytes in the order blue, green, red, so pixel
// 2 of a row starts at byte 6 and its red is byte 8.
QRgb BitmapPixel(TBitmap &_bitmap, int _x, int _y)
{
  const uint8_t *p = _bitmap.ScanLine(_y) + 3 * _x;
  return qRgb(p[2], p[1], p[0]);
}

// The block fixture's grid: its gray levels as values.
TGIS_GridArray GridOfBlocks()
{
  // Grayscale8 stores one byte per pixel, which lets the loop index the scan line by column. A
  // picture that fails to load has height 0 and gives a grid without rows.
  const QImage image = QImage(PixelFixture(QStringLiteral("gridblocks64x48.png"))).convertToFormat(QImage::Format_Grayscale8);
  TGIS_GridArray grid(std::size_t(image.height()), TGIS_SingleArray(std::size_t(image.width())));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      grid[std::size_t(y)][std::size_t(x)] = image.constScanLine(y)[x];
  return grid;
}

} // namespace

TEST(PixelSampling, BitmapsOfExtentsMatchGdalNearestSampling)
{
  auto layer = TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png")));
  layer->Open();
  struct TCase
  {
    // Fixture name without its extension; the size of that picture also sets the size of the
    // bitmap drawn.
    const char *reference;
    TGIS_Extent extent;
    // True demands equality in every pixel; false tolerates pixels that took a neighbour's colour.
    bool exact;
  };
  // The exact cases start on source pixel edges: 1100 is 10 whole pixels from 1000. The shifted
  // ones start inside a pixel, 1003 at 0.3 of one and 1104.5 at 0.45, where rounding can pick the
  // pixel next door.
  const TCase cases[] = {
    {"sample-one", {1100, 1100, 1420, 1400}, true},
    {"sample-enlarged3", {1100, 1300, 1260, 1400}, true},
    {"sample-reduced2", {1000, 1000, 1640, 1480}, false},
    {"sample-reduced3", {1000, 1120, 1600, 1480}, false},
    {"sample-shifted", {1003, 1237, 1323, 1477}, false},
    {"sample-shifted3", {1104.5, 1302.5, 1264.5, 1402.5}, false},
    {"sample-shifted2", {1006, 1113, 1606, 1473}, false},
  };
  for (const TCase &c : cases) {
    const QImage reference = QImage(PixelFixture(QString::fromLatin1(c.reference) + QStringLiteral(".png")));
    ASSERT_FALSE(reference.isNull()) << c.reference;
    auto bitmap = MarkedBitmap(reference.width(), reference.height());
    ASSERT_TRUE(layer->DrawExtentToBitmap(c.extent, *bitmap)) << c.reference;
    int differing = 0;
    for (int y = 0; y < reference.height(); ++y)
      for (int x = 0; x < reference.width(); ++x) {
        const QRgb ours = BitmapPixel(*bitmap, x, y);
        if (ours == reference.pixel(x, y))
          continue;
        ++differing;
        // Only on a block edge row or column (or both), taking the neighbouring source pixel.
        bool neighbour = false;
        // The window includes the pixel itself, which cannot match because it has just been found
        // to differ. Positions outside the picture are skipped, so border pixels have fewer
        // candidates.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const QPoint n(x + dx, y + dy);
            if (reference.rect().contains(n) && reference.pixel(n) == ours)
              neighbour = true;
          }
        EXPECT_TRUE(neighbour) << c.reference << " at " << x << ", " << y;
      }
    if (c.exact) {
      EXPECT_EQ(differing, 0) << c.reference;
    }
  }
}

TEST(PixelSampling, GridsOfExtentsMatchGdalLocations)
{
  // No gray level equals -9999, so every cell of this layer holds a value.
  auto layer = TTestRasterLayer::Grid(PixelFixture(QStringLiteral("gridblocks64x48.png")), GridOfBlocks(), -9999);
  layer->Open();
  QFile file(PixelFixture(QStringLiteral("gridblocks-locations.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QTextStream in(&file);
  // The file holds two tables one after the other, each a column count, a row count and then the
  // values row by row. They have to be read in that order from the one stream.
  for (int size = 0; size < 2; ++size) {
    int columns = 0;
    int rows = 0;
    in >> columns >> rows;
    ASSERT_GT(columns, 0);
    // Gray levels are never negative, so a cell left at -1 was not written.
    TGIS_GridArray grid(std::size_t(rows), TGIS_SingleArray(std::size_t(columns), -1));
    ASSERT_TRUE(layer->ReadGridForExtent({1100, 1300, 1260, 1400}, grid));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        double expected = 0;
        in >> expected;
        EXPECT_FLOAT_EQ(grid[std::size_t(r)][std::size_t(c)], float(expected))
            << columns << " x " << rows << " at " << c << ", " << r;
      }
  }
}

TEST(PixelSampling, ColumnsLeftOfTheRasterStayUntouchedAndBlackIsLifted)
{
  auto layer = TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png")));
  layer->Open();
  // 40 map units (4 pixels) left of the raster.
  auto bitmap = MarkedBitmap(16, 8);
  // 160 units over 16 columns and 80 over 8 rows keep the scale at one source pixel per output
  // pixel. Columns 0 to 3 lie west of 1000, and column 4 is the first column of block (0, 0).
  ASSERT_TRUE(layer->DrawExtentToBitmap({960, 1400, 1120, 1480}, *bitmap));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(BitmapPixel(*bitmap, x, y), qRgb(SamplingMarker, SamplingMarker, SamplingMarker)) << x << ", " << y;
    EXPECT_EQ(BitmapPixel(*bitmap, 4, y), qRgb(20, 20, 100));
  }

  PixelFolder folder;
  QImage black(2, 1, QImage::Format_RGB888);
  black.fill(Qt::black);
  black.setPixel(1, 0, qRgb(0, 0, 9));
  auto dark = TTestRasterLayer::Picture(folder.Path(QStringLiteral("black.png")), black);
  dark->Open();
  auto out = MarkedBitmap(2, 1);
  // Drawing the layer's own extent at its own size maps pixel to pixel, so each output pixel can
  // be compared with the source pixel at the same place.
  ASSERT_TRUE(dark->DrawExtentToBitmap(dark->Extent(), *out));
  EXPECT_EQ(BitmapPixel(*out, 0, 0), qRgb(1, 1, 1)) << "black marks only what the raster does not cover";
  EXPECT_EQ(BitmapPixel(*out, 1, 0), qRgb(0, 0, 9)) << "a pixel that is not all black stays";
}

TEST(PixelSampling, BadRequestsGiveFalseAndLeaveTheDestination)
{
  auto layer = TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png")));
  layer->Open();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TGIS_Extent extents[] = {
    {0, 0, 100, 100},          // misses the raster
    {nan, 1000, 1100, 1100},   // not a number
    {1100, 1100, 1100, 1200},  // no width
  };
  for (const TGIS_Extent &extent : extents) {
    auto bitmap = MarkedBitmap(4, 4);
    EXPECT_FALSE(layer->DrawExtentToBitmap(extent, *bitmap));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(BitmapPixel(*bitmap, x, y), qRgb(SamplingMarker, SamplingMarker, SamplingMarker));
    // The whole grid is compared afterwards, so a refused request may change neither its values
    // nor its shape.
    TGIS_GridArray grid(2, TGIS_SingleArray(2, 5));
    EXPECT_FALSE(layer->ReadGridForExtent(extent, grid));
    EXPECT_EQ(grid, TGIS_GridArray(2, TGIS_SingleArray(2, 5)));
  }
  // From here on the extent is valid and only the destination is unusable: a bitmap without a
  // size, a grid without rows, and rows without columns.
  TBitmap empty;
  EXPECT_FALSE(layer->DrawExtentToBitmap(layer->Extent(), empty));
  TGIS_GridArray none;
  EXPECT_FALSE(layer->ReadGridForExtent(layer->Extent(), none));
  TGIS_GridArray noColumns(3);
  EXPECT_FALSE(layer->ReadGridForExtent(layer->Extent(), noColumns));
}

TEST(PixelSampling, GridNoDataIsHandedOutAsTheGridMark)
{
  PixelFolder folder;
  struct TCase
  {
    float noData;
    TGIS_SingleArray values;
    TGIS_SingleArray expected;
  };
  // The mark is -99999. With a negative no-data value everything at or below it is marked, so
  // -10000 goes along with -9999; with a positive one everything at or above it, so 40000 goes
  // along with 32767 and -9999 stays a value.
  const TCase cases[] = {
    {-9999, {-9999, -10000, 5, 32767}, {-99999, -99999, 5, 32767}},
    {32767, {-9999, 32767, 5, 40000}, {-9999, -99999, 5, -99999}},
  };
  for (const TCase &c : cases) {
    auto layer = TTestRasterLayer::Grid(folder.Path(QStringLiteral("marks.grd")), {c.values}, c.noData);
    layer->Open();
    // Four cells over the extent of a four-cell layer read each source value once, in order.
    TGIS_GridArray grid(1, TGIS_SingleArray(4, 0));
    ASSERT_TRUE(layer->ReadGridForExtent(layer->Extent(), grid));
    EXPECT_EQ(grid.front(), c.expected) << c.noData;
  }
}

TEST(PixelSampling, RaggedGridsGetOnlyWhatFits)
{
  auto layer = TTestRasterLayer::Grid(PixelFixture(QStringLiteral("gridblocks64x48.png")), GridOfBlocks(), -9999);
  layer->Open();
  // The first row sets the column count: 640 units over its eight cells make one block per cell,
  // and 160 units over two rows do the same downwards. Were two columns assumed, the second row's
  // first cell would span four blocks.
  TGIS_GridArray grid{TGIS_SingleArray(8, -1), TGIS_SingleArray(2, -1)};
  ASSERT_TRUE(layer->ReadGridForExtent({1000, 1320, 1640, 1480}, grid));
  EXPECT_EQ(grid[1].size(), 2u);
  EXPECT_EQ(grid[1][0], 10 + 5 * 8) << "the second row of blocks";
}

TEST(PixelSampling, ImagesBecomeWeightedGraysAndTransparentNoData)
{
  auto layer = TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png")));
  layer->Open();
  // Block (1, 0): red 50, green 20, blue 107, made transparent.
  layer->redTransp[50] |= 1;
  // Green 20 also occurs in blocks (0, 0) and (2, 0), which still give their grays below: a flag
  // in one channel alone does not make a pixel transparent.
  layer->greenTransp[20] |= 1;
  layer->blueTransp[107] |= 1;
  const float noData = layer->NoDataValue();
  // The first cell starts as no-data but lies over an opaque block, so it must be overwritten; the
  // middle cell's 7 must survive.
  TGIS_GridArray grid{{noData, 7, 0}};
  // One row of three cells over blocks (0, 0), (1, 0) and (2, 0).
  ASSERT_TRUE(layer->ReadGridForExtent({1000, 1470, 1240, 1480}, grid));
  // Red weighs 0.35, green 0.45 and blue 0.2: 7 + 9 + 20 = 36.
  EXPECT_FLOAT_EQ(grid[0][0], 0.35f * 20 + 0.45f * 20 + 0.2f * 100);
  EXPECT_FLOAT_EQ(grid[0][1], 7) << "a transparent pixel keeps a value";
  EXPECT_FLOAT_EQ(grid[0][2], 0.35f * 80 + 0.45f * 20 + 0.2f * 114);

  TGIS_GridArray marked{{0, noData, 0}};
  ASSERT_TRUE(layer->ReadGridForExtent({1000, 1470, 1240, 1480}, marked));
  EXPECT_FLOAT_EQ(marked[0][1], -99999) << "and turns the no-data value into the grid mark";
}

TEST(PixelSampling, ScaledBitmapsKeepFlatColoursAndWeighOneColumn)
{
  // Sizes below and above the 5 by 4 source, so both reducing and enlarging are covered. A flat
  // colour survives only if the weights are divided by their own sum.
  for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(7, 5), QSize(20, 13)}) {
    TBitmap source(5, 4, pf24bit);
    source.ImageForWriting().fill(QColor(30, 140, 220));
    TBitmap destination(size.width(), size.height(), pf24bit);
    TGIS_LayerPixel::ScaleBitmap(source, destination);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        EXPECT_EQ(BitmapPixel(destination, x, y), qRgb(30, 140, 220)) << size.width() << " x " << size.height();
  }
  // One column from 10, 20, 30, 40: scale dw / sw = 0.25, weights round(64 L(k / 4)) over k = -3..3
  // mirrored: 64 for pixel 0, 57 + 57 for 1, 39 + 39 for 2, 17 + 17 for 3 (sum 290).
  TBitmap row(4, 1, pf24bit);
  for (int x = 0; x < 4; ++x)
    row.ImageForWriting().setPixel(x, 0, qRgb(10 * (x + 1), 0, 0));
  // Both bitmaps are one row high, which leaves only the horizontal weights to affect the result.
  TBitmap one(1, 1, pf24bit);
  TGIS_LayerPixel::ScaleBitmap(row, one);
  // 640 + 2280 + 2340 + 1360 = 6620, and 6620 / 290 is 22.8; the integer division expects 22, so
  // the scaler has to truncate rather than round.
  EXPECT_EQ(qRed(BitmapPixel(one, 0, 0)), (64 * 10 + 114 * 20 + 78 * 30 + 34 * 40) / 290);
}

TEST(PixelSampling, ScalingToTheSameSizeGivesBackEveryPixel)
{
  // Sizes on both sides of the narrow kernel's limit (6) and a single pixel.
  for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(6, 7), QSize(7, 5), QSize(64, 33)}) {
    TBitmap source(size.width(), size.height(), pf24bit);
    // Red changes by 37 per column and 11 per row, modulo 256, so a result shifted by one pixel
    // cannot pass.
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        source.ImageForWriting().setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 13) % 256));
    TBitmap destination(size.width(), size.height(), pf24bit);
    TGIS_LayerPixel::ScaleBitmap(source, destination);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        ASSERT_EQ(BitmapPixel(destination, x, y), BitmapPixel(source, x, y))
            << size.width() << " x " << size.height() << " at " << x << ", " << y;
  }
}

TEST(PixelSampling, ColourListsAndByteSwaps)
{
  std::vector<TColor> values;
  EXPECT_EQ(ParseParamColorList(QString(), values, 3), -1);
  // The limit of 3 acts as the index of the last entry: four values are kept, the fifth is dropped
  // and the count 4 is returned. The dollar sign introduces hexadecimal.
  EXPECT_EQ(ParseParamColorList(QStringLiteral("$10,$20,$30,$40,$50"), values, 3), 4);
  EXPECT_EQ(values, (std::vector<TColor>{0x10, 0x20, 0x30, 0x40}));
  EXPECT_EQ(uint32_t(GisSwapInt32(0x01020304)), 0x04030201u);
  // Swaps the bytes inside each 16-bit half and leaves the halves in place: 0x0102 becomes 0x0201
  // and 0x0304 becomes 0x0403.
  EXPECT_EQ(uint32_t(GisSwapWords16(0x01020304)), 0x02010403u);
  // The top bit is set, so the input is negative; a right shift that carried the sign along would
  // spoil the upper bytes of the result.
  EXPECT_EQ(uint32_t(GisSwapInt32(int32_t(0x80FF0001))), 0x0100FF80u);
}
