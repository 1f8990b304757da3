// A raster's content handed to programs: in-memory rasters built and imported, bitmaps and grids
// written into them and read for an extent (at 1:1 against GDAL's values, and reprojected against
// gdalwarp), single values and the pixel counts of a value range.

#include "tests/gis/raster/PixelTestSupport.h"

#include "gis/cs/GisCsFactory.h"
#include "gis/raster/GisLayerGRD.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>

#include <cmath>
#include <limits>

namespace {

// The cell values and header numbers of an Arc/Info ASCII fixture, read plainly.
struct TAsciiFixture
{
  // These defaults stand when the header lacks a key; a file may give one cellsize for both
  // directions or dx and dy apart.
  int Columns = 0, Rows = 0;
  double XMin = 0, YMin = 0, DX = 0, DY = 0, NoData = -99999;
  TGIS_GridArray Values;
};

// Reads the header as key and value pairs, then fills Values row by row in file order, so
// Values[0] is the first row written in the file.
TAsciiFixture ReadAsciiFixture(const QString &_name)
{
  TAsciiFixture fixture;
  QFile file(PixelFixture(_name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  // Collapsing all white space to single spaces removes the line breaks, so rows are told apart by
  // the column count alone.
  const QStringList tokens = QString::fromLatin1(file.readAll()).simplified().split(QLatin1Char(' '));
  qsizetype i = 0;
  // The header ends at the first token in key position that does not start with a letter, as
  // numbers start with a digit or a sign. An empty file yields one empty token, and the size check
  // stops the loop before front() is called on it.
  for (; i + 1 < tokens.size() && tokens[i].front().isLetter(); i += 2) {
    const QString key = tokens[i].toLower();
    const double value = tokens[i + 1].toDouble();
    if (key == QStringLiteral("ncols"))
      fixture.Columns = int(value);
    else if (key == QStringLiteral("nrows"))
      fixture.Rows = int(value);
    else if (key == QStringLiteral("xllcorner"))
      fixture.XMin = value;
    else if (key == QStringLiteral("yllcorner"))
      fixture.YMin = value;
    else if (key == QStringLiteral("cellsize"))
      fixture.DX = fixture.DY = value;
    else if (key == QStringLiteral("dx"))
      fixture.DX = value;
    else if (key == QStringLiteral("dy"))
      fixture.DY = value;
    else if (key == QStringLiteral("nodata_value"))
      fixture.NoData = value;
  }
  fixture.Values.assign(std::size_t(fixture.Rows), TGIS_SingleArray(std::size_t(fixture.Columns)));
  // The index goes on from where the header ended. The file must hold Rows x Columns values after
  // it, since tokens are taken without a check.
  for (int r = 0; r < fixture.Rows; ++r)
    for (int c = 0; c < fixture.Columns; ++c)
      fixture.Values[std::size_t(r)][std::size_t(c)] = tokens[i++].toFloat();
  return fixture;
}

// Takes columns before rows, but the result is indexed [row][column].
TGIS_GridArray AccessGrid(int _columns, int _rows, float _fill = 0)
{
  return TGIS_GridArray(std::size_t(_rows), TGIS_SingleArray(std::size_t(_columns), _fill));
}

} // namespace

TEST(PixelAccess, BuildDerivesTheHeightFromSquareCells)
{
  TTestRasterLayer layer;
  // A height of 0 asks Build to work it out: 100 units over 100 columns make cells of 1, and 50
  // units then need 50 rows. scaleY is negative because rows run from north to south.
  layer.Build(QString(), {0, 0, 100, 50}, 100, 0, false);
  EXPECT_EQ(layer.BitWidth(), 100);
  EXPECT_EQ(layer.BitHeight(), 50);
  EXPECT_EQ(layer.scaleX, 1.0);
  EXPECT_EQ(layer.scaleY, -1.0);
  TTestRasterLayer grid;
  grid.Build(QString(), {0, 0, 100, 50}, 10, 5, true);
  EXPECT_TRUE(grid.IsNativeGridImage());
  // Row 4, column 9 is the last cell of the 10 x 5 grid. A cell never written and a cell outside
  // the grid both read as GIS_GRID_NOVALUE.
  EXPECT_EQ(grid.ReadGridValue(4, 9), GIS_GRID_NOVALUE);
  EXPECT_EQ(grid.ReadGridValue(5, 0), GIS_GRID_NOVALUE) << "outside";
  EXPECT_EQ(grid.ReadGridValue(0, -1), GIS_GRID_NOVALUE) << "outside";
  grid.WriteGridValue(4, 9, 7.5f);
  // Row 5 does not exist; the write must be ignored and leave the neighbouring value 7.5 alone.
  grid.WriteGridValue(5, 9, 8.5f);
  EXPECT_EQ(grid.ReadGridValue(4, 9), 7.5f);
  TTestRasterLayer none;
  none.Build(QString(), {0, 0, 0, 50}, 100, 0, false);
  EXPECT_EQ(none.BitWidth(), 0) << "an extent without area builds nothing";
}

// Importing takes the size from the source's cells, values from grids and pictures from images;
// what the source does not cover stays the transparent colour.
TEST(PixelAccess, ImportLayerSizesAndFillsTheRaster)
{
  PixelFolder folder;
  // World file with cells of 2 x 2 and the centre of the top left cell at (1, 39). Its corner is
  // then (0, 40), and 50 x 20 cells cover 0 to 100 by 0 to 40.
  WritePixelSideFile(folder.Path(QStringLiteral("cells.gdw")), "2\n0\n0\n-2\n1\n39\n");
  TGIS_GridArray values = AccessGrid(50, 20);
  // Columns stay below 100, so each cell has its own value that names its place: 307 is row 3,
  // column 7, and 1949 is row 19, column 49.
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 50; ++c)
      values[std::size_t(r)][std::size_t(c)] = float(100 * r + c);
  auto source = TTestRasterLayer::Grid(folder.Path(QStringLiteral("cells.grd")), values);
  source->Open();
  TTestRasterLayer target;
  // Without a size the source's cells decide: 100 / 2 gives 50 columns and 40 / 2 gives 20 rows.
  target.ImportLayer(source.get(), {0, 0, 100, 40});
  EXPECT_EQ(target.BitWidth(), 50);
  EXPECT_EQ(target.BitHeight(), 20);
  EXPECT_TRUE(target.IsNativeGridImage());
  EXPECT_EQ(target.ReadGridValue(3, 7), 307.0f);
  EXPECT_EQ(target.ReadGridValue(19, 49), 1949.0f);

  WritePixelSideFile(folder.Path(QStringLiteral("photo.pgw")), "2\n0\n0\n-2\n1\n39\n");
  auto photo = TTestRasterLayer::Picture(folder.Path(QStringLiteral("photo.png")), PixelTestImage(50, 20));
  photo->Open();
  TTestRasterLayer picture;
  // The extent is 200 wide over 100 columns, so cells measure 2 and the derived height is 20.
  // Columns 0 to 49 lie west of the photo and column 50 is its first, which makes column 60 the
  // photo's column 10.
  picture.ImportLayer(photo.get(), {-100, 0, 100, 40}, 100, 0);
  ASSERT_EQ(picture.BitWidth(), 100);
  ASSERT_EQ(picture.BitHeight(), 20);
  uint8_t row[300] = {};
  ASSERT_EQ(picture.ReadRGBLine(row, 5, 0, 100), 100);
  EXPECT_EQ(row[0] | row[1] | row[2], 0) << "west of the source: transparent black";
  EXPECT_EQ(row[3 * 49] | row[3 * 49 + 1] | row[3 * 49 + 2], 0);
  const QRgb expected = PixelTestImage(50, 20).pixel(10, 5);
  EXPECT_EQ(row[3 * 60 + 2], qRed(expected));
  EXPECT_EQ(row[3 * 60 + 1], qGreen(expected));
  EXPECT_EQ(row[3 * 60], qBlue(expected));
  // 90 + 11 is one pixel more than the row has. The read is refused as a whole, not cut to the 10
  // pixels that exist.
  EXPECT_EQ(picture.ReadRGBLine(row, 5, 90, 11), 0) << "past the row";

  TTestRasterLayer exported;
  photo->ExportLayer(&exported, {0, 0, 100, 40});
  EXPECT_EQ(exported.BitWidth(), 50);
}

// Writing a bitmap or a grid needs an overlap with area; infinite values become no-data.
TEST(PixelAccess, PutBitmapAndPutGrid)
{
  TTestRasterLayer picture;
  picture.Build(QString(), {0, 0, 100, 50}, 100, 50, false);
  TBitmap red(10, 10, pf24bit);
  red.ImageForWriting().fill(QColor(200, 10, 10));
  EXPECT_FALSE(picture.PutBitmap({100, 0, 120, 50}, &red)) << "only touching the east edge";
  EXPECT_FALSE(picture.PutBitmap({0, 0, 0, 50}, &red)) << "no area";
  EXPECT_FALSE(picture.PutBitmap({0, 0, 10, 10}, nullptr));
  // The 10 x 10 bitmap is stretched over 20 x 20 cells. As y is counted from the south, 10 to 30
  // becomes rows 20 to 39, with columns 10 to 29, so row 30 cuts through it.
  ASSERT_TRUE(picture.PutBitmap({10, 10, 30, 30}, &red));
  uint8_t row[300] = {};
  ASSERT_EQ(picture.ReadRGBLine(row, 30, 0, 100), 100);
  EXPECT_EQ(row[3 * 20 + 2], 200) << "inside the placed bitmap";
  EXPECT_EQ(row[3 * 50 + 2], 0) << "beside it";

  TTestRasterLayer grid;
  grid.Build(QString(), {0, 0, 10, 10}, 10, 10, true);
  TGIS_GridArray patch = AccessGrid(2, 2, 5);
  patch[0][1] = std::numeric_limits<float>::infinity();
  patch[1][0] = -3;
  EXPECT_FALSE(grid.PutGrid({10, 0, 12, 2}, patch)) << "only touching";
  // The grid's north edge is y = 10, so this extent is its top left corner and patch[r][c] lands
  // in cell (r, c) without resampling.
  ASSERT_TRUE(grid.PutGrid({0, 8, 2, 10}, patch));
  EXPECT_EQ(grid.ReadGridValue(0, 0), 5.0f);
  EXPECT_EQ(grid.ReadGridValue(0, 1), grid.NoDataValue()) << "infinity became no-data";
  EXPECT_EQ(grid.ReadGridValue(1, 0), -3.0f);
  // The range comes from the finite values written; the infinite cell must not raise the maximum.
  EXPECT_EQ(grid.MinHeight(), -3.0f);
  EXPECT_EQ(grid.MaxHeight(), 5.0f);
  EXPECT_EQ(grid.ReadGridValue(5, 5), GIS_GRID_NOVALUE) << "not written";
}

TEST(PixelAccess, CountPixelsOfAValueRange)
{
  TTestRasterLayer grid;
  grid.Build(QString(), {0, 0, 6, 1}, 6, 1, true);
  const float values[6] = {5, 10, 15, 20, 25, GIS_GRID_NOVALUE};
  for (int c = 0; c < 6; ++c)
    grid.WriteGridValue(0, c, values[c]);
  // Both ends of the range count: 10, 15 and 20 match.
  EXPECT_EQ(grid.CountPixels({10}, {20}, {0, 0, 6, 1}), 3);
  // x = 2 is where the third cell starts, so 5 and 10 drop out and 15 and 20 remain.
  EXPECT_EQ(grid.CountPixels({10}, {20}, {2, 0, 6, 1}), 2) << "from the third cell";
  EXPECT_EQ(grid.CountPixels({-100000}, {0}, {0, 0, 6, 1}), 1) << "no-data counts when inside the range";
  EXPECT_EQ(grid.CountPixels({}, {20}, {0, 0, 6, 1}), 0) << "short arrays";
  EXPECT_EQ(grid.CountPixels({10}, {20}, {7, 0, 9, 1}), 0) << "outside";
}

// At 1:1 the grid for the layer's extent holds the file's cells as gdal_translate wrote them.
TEST(PixelAccess, GetGridAtOneToOneGivesTheCells)
{
  const TAsciiFixture fixture = ReadAsciiFixture(QStringLiteral("geoid40x30.asc"));
  for (const char *name : {"geoid40x30.asc", "geoid40x30-gsbg.grd", "geoid40x30-gs7bg.grd", "geoid40x30-gsag.grd"}) {
    SCOPED_TRACE(name);
    TGIS_LayerGRD layer;
    layer.SetPath(PixelFixture(QString::fromLatin1(name)));
    layer.Open();
    // The filler is far from the expected heights, so a cell that GetGrid did not write fails the
    // comparison.
    TGIS_GridArray grid = AccessGrid(40, 30, 12345);
    // 40 x 30 cells over the layer's own extent match the file's cells one to one, so no
    // interpolation blurs the values.
    ASSERT_TRUE(layer.GetGrid(layer.Extent(), grid));
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < 40; ++c)
        ASSERT_NEAR(grid[std::size_t(r)][std::size_t(c)], fixture.Values[std::size_t(r)][std::size_t(c)], 1e-4)
            << r << " " << c;
  }
}

// In a Web Mercator viewer the grid goes through the transformation grid and agrees with
// gdalwarp's bilinear warp of the same window.
TEST(PixelAccess, GetGridReprojectedAgreesWithGdalwarp)
{
  const TAsciiFixture warped = ReadAsciiFixture(QStringLiteral("geoid40x30-3857-bilinear.asc"));
  ASSERT_EQ(warped.Columns, 60);
  ASSERT_EQ(warped.Rows, 45);
  TGIS_ViewerBmp viewer(200, 150);
  viewer.SetCS(TGIS_CSFactory::ByEPSG(3857));
  auto owned = std::make_unique<TGIS_LayerGRD>();
  owned->SetPath(PixelFixture(QStringLiteral("geoid40x30.asc")));
  owned->SetCSByEPSG(4326);
  // The viewer takes ownership; the plain pointer is for use while the viewer holds the layer.
  auto *layer = static_cast<TGIS_LayerGRD *>(viewer.Add(std::move(owned)));
  // Without this check the comparison could run on a layer that is not reprojected at all.
  ASSERT_TRUE(layer->NeedsTransformedDraw());
  // XMin and YMin are the outer corner of the lower left cell, so adding 60 and 45 whole cells
  // gives the outer edges of the warped window.
  const TGIS_Extent extent{warped.XMin, warped.YMin, warped.XMin + 60 * warped.DX, warped.YMin + 45 * warped.DY};
  TGIS_GridArray grid = AccessGrid(60, 45, GIS_GRID_NOVALUE);
  ASSERT_TRUE(layer->GetGrid(extent, grid));
  double worst = 0;
  for (int r = 0; r < 45; ++r)
    for (int c = 0; c < 60; ++c) {
      const float expected = warped.Values[std::size_t(r)][std::size_t(c)];
      // Cells the warp could not fill carry the no-data number. It is narrowed to float first,
      // because the values were read as floats and a double might not compare equal.
      if (expected == float(warped.NoData))
        continue;
      worst = std::max(worst, double(std::abs(grid[std::size_t(r)][std::size_t(c)] - expected)));
    }
  EXPECT_LT(worst, 0.05) << "metres";
  TGIS_GridArray away = AccessGrid(4, 4);
  EXPECT_FALSE(layer->GetGrid({0, 0, 1000, 1000}, away)) << "far from the grid";
}
