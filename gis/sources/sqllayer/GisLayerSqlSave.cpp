// Saving the edits of the native SQL layer: one shape's geometry and attribute rows, deleted
// shapes, the columns of new fields and the save of every edit with its progress.
#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisVariant.h"
#include "gis/sources/sqllayer/GisLayerSqlProgress.h"
#include "gis/sources/sqllayer/GisSqlNameMapBefore.h"
#include "gis/sources/sql/GisSqliteTableRebuild.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

namespace {

// Rolls back a transaction the save holds. On a full disk SQLite ends the transaction itself,
// and the rollback then finds none: that is the outcome asked for, not a further failure.
void RollbackHeldTransaction(TGIS_DbAbstract &db)
{
  try {
    db.sqlTransactRollback();
  } catch (const Exception &) {
  }
}

// A field that a save is to store as a new column, as it was before: put back when the save's
// transaction is lost, so that the next save adds its column again.
class TNewFieldBefore
{
public:
  explicit TNewFieldBefore(TGIS_FieldInfo &field)
      : FField(field), FName(field.Name()), FExportName(field.ExportName()), FWidth(field.Width()),
        FDecimal(field.Decimal())
  {
  }

  void Restore() const
  {
    FField.SetSaved(false);
    FField.SetName(FName);
    FField.SetExportName(FExportName);
    FField.SetWidth(FWidth);
    FField.SetDecimal(FDecimal);
  }

private:
  TGIS_FieldInfo &FField;
  QString FName;
  QString FExportName;
  std::int32_t FWidth;
  std::int32_t FDecimal;
};

// Template indexes of the statements this file runs.
enum TNativeSaveCommand : int32_t {
  cmdDeleteRow = 27,
  cmdDropColumn = 40,
  cmdAddVarchar = 41,
  cmdAddClob = 42,
  cmdAlterVarchar = 43,
  cmdAddDate = 44,
  cmdAddLogical = 45,
  cmdAddInteger = 46,
  cmdAddBigint = 47,
  cmdAddDouble = 48,
  cmdMaxNameLength = 52,
  cmdMaxTextLength = 53,
  cmdReadLog = 95,
};

// Progress of a save is asked after the 1st, 101st, 201st ... written shape.
constexpr std::int32_t SqlSaveProgressInterval = 100;

// Renaming attempts of a column the database refuses, the first under its own name.
constexpr int SqlColumnNameAttempts = 256;

// The value of a field as the attribute table takes it.
Variant SqlStoredFieldValue(const TGIS_FieldInfo &field, const Variant &value)
{
  switch (field.FieldType()) {
  case gisFieldTypeString:
    return value.IsNull() ? Variant::Null() : Variant(GisVarToString(value));
  case gisFieldTypeNumber:
  case gisFieldTypeFloat:
  case gisFieldTypeBoolean:
  case gisFieldTypeDate:
    return value;
  default:
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_WRONGFIELD), field.Name(), 0);
  }
}

// A whole number of a dialect entry, or the fallback when it is none.
int32_t SqlDialectNumber(const QString &text, int32_t fallback)
{
  bool ok = false;
  const int32_t value = text.trimmed().toInt(&ok);
  return ok ? value : fallback;
}

} // namespace

std::int32_t TGIS_LayerSqlAbstract::GetMaxNameLength()
{
  return SqlDialectNumber(GetSqlCommand(cmdMaxNameLength), 16);
}

std::int32_t TGIS_LayerSqlAbstract::GetMaxTextLength() const
{
  return SqlDialectNumber(GetSqlCommand(cmdMaxTextLength), 1998);
}

void TGIS_LayerSqlAbstract::WriteGeometryRow(TGIS_Shape *shape, int32_t uid, const T_rowNames &names)
{
  const TGIS_Extent box = shape->Extent();
  BindColumn(0, names.uid, Variant(uid));
  BindColumn(0, names.xMin, Variant(box.XMin));
  BindColumn(0, names.xMax, Variant(box.XMax));
  BindColumn(0, names.yMin, Variant(box.YMin));
  BindColumn(0, names.yMax, Variant(box.YMax));
  BindColumn(0, names.shapeType, Variant(ShapeTypeCode(shape->ShapeType(), shape->Dimension())));
  // A 2D point is its box's corner: no geometry bytes.
  if (!(shape->ShapeType() == gisShapeTypePoint && shape->Dimension() == gisDimensionXY))
    TableSetGeometry(0, names.geometryColumn, shape);
  TablePost(0);
  if (importedBoxes) {
    ++importedRows;
    TGIS_SqliteRTreeRow row;
    if (GisSqliteRTreeRowOf(uid, box.XMin, box.XMax, box.YMin, box.YMax, row))
      importedBoxes->push_back(row);
  }
}

void TGIS_LayerSqlAbstract::WriteAttributeRow(TGIS_Shape *shape, int32_t uid, bool direct, const T_rowNames &names)
{
  const QString &features = names.featuresTable;
  if (names.viewFeatures != features)
    return;
  bool skipUnchanged = false;
  if (direct || shape->IsNewShape()) {
    TableAppend(1, features);
    skipUnchanged = canSkipField && !oGisDb->IsPostgreSql() && shape->IsNewShape();
  } else {
    if (!shape->FieldChanged())
      return;
    TableOpenWrite(1, features, names.uidName, uid);
    skipUnchanged = canSkipField && !oGisDb->IsPostgreSql();
  }
  BindColumn(1, names.uid, Variant(uid));
  TGIS_LayerVector *owner = shape->Layer();
  const std::int32_t count = std::int32_t(Fields().size());
  // Names made for another field list are not this one's.
  const bool resolved = names.fieldColumns.size() == Fields().size();
  for (std::int32_t index = 0; index < count; ++index) {
    const TGIS_FieldInfo &field = *FieldInfo(index);
    if (!IsStoredField(field))
      continue;
    if (skipUnchanged) {
      const bool sameIndex = owner && index < std::int32_t(owner->Fields().size()) &&
                             owner->FieldInfo(index)->NewName() == field.NewName();
      if (!(sameIndex ? shape->IsFieldModifiedEx(index) : shape->IsFieldModified(field.NewName())))
        continue;
    }
    BindColumn(1, resolved ? names.fieldColumns[std::size_t(index)] : ResolveColumn(field.NewName()),
               SqlStoredFieldValue(field, shape->GetField(field.NewName())));
  }
  TablePost(1);
}

void TGIS_LayerSqlAbstract::RemoveGeometryRow(int32_t uid, bool appended)
{
  try {
    ExecCommand(cmdDeleteRow, {TableArg(TableGeometry()), TGIS_SqlArg::AsNumber(uid)});
    if (!appended) {
      // The uid stays claimed by a placeholder row, which the next save of the shape fills (the
      // placeholder's empty box is inserted, as the index takes it, not updated into the row).
      TableAppend(0, TableGeometry());
      WritePlaceholderRow(uid);
    }
  } catch (const Exception &e) {
    // The failure that brought us here is the one the caller hears of.
    qCWarning(GisLog).noquote() << GisPathForDisplay(Path()) << "uid" << uid << e.Message();
  }
}

void TGIS_LayerSqlAbstract::WriteShape(TGIS_Shape *shape, bool direct)
{
  if (IsReadOnly() || !shape)
    return;
  int32_t uid = shape->Uid();
  const std::shared_ptr<const T_rowNames> names = RowNames();
  bool appended = false;
  bool geometryWritten = false;
  const TGIS_DbEngineOptions &options = oGisDb->EngineOptions();
  const bool transact = options.UpdateTransact;
  oGisDb->sqlTransactUpdateStart();
  try {
    for (int attempt = 1;; ++attempt) {
      try {
        if (direct) {
          bool fromSequence = false;
          uid = lastUid < 0 ? GetNextUid(fromSequence) : lastUid + 1;
          lastUid = uid;
          TableAppend(0, names->geometryTable);
          WriteGeometryRow(shape, uid, *names);
          appended = true;
        } else if (MultiUserMode() == gisSingleUser && shape->IsNewShape()) {
          TableAppend(0, names->geometryTable);
          WriteGeometryRow(shape, uid, *names);
          appended = true;
        } else if (shape->GeometryChanged() || shape->IsNewShape()) {
          // Other modes claimed the new shape's row when its uid was handed out.
          TableOpenWrite(0, names->geometryTable, names->uidName, uid);
          WriteGeometryRow(shape, uid, *names);
        }
        geometryWritten = true;
        break;
      } catch (const Exception &e) {
        // A uid another writer took first is worth another try; other failures end the write.
        if (attempt >= 99 || !oGisDb->IsUniqueConflict(e))
          throw;
        RetryPause();
        lastUid = GetLastUid();
      }
    }
    // One shape, one unit: with transactions its attribute row goes in with its geometry.
    if (transact)
      WriteAttributeRow(shape, uid, direct, *names);
  } catch (...) {
    // Inside the global-update transaction a rollback would take every shape written before this
    // one with it: there, as without transactions, the new geometry row is deleted instead.
    if (transact && !options.GlobalUpdateTransact) {
      oGisDb->sqlTransactRollback();
    } else {
      if (geometryWritten && (appended || shape->IsNewShape()))
        RemoveGeometryRow(uid, appended);
      oGisDb->sqlTransactUpdateCommit();
    }
    throw;
  }
  oGisDb->sqlTransactUpdateCommit();
  if (transact)
    return;
  try {
    WriteAttributeRow(shape, uid, direct, *names);
  } catch (...) {
    // Without transactions a shape whose attributes could not be written takes its geometry
    // row back, so that no row without attributes stays behind.
    if (appended || shape->IsNewShape())
      RemoveGeometryRow(uid, appended);
    throw;
  }
}

void TGIS_LayerSqlAbstract::DeleteShapeRows(int32_t uid)
{
  if (IsReadOnly())
    return;
  QString failure;
  for (const QString &table : {TableGeometry(), TableFeatures()}) {
    try {
      ExecCommand(cmdDeleteRow, {TableArg(table), TGIS_SqlArg::AsNumber(uid)});
    } catch (const Exception &e) {
      failure = e.Message();
    }
  }
  // A delete that did not happen would bring the shape back at the next open.
  if (!failure.isEmpty()) {
    qCWarning(GisLog).noquote() << GisPathForDisplay(Path()) << "uid" << uid << failure;
    throw Exception(QStringLiteral("%1; %2").arg(GisPathForDisplay(Path()), failure));
  }
}

void TGIS_LayerSqlAbstract::AddFeatureColumn(TGIS_FieldInfo &field)
{
  // The statement by the field's kind; a text column also takes its width.
  int32_t command = -1;
  bool withWidth = false;
  switch (field.FieldType()) {
  case gisFieldTypeString:
    withWidth = field.NewWidth() <= GetMaxTextLength();
    command = withWidth ? cmdAddVarchar : cmdAddClob;
    break;
  case gisFieldTypeNumber:
    command = field.NewDecimal() != 0 ? cmdAddDouble : field.Width() > 9 ? cmdAddBigint : cmdAddInteger;
    break;
  case gisFieldTypeFloat: command = cmdAddDouble; break;
  case gisFieldTypeBoolean: command = cmdAddLogical; break;
  case gisFieldTypeDate: command = cmdAddDate; break;
  default: throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_WRONGFIELD), field.Name(), 0);
  }
  const QString table = TableFeatures();
  const int32_t limit = GetMaxNameLength();
  QString column = field.ExportName();
  for (int attempt = 1;; ++attempt) {
    try {
      const TGIS_SqlArg name = TGIS_SqlArg::AsText(QuoteName(column));
      if (withWidth)
        ExecCommand(command, {TableArg(table), name, TGIS_SqlArg::AsNumber(field.NewWidth())});
      else
        ExecCommand(command, {TableArg(table), name});
      break;
    } catch (const Exception &) {
      if (attempt >= SqlColumnNameAttempts)
        throw;
      // A name the database refuses or has already: cut and numbered 00, 01 ... FE.
      const QString &wanted = field.ExportName();
      column = wanted.left(std::max<qsizetype>(0, std::min<qsizetype>(wanted.size(), limit - 2))) +
               QStringLiteral("%1").arg(attempt - 1, 2, 16, QLatin1Char('0')).toUpper();
    }
  }
  field.SetSaved(true);
  field.SetExportName(column);
  field.SetName(column);
  field.SetWidth(field.NewWidth());
  field.SetDecimal(field.NewDecimal());
}

void TGIS_LayerSqlAbstract::UpdateFeaturesStructure(TGIS_LayerVector *source)
{
  if (IsReadOnly() || !source)
    return;
  oGisDb->sqlQueryClose(0);
  oGisDb->sqlTableClose(0);
  source->PrepareExportFieldNames(GetMaxNameLength(), source != this);
  // SQLite drops no column on the engines we may load and never changes a declared width: its
  // table is rebuilt with every such change at once. Other servers alter the column; either way a
  // change that fails is reported, never left for the reopened layer to undo.
  const bool rebuilds = oGisDb->IsSqlite();
  TGIS_SqliteColumnChanges rebuild;
  // A width the table did not take is the stored one again.
  std::vector<TGIS_FieldInfo *> resized;
  const auto keepStoredWidths = [&resized] {
    for (TGIS_FieldInfo *field : resized)
      field->SetNewWidth(field->Width());
  };
  // Stored fields whose current names come from the name map again.
  std::vector<TGIS_FieldInfo *> stored;
  // On SQLite new columns are added in one transaction (with the rebuild of the table, if any),
  // and the name map is written before it commits: the map then names the new columns too, which
  // a table that keeps its old columns ignores. A process stopped dead anywhere leaves the old
  // table or the new one, each with the names of its fields; a change that fails puts the old map
  // back. (A column only dropped or resized needs no new name: the map follows as before.)
  mapWrittenWithColumns = false;
  const bool withMap = source == this && !importSwitchesNameMap && !GisIsSqlLayerConfig(Path());
  std::optional<TGIS_SqlNameMapBefore> mapBefore;
  bool held = false;
  bool mapWritten = false;
  const auto holdNewColumns = [&] {
    if (held || !rebuilds || source != this)
      return;
    if (withMap)
      mapBefore.emplace(GetPathFLD());
    held = oGisDb->sqlTransactBulkStart();
  };
  try {
    Restructure([&] {
      const std::int32_t count = std::int32_t(source->Fields().size());
      for (std::int32_t index = 0; index < count; ++index) {
        TGIS_FieldInfo &field = *source->FieldInfo(index);
        if (field.Temporary() || field.FileFormat())
          continue;
        if (field.Deleted()) {
          if (source != this)
            // A field the source dropped may never have reached this table.
            ExecQuietly(cmdDropColumn, {TableArg(TableFeatures()), TGIS_SqlArg::AsText(field.ExportName())});
          else if (field.Saved() && rebuilds)
            rebuild.Dropped.append(field.ExportName());
          else if (field.Saved())
            ExecCommand(cmdDropColumn, {TableArg(TableFeatures()), TGIS_SqlArg::AsText(field.ExportName())});
          continue;
        }
        if (source == this && field.Saved()) {
          // Stored columns keep their names, and their fields the current names the name map
          // gives them; a text column may change its width.
          field.SetNewName(field.Name());
          field.SetExportName(field.Name());
          stored.push_back(&field);
          if (field.FieldType() == gisFieldTypeString && field.Width() != 1999 && field.NewWidth() != field.Width()) {
            resized.push_back(&field);
            if (rebuilds)
              rebuild.Widths.insert(field.Name().toUpper(), field.NewWidth());
            else
              ExecCommand(cmdAlterVarchar, {TableArg(TableFeatures()), TGIS_SqlArg::AsText(QuoteName(field.Name())),
                                            TGIS_SqlArg::AsNumber(field.NewWidth())});
          }
          continue;
        }
        holdNewColumns();
        AddFeatureColumn(field);
      }
    });
    GisSqliteRebuildTable(*oGisDb, TableFeatures(), rebuild);
    if (held) {
      if (withMap) {
        ReadFLD(stored);
        ExportStructureToFLD();
        mapWritten = true;
      }
      oGisDb->sqlTransactBulkCommit();
      mapWrittenWithColumns = withMap;
    }
  } catch (...) {
    if (held)
      RollbackHeldTransaction(*oGisDb);
    if (mapWritten)
      mapBefore->Restore();
    keepStoredWidths();
    ReadFLD(stored);
    if (source == this)
      ClearFieldNameCache();
    throw;
  }
  ReadFLD(stored);
  // Names changed above: the look-ups by name start afresh.
  if (source == this)
    ClearFieldNameCache();
}

void TGIS_LayerSqlAbstract::SaveData()
{
  if (RefusesWrites())
    return;
  iCodePage = CodePage();
  iOutCodePage = OutCodePage();
  iJoinCodePage = JoinCodePage();
  WriteFieldRules();
  TGIS_SqlLayerProgress progress(*this, Name(), SqlSaveProgressInterval, 1);
  if (!oGisDb->IsSqlite())
    ReadSqlParameters();
  // On SQLite a save that adds columns writes them, the name map naming them and the rows that
  // fill them in one transaction, so that a process stopped dead or a full disk leaves the old
  // layer or the new one, never new columns without their values. Where that transaction is
  // lost, the map is put back and the memory keeps every edit, the new fields not yet stored.
  std::vector<TNewFieldBefore> newFields;
  std::optional<TGIS_SqlNameMapBefore> mapBefore;
  bool held = false;
  if (oGisDb->IsSqlite()) {
    for (std::size_t index = 0; index < Fields().size(); ++index) {
      TGIS_FieldInfo &field = *FieldInfo(std::int32_t(index));
      if (!field.Temporary() && !field.FileFormat() && !field.Deleted() && !field.Saved())
        newFields.emplace_back(field);
    }
    if (!newFields.empty()) {
      if (!GisIsSqlLayerConfig(Path()))
        mapBefore.emplace(GetPathFLD());
      held = oGisDb->sqlTransactBulkStart();
    }
  }
  const auto giveUpHeld = [&] {
    RollbackHeldTransaction(*oGisDb);
    if (mapBefore)
      mapBefore->Restore();
    for (const TNewFieldBefore &field : newFields)
      field.Restore();
    ClearFieldNameCache();
  };
  try {
    UpdateFeaturesStructure(this);
    if (!mapWrittenWithColumns)
      ExportStructureToFLD();
    BeginGlobalUpdate();
  } catch (...) {
    if (held)
      giveUpHeld();
    throw;
  }
  // The uids written (or deleted) so far: only those leave the memory, so that a save that
  // stops keeps the rest of the edits.
  std::vector<std::int32_t> done;
  bool complete = false;
  const auto finish = [&] {
    std::exception_ptr lost;
    if (held) {
      try {
        EndGlobalUpdate();
        oGisDb->sqlTransactBulkCommit();
      } catch (...) {
        lost = std::current_exception();
        giveUpHeld();
      }
    } else {
      EndGlobalUpdate();
    }
    if (!lost)
      for (const std::int32_t uid : done)
        Revert(uid);
    BuildIndexTable();
    if (!lost)
      ReadTableStructure();
    IsModified = !complete || lost;
    if (!cursorSql.empty())
      cursorSql[0].currShape = nullptr;
    if (lost)
      std::rethrow_exception(lost);
  };
  try {
    TGIS_Extent extent = Extent();
    bool replaceExtent = GisIsNoExtent(extent) || GisIsWholeWorldExtent(extent);
    std::int32_t written = 0;
    const std::int32_t end = std::int32_t(Items().size());
    bool aborted = false;
    for (std::int32_t position = 0; position < end && !aborted; ++position) {
      TGIS_Shape *shape = Items()[std::size_t(position)].get();
      if (!shape->IsModified())
        continue;
      if (shape->IsDeleted()) {
        DeleteShapeRows(shape->Uid());
        done.push_back(shape->Uid());
        continue;
      }
      extent = replaceExtent ? shape->Extent() : GisExtentUnion(extent, shape->Extent());
      replaceExtent = false;
      WriteShape(shape, false);
      done.push_back(shape->Uid());
      ++written;
      aborted = progress.Aborted(position, end);
    }
    if (written > 0) {
      SetExtent(extent);
      UpdateLayerInfo(extent, DefaultShapeType(), DefaultDimension());
    }
    WriteStyleIfUsed(this);
    complete = !aborted;
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TGIS_LayerSqlAbstract::WriteStyleIfUsed(TGIS_LayerVector *layer)
{
  if (hasStyle)
    WriteStyleEx(FSQLParameters.Values(QStringLiteral("Style")), layer);
}

std::unique_ptr<TStringList> TGIS_LayerSqlAbstract::GetLogs()
{
  auto lines = std::make_unique<TStringList>();
  lines->Add(QStringLiteral("SHAPE_UID;INSERTED;UPDATED;DELETED;ACTION_DATE;STATUS"));
  if (!hasLogging)
    return lines;
  try {
    OpenCommand(cmdReadLog, {TableArg(TableLog())});
    while (!oGisDb->sqlQueryEof(0)) {
      QStringList columns;
      for (int32_t column = 0; column < 6; ++column)
        columns << GisVarToString(oGisDb->sqlQueryGetFieldById(column, 0));
      lines->Add(columns.join(QLatin1Char(';')));
      oGisDb->sqlQueryMoveNext(0);
    }
  } catch (const Exception &) {
    // The lines read so far.
  }
  try {
    oGisDb->sqlQueryClose(0);
  } catch (const Exception &) {
  }
  return lines;
}
