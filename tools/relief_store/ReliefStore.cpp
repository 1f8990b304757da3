// Writes a grid pixel store for the pixel-store screenshot scenario: the sample collection's EGM96
// geoid grid, sampled at a quarter degree (six tiles of 512 x 512), into FOLDER/relief.sqlite, with
// its connector file FOLDER/relief.dudiz for "Add layers..." to open:
//
//   relief_store GEOID_GRID SQLITE_ENGINE FOLDER
//
// The program database and the sample data are not touched.

#include "gis/cs/GisCsFactory.h"
#include "gis/raster/GisLayerGRD.h"
#include "gis/sources/GisDbSqliteLibrary.h"
#include "gis/sources/GisFilePixelStoreSqlite2.h"

#include <QDir>
#include <QFile>

#include <cstdio>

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
  TGIS_GridArray values(height, TGIS_SingleArray(width, GIS_GRID_NOVALUE));
  geoid.GetGrid(world, values);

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
