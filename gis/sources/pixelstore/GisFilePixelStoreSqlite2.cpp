/*
 * Runs the PixelStore2 tile storage on an SQLite engine: both constructors supply a TGIS_DbSqlite
 * and the SQLite connector kind, and the storage work itself is left to the base class.
 */
#include "gis/sources/pixelstore/GisFilePixelStoreSqlite2.h"

#include "gis/core/GisLayerConnector.h"
#include "gis/sources/sql/GisDbSqlite.h"

TGIS_FilePixelStoreSqlite2::TGIS_FilePixelStoreSqlite2()
    : TGIS_FilePixelStoreAbstract2(std::make_unique<TGIS_DbSqlite>(), gisSqlConnectionSqlite)
{
}

TGIS_FilePixelStoreSqlite2::TGIS_FilePixelStoreSqlite2(const QString &_path, const TGIS_Extent &_extent,
                                                       int32_t _width, int32_t _height, int32_t _compression,
                                                       int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
    : TGIS_FilePixelStoreAbstract2(std::make_unique<TGIS_DbSqlite>(), gisSqlConnectionSqlite, _path, _extent, _width,
                                   _height, _compression, _subformat, _dpi, _cs)
{
  // Called from this body, not from the base constructor, so the object is already of this class
  // and virtual calls reach its overrides.
  PrepareNewStore(_path, _extent, _width, _height, _compression, _subformat, _dpi, _cs);
}

TGIS_FilePixelStoreSqlite2::~TGIS_FilePixelStoreSqlite2() = default;

std::unique_ptr<TGIS_FilePixelStoreAbstract2> TGIS_FilePixelStoreSqlite2::CreateOfSameKind() const
{
  return std::make_unique<TGIS_FilePixelStoreSqlite2>();
}
