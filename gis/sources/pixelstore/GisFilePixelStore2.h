#pragma once

#include "gis/raster/GisFilePixel.h"
#include "gis/sources/sql/GisDb.h"
#include "gis/sources/pixelstore/GisPixelStoreTiles.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/StringList.h"

#include <QPoint>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class TBitmap;
class TGIS_CSCoordinateSystem;
class TGIS_FilePixelStoreAbstract2;
class TGIS_GridClass;
class TGIS_MemoryStream;
class TGIS_PasswordList;
class TGIS_SqlArg;
class T_lruList;

// A rectangle of tiles: Left and Top inclusive, Right and Bottom exclusive.
struct TGIS_PixelStoreCellRect
{
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

using TGIS_PixelStoreNotifyEvent = std::function<void(TGIS_FilePixelStoreAbstract2 *_sender)>;
// Supplies the value of a "<#name#>" token of a connector value (a password).
using TGIS_PixelStorePasswordEvent = std::function<QString(TGIS_Object *_sender, const QString &_token)>;

// The current tile of a walk as readers get it: the store's tile bitmap and tile grid (not
// owned), the tile's extent, and the tile as a bitmap file image (image stores) or a grid record
// (grid stores).
class TGIS_PixelStoreCell2
{
public:
  TGIS_PixelStoreCell2();
  ~TGIS_PixelStoreCell2();

  TBitmap *Bitmap() const { return FBitmap; }
  TGIS_GridClass *Grid() const { return FGrid; }
  const TGIS_Extent &Extent() const { return FExtent; }
  // The tile's bitmap file image or grid record, made from the tile when first asked for after a
  // move (drawing reads the tile's pixels and never needs this copy of them).
  TGIS_MemoryStream &Stream() const;
  // Whether the stream was asked for since the walk moved (it may then hold what a caller put).
  bool StreamMade() const { return !FStreamPending; }

private:
  friend class TGIS_FilePixelStoreAbstract2;

  TBitmap *FBitmap = nullptr;
  TGIS_GridClass *FGrid = nullptr;
  TGIS_Extent FExtent{0, 0, 0, 0};
  std::unique_ptr<TGIS_MemoryStream> FStream;
  mutable bool FStreamPending = false;
  bool FIsGrid = false;
};

// A raster kept in SQL tables as a pyramid of 512 x 512 tiles: one row of the master table
// (zazGISPixelStore2) describes the store, one tile table holds its tiles by level factor, row and
// column. The store opens on a connector, chooses the level and the tiles for an extent and walks
// them, decoding each through a cache. The engine classes create the SQL engine and do the four
// row and blob operations. As a writer (the full constructor) it creates a new store, takes the
// exporter's 512 x 512 tiles at level 1 and, in FinalizeWrite, builds every coarser level, each
// parent tile from its four children through one 1024 x 1024 work area.
//
// Statements are made from the 40 templates: names (the tile table, its schema, the master table
// when a connector renames it) go in through the name helper, the store's name and its WKT are
// bound values, numbers are written by GisFloatToStrDot.
class TGIS_FilePixelStoreAbstract2 : public TGIS_FilePixel
{
public:
  // Pixels per tile side.
  static constexpr int32_t CellSize = 512;

  // A reader over the engine, for the connectors of the connection kind (gisSqlConnection...): no
  // target; the tile bitmap (512 x 512, 24 bits), the tile grid, the cell, the cache.
  TGIS_FilePixelStoreAbstract2(std::unique_ptr<TGIS_DbAbstract> _engine, int32_t _connectionKind);
  // A writer: the writer base over the store's capabilities (a sub-format none has raises 0120),
  // no schema. The engine classes then call PrepareNewStore.
  TGIS_FilePixelStoreAbstract2(std::unique_ptr<TGIS_DbAbstract> _engine, int32_t _connectionKind,
                               const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                               int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs);
  ~TGIS_FilePixelStoreAbstract2() override;

  // The sub-formats a store is written in: 0 JPEG colour, 1 JPEG grey, 100 PNG 24 bits, 101 PNG
  // 8 bits, 102 PNG 1 bit, 103 grid values.
  static void PrepareCapabilities(TGIS_PixelCapabilitiesList &_capabilities);

  // --- Reading -----------------------------------------------------------------------------
  // Connects and reads the store's master row; without a row the store keeps a zero extent and
  // pixel size. Engine failures raise.
  void Open();
  // Chooses the level and the tiles covering the extent (zoom in screen pixels per map unit when
  // positive; a negative zoom names the level 1 / |zoom| directly) and stands before the first.
  void SetScope(const TGIS_Extent &_extent, double _zoom);
  void MoveFirst() { MoveNext(); }
  void MoveNext();
  bool Eof() const { return scopeEof; }
  // The current tile with its extent; valid until the next move.
  TGIS_PixelStoreCell2 *CurrentCell();
  // The names of the stores of the database; ends silently, with the names read so far, on a
  // failure. The caller owns the list.
  std::unique_ptr<TStringList> GetAvailableLayers();

  // --- Writing (nothing on a read-only store) -------------------------------------------------
  // Stores the current tile (objBmp or objGrid) at the walk's level, column and row: encoded by
  // the image type, inserted or updated, cached, and NLEVEL raised to the level. When the tile
  // cannot be encoded nothing is posted (an existing tile stays) and the failure raises.
  //
  // Unless the connector asks for a transaction per tile (engine option 1), the first tile opens
  // a write session: every tile and level up to the end of FinalizeWrite goes into the database
  // as one transaction, which the database syncs once instead of once per tile. A store written
  // half is of no use to a reader, so other connections see the tiles when the session ends: at
  // the end of FinalizeWrite, on Disconnect and when the writer is freed. A failed write rolls the
  // session back: none of its tiles stay, and a store it replaced is there as it was.
  void WriteCell();
  // One level-1 tile given by its extent; a bitmap or grid of another size than the tile raises
  // 0160 (GIS_RS_ERR_PIXELSTORE_WRONGSOURCE) and stores nothing.
  void AddCell(TBitmap &_bitmap, const TGIS_Extent &_extent);
  void AddCellGrid(const TGIS_GridArray &_grid, const TGIS_Extent &_extent);
  // One level-1 tile given by the pixel offsets of its top-left corner (multiples of 512).
  void Write(int32_t _x, int32_t _y, TBitmap &_bitmap) override;
  void WriteGrid(int32_t _x, int32_t _y, const TGIS_GridArray &_grid) override;
  // Builds the levels above 1, reporting through OnBusy: (0, total) first, (done, total) before
  // each child, (-1, -1) with the abort flag set at the end; an abort keeps the levels built.
  // Nothing for a store without a pixel size (no master row).
  void FinalizeWrite() override;
  // Rolls the write session back (see AbortWriteSession) and removes the side files not yet
  // switched in.
  void DiscardWrite() override;
  // The parent tiles the levels above 1 hold for a rectangle of level-1 tiles.
  static int32_t CountPyramidCells(const TGIS_PixelStoreCellRect &_rect);

  // --- Virtual operations, in slot order -------------------------------------------------------
  virtual QString GetSQLParameter(const QString &_name) const;
  virtual void SetSQLParameter(const QString &_name, const QString &_value);
  // 0 not a pixel store, 1 ADO, 2 dbExpress, 3 SQLite, 4 ADO.NET.
  virtual int32_t DetectStorage(const QString &_path);
  // SELECT * FROM the table, with the filter as its WHERE clause when not empty.
  virtual QString BuildSqlText(const QString &_table, const QString &_filter);
  // (NLEVEL=level) AND (NROW=row) AND (NCOL=column), named as the dialect names them.
  virtual QString BuildSqlTextForLevel(int32_t _level, int32_t _column, int32_t _row);
  // Rebuilds the 40 expanded templates.
  virtual void ApplyDialect();
  // The blob of the column in the current row of query cursor 0; the caller owns the stream.
  virtual std::unique_ptr<TGIS_MemoryStream> QueryGetBlob(const QString &_column);
  // Prepares write cursor 0 to update the row the filter selects. Here, and in TableAppend and
  // TableSetBlob, as the engines whose write cursors take a statement with named parameters
  // (SQLite, dbExpress) do it; the ADO store writes through a rowset of the table instead.
  virtual void TableOpenWrite(const QString &_table, const QString &_filter);
  // Prepares write cursor 0 to insert a row.
  virtual void TableAppend(const QString &_table);
  // The stream's bytes into the blob column of the row being written.
  virtual void TableSetBlob(const QString &_column, TGIS_MemoryStream &_stream);
  virtual void Connect();
  virtual void Disconnect();
  // Master table (templates 0 and 3), a store's tile table with its indexes and master row
  // (templates 1, 4 to 8), dropping them (templates 2 and 12); nothing on a read-only store.
  virtual void CreateMasterTable();
  virtual void CreateStoreTables(const TGIS_Extent &_extent, TGIS_PixelStoreType2 _type, int32_t _compression,
                                 double _pixelSize, const QString &_wkt);
  virtual void DeleteStoreTables();
  // Whether DetectStorage answers the store's connection kind.
  virtual bool Prerecognize(const QString &_path);

  // --- Names and texts ----------------------------------------------------------------------
  // The expanded template of that index; empty outside 0 to 39.
  QString GetSqlTemplate(int32_t _index) const;
  // The schema and a point when the store has a schema, else empty.
  QString SchemaPrefix() const;
  // The tile table's name, qualified by its schema (except on MS Jet) when it has one.
  QString GetTable() const;
  // PostgreSQL: the Layer value "name;schema;catalog" split into its parts (schema "public" and
  // the database's catalog where missing); the tile table becomes the bare name.
  void SplitTableName();
  // The value of a "<#name#>" token of a connector value: the password cache under the store's
  // name (else its table), else OnPassword, else the token's name; what it gives is cached.
  QString SupplyPassword(const QString &_token);
  // A statement from a template with its places filled ("%D" counts as "%d"); bound values are
  // appended to values.
  QString FormatSql(int32_t _index, std::initializer_list<TGIS_SqlArg> _args, TGIS_DbValues *_values = nullptr) const;
  // The statements that write a tile row through named parameters: UPDATE table SET NLEVEL=:NLEVEL,
  // ... WHERE filter (positional $1 to $4 for PostgreSQL), and INSERT INTO table ( NLEVEL, ... )
  // VALUES ( :NLEVEL, ... ) with Oracle's returning clause.
  QString BuildTileUpdateSql(const QString &_table, const QString &_filter) const;
  QString BuildTileInsertSql(const QString &_table) const;
  // The tile table's name as SQL text: schema and table through the name helper.
  QString SqlTableName(const QString &_table) const;
  // The master table's schema prefix as SQL text (the schema through the name helper).
  QString SqlSchemaPrefix() const;

  // --- Properties ---------------------------------------------------------------------------
  const QString &Path() const { return FPath; }
  void SetPath(const QString &_value) { FPath = _value; }
  const QString &Name() const { return FName; }
  void SetName(const QString &_value) { FName = _value; }
  const QString &WKT() const { return FWKT; }
  void SetWKT(const QString &_value) { FWKT = _value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor _value) { FColor = _value; }
  const QString &RelativePath() const { return FRelativePath; }
  void SetRelativePath(const QString &_value) { FRelativePath = _value; }
  TGIS_PixelStoreNotifyEvent OnBeforeDialectChange;
  TGIS_PixelStoreNotifyEvent OnAfterDialectChange;
  TGIS_PixelStorePasswordEvent OnPassword;
  TStringList &SQLParameters() { return FSQLParameters; }
  const TStringList &SQLDialectList() const { return FSQLDialectList; }
  const TStringList &SQLCommands() const { return FSQLCommands; }
  const TGIS_Extent &Extent() const { return FExtent; }
  QString TableMaster() const { return GetSqlTemplate(26); }
  QString Table() const { return GetTable(); }
  double PixelSize() const { return FPixelSize; }
  TGIS_PixelStoreType2 ImageType() const { return FImageType; }
  bool IsGrid() const { return FIsGrid; }
  int32_t Level() const { return FLevel; }
  bool IsReadOnly() const { return isReadOnly; }
  TGIS_DbAbstract *Engine() const { return oGisDB.get(); }
  T_lruList &Cache() const { return *lruList; }
  // The level factor, the tile rectangle and the position (column, row) of the current walk.
  int32_t ScopeFactor() const { return scopeFactor; }
  const TGIS_PixelStoreCellRect &ScopeRect() const { return scopeRect; }
  const QPoint &ScopePos() const { return scopePos; }
  // The extent of tile (factor, column, row).
  TGIS_Extent CellExtent(int32_t _factor, int32_t _column, int32_t _row) const;

protected:
  // The walk over a parent's four children at the level 1 / _scale (rounded), before the first.
  void SetChildScope(const QPoint &_parent, double _scale);
  // Creates the tables and master row of the new store and opens it; the engine classes call it
  // from their full constructors with the constructor's arguments. A store of the same name is
  // replaced inside the write session where the engine has one, so that until FinalizeWrite
  // commits, any failure or DiscardWrite leaves the old store as it was.
  void PrepareNewStore(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                       int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs);
  // The tables of a new store of the type, made by the store itself on an empty path.
  void CreateStore(const QString &_path, const TGIS_Extent &_extent, int32_t _compression,
                   TGIS_PixelStoreType2 _type, const QString &_wkt);
  // Raises the level and the master's NLEVEL to the factor when it is higher.
  void UpdateStoreLevel(int32_t _factor);
  // A reader of the same engine kind (the second store CreateStore works through).
  virtual std::unique_ptr<TGIS_FilePixelStoreAbstract2> CreateOfSameKind() const = 0;

  // Loads the tile of the walk's position: from the cache, else from its row (an absent row or a
  // damaged blob gives a blank tile, neither cached); then fills the cell's stream.
  void ReadCurrentCell();
  // The current tile blank: the store's colour, or GIS_GRID_NOVALUE everywhere.
  void BlankCurrentTile();
  // Logs a damaged tile once per store and position.
  void LogDamagedTile(const QString &_why);

  QString FPath;
  QString FName;
  TGIS_Extent FExtent{0, 0, 0, 0};
  double FPixelSize = 0;
  TGIS_PixelStoreType2 FImageType = gisPixelStoreTypeBMP;
  bool FIsGrid = false;
  int32_t FLevel = 1;
  QString FTable;
  QString strCatalog;
  QString strSchema;
  QString strName;
  TColor FColor = clBlack;
  QString FWKT;
  TStringList FSQLParameters;
  TStringList FSQLDialectList;
  TStringList FSQLCommands;
  QString FRelativePath;
  bool isReadOnly = false;
  // Given by the engine class.
  std::unique_ptr<TGIS_DbAbstract> oGisDB;
  std::unique_ptr<T_lruList> lruList;
  std::unique_ptr<TBitmap> objBmp;
  std::unique_ptr<TGIS_GridClass> objGrid;
  std::unique_ptr<TGIS_PixelStoreCell2> objCell;
  TGIS_PixelStoreCellRect scopeRect;
  QPoint scopePos;
  int32_t scopeFactor = 1;
  bool scopeEof = true;
  std::unique_ptr<TGIS_PasswordList> tmpPasswords;

private:
  int32_t FConnectionKind;

  friend class T_lruList;
  // The layer logs the tiles it refuses to present as the store logs the ones it cannot decode.
  friend class TGIS_LayerPixelStoreAbstract2;

  // The walk state that a parent keeps while its children are read.
  struct TWalkState
  {
    TGIS_PixelStoreCellRect Rect;
    QPoint Pos;
    int32_t Factor = 1;
    bool Eof = true;
  };
  TWalkState SaveWalk() const { return TWalkState{scopeRect, scopePos, scopeFactor, scopeEof}; }
  void RestoreWalk(const TWalkState &_state);
  // The constructors' tile objects, cell, cache and password list.
  void PrepareObjects();
  // The current tile's encoding; raises when the encoder fails.
  QByteArray EncodeCurrentTile() const;
  // The write session (see WriteCell): opened once; an engine that cannot open one, or fails to,
  // leaves every tile to commit on its own.
  void BeginWriteSession();
  // Commits the session; a failed commit rolls it back (so that the database is never left
  // locked), forgets the cached tiles and the level it wrote, and raises.
  void EndWriteSession();
  // The same where nothing may raise: a failed commit is dropped.
  void EndWriteSessionQuietly() noexcept;
  // Rolls the session back after a failure or a cancel: nothing it wrote stays, neither in the
  // database nor in the cache. A session that replaced a store leaves the old store, which this
  // writer then only reads.
  void AbortWriteSession() noexcept;
  // Switches the side files in and commits the session: both or, on a failure, neither.
  void CommitStore();
  // Whether the database holds a master row of this store (on the open connection).
  bool HasMasterRow();
  // Reads the master row on the open connection.
  void ReadMaster();
  // One pass of the pyramid: every parent tile at level 1 / _scale rebuilt from its children.
  // False when OnBusy asked to stop; count is the number of parents built.
  bool BuildPyramidLevel(double _scale, int32_t _total, int32_t &_done, int32_t &_count, QImage &_workImage,
                         TGIS_GridClass &_workGrid);

  // The master row of query cursor 0 into the store's fields, values no store can have made safe.
  void ReadMasterRow();

  // Tiles already logged as damaged: (factor, column, row).
  QSet<QString> FDamagedLogged;
  // A write session is open, and the level the store and the cache's size it had when it opened.
  bool writeSession = false;
  bool writeSessionReplaces = false;
  int32_t writeSessionLevel = 1;
  int32_t writeSessionCacheSize = 0;
};

// The walk's tile rectangle edges: rounding down and up that ignore 1e-7 of a tile, so that an
// extent on a tile boundary does not take in the neighbour.
int64_t GisPixelStoreFloorTile(double _value);
int64_t GisPixelStoreCeilTile(double _value);
