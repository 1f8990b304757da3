#pragma once

// The kernel's own writers making a store of SQL layers in a database (an SQLite file through the
// kernel's SQLite engine, or any database an ADO connector line reaches): the sample countries as a
// native SQL vector layer, a small image store and a small grid store. Shared by the tests and the
// probes; failures raise.

#include "gis/sources/pixelstore/GisFilePixelStore2.h"
#include "gis/sources/pixelstore/GisFilePixelStoreAdo2.h"
#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"
#include "gis/sources/pixelstore/GisPixelStoreWriters.h"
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

// Where the store is: the connector's connection line ("Sqlite=<file>", "ADO=<text>") and dialect.
struct TSQLLayerStoreTarget
{
  QString ConnectionLine;
  QString Dialect;
};

inline TSQLLayerStoreTarget SQLiteLayerStore(const QString &ADatabase)
{
  return {QStringLiteral("Sqlite=") + ADatabase, QStringLiteral("SQLITE")};
}

inline QString SQLLayerStoreConnector(const TSQLLayerStoreTarget &ATarget, const QString &AStorage, const QString &AName)
{
  return QStringLiteral("Storage=%1\r\nLayer=%2\r\nDialect=%3\r\n%4")
      .arg(AStorage, AName, ATarget.Dialect, ATarget.ConnectionLine);
}

// The countries of the sample shapefile imported into a native SQL layer: its tables made by the
// layer's schema operations, the shapes and their NAME saved as edits.
inline void WriteStoredCountries(const TSQLLayerStoreTarget &ATarget)
{
  TGIS_LayerSHP shp;
  shp.SetPath(SampleCountriesShapefile());
  shp.Open();
  const QString connector =
      SQLLayerStoreConnector(ATarget, QStringLiteral("Native"), kStoredCountries) + QStringLiteral("\r\n.divez");
  {
    std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(kStoredCountries, connector);
    auto *maker = dynamic_cast<TGIS_LayerSqlAbstract *>(made.get());
    if (!maker)
      throw Exception(QStringLiteral("no SQL layer kind takes the connector"));
    maker->ReadSqlParameters();
    maker->CreateLayerMasterTable();
    maker->SetCS(shp.CS());
    maker->CreateLayerTables(shp.Extent(), gisShapeTypePolygon, gisDimensionXY);
    maker->BuildIndexTable();
    maker->CloseConnection();
  }
  std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(kStoredCountries, connector);
  auto *layer = dynamic_cast<TGIS_LayerVector *>(made.get());
  if (!layer)
    throw Exception(QStringLiteral("no SQL layer kind takes the connector"));
  layer->Open();
  layer->AddField(QStringLiteral("NAME"), gisFieldTypeString, 60, 0);
  for (TGIS_Shape *shape : shp.Loop())
    layer->AddShape(shape, true);
  layer->SaveData();
}

// A store of 600 x 300 pixels of one colour (two tiles a row) and a grid store of 512 x 512 cells.
inline void WriteStoredRasters(const TSQLLayerStoreTarget &ATarget)
{
  const auto writer = [&ATarget](const QString &AName, const TGIS_Extent &AExtent, int32_t AWidth, int32_t AHeight,
                                 int32_t ASubformat) {
    const QString connector = SQLLayerStoreConnector(ATarget, QStringLiteral("PixelStore2"), AName);
    // The export's writers take SQLite stores; an ADO store is made by its own class.
    std::unique_ptr<TGIS_FilePixelStoreAbstract2> store =
        ATarget.ConnectionLine.startsWith(QLatin1String("ADO="))
            ? std::make_unique<TGIS_FilePixelStoreAdo2>(connector, AExtent, AWidth, AHeight, 90, ASubformat, 96, nullptr)
            : GisCreatePixelStoreWriter(connector, AExtent, AWidth, AHeight, 90, ASubformat, 96, nullptr);
    if (!store)
      throw Exception(QStringLiteral("no pixel store kind takes the connector"));
    return store;
  };
  {
    auto image = writer(kStoredImage, TGIS_Extent{0, 0, 60, 30}, 600, 300, 100);
    TBitmap tile(512, 512, pf24bit);
    tile.ImageForWriting().fill(Qt::darkGreen);
    image->Write(0, 0, tile);
    image->Write(512, 0, tile);
    image->FinalizeWrite();
  }
  auto grid = writer(kStoredGrid, TGIS_Extent{-10, -10, 10, 10}, 512, 512, 103);
  TGIS_GridArray values(512, TGIS_SingleArray(512, 0.0f));
  for (int row = 0; row < 512; ++row)
    for (int column = 0; column < 512; ++column)
      values[size_t(row)][size_t(column)] = float(row + column);
  grid->WriteGrid(0, 0, values);
  grid->FinalizeWrite();
}
