/*
 * Creates a store, or replaces one of the same name, and then stores tiles one at a time.
 * PrepareNewStore settles pixel size, type and projection before any table is made, since
 * CreateStore takes the pixel size from the object. Write and WriteGrid turn a pixel position into
 * a map extent, AddCell and AddCellGrid find the level-1 cell there and load the tile into objBmp
 * or objGrid, and WriteCell encodes and stores whatever the scope points at. The pyramid uses
 * WriteCell as well, so it works for every level. Failures inside an open write session roll the
 * whole session back.
 */
#include "gis/sources/pixelstore/GisFilePixelStore2.h"

#include "gis/core/GisException.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/core/GisResource.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/sources/pixelstore/GisPixelStoreCache.h"
#include "gis/sources/pixelstore/GisPixelStoreGrid.h"
#include "gis/sources/pixelstore/GisPixelStoreTileEncode.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <cmath>

// Creating a store and storing its level-1 tiles.

namespace {

// The sub-formats a store is written in, with the type each is stored as.
struct TPixelStoreSubformat
{
  TPixelFormat Format;
  // Tells the two 8-bit entries apart: JPEG in grey, PNG not.
  bool Grey;
  int32_t Subformat;
  TGIS_CompressionType Compression;
};

// The custom pixel format without compression is the grid entry. PrepareNewStore turns the entry
// in use into a store type through PixelStoreTypeOfCapability.
constexpr TPixelStoreSubformat kPixelStoreSubformats[] = {
    {pf24bit, false, 0, gisCompressionTypeJPEG},   {pf8bit, true, 1, gisCompressionTypeJPEG},
    {pf24bit, false, 100, gisCompressionTypePNG},  {pf8bit, false, 101, gisCompressionTypePNG},
    {pf1bit, false, 102, gisCompressionTypePNG},   {pfCustom, false, 103, gisCompressionTypeNone},
};

TGIS_PixelStoreType2 PixelStoreTypeOfCapability(const TGIS_PixelCapabilities &capability)
{
  // Tested before the compression: the grid entry has none and would otherwise end as BMP.
  if (capability.PixelFormat() == pfCustom)
    return gisPixelStoreTypeGRID;
  switch (capability.Compression()) {
  case gisCompressionTypeJPEG:
    // JPEG is told apart by the grey flag, PNG below by the pixel format.
    return capability.GrayScale() ? gisPixelStoreTypeJPEG8 : gisPixelStoreTypeJPEG24;
  case gisCompressionTypePNG:
    if (capability.PixelFormat() == pf1bit)
      return gisPixelStoreTypePNG1;
    return capability.PixelFormat() == pf8bit ? gisPixelStoreTypePNG8 : gisPixelStoreTypePNG24;
  default:
    return gisPixelStoreTypeBMP;
  }
}

// A size or extent no store can be made of: an invalid parameter, before anything is created.
void CheckNewPixelStoreGeometry(const TGIS_Extent &extent, int32_t width, int32_t height)
{
  const auto invalid = [](const char *what) {
    return EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), QString::fromLatin1(what), 0);
  };
  // The width is later the divisor of the pixel size, so zero must not get past this point.
  if (width <= 0)
    throw invalid("width");
  if (height <= 0)
    throw invalid("height");
  if (!std::isfinite(extent.XMin) || !std::isfinite(extent.XMax) || !std::isfinite(extent.YMin) ||
      !std::isfinite(extent.YMax) || !(extent.XMax > extent.XMin) || !(extent.YMax > extent.YMin))
    throw invalid("extent");
}

// Ends the row written on write cursor 0 and the tile query, also after a failure.
void ClosePixelStoreWrite(TGIS_DbAbstract &db)
{
  // Each close has its own try, so that a failure of the first does not skip the second. Neither
  // is passed on, because WriteCell also calls this while handling another error.
  try {
    db.sqlTableClose(0);
  } catch (const Exception &) {
  }
  try {
    db.sqlQueryClose(0);
  } catch (const Exception &) {
  }
}

} // namespace

void TGIS_FilePixelStoreAbstract2::PrepareCapabilities(TGIS_PixelCapabilitiesList &_capabilities)
{
  for (const TPixelStoreSubformat &entry : kPixelStoreSubformats)
    _capabilities.push_back(
        std::make_unique<TGIS_PixelCapabilities>(entry.Format, entry.Grey, entry.Subformat, entry.Compression));
}

void TGIS_FilePixelStoreAbstract2::PrepareNewStore(const QString &_path, const TGIS_Extent &_extent, int32_t _width,
                                                   int32_t _height, int32_t _compression, int32_t _subformat,
                                                   int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
{
  Q_UNUSED(_compression)
  Q_UNUSED(_subformat)
  Q_UNUSED(_dpi)
  CheckNewPixelStoreGeometry(_extent, _width, _height);
  // Tiles must arrive in the store's cell size, as AddCell refuses a bitmap of another size.
  SetWriteTileSize(CellSize);
  const TGIS_PixelCapabilities &capability = *Capability();
  SetPixelFormat(capability.PixelFormat());

  // Taken from the width alone: an extent 1000 units wide over 500 pixels gives 2 units per pixel.
  // The height is checked but does not enter.
  FPixelSize = (_extent.XMax - _extent.XMin) / _width;
  if (_cs)
    FWKT = _cs->FullWKT();

  FImageType = PixelStoreTypeOfCapability(capability);
  FIsGrid = FImageType == gisPixelStoreTypeGRID;
  // The writer base has limited the compression to 0..100.
  if (_path.isEmpty()) {
    // With an empty path the tables are made over this object's own connection, which CreateStore
    // closes again, so Open has to follow.
    CreateStore(_path, _extent, Compression(), FImageType, FWKT);
    FPath = _path;
    Open();
    return;
  }

  FPath = _path;
  Connect();
  // A store of the same name gives way only inside the session that writes its successor.
  if (HasMasterRow())
    BeginWriteSession();
  // No session is open when the name is new, when the engine commits each update by itself or when
  // the bulk start failed. The tables are then made over a separate connection.
  if (!writeSession) {
    CreateStore(_path, _extent, Compression(), FImageType, FWKT);
    Open();
    return;
  }
  // Set before the drop: if anything below fails, AbortWriteSession uses it to read the old
  // store's row back and to make this writer read-only.
  writeSessionReplaces = true;
  try {
    DeleteStoreTables();
    CreateStoreTables(_extent, FImageType, std::max(Compression(), 1), FPixelSize, FWKT);
    // The connection is already open and inside the transaction, so only the new row is read,
    // which sets the extent and level the tile walk needs.
    ReadMaster();
  } catch (...) {
    AbortWriteSession();
    throw;
  }
}

void TGIS_FilePixelStoreAbstract2::CreateStore(const QString &_path, const TGIS_Extent &_extent, int32_t _compression,
                                               TGIS_PixelStoreType2 _type, const QString &_wkt)
{
  if (_path.isEmpty()) {
    Connect();
    try {
      try {
        CreateMasterTable();
      } catch (const Exception &) {
        // The master table exists already.
      }
      CreateStoreTables(_extent, _type, _compression, FPixelSize, _wkt);
    } catch (...) {
      Disconnect();
      throw;
    }
    Disconnect();
    return;
  }

  // A second object of the same kind does the work over its own connection, with the SQL
  // parameters and the execute handler of this one.
  const std::unique_ptr<TGIS_FilePixelStoreAbstract2> maker = CreateOfSameKind();
  maker->FSQLParameters = FSQLParameters;
  maker->Engine()->SetOnSQLExecute(oGisDB->OnSQLExecute());
  maker->FPath = _path;
  // Swallows its own failure so that the error which stopped the creation is the one reported. The
  // plain disconnect after success does let a failure through.
  const auto disconnect = [&maker] {
    try {
      maker->Disconnect();
    } catch (const Exception &) {
    }
  };
  try {
    maker->Connect();
    try {
      maker->CreateMasterTable();
    } catch (const Exception &) {
      // The master table exists already.
    }
    // A store of the same name is replaced.
    maker->DeleteStoreTables();
    // A compression of 0 is stored as 1.
    maker->CreateStoreTables(_extent, _type, std::max(_compression, 1), FPixelSize, _wkt);
  } catch (...) {
    disconnect();
    throw;
  }
  maker->Disconnect();
}

void TGIS_FilePixelStoreAbstract2::UpdateStoreLevel(int32_t _factor)
{
  // The level only rises. The first tile of factor 4 in a store at level 2 updates the row, and
  // the later ones of that factor return here without a statement.
  if (FLevel >= _factor)
    return;
  FLevel = _factor;
  TGIS_DbValues values;
  const QString sql = FormatSql(9,
                                {TGIS_SqlArg::AsText(SqlSchemaPrefix()), TGIS_SqlArg::AsNumber(FLevel),
                                 TGIS_SqlArg::AsValue(Variant(GetTable()))},
                                &values);
  oGisDB->sqlExec(sql, values);
}

QByteArray TGIS_FilePixelStoreAbstract2::EncodeCurrentTile() const
{
  QString why;
  const QByteArray encoded = FIsGrid ? GisPixelStoreDeflateGridTile(*objGrid)
                                     : GisPixelStoreEncodeImageTile(FImageType, objBmp->Image(), Compression(), why);
  // Empty bytes are the sign of failure for both encoders. The message names table, level, row and
  // column; a grid tile gives no reason of its own and gets the general text.
  if (encoded.isEmpty()) {
    const QString tile = QStringLiteral("%1 (level %2, row %3, column %4): %5")
                             .arg(GetTable())
                             .arg(scopeFactor)
                             .arg(scopePos.y())
                             .arg(scopePos.x())
                             .arg(why.isEmpty() ? QStringLiteral("the tile could not be encoded") : why);
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE), tile, 0);
  }
  return encoded;
}

// Stores the tile held in objBmp or objGrid at the scope's level and position, as an update if a
// row is there and as an insert if not. Both must be set before the call.
void TGIS_FilePixelStoreAbstract2::WriteCell()
{
  if (isReadOnly)
    return;
  TGIS_DbAbstract &db = *oGisDB;
  const int32_t factor = scopeFactor;
  const QPoint position = scopePos;
  const QString filter = BuildSqlTextForLevel(factor, position.x(), position.y());

  // Called for each tile but effective only while no session is open, so the first tile starts it
  // and the following ones join in.
  BeginWriteSession();
  try {
    db.sqlQueryOpen(BuildSqlText(GetTable(), filter), 0, {});
  } catch (...) {
    AbortWriteSession();
    throw;
  }
  const bool exists = !db.sqlQueryEof(0);
  // The answer is known; the query does not stay open across the write.
  db.sqlQueryClose(0);
  db.sqlTransactUpdateStart();
  try {
    const auto setPosition = [&] {
      db.sqlTableSetField(0, GetSqlTemplate(35), Variant(factor), 0);
      db.sqlTableSetField(0, GetSqlTemplate(37), Variant(position.x()), 0);
      db.sqlTableSetField(0, GetSqlTemplate(38), Variant(position.y()), 0);
    };
    if (!exists) {
      try {
        TableAppend(GetTable());
        setPosition();
      } catch (const Exception &) {
        // The post below reports a row that cannot be added.
      }
    } else {
      TableOpenWrite(GetTable(), filter);
      setPosition();
    }
    // Encoded before anything is posted: a tile that cannot be encoded never replaces the stored one.
    const QByteArray encoded = EncodeCurrentTile();
    TGIS_MemoryStream stream;
    stream.WriteBuffer(encoded.constData(), encoded.size());
    stream.SetPosition(0);
    TableSetBlob(GetSqlTemplate(39), stream);
    db.sqlTablePost(0);
    db.sqlTransactUpdateCommit();
    // Cached once stored: a tile the database refused is never read back from the cache.
    lruList->Update(factor, position);
  } catch (...) {
    // With a transaction per update there is no session, and only this tile is undone. Otherwise
    // AbortWriteSession below takes back everything the session wrote.
    if (db.EngineOptions().UpdateTransact) {
      try {
        db.sqlTransactRollback();
      } catch (const Exception &) {
      }
    }
    ClosePixelStoreWrite(db);
    AbortWriteSession();
    throw;
  }
  ClosePixelStoreWrite(db);
  try {
    // Raised after the tile is stored, so a coarser level enters the master row only once it holds
    // a tile.
    UpdateStoreLevel(factor);
  } catch (...) {
    AbortWriteSession();
    throw;
  }
}

void TGIS_FilePixelStoreAbstract2::AddCell(TBitmap &_bitmap, const TGIS_Extent &_extent)
{
  if (isReadOnly)
    return;
  // Level 1 whatever levels the store holds already (a positive zoom could pick a coarser one).
  SetScope(_extent, -1);
  MoveFirst();
  // An extent that meets no cell is passed over without an error.
  if (scopeEof)
    return;
  if (objBmp->Width() != _bitmap.Width() || objBmp->Height() != _bitmap.Height())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PIXELSTORE_WRONGSOURCE), QString(), 0);
  // The cell keeps its 24-bit rows whatever surface the tile was drawn on.
  objBmp->Assign(_bitmap);
  objBmp->SetPixelFormat(pf24bit);
  WriteCell();
}

void TGIS_FilePixelStoreAbstract2::AddCellGrid(const TGIS_GridArray &_grid, const TGIS_Extent &_extent)
{
  if (isReadOnly)
    return;
  SetScope(_extent, -1);
  MoveFirst();
  if (scopeEof)
    return;
  // An array without rows passes this test, and the outer count below is what refuses it. The
  // outer count is held against Width() and the row length against Height(), the same order in
  // which the pyramid passes them to CopyRect.
  const bool sameRows = std::all_of(_grid.begin(), _grid.end(), [this](const TGIS_SingleArray &row) {
    return int64_t(row.size()) == objGrid->Height();
  });
  if (int64_t(_grid.size()) != objGrid->Width() || !sameRows)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PIXELSTORE_WRONGSOURCE), QString(), 0);
  objGrid->Assign(_grid);
  WriteCell();
}

void TGIS_FilePixelStoreAbstract2::Write(int32_t _x, int32_t _y, TBitmap &_bitmap)
{
  const double tile = CellSize * FPixelSize;
  const double xmin = FExtent.XMin + _x * FPixelSize;
  // Pixel rows count down from the top edge while map y grows upwards: for row 0 the tile's upper
  // edge is YMax. With XMin 100 and a pixel size of 0.5, column 1000 starts at 600. The row is
  // widened to double before the addition, so the sum cannot overflow.
  const double ymin = FExtent.YMax - (double(_y) + CellSize) * FPixelSize;
  AddCell(_bitmap, TGIS_Extent{xmin, ymin, xmin + tile, ymin + tile});
}

void TGIS_FilePixelStoreAbstract2::WriteGrid(int32_t _x, int32_t _y, const TGIS_GridArray &_grid)
{
  const double tile = CellSize * FPixelSize;
  const double xmin = FExtent.XMin + _x * FPixelSize;
  const double ymin = FExtent.YMax - (double(_y) + CellSize) * FPixelSize;
  // The extent is worked out as in Write, so a grid tile and an image tile at the same pixel
  // position fall on the same cell.
  AddCellGrid(_grid, TGIS_Extent{xmin, ymin, xmin + tile, ymin + tile});
}
