#pragma once

// The kernel's own writers making a store of SQL layers in an SQLite file: the sample countries as
// a native SQL vector layer, a small image store and a small grid store. Shared by the tests and
// the dialogs' probe; failures raise.

#include "gis/sources/GisFilePixelStoreSqlite2.h"
#include "gis/sources/GisLayerSqlSqlite.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Bitmap.h"

#include <QString>

#include <memory>

// The stored names.
inline const QString kStoredCountries = QStringLiteral("countries");
inline const QString kStoredImage = QStringLiteral("photo");
inline const QString kStoredGrid = QStringLiteral("relief");

inline QString SampleCountriesShapefile()
{
  return QStringLiteral(CARTEVA_SOURCE_DIR "/data/naturalearth/countries.shp");
}

// The connector of a layer of the file over the kernel's own SQLite engine.
inline QString SQLLayerStoreConnector(const QString &ADatabase, const QString &AStorage, const QString &AName)
{
  return QStringLiteral("Storage=%1\r\nLayer=%2\r\nDialect=SQLITE\r\nSqlite=%3").arg(AStorage, AName, ADatabase);
}

// The countries of the sample shapefile imported into a native SQL layer: its tables made by the
// layer's schema operations, the shapes and their NAME saved as edits.
inline void WriteStoredCountries(const QString &ADatabase)
{
  TGIS_LayerSHP shp;
  shp.SetPath(SampleCountriesShapefile());
  shp.Open();
  const QString connector = SQLLayerStoreConnector(ADatabase, QStringLiteral("Native"), kStoredCountries);
  {
    TGIS_LayerSqlSqlite maker;
    maker.SetPath(connector);
    maker.ReadSqlParameters();
    maker.CreateLayerMasterTable();
    maker.SetCS(shp.CS());
    maker.CreateLayerTables(shp.Extent(), gisShapeTypePolygon, gisDimensionXY);
    maker.BuildIndexTable();
    maker.CloseConnection();
  }
  std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(kStoredCountries, connector + QStringLiteral("\r\n.divez"));
  auto *layer = dynamic_cast<TGIS_LayerVector *>(made.get());
  if (!layer)
    throw Exception(QStringLiteral("no SQL layer kind takes the SQLite connector"));
  layer->Open();
  layer->AddField(QStringLiteral("NAME"), gisFieldTypeString, 60, 0);
  for (TGIS_Shape *shape : shp.Loop())
    layer->AddShape(shape, true);
  layer->SaveData();
}

// A store of 600 x 300 pixels of one colour (two tiles a row) and a grid store of 512 x 512 cells.
inline void WriteStoredRasters(const QString &ADatabase)
{
  {
    TGIS_FilePixelStoreSqlite2 image(SQLLayerStoreConnector(ADatabase, QStringLiteral("PixelStore2"), kStoredImage),
                                     TGIS_Extent{0, 0, 60, 30}, 600, 300, 90, 100, 96, nullptr);
    TBitmap tile(512, 512, pf24bit);
    tile.ImageForWriting().fill(Qt::darkGreen);
    image.Write(0, 0, tile);
    image.Write(512, 0, tile);
    image.FinalizeWrite();
  }
  TGIS_FilePixelStoreSqlite2 grid(SQLLayerStoreConnector(ADatabase, QStringLiteral("PixelStore2"), kStoredGrid),
                                  TGIS_Extent{-10, -10, 10, 10}, 512, 512, 0, 103, 96, nullptr);
  TGIS_GridArray values(512, TGIS_SingleArray(512, 0.0f));
  for (int row = 0; row < 512; ++row)
    for (int column = 0; column < 512; ++column)
      values[size_t(row)][size_t(column)] = float(row + column);
  grid.WriteGrid(0, 0, values);
  grid.FinalizeWrite();
}
