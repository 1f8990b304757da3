/*
 * Binds the native layer to the SQLite engine, which the constructor creates and the methods call
 * with a cursor number for reading or a table id for writing. A write starts with TableAppend or
 * TableOpenWrite, takes its values and ends with TablePost. For reading, QueryGetGeometry turns
 * the row's bytes into the cursor's shape.
 */
#include "gis/sources/GisLayerSqlSqlite.h"

#include "gis/sources/GisDbSqlite.h"
#include "gis/vector/GisShape.h"

#include <span>

namespace {

// The connection kind of SQLite connectors.
constexpr int32_t SqliteConnectionKind = 3;

} // namespace

TGIS_LayerSqlSqlite::TGIS_LayerSqlSqlite() { oGisDb = std::make_unique<TGIS_DbSqlite>(); }

TGIS_LayerSqlSqlite::~TGIS_LayerSqlSqlite() = default;

bool TGIS_LayerSqlSqlite::PreRecognize(const QString &path, QString &)
{
  return oGisDb->PreRecognize(path, QStringLiteral("Native"), SqliteConnectionKind);
}

std::int32_t TGIS_LayerSqlSqlite::BindField(const QString &name, std::int32_t cursor)
{
  return oGisDb->sqlBindField(name, cursor);
}

Variant TGIS_LayerSqlSqlite::ReadBoundFieldValue(TGIS_Shape *shape, std::int32_t binding, std::int32_t cursor)
{
  if (!shape)
    return Variant();
  if (shape->IsEditable() && QueryShapeByUid(shape->Uid(), cursor))
    oGisDb->sqlGetBindedField(-1, true, cursor);
  bool rebind = false;
  TGIS_Shape *current = CursorShapeInternal(cursor);
  // The cursor may hold another shape or none; GetShape is then asked for the wanted one, and the
  // engine is told to rebind.
  if (!current || current->Uid() != shape->Uid()) {
    GetShape(shape->Uid(), cursor);
    rebind = true;
  }
  return oGisDb->sqlGetBindedField(binding, rebind, cursor);
}

void TGIS_LayerSqlSqlite::Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type,
                                TGIS_DimensionType dim)
{
  // The layer's tables are built on both paths. After a failure the engine's exception goes on to
  // the caller, unless the second build throws its own.
  try {
    oGisDb->sqlBuild(path, extent, type, QStringLiteral("Native"), Name());
  } catch (...) {
    TGIS_LayerSqlAbstract::Build(path, extent, type, dim);
    throw;
  }
  TGIS_LayerSqlAbstract::Build(path, extent, type, dim);
}

std::unique_ptr<TGIS_LayerSqlAbstract> TGIS_LayerSqlSqlite::CreateLayerOfKind() const
{
  return std::make_unique<TGIS_LayerSqlSqlite>();
}

void TGIS_LayerSqlSqlite::TableAppend(int32_t id, const QString &table)
{
  // In batch mode the engine keeps the slot's statement: it is bound again, not prepared again.
  if (oGisDb->sqlTablePrepared(id))
    oGisDb->sqlTableAppend(id, QString());
  else
    oGisDb->sqlTableAppend(id, BuildInsertSql(table));
}

void TGIS_LayerSqlSqlite::TableOpenWrite(int32_t id, const QString &table, const QString &uidColumn, int32_t uid)
{
  // A prepared slot ignores the table and column names given here, so it must keep serving the
  // same table while its statement is kept.
  if (oGisDb->sqlTablePrepared(id))
    oGisDb->sqlTableOpenWrite(id, QString());
  else
    oGisDb->sqlTableOpenWrite(id, BuildUpdateSql(table, uidColumn));
  // Bound after either branch, because a kept statement needs the uid of each new row.
  oGisDb->sqlTableSetField(id, uidColumn, Variant(uid), 1);
}

void TGIS_LayerSqlSqlite::TableSetGeometry(int32_t id, const QString &column, TGIS_Shape *shape)
{
  QByteArray bytes;
  shape->ExportToVAR(bytes);
  oGisDb->sqlTableSetGeometry(id, column, Variant::FromBytes(bytes), nullptr);
}

void TGIS_LayerSqlSqlite::TablePost(int32_t id) { oGisDb->sqlTablePost(id); }

void TGIS_LayerSqlSqlite::QueryGetGeometry(int32_t uid, TGIS_ShapeType type, int32_t cursor, TGIS_DimensionType dim)
{
  T_cursorSql &state = SqlCursor(cursor);
  // A shape already built is kept, so currShape must be null again before another row can be
  // decoded.
  if (state.currShape)
    return;
  // The engine's pointer is released whatever happens to the row.
  struct TGeomRelease
  {
    TGIS_DbAbstract *db;
    ~TGeomRelease() { db->sqlQueryUnPrepareGetGeom(); }
  } release{oGisDb.get()};
  int32_t size = 0;
  // The bytes are released when this method ends, on the early return and on an exception too, so
  // nothing may use the pointer later.
  const uint8_t *bytes = oGisDb->sqlQueryGetGeomPtr(GetSqlCommand(63), QString(), cursor, size);
  TGIS_Shape *shape = ReusableShape(cursor, type);
  if (!shape)
    return;
  const QString source = Name();
  shape->Recreate(nullptr, TGIS_GeometryBlock{std::span<const uint8_t>(bytes, bytes ? std::size_t(size) : 0), source},
                  false, uid, this, dim);
  // Set last: if Recreate throws, currShape stays null and a later call decodes again.
  state.currShape = shape;
}

QString TGIS_LayerSqlSqlite::QueryNameGeoUid(int32_t cursor)
{
  // A negative fixGEOUID means not yet asked. The answer is then kept for the whole layer,
  // whichever cursor asked first: 0 selects the plain name, any other value the qualified one.
  if (fixGEOUID < 0)
    fixGEOUID = oGisDb->sqlQueryNameGEOUID(GetSqlCommand(62), QualifiedUidName(), cursor);
  return fixGEOUID == 0 ? GetSqlCommand(62) : QualifiedUidName();
}

Variant TGIS_LayerSqlSqlite::QueryGetGeoUid(int32_t cursor)
{
  return oGisDb->sqlQueryGetGEOUID(QueryNameGeoUid(cursor), cursor);
}
