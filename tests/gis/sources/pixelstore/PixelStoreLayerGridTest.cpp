// Grid stores written from an Arc/Info ASCII grid that gdal_translate made of a generated surface:
// the value range, transparent cells without value, hill shading across tiles, and the values
// read and located against GDAL's answers for the source.

#include "tests/gis/sources/pixelstore/PixelStoreLayerFixture.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/raster/GisLayerGRD.h"

#include <QDataStream>
#include <QRegularExpression>

namespace {

constexpr int32_t kSurfaceWidth = 1100;
constexpr int32_t kSurfaceHeight = 700;
constexpr float kSurfaceNoData = -9999;

class PixelStoreLayerGrid : public PixelStoreLayerFixture
{
protected:
  void SetUp() override
  {
    PixelStoreLayerFixture::SetUp();
    MakeSurface();
    auto grd = std::make_unique<TGIS_LayerGRD>();
    grd->SetPath(AscPath());
    grd->Open();
    // The grid's rows, padded with cells without value to whole tiles.
    TGIS_GridArray values(1024, TGIS_SingleArray(1536, GIS_GRID_NOVALUE));
    for (int32_t row = 0; row < kSurfaceHeight; ++row) {
      TGIS_SingleArray line(kSurfaceWidth);
      ASSERT_EQ(grd->ReadGridLine(line, row, 0, kSurfaceWidth), kSurfaceWidth);
      for (int32_t column = 0; column < kSurfaceWidth; ++column)
        values[size_t(row)][size_t(column)] =
            line[size_t(column)] == grd->NoDataValue() ? GIS_GRID_NOVALUE : line[size_t(column)];
    }
    auto store = NewStore(QStringLiteral("surface"), kSurfaceWidth, kSurfaceHeight, 103);
    WriteGridValues(*store, values);
    store->FinalizeWrite();
  }

  QString AscPath() const { return folder.filePath(QStringLiteral("surface.asc")); }

  // Waves clamped to 20 and 220 (so that every level holds the extremes), and a disc without value.
  void MakeSurface() const
  {
    QFile raw(folder.filePath(QStringLiteral("surface.flt")));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    QDataStream out(&raw);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    for (int y = 0; y < kSurfaceHeight; ++y)
      for (int x = 0; x < kSurfaceWidth; ++x) {
        const bool hole = (x - 820) * (x - 820) + (y - 300) * (y - 300) < 60 * 60;
        const double z = 120 + 90 * std::sin(x / 60.0) + 70 * std::cos(y / 45.0);
        out << (hole ? kSurfaceNoData : float(std::round(std::clamp(z, 20.0, 220.0) * 4) / 4));
      }
    raw.close();
    WriteFile(QStringLiteral("surface.hdr"),
              QStringLiteral("ncols %1\nnrows %2\nxllcorner %3\nyllcorner %4\ncellsize %5\nNODATA_value %6\n"
                             "byteorder LSBFIRST\n")
                  .arg(kSurfaceWidth)
                  .arg(kSurfaceHeight)
                  .arg(kLeft)
                  .arg(kBottom)
                  .arg(kPixel)
                  .arg(kSurfaceNoData)
                  .toLatin1());
    const TPixelStoreToolRun run =
        RunTool(QStringLiteral("gdal_translate"), {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("AAIGrid"),
                                                   folder.filePath(QStringLiteral("surface.flt")), AscPath()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  }

  // GDAL's value of the source at pixel (column, row).
  double GdalValue(int32_t column, int32_t row) const
  {
    const TPixelStoreToolRun run = RunTool(QStringLiteral("gdallocationinfo"),
                                           {QStringLiteral("-valonly"), AscPath(), QString::number(column),
                                            QString::number(row)});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    return QString::fromUtf8(run.Out).trimmed().toDouble();
  }

  // The map point at the centre of source pixel (column, row).
  static TGIS_Point PixelCentre(int32_t column, int32_t row)
  {
    return TGIS_Point{kLeft + (column + 0.5) * kPixel, kBottom + (kSurfaceHeight - row - 0.5) * kPixel};
  }

  static QImage DrawWhole(std::unique_ptr<TGIS_LayerAbstract> layer)
  {
    auto viewer = StoreViewer(kSurfaceWidth, kSurfaceHeight);
    viewer->Add(std::move(layer));
    viewer->SetVisibleExtent(StoreExtent(kSurfaceWidth, kSurfaceHeight));
    viewer->Draw();
    return Drawn(*viewer);
  }
};

} // namespace

TEST_F(PixelStoreLayerGrid, TheValueRangeIsGdalsStatistics)
{
  const TPixelStoreToolRun run = RunTool(QStringLiteral("gdalinfo"), {QStringLiteral("-stats"), AscPath()});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QString info = QString::fromUtf8(run.Out);
  const auto statistic = [&](const char *name) {
    const QRegularExpressionMatch match =
        QRegularExpression(QString::fromLatin1(name) + QStringLiteral("=([-0-9.eE+]+)")).match(info);
    EXPECT_TRUE(match.hasMatch()) << name;
    return match.captured(1).toDouble();
  };
  auto layer = OpenStoreLayer(QStringLiteral("surface"));
  EXPECT_DOUBLE_EQ(layer->MinHeight(), statistic("STATISTICS_MINIMUM"));
  EXPECT_DOUBLE_EQ(layer->MaxHeight(), statistic("STATISTICS_MAXIMUM"));
  // Grids are never smoothed.
  layer->SetAntialias(true);
  EXPECT_FALSE(layer->Antialias());
}

TEST_F(PixelStoreLayerGrid, DrawsAsTheGridLayerDrawsTheSourceWithShadingAcrossTilesAndCellsWithoutValueClear)
{
  auto grd = std::make_unique<TGIS_LayerGRD>();
  grd->SetPath(AscPath());
  grd->Open();
  const QImage expected = DrawWhole(std::move(grd));
  auto store = OpenStoreLayer(QStringLiteral("surface"));
  TTestPixelStoreLayer *layer = store.get();
  auto viewer = StoreViewer(kSurfaceWidth, kSurfaceHeight);
  viewer->Add(std::move(store));
  viewer->SetVisibleExtent(StoreExtent(kSurfaceWidth, kSurfaceHeight));
  viewer->Draw();
  const QImage drawn = Drawn(*viewer);
  KeepRender(drawn, "grid-store");
  KeepRender(expected, "grid-source");
  EXPECT_TRUE(layer->makeTransparent);

  // The probe columns on both sides of the vertical tile borders and the rows on both sides of the
  // horizontal one: the whole-row shading of the grid layer runs on across the columns and starts
  // again at each row, so a break at a border (shading restarting flat) or a state carried into the
  // next row of tiles shows there by tens of levels. Tiles draw their shading at a pixel size
  // rounded to their drawn width: a grey level at most, anywhere.
  const auto largestIn = [&](int x0, int y0, int x1, int y1) {
    return Compare(drawn.copy(x0, y0, x1 - x0, y1 - y0), expected.copy(x0, y0, x1 - x0, y1 - y0)).Largest;
  };
  for (const int column : {0, 1, 510, 511, 512, 513, 1022, 1023, 1024, 1025, 1099})
    EXPECT_LE(largestIn(column, 0, column + 1, kSurfaceHeight), 1) << "column " << column;
  for (const int row : {510, 511, 512, 513})
    EXPECT_LE(largestIn(0, row, kSurfaceWidth, row + 1), 1) << "row " << row;
  EXPECT_LE(Compare(drawn, expected).Largest, 1);
  EXPECT_LT(Compare(drawn, expected).Mean, 0.05);
  // The disc without values shows the white background.
  EXPECT_EQ(drawn.pixel(820, 300), QColor(Qt::white).rgb());
  EXPECT_NE(drawn.pixel(700, 300), QColor(Qt::white).rgb());
}

TEST_F(PixelStoreLayerGrid, ValuesAndLocatedPixelsAreGdalsValues)
{
  auto store = OpenStoreLayer(QStringLiteral("surface"));
  TTestPixelStoreLayer *layer = store.get();
  auto viewer = StoreViewer(kSurfaceWidth, kSurfaceHeight);
  viewer->Add(std::move(store));
  viewer->SetVisibleExtent(StoreExtent(kSurfaceWidth, kSurfaceHeight));
  viewer->Draw();
  // Pixels on every tile, in an order that leaves the current tile each time.
  const QPoint pixels[] = {{3, 5}, {1090, 690}, {600, 100}, {20, 650}, {1050, 20}, {513, 511}, {511, 512}, {700, 530}};
  for (const QPoint &pixel : pixels) {
    SCOPED_TRACE(QStringLiteral("%1, %2").arg(pixel.x()).arg(pixel.y()).toStdString());
    TGIS_PixelBGR colour;
    TGIS_DoubleArray values;
    bool transparent = true;
    ASSERT_TRUE(layer->Locate(PixelCentre(pixel.x(), pixel.y()), colour, values, transparent));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_DOUBLE_EQ(values[0], GdalValue(pixel.x(), pixel.y()));
    EXPECT_FALSE(transparent);
    // The located tile is the current one: its value in tile cells.
    TGIS_DoubleArray cell;
    EXPECT_TRUE(layer->ReadPixelValue(TPoint{pixel.x() % 512, pixel.y() % 512}, cell));
    EXPECT_DOUBLE_EQ(cell[0], values[0]);
  }
  // A cell without value is located as the no-data value, drawn clear.
  TGIS_PixelBGR colour;
  TGIS_DoubleArray values;
  bool transparent = false;
  ASSERT_TRUE(layer->Locate(PixelCentre(820, 300), colour, values, transparent));
  EXPECT_EQ(values[0], double(GIS_GRID_NOVALUE));
  EXPECT_TRUE(transparent);

  // Outside the layer, and inside it but outside every tile the visible part walks.
  EXPECT_FALSE(layer->Locate(TGIS_Point{kLeft - 1, kBottom + 1}, colour, values, transparent));
  viewer->SetVisibleExtent(TGIS_Extent{kLeft, kBottom, kLeft + 100, kBottom + 100});
  ASSERT_TRUE(layer->Locate(PixelCentre(10, 690), colour, values, transparent));
  EXPECT_FALSE(layer->Locate(PixelCentre(1000, 10), colour, values, transparent));
}

TEST_F(PixelStoreLayerGrid, AnExtentIsSampledIntoAGridAcrossTiles)
{
  auto layer = OpenStoreLayer(QStringLiteral("surface"));
  // Source pixels 400 .. 699 and 450 .. 599: four tiles.
  TGIS_GridArray grid(150, TGIS_SingleArray(300, GIS_GRID_NOVALUE));
  const TGIS_Extent extent{kLeft + 400 * kPixel, kBottom + (kSurfaceHeight - 600) * kPixel, kLeft + 700 * kPixel,
                           kBottom + (kSurfaceHeight - 450) * kPixel};
  ASSERT_TRUE(layer->GetGrid(extent, grid));
  for (const QPoint &at : {QPoint{0, 0}, QPoint{111, 61}, QPoint{112, 62}, QPoint{299, 149}, QPoint{150, 75}})
    EXPECT_DOUBLE_EQ(grid[size_t(at.y())][size_t(at.x())], GdalValue(400 + at.x(), 450 + at.y()))
        << at.x() << ", " << at.y();
  EXPECT_TRUE(GisIsSameExtent(layer->Extent(), StoreExtent(kSurfaceWidth, kSurfaceHeight)));
}
