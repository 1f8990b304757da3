// Whole layers into the native SQL layer: building new storage, importing a layer in place of the
// content and merging one into it.
#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"
#include "gis/sources/sqllayer/GisLayerSqlProgress.h"
#include "gis/sources/sqllayer/GisSqlNameMapBefore.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/vector/GisFieldNameMap.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/Exception.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>

namespace {

// Progress of an import is asked after the 2nd, 102nd, 202nd ... source shape, of a merge after
// the 1st, 51st, 101st ...
constexpr std::int32_t SqlImportProgressInterval = 100;
constexpr std::int32_t SqlImportProgressFirst = 2;
constexpr std::int32_t SqlMergeProgressInterval = 50;
constexpr std::int32_t SqlMergeProgressFirst = 1;

// The most R-tree rows an import makes room for before it writes (larger sources grow the list).
constexpr std::int32_t SqlImportBoxesReserved = 1 << 22;

// Runs a step whose failure the building tolerates (the table exists, or is gone).
template <typename TStep> void SqlBuildQuietly(TStep step)
{
  try {
    step();
  } catch (const Exception &) {
  }
}

// Runs every step, also after one failed; the first failure is raised at the end.
void SqlRunEvery(std::initializer_list<std::function<void()>> steps)
{
  std::exception_ptr first;
  for (const auto &step : steps) {
    try {
      step();
    } catch (...) {
      if (!first)
        first = std::current_exception();
    }
  }
  if (first)
    std::rethrow_exception(first);
}

// Whether the attribute table can hold a field of the type.
bool SqlStorableFieldType(TGIS_FieldType type)
{
  switch (type) {
  case gisFieldTypeString:
  case gisFieldTypeNumber:
  case gisFieldTypeFloat:
  case gisFieldTypeBoolean:
  case gisFieldTypeDate: return true;
  default: return false;
  }
}

} // namespace

std::unique_ptr<TGIS_LayerSqlAbstract> TGIS_LayerSqlAbstract::CreateLayerOfKind() const { return nullptr; }

void TGIS_LayerSqlAbstract::BuildStorage(const TGIS_Extent &extent, TGIS_ShapeType type, TGIS_DimensionType dim,
                                         bool replace)
{
  try {
    ReadSqlParameters();
    SqlBuildQuietly([this] { CreateLayerMasterTable(); });
    SqlBuildQuietly([this] { CreateLogMasterTable(); });
    SqlBuildQuietly([this] { CreateStyleTableIfUsed(); });
    // Building over a layer that could not be dropped would fail on its tables with a wrong reason.
    if (replace)
      DropLayerTables();
    CreateLayerTables(extent, type, dim);
  } catch (...) {
    CloseConnection();
    throw;
  }
  CloseConnection();
}

void TGIS_LayerSqlAbstract::Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type,
                                  TGIS_DimensionType dim)
{
  TGIS_LayerVector::Build(path, extent, type, dim);
  if (RefusesWrites())
    return;
  if (path.isEmpty()) {
    // The layer's own parameters describe the storage.
    BuildStorage(extent, type, dim, false);
    return;
  }
  // Another layer of this kind builds the storage the path names, replacing a layer of the same
  // name there; this one keeps its connection.
  std::unique_ptr<TGIS_LayerSqlAbstract> builder = CreateLayerOfKind();
  if (!builder)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERSQLERROR),
                         QStringLiteral("%1; this layer kind builds no storage").arg(path), 0);
  builder->SQLParameters().AddStrings(FSQLParameters);
  builder->SetPath(path);
  builder->SetName(Name());
  builder->SetCS(CS());
  builder->OnPassword = OnPassword;
  builder->SetOnSQLExecute(OnSQLExecute());
  builder->boxIndexesDeferred = boxIndexesDeferred;
  builder->BuildStorage(extent, type, dim, true);
  boxIndexesPending = builder->boxIndexesPending;
}

void TGIS_LayerSqlAbstract::CreatePendingBoxIndexes()
{
  if (!boxIndexesPending)
    return;
  boxIndexesPending = false;
  Restructure([this] { CreateBoxIndexes(); });
}

void TGIS_LayerSqlAbstract::CheckStorableFields(TGIS_LayerVector *source)
{
  for (const auto &field : source->Fields()) {
    if ((field->FileFormat() && !field->IsUID()) || field->Temporary() || field->Deleted())
      continue;
    if (!SqlStorableFieldType(field->FieldType()))
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_WRONGFIELD), field->NewName(), 0);
  }
}

void TGIS_LayerSqlAbstract::ForgetContent()
{
  Items().clear();
  for (T_cursorState &state : CursorStates()) {
    state.curShape = nullptr;
    state.curCandidates.clear();
  }
  for (T_cursorSql &state : cursorSql)
    state.currShape = nullptr;
  ClearFields();
  IsModified = false;
  FIsOpened = false;
}

std::int32_t TGIS_LayerSqlAbstract::WriteSourceShapes(TGIS_LayerVector *source, const TGIS_Extent &extent,
                                                      TGIS_ShapeType type, const QString &scope, bool truncated,
                                                      TGIS_SqlLayerProgress &progress, TGIS_Extent &written,
                                                      bool replaceExtent, TGIS_DimensionType &firstDim)
{
  const std::int32_t sourceLast = source->GetLastUid();
  std::int32_t count = 0;
  for (TGIS_Shape *shape : source->Loop(extent, scope)) {
    const TGIS_ShapeResult candidate = shape->PrepareExportShape(CS(), extent, truncated, true);
    if (candidate && !candidate->IsDeleted() && (type == gisShapeTypeUnknown || candidate->ShapeType() == type)) {
      if (count == 0)
        firstDim = candidate->Dimension();
      written = replaceExtent && count == 0 ? candidate->Extent() : GisExtentUnion(written, candidate->Extent());
      WriteShape(candidate.get(), true);
      ++count;
    }
    if (progress.Aborted(shape->Uid(), sourceLast))
      break;
  }
  return count;
}

std::unique_ptr<TGIS_LayerSqlAbstract> TGIS_LayerSqlAbstract::HoldImportTransaction()
{
  std::unique_ptr<TGIS_LayerSqlAbstract> holder = CreateLayerOfKind();
  if (!holder)
    return nullptr;
  holder->SQLParameters().AddStrings(FSQLParameters);
  holder->SetPath(Path());
  holder->SetName(Name());
  holder->OnPassword = OnPassword;
  holder->SetOnSQLExecute(OnSQLExecute());
  try {
    holder->ReadSqlParameters();
  } catch (const Exception &) {
    // No storage yet (the import builds it): there is no old content to keep.
    SqlBuildQuietly([&holder] { holder->CloseConnection(); });
    return nullptr;
  }
  bool started = false;
  try {
    started = holder->oGisDb->sqlTransactBulkStart();
  } catch (...) {
    SqlBuildQuietly([&holder] { holder->CloseConnection(); });
    throw;
  }
  if (!started) {
    holder->CloseConnection();
    return nullptr;
  }
  return holder;
}

void TGIS_LayerSqlAbstract::ReleaseImportTransaction(std::unique_ptr<TGIS_LayerSqlAbstract> &holder, bool commit)
{
  if (!holder)
    return;
  const std::unique_ptr<TGIS_LayerSqlAbstract> ending = std::move(holder);
  SqlBuildQuietly([this] { CloseConnection(); });
  const auto rollback = [&ending] {
    SqlBuildQuietly([&ending] { ending->oGisDb->sqlTransactRollback(); });
    SqlBuildQuietly([&ending] { ending->CloseConnection(); });
  };
  if (!commit) {
    rollback();
    return;
  }
  try {
    ending->oGisDb->sqlTransactBulkCommit();
  } catch (...) {
    rollback();
    throw;
  }
  SqlBuildQuietly([&ending] { ending->CloseConnection(); });
}

void TGIS_LayerSqlAbstract::ReopenQuietly(const QString &view)
{
  try {
    CloseConnection();
    ForgetContent();
    FViewFeatures = view;
    Open();
  } catch (const Exception &) {
    // A layer that could not read its storage again stays closed rather than show a part of it.
    SqlBuildQuietly([this] { CloseConnection(); });
    ForgetContent();
  }
  FViewFeatures = view;
}

void TGIS_LayerSqlAbstract::ImportLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type,
                                        const QString &scope, bool truncated)
{
  if (!layer || RefusesWrites())
    return;
  // Nothing is destroyed for a source whose fields the table cannot hold.
  CheckStorableFields(layer);
  const QString savedView = FViewFeatures;
  // Where the engine has a transaction, the old content goes only with the commit of the new:
  // a failure or a stop before it leaves the layer as it was, on disk and (reopened) in memory.
  std::unique_ptr<TGIS_LayerSqlAbstract> holder = HoldImportTransaction();
  const bool held = holder != nullptr;
  // The name map of the held import names the old table's columns and the new ones until the
  // commit, and the new ones alone after it: a process stopped dead anywhere leaves either table
  // with the user names of its fields. A lost transaction puts the old map back.
  const bool switchesMap = held && !GisIsSqlLayerConfig(Path());
  std::optional<TGIS_SqlNameMapBefore> mapBefore;
  const auto giveUp = [&] {
    importSwitchesNameMap = false;
    if (!held) {
      FViewFeatures = savedView;
      return;
    }
    // Also after a commit that failed (the holder is gone then): the layer reads the old content.
    ReleaseImportTransaction(holder, false);
    if (mapBefore)
      mapBefore->Restore();
    ReopenQuietly(savedView);
  };
  TGIS_Extent written = layer->Extent();
  SetExtent(written);
  TGIS_SqlLayerProgress progress(*layer, Name(), SqlImportProgressInterval, SqlImportProgressFirst);
  FViewFeatures.clear();
  try {
    // Storage still to be made (a connector file that the build creates) has nothing to drop; a
    // drop that fails otherwise ends the import, which must not build over what it could not remove.
    bool connected = false;
    SqlBuildQuietly([&] {
      CloseConnection();
      ReadSqlParameters();
      connected = true;
    });
    if (connected)
      DropLayerTables();
    SqlBuildQuietly([this] { CloseConnection(); });

    // The tables are new: their box indexes are made once the rows are in.
    boxIndexesDeferred = true;
    boxIndexesPending = false;
    try {
      Build(Path(), TGIS_Extent{0, 0, 0, 0}, type, layer->DefaultDimension());
    } catch (...) {
      boxIndexesDeferred = false;
      throw;
    }
    boxIndexesDeferred = false;
    SetSupportedDimensions(layer->SupportedDimensions());
    ReadSqlParameters();
    ClearFields();
    ImportStructure(layer);
    PrepareExportFieldNames(GetMaxNameLength(), false, false);
    importSwitchesNameMap = switchesMap;
    UpdateFeaturesStructure(this);
    importSwitchesNameMap = false;
    if (switchesMap) {
      mapBefore.emplace(GetPathFLD());
      GisSwitchFieldNameMap(*this, true);
    } else if (!mapWrittenWithColumns) {
      ExportStructureToFLD();
    }
  } catch (...) {
    // Tables made without their box indexes get them all the same.
    SqlBuildQuietly([this] { CreatePendingBoxIndexes(); });
    giveUp();
    throw;
  }
  TGIS_DimensionType firstDim = layer->DefaultDimension();
  std::int32_t count = 0;
  // Finishing runs also after a failed write: what was written stays where no transaction holds
  // the import, described by the master row. The R-tree is filled inside the import's transaction,
  // so that one commit writes it with the rows.
  const auto finish = [&] {
    SqlRunEvery({[this] { CreatePendingBoxIndexes(); },
                 [&] { UpdateLayerInfo(written, type, count > 0 ? firstDim : layer->DefaultDimension()); },
                 [&] { WriteStyleIfUsed(layer); }, [this] { BuildIndexTable(); }, [this] { EndGlobalUpdate(); },
                 [this] { EndBatch(); }, [this] { EnableLoggingInternal(); }});
    IsModified = false;
    importedBoxes.reset();
  };
  try {
    DisableLoggingInternal();
    BeginGlobalUpdate();
    BeginBatch();
    importedRows = 0;
    if (UsesRTreeTable()) {
      importedBoxes.emplace();
      // Room for a row of every source shape at once: growing by steps would copy the boxes and
      // touch fresh memory at every step.
      importedBoxes->reserve(std::size_t(std::clamp(layer->GetLastUid(), 0, SqlImportBoxesReserved)));
    }
    count = WriteSourceShapes(layer, extent, type, scope, truncated, progress, written, true, firstDim);
  } catch (...) {
    // The write's failure is the one the caller hears of; the R-tree reads the rows that stayed.
    importedBoxes.reset();
    SqlBuildQuietly(finish);
    giveUp();
    throw;
  }
  // A stopped import is no failure. Where a transaction holds it, the old content stays as it was;
  // elsewhere the old tables are gone already and what was written until then replaces them.
  if (progress.Stopped() && held) {
    importedBoxes.reset();
    SqlBuildQuietly(finish);
    giveUp();
    return;
  }
  try {
    finish();
    ReleaseImportTransaction(holder, true);
  } catch (...) {
    giveUp();
    throw;
  }
  // The map written before the commit names the new columns already: one that keeps the old
  // columns' names too for want of a switch is still read right.
  if (switchesMap)
    SqlBuildQuietly([this] { GisSwitchFieldNameMap(*this, false); });
  // Reopened on the new content.
  ReopenQuietly(savedView);
}

void TGIS_LayerSqlAbstract::MergeLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type,
                                       const QString &scope, bool truncated, bool restrict)
{
  if (!layer || RefusesWrites())
    return;
  const QString savedView = FViewFeatures;
  CloseConnection();
  ReadSqlParameters();
  TGIS_Extent written = Extent();
  const bool replaceExtent = GisIsWholeWorldExtent(written) || GisIsNoExtent(written);
  TGIS_SqlLayerProgress progress(*layer, Name(), SqlMergeProgressInterval, SqlMergeProgressFirst);
  FViewFeatures.clear();
  const std::int32_t limit = GetMaxNameLength();
  try {
    PrepareExportFieldNames(limit, false, false);
    layer->PrepareExportFieldNames(limit, layer != this);
    MergeStructure(layer, restrict);
    PrepareExportFieldNames(limit, false, false);
    UpdateFeaturesStructure(this);
  } catch (...) {
    FViewFeatures = savedView;
    throw;
  }
  BeginGlobalUpdate();
  // A merge without a type filter keeps the layer's own type in its master row.
  const TGIS_ShapeType storedType = type == gisShapeTypeUnknown ? DefaultShapeType() : type;
  const auto finish = [&] {
    SqlRunEvery({[&] { UpdateLayerInfo(written, storedType, DefaultDimension()); }, [this] { EndGlobalUpdate(); }});
    IsModified = false;
    FViewFeatures = savedView;
  };
  try {
    TGIS_DimensionType firstDim = DefaultDimension();
    WriteSourceShapes(layer, extent, type, scope, truncated, progress, written, replaceExtent, firstDim);
  } catch (...) {
    SqlBuildQuietly(finish);
    FViewFeatures = savedView;
    throw;
  }
  SetExtent(written);
  finish();
}
