#pragma once

#include "gis/sources/pixelstore/GisFilePixelStore2.h"

// The pixel store over the ADO engine: the connectors of ADO kind with the storage PixelStore2.
// Tile rows are written through the engine's table slot 0: a rowset of the tile table (the row
// of a tile, or none for a new one), posted with the tile's bytes bound.
class TGIS_FilePixelStoreAdo2 : public TGIS_FilePixelStoreAbstract2
{
public:
  // A reader (the layer sets Path and opens it).
  TGIS_FilePixelStoreAdo2();
  // A writer: a new store behind the connector, replacing a store of the same name, opened at
  // level 1. A connector file that does not exist yet is made first, with an SQLite database
  // "Layers.sqlite" beside it; a failure of that step reaches the caller.
  TGIS_FilePixelStoreAdo2(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                          int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs);
  ~TGIS_FilePixelStoreAdo2() override;

  void TableOpenWrite(const QString &_table, const QString &_filter) override;
  void TableAppend(const QString &_table) override;
  void TableSetBlob(const QString &_column, TGIS_MemoryStream &_stream) override;

protected:
  std::unique_ptr<TGIS_FilePixelStoreAbstract2> CreateOfSameKind() const override;
};
