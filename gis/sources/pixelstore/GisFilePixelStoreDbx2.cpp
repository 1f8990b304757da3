/*
 * Runs the PixelStore2 tile storage on a dbExpress engine. The writing constructor goes straight
 * to PrepareNewStore, without a step that builds the connector. An application's connection is
 * kept in the engine rather than here, and a store made by CreateOfSameKind takes it over.
 */
#include "gis/sources/pixelstore/GisFilePixelStoreDbx2.h"

#include "gis/core/GisLayerConnector.h"
#include "gis/sources/sql/GisDbDbx.h"

TGIS_FilePixelStoreDbx2::TGIS_FilePixelStoreDbx2()
    : TGIS_FilePixelStoreAbstract2(std::make_unique<TGIS_DbDbx>(), gisSqlConnectionDbx)
{
}

TGIS_FilePixelStoreDbx2::TGIS_FilePixelStoreDbx2(const QString &_path, const TGIS_Extent &_extent, int32_t _width,
                                                 int32_t _height, int32_t _compression, int32_t _subformat,
                                                 int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
    : TGIS_FilePixelStoreAbstract2(std::make_unique<TGIS_DbDbx>(), gisSqlConnectionDbx, _path, _extent, _width,
                                   _height, _compression, _subformat, _dpi, _cs)
{
  PrepareNewStore(_path, _extent, _width, _height, _compression, _subformat, _dpi, _cs);
}

TGIS_FilePixelStoreDbx2::~TGIS_FilePixelStoreDbx2() = default;

std::unique_ptr<TGIS_FilePixelStoreAbstract2> TGIS_FilePixelStoreDbx2::CreateOfSameKind() const
{
  auto store = std::make_unique<TGIS_FilePixelStoreDbx2>();
  // Without this the new store would not work over the application's connection that this one was
  // given.
  store->SetSharedConnection(SharedConnection());
  return store;
}

TSQLConnection *TGIS_FilePixelStoreDbx2::SharedConnection() const
{
  // The cast holds because both constructors hand the base a TGIS_DbDbx; an engine of another kind
  // in oGisDB would make it undefined behaviour.
  return static_cast<TGIS_DbDbx *>(oGisDB.get())->SharedConnection();
}

void TGIS_FilePixelStoreDbx2::SetSharedConnection(TSQLConnection *_value)
{
  static_cast<TGIS_DbDbx *>(oGisDB.get())->SetSharedConnection(_value);
}
