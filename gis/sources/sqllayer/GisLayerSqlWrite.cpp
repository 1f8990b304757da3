// Writing rows of the native SQL layer: setting the columns of a pending row, the global-update
// bracket, the statements the engine bindings prepare, and the uid a new shape claims with a
// placeholder row.
#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"

#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisLogging.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "gis/vector/GisFieldInfo.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace {

// The engine binds a value to the marker ":" followed by the column's name, so each column of a
// row is named once by its marker. Template indexes of the statements and column lists this file writes.
enum TNativeWriteCommand : int32_t {
  cmdSelectAll = 16,
  cmdSelectWhere = 18,
  cmdGeometrySetList = 29,
  cmdUpdateWhereValue = 30,
  cmdUpdateWhereMarker = 31,
  cmdAttributeColumns = 33,
  cmdAttributeMarkers = 34,
  cmdGeometryColumns = 35,
  cmdGeometryMarkers = 36,
  cmdInsertValues = 37,
  cmdInsert = 38,
  cmdReturningGeometry = 39,
  cmdUidFilter = 49,
  cmdXMin = 56,
  cmdXMax = 57,
  cmdYMin = 58,
  cmdYMax = 59,
  cmdShapeType = 60,
  cmdUid = 62,
  cmdGeometry = 63,
  cmdGeometryParams = 67,
};

// Attempts of a write that meets a uid another writer took first.
constexpr int SqlUidAttempts = 99;

} // namespace

void TGIS_LayerSqlAbstract::RetryPause()
{
  // Different in every process, so that two writers that collided do not collide again in step.
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> milliseconds(0, 99);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds(generator)));
}

bool TGIS_LayerSqlAbstract::IsStoredField(const TGIS_FieldInfo &field)
{
  return !field.Temporary() && !field.Deleted() && !field.FileFormat();
}

TGIS_LayerSqlAbstract::T_rowColumn TGIS_LayerSqlAbstract::ResolveColumn(const QString &name)
{
  const int32_t index = FindField(name);
  const TGIS_FieldInfo *field = index >= 0 ? FieldInfo(index) : nullptr;
  if (!field || field->FileFormat())
    return {name, name, 1};
  return {name, field->ExportName(), field->NewWidth()};
}

void TGIS_LayerSqlAbstract::BindColumn(int32_t id, const T_rowColumn &column, const Variant &value)
{
  try {
    oGisDb->sqlTableSetField(id, column.marker, value, column.width);
  } catch (const Exception &e) {
    // A value that cannot be bound would be stored as NULL without a word: the write stops.
    qCWarning(GisLog).noquote() << GisPathForDisplay(Path()) << column.name << e.Message();
    throw;
  }
}

void TGIS_LayerSqlAbstract::WriteTableField(int32_t id, const QString &name, const Variant &value)
{
  if (IsReadOnly())
    return;
  BindColumn(id, ResolveColumn(name), value);
}

std::shared_ptr<const TGIS_LayerSqlAbstract::T_rowNames> TGIS_LayerSqlAbstract::RowNames()
{
  if (rowNames)
    return rowNames;
  auto names = std::make_shared<T_rowNames>();
  names->geometryTable = TableGeometry();
  names->featuresTable = TableFeatures();
  names->viewFeatures = ViewFeatures();
  names->uidName = GetSqlCommand(cmdUid);
  names->geometryColumn = GetSqlCommand(cmdGeometry);
  names->uid = ResolveColumn(names->uidName);
  names->xMin = ResolveColumn(GetSqlCommand(cmdXMin));
  names->xMax = ResolveColumn(GetSqlCommand(cmdXMax));
  names->yMin = ResolveColumn(GetSqlCommand(cmdYMin));
  names->yMax = ResolveColumn(GetSqlCommand(cmdYMax));
  names->shapeType = ResolveColumn(GetSqlCommand(cmdShapeType));
  for (const auto &field : Fields())
    names->fieldColumns.push_back(IsStoredField(*field) ? ResolveColumn(field->NewName()) : T_rowColumn{});
  return names;
}

void TGIS_LayerSqlAbstract::BeginGlobalUpdate()
{
  lastUid = -1;
  oGisDb->sqlTransactGlobalUpdateStart();
  // The tables and fields stay as they are until the update ends.
  if (!rowNames)
    rowNames = RowNames();
}

void TGIS_LayerSqlAbstract::EndGlobalUpdate()
{
  rowNames.reset();
  oGisDb->sqlTableClose(0);
  oGisDb->sqlTableClose(1);
  oGisDb->sqlTransactGlobalUpdateCommit();
}

QString TGIS_LayerSqlAbstract::BuildInsertSql(const QString &table) const
{
  QString columns;
  QString markers;
  QString suffix;
  if (table == TableGeometry()) {
    columns = GetSqlCommand(cmdGeometryColumns);
    markers = GetSqlCommand(cmdGeometryMarkers);
    if (oGisDb->IsOracle())
      suffix = GetSqlCommand(cmdReturningGeometry);
  } else {
    columns = GetSqlCommand(cmdAttributeColumns);
    markers = GetSqlCommand(cmdAttributeMarkers);
    for (const auto &field : Fields()) {
      if (!IsStoredField(*field))
        continue;
      columns += QLatin1Char(',') + QuoteName(field->ExportName());
      markers += QStringLiteral(",:") + field->ExportName();
    }
  }
  return FormatSql(GetSqlCommand(cmdInsert), {TableArg(table), TGIS_SqlArg::AsText(columns),
                                              TGIS_SqlArg::AsText(markers), TGIS_SqlArg::AsText(suffix)});
}

QString TGIS_LayerSqlAbstract::BuildUpdateSql(const QString &table, const QString &uidColumn) const
{
  QString setList;
  QString suffix;
  if (table == TableGeometry()) {
    setList = GetSqlCommand(cmdGeometrySetList);
    if (oGisDb->IsOracle())
      suffix = GetSqlCommand(cmdReturningGeometry);
  } else {
    QStringList entries;
    for (const auto &field : Fields())
      if (IsStoredField(*field))
        entries << QuoteName(field->ExportName()) + QStringLiteral("=:") + field->ExportName();
    setList = entries.join(QLatin1Char(','));
  }
  // The uid column is written twice: as the column and as its marker's name.
  return FormatSql(GetSqlCommand(cmdUpdateWhereMarker),
                   {TableArg(table), TGIS_SqlArg::AsText(setList), TGIS_SqlArg::AsName(uidColumn),
                    TGIS_SqlArg::AsText(uidColumn), TGIS_SqlArg::AsText(suffix)});
}

QString TGIS_LayerSqlAbstract::BuildSelectSql(const QString &table, const QString &filter) const
{
  if (filter.isEmpty())
    return FormatSql(GetSqlCommand(cmdSelectAll), {TableArg(table)});
  return FormatSql(GetSqlCommand(cmdSelectWhere), {TableArg(table), TGIS_SqlArg::AsText(filter)});
}

QString TGIS_LayerSqlAbstract::BuildUidFilter(int32_t uid) const
{
  return FormatSql(GetSqlCommand(cmdUidFilter),
                   {TGIS_SqlArg::AsName(GetSqlCommand(62)), TGIS_SqlArg::AsNumber(uid)});
}

void TGIS_LayerSqlAbstract::PrepareFieldParams(const QString &table, TStringList &params) const
{
  params.Clear();
  if (table == TableGeometry()) {
    params.SetText(GetSqlCommand(cmdGeometryParams));
    return;
  }
  params.Add(GetSqlCommand(62) + QLatin1Char('='));
  for (const auto &field : Fields())
    if (IsStoredField(*field))
      params.Add(field->ExportName() + QLatin1Char('='));
}

QString TGIS_LayerSqlAbstract::BuildInsertSqlFromParams(const QString &table, const TStringList &params) const
{
  QStringList columns;
  QStringList markers;
  for (qsizetype i = 0; i < params.Count(); ++i) {
    const QString marker = params.ValueFromIndex(i);
    // A column no setter reached would leave a hole in the VALUES list.
    if (marker.isEmpty())
      continue;
    columns << QuoteName(params.Names(i));
    markers << marker;
  }
  return FormatSql(GetSqlCommand(cmdInsertValues), {TableArg(table),
                                                    TGIS_SqlArg::AsText(columns.join(QLatin1Char(','))),
                                                    TGIS_SqlArg::AsText(markers.join(QLatin1Char(',')))});
}

QString TGIS_LayerSqlAbstract::BuildUpdateSqlFromParams(const QString &table, const TStringList &params) const
{
  const QString uidName = GetSqlCommand(62);
  QStringList entries;
  for (qsizetype i = 0; i < params.Count(); ++i) {
    const QString name = params.Names(i);
    const QString marker = params.ValueFromIndex(i);
    if (marker.isEmpty())
      continue;
    const bool fileFormat = std::any_of(Fields().begin(), Fields().end(), [&](const auto &field) {
      return field->FileFormat() && field->Name().compare(name, Qt::CaseInsensitive) == 0;
    });
    if (fileFormat)
      continue;
    // The uid selects the row; it is never changed.
    if (name.compare(uidName, Qt::CaseInsensitive) == 0)
      continue;
    entries << QuoteName(name) + QLatin1Char('=') + marker;
  }
  return FormatSql(GetSqlCommand(cmdUpdateWhereValue),
                   {TableArg(table), TGIS_SqlArg::AsText(entries.join(QLatin1Char(','))),
                    TGIS_SqlArg::AsName(uidName), TGIS_SqlArg::AsText(params.Values(uidName))});
}

std::int32_t TGIS_LayerSqlAbstract::GetNextUid(bool &fromSequence)
{
  fromSequence = false;
  return ReadMaxUid() + 1;
}

void TGIS_LayerSqlAbstract::WritePlaceholderRow(int32_t uid)
{
  if (IsReadOnly())
    return;
  // The box of no extent and type 0: a row that no search finds until the shape is saved.
  const std::shared_ptr<const T_rowNames> names = RowNames();
  BindColumn(0, names->uid, Variant(uid));
  BindColumn(0, names->xMin, Variant(1.0));
  BindColumn(0, names->xMax, Variant(-1.0));
  BindColumn(0, names->yMin, Variant(1.0));
  BindColumn(0, names->yMax, Variant(-1.0));
  BindColumn(0, names->shapeType, Variant(0));
  TablePost(0);
}

std::int32_t TGIS_LayerSqlAbstract::ReserveUid()
{
  if (IsReadOnly())
    return -1;
  BeginGlobalUpdate();
  int32_t uid = -1;
  try {
    for (int attempt = 1;; ++attempt) {
      if (attempt == 1) {
        bool fromSequence = false;
        uid = GetNextUid(fromSequence);
      } else {
        ++uid;
      }
      try {
        // Every attempt: an engine drops the statement of a failed post, and reuses a kept one.
        TableAppend(0, RowNames()->geometryTable);
        WritePlaceholderRow(uid);
        break;
      } catch (const Exception &e) {
        // Only a uid that another writer took is worth another try; a read-only or missing table
        // fails at once instead of holding the window for seconds.
        if (attempt >= SqlUidAttempts || !oGisDb->IsUniqueConflict(e))
          throw;
        RetryPause();
        lastUid = GetLastUid();
      }
    }
  } catch (...) {
    EndGlobalUpdate();
    throw;
  }
  EndGlobalUpdate();
  return uid;
}
