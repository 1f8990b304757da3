/*
 * Decides whether a path names a pixel store that can be written and makes the store object for
 * it, which the caller owns.
 */
#include "gis/sources/GisPixelStoreWriters.h"

#include "gis/sources/GisFilePixelStoreSqlite2.h"

bool GisIsPixelStoreTarget(const QString &_path)
{
  // The SQLite store is the one kind with a writer here; the ODBC kinds read only.
  TGIS_FilePixelStoreSqlite2 probe;
  return probe.Prerecognize(_path);
}

std::unique_ptr<TGIS_FilePixelStoreAbstract2> GisCreatePixelStoreWriter(const QString &_path,
                                                                       const TGIS_Extent &_extent, int32_t _width,
                                                                       int32_t _height, int32_t _compression,
                                                                       int32_t _subformat, int32_t _dpi,
                                                                       TGIS_CSCoordinateSystem *_cs)
{
  // Null means only that the path was not recognised; an exception from the store's constructor
  // reaches the caller.
  if (!GisIsPixelStoreTarget(_path))
    return nullptr;
  return std::make_unique<TGIS_FilePixelStoreSqlite2>(_path, _extent, _width, _height, _compression, _subformat,
                                                      _dpi, _cs);
}
