/*
 * Keeps the master row and the tables of a store in step with the fields of the object. Opening
 * connects first and then copies the row into the fields, with unusable numbers replaced by
 * defaults; creating writes such a row after the tile table's statements, and dropping removes the
 * tile table before the row. Statement texts and column names come from numbered SQL templates, so
 * reader and writer must use the same numbers. Reads go through query cursor 0, which has to be
 * closed again before the next user of it. The last methods build and run the tile statements for
 * WriteCell.
 */
#include "gis/sources/pixelstore/GisFilePixelStore2.h"

#include "gis/core/GisMemoryStream.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "platform/rtl/Exception.h"

#include <cmath>
#include <limits>

// The master table: opening a store from its row, listing the stores, and the statements that
// make and drop a store's tables.

namespace {

// Runs a restructuring statement pair bracket; the commit also after a failure.
template <typename TStatements>
void PixelStoreRestruct(TGIS_DbAbstract &db, TStatements statements)
{
  // Started outside the try, so that a bracket that could not be opened is not committed either.
  db.sqlTransactRestructStart();
  try {
    statements();
  } catch (...) {
    db.sqlTransactRestructCommit();
    throw;
  }
  db.sqlTransactRestructCommit();
}

// The highest power of two not above the value, within 1 and 2^30: a level factor.
int32_t PixelStoreLevelFactor(int64_t value)
{
  if (value < 1)
    return 1;
  int32_t factor = 1;
  // For 12 the factor goes 1, 2, 4, 8 and stops, because 16 is above 12.
  while (factor < (1 << 30) && int64_t(factor) * 2 <= value)
    factor *= 2;
  return factor;
}

// A null or empty field counts as 0, while text that is no number becomes NaN, so that the
// isfinite checks in ReadMasterRow can put a default in its place.
double PixelStoreMasterDouble(TGIS_DbAbstract &db, const QString &column)
{
  const Variant value = db.sqlQueryGetField(column, 0);
  if (value.IsNull() || value.IsEmpty())
    return 0;
  try {
    return value.AsDouble();
  } catch (const Exception &) {
    return std::numeric_limits<double>::quiet_NaN();
  }
}

} // namespace

void TGIS_FilePixelStoreAbstract2::Open()
{
  Connect();
  ReadMaster();
}

// Asks the same question as ReadMaster but changes no field and lets no database failure out: a
// query that fails counts as no store.
bool TGIS_FilePixelStoreAbstract2::HasMasterRow()
{
  TGIS_DbValues values;
  const QString sql =
      FormatSql(10, {TGIS_SqlArg::AsText(SqlSchemaPrefix()), TGIS_SqlArg::AsValue(Variant(GetTable()))}, &values);
  bool found = false;
  try {
    oGisDB->sqlQueryOpen(sql, 0, values);
    found = !oGisDB->sqlQueryEof(0);
  } catch (const Exception &) {
    // No master table: no store of any name.
  }
  // The close is tried even when the open failed, and its own failure does not change the answer.
  try {
    oGisDB->sqlQueryClose(0);
  } catch (const Exception &) {
  }
  return found;
}

// A missing row is no error: the fields keep the values they had. The cursor is closed on both
// ways out, since WriteCell opens its query on the same one.
void TGIS_FilePixelStoreAbstract2::ReadMaster()
{
  TGIS_DbValues values;
  const QString sql =
      FormatSql(10, {TGIS_SqlArg::AsText(SqlSchemaPrefix()), TGIS_SqlArg::AsValue(Variant(GetTable()))}, &values);
  oGisDB->sqlQueryOpen(sql, 0, values);
  try {
    if (!oGisDB->sqlQueryEof(0))
      ReadMasterRow();
  } catch (...) {
    oGisDB->sqlQueryClose(0);
    throw;
  }
  oGisDB->sqlQueryClose(0);
}

void TGIS_FilePixelStoreAbstract2::ReadMasterRow()
{
  TGIS_DbAbstract &db = *oGisDB;
  const auto number = [&](int32_t index) { return PixelStoreMasterDouble(db, GetSqlTemplate(index)); };
  // The templates name both x columns before both y columns, while the extent takes its minimum
  // corner first; hence the order 28, 30, 29, 31.
  FExtent = TGIS_Extent{number(28), number(30), number(29), number(31)};
  FPixelSize = number(32);
  // A pixel size that is no positive number leaves a store without tiles (an empty walk).
  if (!(FPixelSize > 0) || !std::isfinite(FPixelSize))
    FPixelSize = 0;
  const double compression = number(34);
  SetCompression(std::isfinite(compression) ? int32_t(std::clamp(compression, 0.0, 100.0)) : 0);
  const double type = number(33);
  TGIS_PixelStoreType2 imageType = gisPixelStoreTypeBMP;
  // A type that is not recognised leaves FImageType as it was.
  if (std::isfinite(type) && GisPixelStoreTypeFromValue(int64_t(type), imageType))
    FImageType = imageType;
  const double level = number(35);
  // Clamped before the cast, because converting a double beyond the integer's range is undefined.
  // A stored level of 6 becomes 4, and one that is no number becomes 1.
  FLevel = PixelStoreLevelFactor(std::isfinite(level) ? int64_t(std::clamp(level, 0.0, 1e12)) : 1);
  const Variant wkt = db.sqlQueryGetField(GetSqlTemplate(36), 0);
  if (!wkt.IsNull() && !wkt.IsEmpty() && !wkt.AsString().isEmpty())
    FWKT = wkt.AsString();
  // Derived last, from the type just read, and it decides whether tiles are handled through
  // objGrid or objBmp.
  FIsGrid = FImageType == gisPixelStoreTypeGRID;
}

// Connects and disconnects by itself, and the caller owns the list. A database failure shortens
// the list instead of being reported.
std::unique_ptr<TStringList> TGIS_FilePixelStoreAbstract2::GetAvailableLayers()
{
  auto names = std::make_unique<TStringList>();
  try {
    Connect();
    oGisDB->sqlQueryOpen(FormatSql(11, {TGIS_SqlArg::AsText(SqlSchemaPrefix())}), 0, {});
    while (!oGisDB->sqlQueryEof(0)) {
      names->Add(oGisDB->sqlQueryGetFieldById(0, 0).AsString());
      oGisDB->sqlQueryMoveNext(0);
    }
  } catch (const Exception &) {
    // The names read so far.
  }
  try {
    oGisDB->sqlQueryClose(0);
    Disconnect();
  } catch (const Exception &) {
  }
  return names;
}

void TGIS_FilePixelStoreAbstract2::CreateMasterTable()
{
  if (isReadOnly)
    return;
  PixelStoreRestruct(*oGisDB, [this] {
    oGisDB->sqlExec(FormatSql(0, {TGIS_SqlArg::AsText(SqlSchemaPrefix())}), {});
    oGisDB->sqlExec(FormatSql(3, {TGIS_SqlArg::AsText(SqlSchemaPrefix())}), {});
  });
}

void TGIS_FilePixelStoreAbstract2::CreateStoreTables(const TGIS_Extent &_extent, TGIS_PixelStoreType2 _type,
                                                     int32_t _compression, double _pixelSize, const QString &_wkt)
{
  if (isReadOnly)
    return;
  PixelStoreRestruct(*oGisDB, [&] {
    const TGIS_SqlArg table = TGIS_SqlArg::AsText(SqlTableName(GetTable()));
    oGisDB->sqlExec(FormatSql(1, {table}), {});
    for (int32_t index = 4; index <= 7; ++index)
      oGisDB->sqlExec(FormatSql(index, {TGIS_SqlArg::AsName(FTable), table}), {});
    // The row comes last, so a failed table statement leaves no row for a store without its
    // tables. Its level starts at 1; UpdateStoreLevel raises it as coarser tiles are written.
    TGIS_DbValues values;
    const QString sql = FormatSql(8,
                                  {TGIS_SqlArg::AsText(SqlSchemaPrefix()), TGIS_SqlArg::AsValue(Variant(GetTable())),
                                   TGIS_SqlArg::AsFloat(_extent.XMin), TGIS_SqlArg::AsFloat(_extent.XMax),
                                   TGIS_SqlArg::AsFloat(_extent.YMin), TGIS_SqlArg::AsFloat(_extent.YMax),
                                   TGIS_SqlArg::AsFloat(_pixelSize), TGIS_SqlArg::AsNumber(_type),
                                   TGIS_SqlArg::AsNumber(_compression), TGIS_SqlArg::AsNumber(1),
                                   TGIS_SqlArg::AsValue(Variant(_wkt))},
                                  &values);
    oGisDB->sqlExec(sql, values);
  });
}

void TGIS_FilePixelStoreAbstract2::DeleteStoreTables()
{
  if (isReadOnly)
    return;
  // Only a table that is not there is passed over (no tile table yet, no master table): any
  // other failure (a full disk) ends the drop with its own reason, before anything is built over
  // tables that stayed.
  const auto unlessMissing = [this](const QString &sql, const TGIS_DbValues &values) {
    try {
      oGisDB->sqlExec(sql, values);
    } catch (const Exception &failure) {
      if (!oGisDB->IsMissingTable(failure))
        throw;
    }
  };
  PixelStoreRestruct(*oGisDB, [&] {
    // A missing tile table does not keep the master row from being removed. Any other failure here
    // leaves the row in place.
    unlessMissing(FormatSql(2, {TGIS_SqlArg::AsText(SqlTableName(GetTable()))}), {});
    TGIS_DbValues values;
    const QString sql =
        FormatSql(12, {TGIS_SqlArg::AsText(SqlSchemaPrefix()), TGIS_SqlArg::AsValue(Variant(GetTable()))}, &values);
    unlessMissing(sql, values);
  });
}

QString TGIS_FilePixelStoreAbstract2::BuildTileUpdateSql(const QString &_table, const QString &_filter) const
{
  // PostgreSQL takes its own form of the set list.
  const QString setList = GetSqlTemplate(oGisDB->IsPostgreSql() ? 22 : 21);
  return FormatSql(24, {TGIS_SqlArg::AsText(SqlTableName(_table)), TGIS_SqlArg::AsText(setList),
                        TGIS_SqlArg::AsText(_filter)});
}

QString TGIS_FilePixelStoreAbstract2::BuildTileInsertSql(const QString &_table) const
{
  const QString returning = oGisDB->IsOracle() ? GetSqlTemplate(23) : QString();
  return FormatSql(19, {TGIS_SqlArg::AsText(SqlTableName(_table)), TGIS_SqlArg::AsText(GetSqlTemplate(17)),
                        TGIS_SqlArg::AsText(GetSqlTemplate(18)), TGIS_SqlArg::AsText(returning)});
}

std::unique_ptr<TGIS_MemoryStream> TGIS_FilePixelStoreAbstract2::QueryGetBlob(const QString &_column)
{
  return oGisDB->sqlQueryGetBlob(_column, 0);
}

void TGIS_FilePixelStoreAbstract2::TableOpenWrite(const QString &_table, const QString &_filter)
{
  // Both statements get the same filter, so the row selected is the one the update addresses.
  oGisDB->sqlUpdateStart(0, BuildSqlText(_table, _filter));
  oGisDB->sqlTableOpenWrite(0, BuildTileUpdateSql(_table, _filter));
}

void TGIS_FilePixelStoreAbstract2::TableAppend(const QString &_table)
{
  oGisDB->sqlTableAppend(0, BuildTileInsertSql(_table));
}

void TGIS_FilePixelStoreAbstract2::TableSetBlob(const QString &_column, TGIS_MemoryStream &_stream)
{
  // The bytes travel in the stream argument with an empty geometry value. WriteCell rewinds the
  // stream first and keeps it alive until the row is posted.
  oGisDB->sqlTableSetGeometry(0, _column, Variant(), &_stream);
}
