// Writes a grid pixel store for the pixel-store screenshot scenario: the sample collection's EGM96
// geoid grid (one value a degree), interpolated bilinearly to a quarter degree (six tiles of
// 512 x 512) so that its hill shading shows a smooth surface rather than steps, into
// FOLDER/relief.sqlite, with
// its connector file FOLDER/relief.dudiz for "Add layers..." to open:
//
//   relief_store GEOID_GRID SQLITE_ENGINE FOLDER
//
// The program database and the sample data are not touched.

#include "gis/cs/GisCsFactory.h"
#include "gis/raster/GisLayerGRD.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/pixelstore/GisFilePixelStoreSqlite2.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The grid at (_row, _column) in cell-centre units of the source, between its four neighbours:
// longitudes wrap around the world, latitudes stop at the poles' rows.
float SampleBilinear(const TGIS_GridArray &_source, double _row, double _column)
{
  const int32_t rows = int32_t(_source.size());
  const int32_t columns = int32_t(_source.front().size());
  _row = std::clamp(_row, 0.0, double(rows - 1));
  const int32_t r0 = int32_t(std::floor(_row));
  const int32_t r1 = std::min(r0 + 1, rows - 1);
  const int32_t c0 = int32_t(std::floor(_column));
  const double fr = _row - r0;
  const double fc = _column - c0;
  const auto at = [&](int32_t _r, int32_t _c) {
    return double(_source[size_t(_r)][size_t(((_c % columns) + columns) % columns)]);
  };
  const double top = at(r0, c0) * (1 - fc) + at(r0, c0 + 1) * fc;
  const double bottom = at(r1, c0) * (1 - fc) + at(r1, c0 + 1) * fc;
  return float(top * (1 - fr) + bottom * fr);
}

} // namespace

int main(int argc, char *argv[])
{
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s GEOID_GRID SQLITE_ENGINE FOLDER\n", argv[0]);
    return 2;
  }
  GisSqliteLibraryName() = QString::fromLocal8Bit(argv[2]);
  const QDir folder(QString::fromLocal8Bit(argv[3]));

  TGIS_LayerGRD geoid;
  geoid.SetPath(QString::fromLocal8Bit(argv[1]));
  geoid.Open();
  constexpr int32_t width = 1440;
  constexpr int32_t height = 720;
  constexpr int32_t tile = 512;
  const TGIS_Extent world{-180, -90, 180, 90};
  TGIS_GridArray source(180, TGIS_SingleArray(360, GIS_GRID_NOVALUE));
  geoid.GetGrid(world, source);
  TGIS_GridArray values(height, TGIS_SingleArray(width, GIS_GRID_NOVALUE));
  const double perRow = 180.0 / height;
  const double perColumn = 360.0 / width;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      values[size_t(y)][size_t(x)] = SampleBilinear(source, (y + 0.5) * perRow - 0.5, (x + 0.5) * perColumn - 0.5);

  const QString connector = QStringLiteral("[VarovEDE Layer]\r\nStorage=PixelStore2\r\nLayer=relief\r\n"
                                           "Dialect=SQLITE\r\nSqlite=") +
                            folder.filePath(QStringLiteral("relief.sqlite"));
  {
    // In geographic degrees, as the grid, so that adding it asks for no system.
    TGIS_FilePixelStoreSqlite2 store(connector, world, width, height, 90, 103, 96, TGIS_CSFactory::ByEPSG(4326));
    for (int32_t y = 0; y < height; y += tile)
      for (int32_t x = 0; x < width; x += tile) {
        TGIS_GridArray part(tile, TGIS_SingleArray(tile, GIS_GRID_NOVALUE));
        for (int32_t r = 0; r < tile && y + r < height; ++r)
          for (int32_t c = 0; c < tile && x + c < width; ++c)
            part[size_t(r)][size_t(c)] = values[size_t(y + r)][size_t(x + c)];
        store.WriteGrid(x, y, part);
      }
    store.FinalizeWrite();
  }
  QFile file(folder.filePath(QStringLiteral("relief.dudiz")));
  if (!file.open(QIODevice::WriteOnly) || file.write(connector.toUtf8()) < 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file.fileName()));
    return 1;
  }
  std::printf("%s\n", qPrintable(file.fileName()));
  return 0;
}
