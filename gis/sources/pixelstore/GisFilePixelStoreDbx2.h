#pragma once

#include "gis/sources/pixelstore/GisFilePixelStore2.h"

class TSQLConnection;

// The pixel store over the dbExpress engine: the connectors of dbExpress kind with the storage
// PixelStore2. Tile rows are written through the engine's write slot 0 with named parameters
// (positional ones in PostgreSQL's UPDATE).
class TGIS_FilePixelStoreDbx2 : public TGIS_FilePixelStoreAbstract2
{
public:
  // A reader (the layer sets Path and opens it).
  TGIS_FilePixelStoreDbx2();
  // A writer: a new store behind the connector (which must exist), replacing a store of the same
  // name, opened at level 1.
  TGIS_FilePixelStoreDbx2(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                          int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs);
  ~TGIS_FilePixelStoreDbx2() override;

  // A connection of the application the store uses as it is (nil: the shared list's).
  TSQLConnection *SharedConnection() const;
  void SetSharedConnection(TSQLConnection *_value);

protected:
  std::unique_ptr<TGIS_FilePixelStoreAbstract2> CreateOfSameKind() const override;
};
