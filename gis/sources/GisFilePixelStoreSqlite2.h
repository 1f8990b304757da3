#pragma once

#include "gis/sources/GisFilePixelStore2.h"

// The pixel store over the SQLite engine: the connectors of SQLite kind with the storage
// PixelStore2. Tile rows are written through the engine's write slot 0 with named parameters.
class TGIS_FilePixelStoreSqlite2 : public TGIS_FilePixelStoreAbstract2
{
public:
  // A reader (the layer sets Path and opens it).
  TGIS_FilePixelStoreSqlite2();
  ~TGIS_FilePixelStoreSqlite2() override;

  std::unique_ptr<TGIS_MemoryStream> QueryGetBlob(const QString &_column) override;
  void TableOpenWrite(const QString &_table, const QString &_filter) override;
  void TableAppend(const QString &_table) override;
  void TableSetBlob(const QString &_column, TGIS_MemoryStream &_stream) override;
  // Whether DetectStorage answers 3 (SQLite).
  bool Prerecognize(const QString &_path) override;
};
