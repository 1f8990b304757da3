/*
 * Carries the layer's calls to the engine and turns the rows of a cursor into shapes. A read by
 * uid first makes sure the cursor stands on the wanted shape, then takes the bound value from the
 * engine. Geometry travels as raw bytes in both directions: exported from a shape for writing, and
 * rebuilt into the cursor's reusable shape on reading. The uid column name is found on first need
 * and kept in fixGEOUID.
 */
#include "gis/sources/sqllayer/GisLayerSqlBinding.h"

#include "gis/vector/GisShape.h"

#include <exception>
#include <span>

TGIS_LayerSqlBinding::TGIS_LayerSqlBinding(std::unique_ptr<TGIS_DbAbstract> engine, int32_t connectionKind)
    : FConnectionKind(connectionKind)
{
  oGisDb = std::move(engine);
}

TGIS_LayerSqlBinding::~TGIS_LayerSqlBinding() = default;

bool TGIS_LayerSqlBinding::PreRecognize(const QString &path, QString &)
{
  return oGisDb->PreRecognize(path, QStringLiteral("Native"), FConnectionKind);
}

void TGIS_LayerSqlBinding::Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type,
                                 TGIS_DimensionType dim)
{
  // The engine's error is held back while the base Build runs. If the base Build throws as well,
  // its own error leaves here and the held one is dropped.
  std::exception_ptr failure;
  try {
    oGisDb->sqlBuild(path, extent, type, QStringLiteral("Native"), Name());
  } catch (...) {
    failure = std::current_exception();
  }
  TGIS_LayerSqlAbstract::Build(path, extent, type, dim);
  if (failure)
    std::rethrow_exception(failure);
}

void TGIS_LayerSqlBinding::TableSetGeometry(int32_t id, const QString &column, TGIS_Shape *shape)
{
  QByteArray bytes;
  // A null shape leaves the array empty, so the column is still bound, with zero bytes.
  if (shape)
    shape->ExportToVAR(bytes);
  oGisDb->sqlTableSetGeometry(id, column, Variant::FromBytes(bytes), nullptr);
}

void TGIS_LayerSqlBinding::TablePost(int32_t id) { oGisDb->sqlTablePost(id); }

std::int32_t TGIS_LayerSqlBinding::BindField(const QString &name, std::int32_t cursor)
{
  return oGisDb->sqlBindField(name, cursor);
}

Variant TGIS_LayerSqlBinding::ReadBoundFieldValue(TGIS_Shape *shape, std::int32_t binding, std::int32_t cursor)
{
  if (!shape)
    return Variant();
  // An editable shape has its row queried again by uid, and when that finds it, the call with
  // binding -1 and the rebind flag set comes before the real read.
  if (shape->IsEditable() && QueryShapeByUid(shape->Uid(), cursor))
    oGisDb->sqlGetBindedField(-1, true, cursor);
  bool rebind = false;
  TGIS_Shape *current = CursorShapeInternal(cursor);
  // The cursor may stand on another shape or on none. GetShape then moves it to the wanted uid,
  // and rebind tells the engine that its row has changed.
  if (!current || current->Uid() != shape->Uid()) {
    GetShape(shape->Uid(), cursor);
    rebind = true;
  }
  return oGisDb->sqlGetBindedField(binding, rebind, cursor);
}

void TGIS_LayerSqlBinding::QueryGetGeometry(int32_t uid, TGIS_ShapeType type, int32_t cursor,
                                            TGIS_DimensionType dim)
{
  T_cursorSql &state = SqlCursor(cursor);
  if (state.currShape && !rebuildCurrentShape)
    return;
  // The engine's pointer is released whatever happens to the row.
  struct TGeomRelease
  {
    TGIS_DbAbstract *db;
    // Being a local object's destructor, this runs at the return for a missing shape and after
    // Recreate, so the bytes stay available while Recreate reads them.
    ~TGeomRelease() { db->sqlQueryUnPrepareGetGeom(); }
  } release{oGisDb.get()};
  int32_t size = 0;
  const uint8_t *bytes = oGisDb->sqlQueryGetGeomPtr(GetSqlCommand(63), QString(), cursor, size);
  TGIS_Shape *shape = ReusableShape(cursor, type);
  if (!shape) {
    state.currShape = nullptr;
    return;
  }
  const QString source = Name();
  // A null pointer gives an empty span whatever size was reported.
  shape->Recreate(nullptr, TGIS_GeometryBlock{std::span<const uint8_t>(bytes, bytes ? std::size_t(size) : 0), source},
                  false, uid, this, dim);
  state.currShape = shape;
}

QString TGIS_LayerSqlBinding::QueryNameGeoUid(int32_t cursor)
{
  // Negative means not settled yet. Afterwards 0 selects the plain uid name and any other value
  // the qualified one, so later calls skip the engine's check.
  if (fixGEOUID < 0)
    fixGEOUID = oGisDb->sqlQueryNameGEOUID(GetSqlCommand(62), QualifiedUidName(), cursor);
  return fixGEOUID == 0 ? GetSqlCommand(62) : QualifiedUidName();
}

Variant TGIS_LayerSqlBinding::QueryGetGeoUid(int32_t cursor)
{
  return oGisDb->sqlQueryGetGEOUID(QueryNameGeoUid(cursor), cursor);
}
