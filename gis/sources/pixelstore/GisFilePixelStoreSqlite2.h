#pragma once

#include "gis/sources/pixelstore/GisFilePixelStore2.h"

// The pixel store over the SQLite engine: the connectors of SQLite kind with the storage
// PixelStore2. Tile rows are written through the engine's write slot 0 with named parameters.
class TGIS_FilePixelStoreSqlite2 : public TGIS_FilePixelStoreAbstract2
{
public:
  // A reader (the layer sets Path and opens it).
  TGIS_FilePixelStoreSqlite2();
  // A writer: a new store behind the connector (which must name an SQLite database), replacing a
  // store of the same name, opened at level 1.
  TGIS_FilePixelStoreSqlite2(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                             int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs);
  ~TGIS_FilePixelStoreSqlite2() override;

protected:
  std::unique_ptr<TGIS_FilePixelStoreAbstract2> CreateOfSameKind() const override;
};
