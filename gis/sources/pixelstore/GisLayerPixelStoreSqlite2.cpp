/*
 * Sets up the shared pixel store layer with the SQLite store as its FStore, and passes path
 * recognition on to it.
 */
#include "gis/sources/pixelstore/GisLayerPixelStoreSqlite2.h"

#include "gis/sources/pixelstore/GisFilePixelStoreSqlite2.h"

TGIS_LayerPixelStoreSqlite2::TGIS_LayerPixelStoreSqlite2()
{
  FStore = std::make_unique<TGIS_FilePixelStoreSqlite2>();
}

TGIS_LayerPixelStoreSqlite2::~TGIS_LayerPixelStoreSqlite2() = default;

bool TGIS_LayerPixelStoreSqlite2::PreRecognize(const QString &_path, QString &)
{
  return FStore->Prerecognize(_path);
}
