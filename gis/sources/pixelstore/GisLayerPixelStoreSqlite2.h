#pragma once

#include "gis/sources/pixelstore/GisLayerPixelStore2.h"

// The pixel store layer over the SQLite engine: ".dudiz" connectors of SQLite kind with the
// storage PixelStore2, as files or embedded in a layer path.
class TGIS_LayerPixelStoreSqlite2 : public TGIS_LayerPixelStoreAbstract2
{
public:
  TGIS_LayerPixelStoreSqlite2();
  ~TGIS_LayerPixelStoreSqlite2() override;

  // The store's answer for the connector; the path is kept.
  bool PreRecognize(const QString &_path, QString &_replacement) override;
};
