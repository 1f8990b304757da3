#pragma once

#include "gis/sources/pixelstore/GisLayerPixelStore2.h"

// The pixel store layer over the ADO engine: ".dudiz" connectors of ADO kind with the storage
// PixelStore2, as files or embedded in a layer path.
class TGIS_LayerPixelStoreAdo2 : public TGIS_LayerPixelStoreAbstract2
{
public:
  TGIS_LayerPixelStoreAdo2();
  ~TGIS_LayerPixelStoreAdo2() override;

  // The store's answer for the connector; the path is kept.
  bool PreRecognize(const QString &_path, QString &_replacement) override;
};
