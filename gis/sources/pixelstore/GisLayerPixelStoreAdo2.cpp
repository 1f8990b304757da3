/*
 * Binds the shared pixel store layer to the ADO store by filling FStore, which path recognition
 * then asks directly.
 */
#include "gis/sources/pixelstore/GisLayerPixelStoreAdo2.h"

#include "gis/sources/pixelstore/GisFilePixelStoreAdo2.h"

TGIS_LayerPixelStoreAdo2::TGIS_LayerPixelStoreAdo2()
{
  FStore = std::make_unique<TGIS_FilePixelStoreAdo2>();
}

TGIS_LayerPixelStoreAdo2::~TGIS_LayerPixelStoreAdo2() = default;

bool TGIS_LayerPixelStoreAdo2::PreRecognize(const QString &_path, QString &)
{
  return FStore->Prerecognize(_path);
}
