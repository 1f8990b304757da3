#include "gis/storage/GisLayerSHP.h"

#include "gis/core/GisException.h"
#include "gis/core/GisFileWriteError.h"
#include "gis/core/GisGlobalOptions.h"
#include "platform/rtl/StringList.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/storage/GisCpgNames.h"
#include "gis/storage/GisFileSHP.h"
#include "gis/storage/GisShapeTypeCodes.h"
#include "gis/storage/GisShapefileSwap.h"
#include "gis/storage/GisShapefileTextWidths.h"
#include "gis/storage/GisShapefileWriter.h"
#include "gis/vector/GisExportSearchExtent.h"
#include "gis/vector/GisRTree.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Format.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/FileAccess.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

// Writing shapefiles: an empty one (Build), a whole layer (ImportLayer, SaveData), a layer added to
// the shapes there (MergeLayer) and shapes streamed one by one (direct write). New files are always
// written completely under temporary names and swapped in (GisShapefileSwap.h), so the old files
// stay whole until the new ones are.

namespace {

// Progress is reported at the 2nd, 102nd, 202nd ... shape.
constexpr std::int32_t ShpWriteProgressInterval = 100;

// The busy state of a viewer and the source's busy handler over one export; restores the source's
// scope however the export ends.
class ShpExportProgress
{
public:
  ShpExportProgress(TGIS_LayerVector &target, TGIS_LayerVector &source, bool clearScope)
      : FSource(source), FScope(source.Scope())
  {
    if (TGIS_Viewer *viewer = source.Viewer()) {
      viewer->BusyPrepare(viewer, Format(GisLocalizedText(GIS_RS_BUSY_SAVE), {target.Name()}));
      FBusy = true;
    }
    if (clearScope)
      source.SetScope(QString());
  }
  ~ShpExportProgress()
  {
    FSource.SetScope(FScope);
    if (FBusy)
      FSource.Viewer()->BusyRelease(FSource.Viewer());
  }
  ShpExportProgress(const ShpExportProgress &) = delete;
  ShpExportProgress &operator=(const ShpExportProgress &) = delete;

  // Counts one shape; at every hundredth whether the user or the source's handler asks to stop.
  bool Aborted(std::int32_t uid, std::int32_t end)
  {
    if (++FCount % ShpWriteProgressInterval != 2)
      return false;
    bool abort = false;
    if (FBusy)
      FSource.Viewer()->BusyShake(FSource.Viewer(), uid, end, abort);
    if (FSource.OnBusy)
      FSource.OnBusy(nullptr, uid, end, abort);
    return abort;
  }

private:
  TGIS_LayerVector &FSource;
  QString FScope;
  bool FBusy = false;
  std::int32_t FCount = 0;
};

// The R-tree of an export, built at the temporary name of the layer's index file beside the
// shapefile's temporary files; removed unless kept.
class ShpTemporaryRTree
{
public:
  explicit ShpTemporaryRTree(const QString &indexPath) : FPath(GisTildeTmpFileName(indexPath))
  {
    QFile::remove(FPath); // a stale one of an earlier crash would be opened, not started afresh
    FIndex = std::make_unique<TGIS_RTree>(FPath);
  }
  ~ShpTemporaryRTree()
  {
    if (FKept)
      return;
    FIndex.reset();
    QFile::remove(FPath);
  }
  ShpTemporaryRTree(const ShpTemporaryRTree &) = delete;
  ShpTemporaryRTree &operator=(const ShpTemporaryRTree &) = delete;

  void Insert(const TGIS_Extent &box, std::int32_t recordNumber) { FIndex->Insert(box, recordNumber); }
  // Commits and closes the index, which the swap then puts in place; a failure, also one only the
  // close reports, raises and the index goes.
  void Keep()
  {
    FIndex->Commit(true);
    FIndex->Finish();
    FIndex.reset();
    FKept = true;
  }

private:
  QString FPath;
  std::unique_ptr<TGIS_RTree> FIndex;
  bool FKept = false;
};

[[noreturn]] void RaiseShpNotSavable(const QString &path)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERSAVERROR), path, 0);
}

void WarnLeftOutShapes(const QString &path, std::int32_t count, TGIS_ShapeType kind)
{
  if (count > 0)
    qCWarning(GisLog).noquote() << QStringLiteral("\"%1\": %2 shapes were left out: not of the file's kind (type code %3), "
                                                  "empty or with coordinates that are not numbers")
                                       .arg(path)
                                       .arg(count)
                                       .arg(TGIS_FileSHPInternal::ShapeTypeToInt(kind, gisDimensionXY));
}

} // namespace

QString TGIS_LayerSHP::sideFileName(const QString &path) const
{
  // The side files of a shapefile there are rewritten under the names they have, whatever their
  // letter case (sets written as CITIES.SHP, CITIES.SHX, CITIES.DBF), so that a save leaves no
  // second set beside them; a new shapefile's are its own, beside any named in another case.
  return QFileInfo(GisExpandFileName(Path())).isFile() ? GisLocateFile(path) : GisExpandFileName(path);
}

QStringList TGIS_LayerSHP::rewrittenFileNames() const
{
  return {GisExpandFileName(Path()), sideFileName(GetPathSHX()), sideFileName(GetPathDBF())};
}

void TGIS_LayerSHP::prepareShpExportNames()
{
  const bool safe = GisGlobalOptions().Values(QStringLiteral("TGIS_LayerSHP.SafeFieldName")) != u"0";
  PrepareExportFieldNames(safe ? 10 : 11);
}

std::unique_ptr<TGIS_ShapefileWriter> TGIS_LayerSHP::newTemporaryWriter(TGIS_ShapeType kind, TGIS_DimensionType dim)
{
  const QStringList names = rewrittenFileNames();
  return std::make_unique<TGIS_ShapefileWriter>(
      *this, GisTildeTmpFileName(names[0]), GisTildeTmpFileName(names[1]), GisTildeTmpFileName(names[2]), kind, dim,
      OnRead, OnWrite);
}

QStringList TGIS_LayerSHP::writeTemporarySideFiles(const TGIS_CSCoordinateSystem *shapesSystem)
{
  QStringList written;
  // A layer of an unknown system keeps the shapes in the system they come in.
  const TGIS_CSCoordinateSystem *cs = CS() && CS()->EPSG() != 0 ? CS() : shapesSystem;
  // The .prj a peer wrote stays byte for byte while the layer keeps the system read from it: it
  // may say more than this system's own text would, or say it the way other readers need.
  const QString prj = sideFileName(GetPathPRJ());
  const bool prjKept = cs && cs == CS() && !prjSystemWKT.isEmpty() && cs->FullWKT() == prjSystemWKT &&
                       GisFileExists(prj);
  if (cs && cs->EPSG() != 0 && !prjKept) {
    cs->SaveAsWKTFile(GisTildeTmpFileName(prj), prj);
    written << prj;
  }
  if (const QString name = GisCodePageToCpgName(CodePage()); !name.isEmpty()) {
    const QString cpg = sideFileName(GetPathCPG());
    const TAtomicFileWrite result = WriteFileAtomically(GisTildeTmpFileName(cpg), name.toLatin1());
    if (!result)
      GisRaiseFileWriteError(cpg, result.ErrorText, std::int32_t(result.Error));
    written << cpg;
  }
  return written;
}

void TGIS_LayerSHP::commitWrittenFiles(const TGIS_CSCoordinateSystem *shapesSystem, bool withRTree)
{
  try {
    QStringList names = rewrittenFileNames() + writeTemporarySideFiles(shapesSystem);
    if (withRTree)
      names << rtreeFileName();
    GisSwapInTemporaryFiles(GisExpandFileName(Path()), names);
  } catch (...) {
    GisRemoveTemporaryFiles(swappedFileNames());
    throw;
  }
}

void TGIS_LayerSHP::settleInterruptedSwap()
{
  GisCompleteInterruptedSwap(GisExpandFileName(Path()), swappedFileNames());
  GisRemoveTemporaryFiles(swappedFileNames());
}

void TGIS_LayerSHP::checkSavable(bool checkBackups) const
{
  const QStringList names = rewrittenFileNames();
  for (const QString &name : names)
    if (!GisCanSaveFiles(name, true, checkBackups, true))
      RaiseShpNotSavable(Path());
  const QString rtree = rtreeFileName();
  if (!rtree.isEmpty() && !GisCanSaveFiles(rtree, false, checkBackups, true))
    RaiseShpNotSavable(Path());
  // Another writer at work on these files, or on their temporary names (a save of the same layer
  // elsewhere), holds the writers' lock: its files and ours would be mixed.
  for (const QString &name : names)
    if (FileHeldByOtherWriter(name) || FileHeldByOtherWriter(GisTildeTmpFileName(name)))
      RaiseShpNotSavable(Path());
  if (!rtree.isEmpty() && FileHeldByOtherWriter(GisTildeTmpFileName(rtree)))
    RaiseShpNotSavable(Path());
}

QString TGIS_LayerSHP::rtreeFileName() const
{
  const QString path = GetPathRTree();
  return path.isEmpty() ? QString() : GisExpandFileName(path);
}

QStringList TGIS_LayerSHP::swappedFileNames() const
{
  QStringList names = rewrittenFileNames();
  names << sideFileName(GetPathPRJ()) << sideFileName(GetPathCPG());
  if (const QString rtree = rtreeFileName(); !rtree.isEmpty())
    names << rtree;
  return names;
}

void TGIS_LayerSHP::Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type,
                          TGIS_DimensionType dim)
{
  TGIS_LayerVector::Build(path, extent, type, dim);
  prepareShpExportNames();
  // Only a file of exactly these names is in the way: one whose name differs in case is another.
  for (const QString &existing : {GisFileNameToWrite(Path()), GisFileNameToWrite(GetPathDBF())})
    if (QFileInfo(existing).isFile())
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEEXIST), existing, 0);
  checkSavable(false);
  settleInterruptedSwap();
  const TGIS_DimensionType fileDim = (dim == gisDimensionUnset || dim == gisDimensionUnknown) ? gisDimensionXY : dim;
  std::unique_ptr<TGIS_ShapefileWriter> writer = newTemporaryWriter(type, fileDim);
  writer->Finish(GisExtentTo3D(extent));
  commitWrittenFiles(nullptr, false);
}

void TGIS_LayerSHP::InitializeDirectWrite(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type,
                                          TGIS_DimensionType dim)
{
  // The vector layer's own steps, without its Build, which here would create the files.
  TGIS_LayerVector::Build(path, extent, type, dim);
  SetDefaultShapeType(type);
  checkSavable(false);
  settleInterruptedSwap();
  prepareShpExportNames();
  directWriter.reset();
  directWriter = newTemporaryWriter(type, dim == gisDimensionUnknown ? gisDimensionUnset : dim);
  directExtent = extent;
}

void TGIS_LayerSHP::WriteShapeDirect(TGIS_Shape *shape)
{
  if (!directWriter)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BAD_CALL), QStringLiteral("WriteShapeDirect"), 0);
  if (!shape)
    return;
  if (directWriter->Write(*shape, *shape) != TGIS_ShapefileWriter::TSkip::None)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_WRONGSHAPE), Path(), 0);
}

void TGIS_LayerSHP::FinalizeDirectWrite()
{
  if (!directWriter)
    return;
  std::unique_ptr<TGIS_ShapefileWriter> writer = std::move(directWriter);
  writer->Finish(GisExtentTo3D(directExtent));
  writer.reset();
  closeFiles();
  commitWrittenFiles(nullptr, false);
}

void TGIS_LayerSHP::ImportLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type,
                                const QString &scope, bool truncated)
{
  if (!layer)
    return;
  checkSavable(true);
  settleInterruptedSwap();
  ImportStructure(layer);
  prepareShpExportNames();
  const bool ownFiles = GisExpandFileName(layer->Path()).compare(GisExpandFileName(Path()), Qt::CaseInsensitive) == 0;
  const std::int32_t oldHeaderType = (ownFiles && shapeFile) ? shapeFile->ShapeType : 0;
  const TGIS_Extent searchExtent = ownFiles ? GisWholeWorldExtent() : GisExportSearchExtent(*layer, extent);
  // Texts of another code page take more bytes in UTF-8 than the fields they filled give them.
  if (!ownFiles && CodePage() == GisUtf8CodePage && layer->CodePage() != GisUtf8CodePage)
    GisWidenTextFieldsForUtf8(*this, *layer, searchExtent, scope);

  std::unique_ptr<TGIS_ShapefileWriter> writer = newTemporaryWriter(type, gisDimensionUnset);
  // A source searched through an R-tree gets its copy searched through one too.
  std::unique_ptr<ShpTemporaryRTree> rtree;
  if (layer->UseRTree() && !rtreeFileName().isEmpty())
    rtree = std::make_unique<ShpTemporaryRTree>(rtreeFileName());
  {
    ShpExportProgress progress(*this, *layer, ownFiles);
    const std::int32_t end = layer->GetLastUid();
    for (TGIS_Shape *shape : layer->Loop(searchExtent, ownFiles ? QString() : scope)) {
      const std::int32_t uid = shape->Uid();
      if (!shape->IsDeleted()) {
        const TGIS_ShapeResult candidate = shape->PrepareExportShape(CS(), extent, truncated, true);
        if (candidate && !candidate->IsDeleted() &&
            writer->Write(*candidate, *shape) == TGIS_ShapefileWriter::TSkip::None && rtree && !candidate->IsEmpty())
          rtree->Insert(candidate->GetExtent(), writer->Written());
      }
      if (progress.Aborted(uid, end))
        return; // the writer and the index remove their temporary files; the layer stays as it was
    }
  }
  if (writer->WrittenWithGeometry() == 0 && oldHeaderType != 0) {
    // No geometry written over an existing file: its kind and dimension stay.
    const TGIS_ShapeTypeCode code = GisShapeTypeFromCode(oldHeaderType);
    writer->TakeKind(code.Kind, code.Dimension);
  } else if (writer->WrittenWithGeometry() == 0) {
    writer->TakeKind(type != gisShapeTypeUnknown ? type : layer->DefaultShapeType(), layer->DefaultDimension());
  }
  WarnLeftOutShapes(Path(), writer->LeftOut(), writer->Kind());
  writer->Finish(writer->WrittenWithGeometry() == 0 && shapeFile ? shapeFile->ReadExtent() : GisNoExtent3D());
  writer.reset();
  // Committed after the main file is complete, the index is not older than it, so opening trusts it.
  if (rtree)
    rtree->Keep();
  finishRewrite(layer->CS(), rtree != nullptr);
}

void TGIS_LayerSHP::finishRewrite(const TGIS_CSCoordinateSystem *shapesSystem, bool withRTree)
{
  // The layer keeps reading its open files while the new ones are renamed over their names: on a
  // failure it still reads the old files, with its edits and fields as they were.
  commitWrittenFiles(shapesSystem, withRTree);
  // The new files are in place: whatever fails from here is logged, and the layer follows the
  // disk, its edits (numbered after the old records) gone. Its own index describes the old files;
  // opening the new ones takes the new index.
  closeFiles();
  SetUseRTree(false);
  RevertAll();
  IsModified = false;
  FIsOpened = false;
  // New files that cannot be read back are no successful save: the failure is raised once the
  // viewer knows the layer changed.
  std::exception_ptr reopenFailure;
  try {
    Open();
  } catch (const Exception &e) {
    qCWarning(GisLog).noquote() << QStringLiteral("\"%1\": saved, but the new files could not be opened again: %2")
                                       .arg(Path(), e.Message());
    reopenFailure = std::current_exception();
  }
  if (TGIS_Viewer *viewer = Viewer())
    viewer->InvalidateExtent(ProjectedExtent());
  if (reopenFailure)
    std::rethrow_exception(reopenFailure);
}

void TGIS_LayerSHP::SaveData()
{
  TGIS_LayerVector::SaveData();
  if (MustSave())
    ImportLayer(this, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
}

void TGIS_LayerSHP::MergeLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type,
                               const QString &scope, bool truncated, bool restrict)
{
  if (!layer)
    return;
  SaveData();
  checkSavable(true);
  settleInterruptedSwap();
  MergeStructure(layer, restrict);
  prepareShpExportNames();

  // The files are rewritten whole at their temporary names, the shapes there first: an abort or a
  // crash leaves the three old files as they were, never some appended and some not.
  TGIS_ShapeType kind = type;
  TGIS_DimensionType dim = gisDimensionUnset;
  if (shapeFile) {
    const TGIS_ShapeTypeCode code = GisShapeTypeFromCode(shapeFile->ShapeType);
    if (code.Kind != gisShapeTypeUnknown) {
      kind = code.Kind;
      dim = code.Dimension;
    }
  }
  std::unique_ptr<TGIS_ShapefileWriter> writer = newTemporaryWriter(kind, dim);
  for (TGIS_Shape *shape : Loop(GisWholeWorldExtent(), QString()))
    if (!shape->IsDeleted())
      writer->Write(*shape, *shape);
  const std::int32_t ownLeftOut = writer->LeftOut();
  {
    ShpExportProgress progress(*this, *layer, false);
    if (layer->OnBusy) {
      bool ignored = false;
      layer->OnBusy(nullptr, -1, -1, ignored);
    }
    const std::int32_t end = layer->GetLastUid();
    const TGIS_Extent searchExtent = GisExportSearchExtent(*layer, extent);
    for (TGIS_Shape *shape : layer->Loop(searchExtent, scope)) {
      const std::int32_t uid = shape->Uid();
      const TGIS_ShapeResult candidate = shape->PrepareExportShape(CS(), extent, truncated, true);
      if (candidate && !candidate->IsDeleted())
        writer->Write(*candidate, *shape);
      if (progress.Aborted(uid, end))
        break; // what was merged so far is kept
    }
    if (layer->OnBusy) {
      bool ignored = false;
      layer->OnBusy(nullptr, -1, -1, ignored);
    }
  }
  WarnLeftOutShapes(Path(), writer->LeftOut() - ownLeftOut, writer->Kind());
  writer->Finish(shapeFile ? shapeFile->ReadExtent() : GisNoExtent3D());
  writer.reset();
  finishRewrite(CS(), false);
}
