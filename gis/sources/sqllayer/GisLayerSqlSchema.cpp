// The native SQL layer's tables, indexes and triggers: made, dropped and kept up to date.
#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisResource.h"
#include "gis/sources/sql/GisDbSqlite.h"
#include "gis/sources/sql/GisSqlFormat.h"

#include <exception>

namespace {

// Template indexes of the native layer (the storage format fixes them).
enum TNativeCommand : int32_t {
  cmdCreateMaster = 0,
  cmdCreateGeometry = 1,
  cmdCreateFeatures = 2,
  cmdDropTable = 3,
  cmdMasterIndex = 4,
  cmdUidIndex = 5,
  cmdXMinIndex = 6,
  cmdYMaxIndex = 9,
  cmdInsertMaster = 10,
  cmdInsertMasterNoWKT = 11,
  cmdUpdateMaster = 12,
  cmdUpdateMasterNoWKT = 13,
  cmdSelectMaster = 14,
  cmdDeleteMaster = 28,
  cmdTableExists = 75,
  cmdCreateRTree = 78,
  cmdFillRTree = 79,
  cmdRTreeDeleteTrigger = 80,
  cmdRTreeUpdateTrigger = 83,
  cmdCreateLog = 84,
  cmdLogIndex = 85,
  cmdCreateLogMaster = 86,
  cmdLogMasterIndex = 87,
  cmdDeleteLogMaster = 88,
  cmdInsertLogMaster = 89,
  cmdSwitchLog = 90,
  cmdLogUpdateGeometry = 91,
  cmdLogUpdateFeatures = 92,
  cmdLogInsert = 93,
  cmdLogDelete = 94,
};

using A = TGIS_SqlArg;

} // namespace

void TGIS_LayerSqlAbstract::Restructure(const std::function<void()> &steps)
{
  oGisDb->sqlTransactRestructStart();
  try {
    steps();
  } catch (...) {
    oGisDb->sqlTransactRestructCommit();
    throw;
  }
  oGisDb->sqlTransactRestructCommit();
}

void TGIS_LayerSqlAbstract::ExecQuietly(int32_t index, std::initializer_list<TGIS_SqlArg> args)
{
  try {
    ExecCommand(index, args);
  } catch (const Exception &) {
    // A step whose failure the schema tolerates (the object exists or is gone).
  }
}

void TGIS_LayerSqlAbstract::ExecUnlessMissing(int32_t index, std::initializer_list<TGIS_SqlArg> args)
{
  try {
    ExecCommand(index, args);
  } catch (const Exception &failure) {
    if (!oGisDb->IsMissingTable(failure))
      throw;
  }
}

void TGIS_LayerSqlAbstract::CreateLayerMasterTable()
{
  if (IsReadOnly())
    return;
  Restructure([this] {
    ExecCommand(cmdCreateMaster, {});
    ExecCommand(cmdMasterIndex, {});
  });
}

void TGIS_LayerSqlAbstract::CreateLogMasterTable()
{
  if (IsReadOnly() || !hasLogging)
    return;
  Restructure([this] {
    try {
      ExecCommand(cmdCreateLogMaster, {});
      ExecCommand(cmdLogMasterIndex, {});
    } catch (const Exception &) {
      // Made by an earlier layer of the database.
    }
  });
}

void TGIS_LayerSqlAbstract::CreateStyleTableIfUsed()
{
  if (IsReadOnly() || !hasStyle)
    return;
  CreateStyleTable();
}

void TGIS_LayerSqlAbstract::EnableLoggingInternal()
{
  if (IsReadOnly() || !hasLogging)
    return;
  ExecQuietly(cmdSwitchLog, {A::AsValue(1), A::AsValue(Table())});
}

void TGIS_LayerSqlAbstract::DisableLoggingInternal()
{
  if (IsReadOnly() || !hasLogging)
    return;
  ExecQuietly(cmdSwitchLog, {A::AsValue(0), A::AsValue(Table())});
}

void TGIS_LayerSqlAbstract::CreateLayerTables(const TGIS_Extent &extent, TGIS_ShapeType type,
                                              TGIS_DimensionType dim)
{
  if (IsReadOnly())
    return;
  // Without a name the tables would be "_GEO" and "_FEA", belonging to no layer.
  if (Table().isEmpty())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), QStringLiteral("Layer"), 0);
  Restructure([&] {
    const QString geometry = TableGeometry();
    const QString features = TableFeatures();
    ExecCommand(cmdCreateGeometry, {TableArg(geometry)});
    ExecQuietly(cmdUidIndex, {A::AsName(geometry), TableArg(geometry)});
    if (boxIndexesDeferred)
      boxIndexesPending = true;
    else
      CreateBoxIndexes();
    ExecCommand(cmdCreateFeatures, {TableArg(features)});
    ExecQuietly(cmdUidIndex, {A::AsName(features), TableArg(features)});
    if (UsesRTreeTable())
      ExecQuietly(cmdCreateRTree, {A::AsName(TableIndex())});

    const int32_t code = ShapeTypeCode(type, dim);
    try {
      ExecCommand(cmdInsertMaster, {A::AsValue(Table()), A::AsFloat(extent.XMin), A::AsFloat(extent.XMax),
                                    A::AsFloat(extent.YMin), A::AsFloat(extent.YMax), A::AsNumber(code),
                                    A::AsValue(LayerWKT())});
    } catch (const Exception &) {
      const std::exception_ptr first = std::current_exception();
      try {
        ExecCommand(cmdInsertMasterNoWKT, {A::AsValue(Table()), A::AsFloat(extent.XMin), A::AsFloat(extent.XMax),
                                           A::AsFloat(extent.YMin), A::AsFloat(extent.YMax), A::AsNumber(code)});
        qCWarning(GisLog) << "SQL layer" << Table() << "stored without its coordinate system";
      } catch (const Exception &) {
        // The name has its row already: the unique index refused a second one.
        UpdateLayerInfo(extent, type, DefaultDimension());
        // Where it has none, the insert failed for another reason, which the caller hears of in the
        // words of the first attempt (the second one's are about the values it left out).
        OpenCommand(cmdSelectMaster, {A::AsValue(Table())});
        const bool stored = !oGisDb->sqlQueryEof(0);
        oGisDb->sqlQueryClose(0);
        if (!stored)
          std::rethrow_exception(first);
      }
    }

    if (!hasLogging)
      return;
    const QString log = TableLog();
    try {
      ExecCommand(cmdCreateLog, {A::AsName(log)});
      ExecCommand(cmdLogIndex, {A::AsName(log), A::AsName(log)});
    } catch (const Exception &) {
      // The log of an earlier build stays.
    }
    ExecQuietly(cmdInsertLogMaster, {A::AsValue(Table()), A::AsValue(QStringLiteral("1"))});
    try {
      ExecCommand(cmdLogUpdateGeometry,
                  {A::AsName(geometry), A::AsName(geometry), A::AsLiteral(Table()), A::AsName(log), A::AsName(log)});
      ExecCommand(cmdLogUpdateFeatures,
                  {A::AsName(features), A::AsName(features), A::AsLiteral(Table()), A::AsName(log), A::AsName(log)});
      ExecCommand(cmdLogInsert, {A::AsName(features), A::AsName(features), A::AsLiteral(Table()), A::AsName(log)});
      ExecCommand(cmdLogDelete, {A::AsName(features), A::AsName(features), A::AsLiteral(Table()), A::AsName(log)});
    } catch (const Exception &) {
      // Triggers of an earlier build stay.
    }
  });
}

void TGIS_LayerSqlAbstract::CreateBoxIndexes()
{
  const QString geometry = TableGeometry();
  for (int32_t index = cmdXMinIndex; index <= cmdYMaxIndex; ++index)
    ExecCommand(index, {A::AsName(geometry), TableArg(geometry)});
}

void TGIS_LayerSqlAbstract::DropLayerTables()
{
  if (IsReadOnly())
    return;
  // Only a table that is not there is passed over: any other failure (a full disk) ends the drop,
  // so that nothing is built over tables that stayed, and the caller hears the real cause.
  Restructure([this] {
    ExecUnlessMissing(cmdDropTable, {TableArg(TableGeometry())});
    ExecUnlessMissing(cmdDropTable, {TableArg(TableFeatures())});
    // The R-tree belongs to any layer of an SQLite file outside the mobile version, also when the
    // connector names another dialect (the services name MSSQL for every stored layer they remove).
    if (UsesRTreeTable() || (!mobileVersion && dynamic_cast<TGIS_DbSqlite *>(oGisDb.get())))
      ExecUnlessMissing(cmdDropTable, {A::AsName(TableIndex())});
    ExecUnlessMissing(cmdDeleteMaster, {A::AsValue(Table())});
    if (hasLogging) {
      ExecUnlessMissing(cmdDeleteLogMaster, {A::AsValue(Table())});
      ExecUnlessMissing(cmdDropTable, {A::AsName(TableLog())});
    }
  });
}

void TGIS_LayerSqlAbstract::BuildIndexTable()
{
  if (IsReadOnly() || !UsesRTreeTable())
    return;
  Restructure([this] {
    const QString geometry = TableGeometry();
    const QString index = TableIndex();
    try {
      OpenCommand(cmdTableExists, {A::AsValue(index)});
      const bool exists = !oGisDb->sqlQueryEof(0);
      oGisDb->sqlQueryClose(0);
      if (!exists)
        return;
    } catch (const Exception &) {
      oGisDb->sqlQueryClose(0);
      return;
    }
    // An empty R-tree (a new layer's) is filled in one pass; one with rows takes the missing ones.
    auto *sqlite = dynamic_cast<TGIS_DbSqlite *>(oGisDb.get());
    const QString boxes = FormatSql(QStringLiteral("SELECT %s,%s,%s,%s,%s FROM %s"),
                                    {A::AsName(GetSqlCommand(62)), A::AsName(GetSqlCommand(56)),
                                     A::AsName(GetSqlCommand(57)), A::AsName(GetSqlCommand(58)),
                                     A::AsName(GetSqlCommand(59)), A::AsName(geometry)});
    std::optional<std::vector<TGIS_SqliteRTreeRow>> known;
    known.swap(importedBoxes);
    // The rows an import wrote are the table's when it holds no others.
    if (known && CountRows(geometry) != importedRows)
      known.reset();
    const bool loaded = sqlite && (known ? sqlite->sqlLoadRTree(index, std::move(*known))
                                         : sqlite->sqlLoadRTree(index, boxes));
    if (!loaded)
      ExecQuietly(cmdFillRTree, {A::AsName(index), A::AsName(geometry)});
    try {
      for (int32_t trigger = cmdRTreeDeleteTrigger; trigger <= cmdRTreeUpdateTrigger; ++trigger)
        ExecCommand(trigger, {A::AsName(geometry), A::AsName(geometry), A::AsName(index)});
    } catch (const Exception &) {
      // The index is still filled; the triggers come with the next build.
    }
  });
}

std::int64_t TGIS_LayerSqlAbstract::CountRows(const QString &table)
{
  std::int64_t rows = -1;
  try {
    oGisDb->sqlQueryOpen(FormatSql(QStringLiteral("SELECT COUNT(*) FROM %s"), {TableArg(table)}), 0);
    if (!oGisDb->sqlQueryEof(0))
      rows = oGisDb->sqlQueryGetFieldById(0, 0).AsInt64();
  } catch (const Exception &) {
    rows = -1;
  }
  oGisDb->sqlQueryClose(0);
  return rows;
}

void TGIS_LayerSqlAbstract::UpdateLayerInfo(const TGIS_Extent &extent, TGIS_ShapeType type, TGIS_DimensionType dim)
{
  if (IsReadOnly())
    return;
  oGisDb->sqlQueryClose(0);
  oGisDb->sqlTableClose(0);
  oGisDb->sqlTableClose(1);
  const int32_t code = ShapeTypeCode(type, dim);
  try {
    ExecCommand(cmdUpdateMaster, {A::AsFloat(extent.XMin), A::AsFloat(extent.XMax), A::AsFloat(extent.YMin),
                                  A::AsFloat(extent.YMax), A::AsNumber(code), A::AsValue(LayerWKT()),
                                  A::AsValue(Table())});
    return;
  } catch (const Exception &) {
    // Tried again without the coordinate system (a WKT longer than its column).
  }
  ExecCommand(cmdUpdateMasterNoWKT, {A::AsFloat(extent.XMin), A::AsFloat(extent.XMax), A::AsFloat(extent.YMin),
                                     A::AsFloat(extent.YMax), A::AsNumber(code), A::AsValue(Table())});
  qCWarning(GisLog) << "SQL layer" << Table() << "stored without its coordinate system";
}
