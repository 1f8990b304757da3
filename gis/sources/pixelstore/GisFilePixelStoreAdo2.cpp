/*
 * Runs the PixelStore2 tile storage on an ADO engine. Both constructors give the base a
 * TGIS_DbAdo, and the writing one builds the connector before it prepares the store. The table
 * methods all work on slot 0 of the engine, so a rowset has to be opened there, for writing or
 * appending, before TableSetBlob binds a tile's bytes to it.
 */
#include "gis/sources/pixelstore/GisFilePixelStoreAdo2.h"

#include "gis/core/GisLayerConnector.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/sources/sql/GisDbAdo.h"

#include <exception>

TGIS_FilePixelStoreAdo2::TGIS_FilePixelStoreAdo2()
    : TGIS_FilePixelStoreAbstract2(std::make_unique<TGIS_DbAdo>(), gisSqlConnectionAdo)
{
}

TGIS_FilePixelStoreAdo2::TGIS_FilePixelStoreAdo2(const QString &_path, const TGIS_Extent &_extent, int32_t _width,
                                                 int32_t _height, int32_t _compression, int32_t _subformat,
                                                 int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
    : TGIS_FilePixelStoreAbstract2(std::make_unique<TGIS_DbAdo>(), gisSqlConnectionAdo, _path, _extent, _width,
                                   _height, _compression, _subformat, _dpi, _cs)
{
  // A new connector: its database and the connector file (nothing when the connector exists).
  std::exception_ptr failure;
  try {
    oGisDB->sqlBuild(_path, _extent, gisShapeTypeUnknown, QStringLiteral("PixelStore2"), QString());
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    PrepareNewStore(_path, _extent, _width, _height, _compression, _subformat, _dpi, _cs);
  } catch (...) {
    // Without its connector the store cannot work: the first failure says why.
    if (!failure)
      throw;
  }
  // Tiles are bound as bytes whatever the dialect.
  oGisDB->SetUseTextParameters(false);
  // A failed sqlBuild ends the constructor with its own exception even where PrepareNewStore went
  // through; a failure of PrepareNewStore alone has already left from the handler above.
  if (failure)
    std::rethrow_exception(failure);
}

TGIS_FilePixelStoreAdo2::~TGIS_FilePixelStoreAdo2() = default;

std::unique_ptr<TGIS_FilePixelStoreAbstract2> TGIS_FilePixelStoreAdo2::CreateOfSameKind() const
{
  return std::make_unique<TGIS_FilePixelStoreAdo2>();
}

void TGIS_FilePixelStoreAdo2::TableOpenWrite(const QString &_table, const QString &_filter)
{
  oGisDB->sqlTableOpenWrite(0, BuildSqlText(_table, _filter));
}

void TGIS_FilePixelStoreAdo2::TableAppend(const QString &_table)
{
  // The three -1 arguments build a filter meant to match no stored tile, so the rowset opens empty
  // and takes just the new row.
  oGisDB->sqlTableAppend(0, BuildSqlText(_table, BuildSqlTextForLevel(-1, -1, -1)));
}

void TGIS_FilePixelStoreAdo2::TableSetBlob(const QString &_column, TGIS_MemoryStream &_stream)
{
  // This constructor copies the bytes, so the bound value does not depend on the stream's buffer
  // afterwards.
  const QByteArray bytes(static_cast<const char *>(_stream.Memory()), qsizetype(_stream.Size()));
  oGisDB->sqlTableSetGeometry(0, _column, Variant::FromBytes(bytes), nullptr);
}
