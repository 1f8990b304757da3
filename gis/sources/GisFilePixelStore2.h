#pragma once

#include "gis/raster/GisFilePixel.h"
#include "gis/sources/GisDb.h"
#include "gis/sources/GisPixelStoreTiles.h"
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
  TGIS_MemoryStream &Stream() const { return *FStream; }

private:
  friend class TGIS_FilePixelStoreAbstract2;

  TBitmap *FBitmap = nullptr;
  TGIS_GridClass *FGrid = nullptr;
  TGIS_Extent FExtent{0, 0, 0, 0};
  std::unique_ptr<TGIS_MemoryStream> FStream;
};

// A raster kept in SQL tables as a pyramid of 512 x 512 tiles: one row of the master table
// (zazGISPixelStore2) describes the store, one tile table holds its tiles by level factor, row and
// column. The store opens on a connector, chooses the level and the tiles for an extent and walks
// them, decoding each through a cache. The engine classes create the SQL engine and do the four
// row and blob operations; writing a store and building its levels come with the writer.
//
// Statements are made from the 40 templates: names (the tile table, its schema, the master table
// when a connector renames it) go in through the name helper, the store's name and its WKT are
// bound values, numbers are written by GisFloatToStrDot.
class TGIS_FilePixelStoreAbstract2 : public TGIS_FilePixel
{
public:
  // Pixels per tile side.
  static constexpr int32_t CellSize = 512;

  // A reader: no target; the tile bitmap (512 x 512, 24 bits), the tile grid, the cell, the cache.
  TGIS_FilePixelStoreAbstract2();
  ~TGIS_FilePixelStoreAbstract2() override;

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
  virtual std::unique_ptr<TGIS_MemoryStream> QueryGetBlob(const QString &_column) = 0;
  // Prepares write cursor 0 to update the row the filter selects.
  virtual void TableOpenWrite(const QString &_table, const QString &_filter) = 0;
  // Prepares write cursor 0 to insert a row.
  virtual void TableAppend(const QString &_table) = 0;
  // The stream's bytes into the blob column of the row being written.
  virtual void TableSetBlob(const QString &_column, TGIS_MemoryStream &_stream) = 0;
  virtual void Connect();
  virtual void Disconnect();
  // Master table (templates 0 and 3), a store's tile table with its indexes and master row
  // (templates 1, 4 to 8), dropping them (templates 2 and 12); nothing on a read-only store.
  virtual void CreateMasterTable();
  virtual void CreateStoreTables(const TGIS_Extent &_extent, TGIS_PixelStoreType2 _type, int32_t _compression,
                                 double _pixelSize, const QString &_wkt);
  virtual void DeleteStoreTables();
  virtual bool Prerecognize(const QString &_path) = 0;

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
  // Created by the engine class.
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
  friend class T_lruList;

  // The master row of query cursor 0 into the store's fields, values no store can have made safe.
  void ReadMasterRow();

  // Tiles already logged as damaged: (factor, column, row).
  QSet<QString> FDamagedLogged;
};

// The walk's tile rectangle edges: rounding down and up that ignore 1e-7 of a tile, so that an
// extent on a tile boundary does not take in the neighbour.
int64_t GisPixelStoreFloorTile(double _value);
int64_t GisPixelStoreCeilTile(double _value);
