/*
 * Gives the shared pixel store layer a Dbx store in FStore at construction, and lets that store
 * judge each path.
 */
#include "gis/sources/pixelstore/GisLayerPixelStoreDbx2.h"

#include "gis/sources/pixelstore/GisFilePixelStoreDbx2.h"

TGIS_LayerPixelStoreDbx2::TGIS_LayerPixelStoreDbx2()
{
  FStore = std::make_unique<TGIS_FilePixelStoreDbx2>();
}

TGIS_LayerPixelStoreDbx2::~TGIS_LayerPixelStoreDbx2() = default;

bool TGIS_LayerPixelStoreDbx2::PreRecognize(const QString &_path, QString &)
{
  return FStore->Prerecognize(_path);
}
