#include "gis/sources/pixelstore/GisFilePixelStoreSqlite2.h"

#include "gis/core/GisLayerConnector.h"
#include "gis/sources/sql/GisDbSqlite.h"

TGIS_FilePixelStoreSqlite2::TGIS_FilePixelStoreSqlite2()
{
  oGisDB = std::make_unique<TGIS_DbSqlite>();
}

TGIS_FilePixelStoreSqlite2::TGIS_FilePixelStoreSqlite2(const QString &_path, const TGIS_Extent &_extent,
                                                       int32_t _width, int32_t _height, int32_t _compression,
                                                       int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
    : TGIS_FilePixelStoreAbstract2(_path, _extent, _width, _height, _compression, _subformat, _dpi, _cs)
{
  oGisDB = std::make_unique<TGIS_DbSqlite>();
  PrepareNewStore(_path, _extent, _width, _height, _compression, _subformat, _dpi, _cs);
}

TGIS_FilePixelStoreSqlite2::~TGIS_FilePixelStoreSqlite2() = default;

std::unique_ptr<TGIS_FilePixelStoreAbstract2> TGIS_FilePixelStoreSqlite2::CreateOfSameKind() const
{
  return std::make_unique<TGIS_FilePixelStoreSqlite2>();
}

bool TGIS_FilePixelStoreSqlite2::Prerecognize(const QString &_path)
{
  return DetectStorage(_path) == gisSqlConnectionSqlite;
}
