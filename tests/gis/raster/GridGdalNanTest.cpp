// ASCII grids whose cells without a value are "nan", written by GDAL's own grid writer
// (gdal_translate -of AAIGrid) with "NODATA_value nan" or with a number: the grid opens where
// gdalinfo places it, and every cell reads as GDAL reads it, "nan" as no value, the first
// value of the first row among them.

#include "tests/gis/raster/PixelTestSupport.h"
#include "tests/support/ReferenceTools.h"

#include "gis/raster/GisLayerGRD.h"

#include <QFile>
#include <QJsonArray>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int NanGridWidth = 5;
constexpr int NanGridHeight = 4;

// A float grid with "nan" on every third diagonal (the first cell among them), as ENVI raw data
// GDAL reads: the source of the ASCII grids.
void WriteNanSource(const QString &_raw)
{
  std::vector<float> values;
  for (int y = 0; y < NanGridHeight; ++y)
    for (int x = 0; x < NanGridWidth; ++x)
      values.push_back((x + y) % 3 == 0 ? std::nanf("") : float(x * 10 + y) + 0.25f);
  QFile raw(_raw);
  ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
  raw.write(reinterpret_cast<const char *>(values.data()), qint64(values.size() * sizeof(float)));
  WritePixelSideFile(QString(_raw).replace(QStringLiteral(".bin"), QStringLiteral(".hdr")),
                     "ENVI\nsamples = 5\nlines = 4\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\n"
                     "data type = 4\ninterleave = bsq\nbyte order = 0\n"
                     "map info = {Arbitrary, 1, 1, 100.5, 200, 2.5, 2.5}\n");
}

// The cells as GDAL reads them from the grid (rows first).
std::vector<float> GdalCells(const QString &_grid, const QString &_raw)
{
  RunReferenceTool(QStringLiteral("gdal_translate"),
                   {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("ENVI"), QStringLiteral("-ot"),
                    QStringLiteral("Float32"), _grid, _raw});
  QFile file(_raw);
  std::vector<float> cells(std::size_t(NanGridWidth * NanGridHeight), 0);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_EQ(bytes.size(), qsizetype(cells.size() * sizeof(float)));
  std::memcpy(cells.data(), bytes.constData(), std::min<std::size_t>(std::size_t(bytes.size()), cells.size() * sizeof(float)));
  return cells;
}

} // namespace

TEST(GridGdalNan, NanCellsAndNanNoDataReadAsGdalReadsThem)
{
  PixelFolder folder;
  WriteNanSource(folder.Path(QStringLiteral("source.bin")));
  for (const char *noData : {"nan", "-9999"}) {
    SCOPED_TRACE(noData);
    const QString grid = folder.Path(QStringLiteral("grid-%1.asc").arg(QLatin1String(noData)));
    RunReferenceTool(QStringLiteral("gdal_translate"),
                     {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("AAIGrid"), QStringLiteral("-a_nodata"),
                      QLatin1String(noData), folder.Path(QStringLiteral("source.bin")), grid});
    const QJsonObject corners = GdalInfoJson(grid)[QStringLiteral("cornerCoordinates")].toObject();
    const std::vector<float> gdal = GdalCells(grid, folder.Path(QStringLiteral("cells-%1.bin").arg(QLatin1String(noData))));

    TGIS_LayerGRD layer;
    layer.SetPath(grid);
    layer.Open();
    ASSERT_EQ(layer.BitWidth(), NanGridWidth);
    ASSERT_EQ(layer.BitHeight(), NanGridHeight);
    EXPECT_DOUBLE_EQ(layer.Extent().XMin, corners[QStringLiteral("lowerLeft")].toArray()[0].toDouble());
    EXPECT_DOUBLE_EQ(layer.Extent().YMin, corners[QStringLiteral("lowerLeft")].toArray()[1].toDouble());
    EXPECT_DOUBLE_EQ(layer.Extent().XMax, corners[QStringLiteral("upperRight")].toArray()[0].toDouble());
    EXPECT_DOUBLE_EQ(layer.Extent().YMax, corners[QStringLiteral("upperRight")].toArray()[1].toDouble());
    int withoutValue = 0;
    for (int y = 0; y < NanGridHeight; ++y)
      for (int x = 0; x < NanGridWidth; ++x) {
        const float expected = gdal[std::size_t(y * NanGridWidth + x)];
        TGIS_DoubleArray values(1);
        const bool hasValue = layer.ReadPixelValue(TPoint{x, y}, values);
        EXPECT_EQ(hasValue, !std::isnan(expected)) << x << " " << y;
        if (hasValue)
          EXPECT_EQ(float(values[0]), expected) << x << " " << y;
        withoutValue += hasValue ? 0 : 1;
      }
    EXPECT_EQ(withoutValue, 7);
    EXPECT_FLOAT_EQ(layer.MinHeight(), 1.25f);
    EXPECT_FLOAT_EQ(layer.MaxHeight(), 43.25f);
  }
}
