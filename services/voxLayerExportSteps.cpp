// Steps shared by the layer exports into files and into the SQL store.

#include "services/voxLayerExportSteps.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisShapeTypes.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Dialogs.h"
#include "services/GisLayerAbstractHelper.h"
#include "services/GisLayerProjectHelper.h"
#include "services/GisViewerHelper.h"
#include "services/voxLayerKinds.h"

#include <QFileInfo>

namespace {

// A layer without a viewer reads as inactive, so joining an active viewer during the export counts
// as a change just as a switch of the viewer's own state does.
bool exportViewerActive(const TGIS_LayerAbstract &ALayer)
{
  const TGIS_Viewer *viewer = ALayer.Viewer();
  return viewer && TGIS_ViewerHelper::voxActive(*viewer);
}

} // namespace

// Keeps a reference to the layer and copies of its two states. The layer must outlive this object,
// and the object must be built before the export's first step, or Apply compares with a state
// already changed.
TvoxLayerExportCancelCheck::TvoxLayerExportCancelCheck(const TGIS_LayerAbstract &ALayer)
    : FLayer(ALayer), FActive(exportViewerActive(ALayer)), FMustSave(ALayer.MustSave())
{
}

int TvoxLayerExportCancelCheck::Apply(int AResult) const
{
  // Both states are read again here and compared with the stored copies. If MustSave was true at
  // the start and is false now, mrCancel comes back as mrNo; with both unchanged it stays
  // mrCancel. Other results pass through untouched.
  if (AResult == mrCancel && (exportViewerActive(FLayer) != FActive || FLayer.MustSave() != FMustSave))
    return mrNo;
  return AResult;
}

bool voxConfirmLayerOverwrite(const QString &AName)
{
  const QString question = QStringLiteral("Layer '") + AName + QStringLiteral("' exist. Overwrite it?");
  return voxAppHelper().MessageDlg(question, mtConfirmation, TMsgDlgButtons(mbYes) | mbNo, 0, mbNo) == mrYes;
}

void voxCheckExportTarget(const TGIS_LayerAbstract &ALayer, const QString &APath)
{
  // Expanded once, so that the folder tests, the write test and the comparison with the layer's
  // own path all work on the same full form.
  const QString path = GisExpandFileName(APath);
  if (GisDirectoryExistsSafe(path))
    throw Exception(QStringLiteral("'%1' is a folder").arg(path));
  const QString folder = GisExtractFilePath(path);
  if (!GisDirectoryExistsSafe(folder))
    throw Exception(QStringLiteral("The folder '%1' does not exist").arg(folder));
  if (!GisCanWriteFile(path))
    throw Exception(QStringLiteral("'%1' cannot be written").arg(path));
  // Only a file-based layer has a path that can be compared as a file name. Letter case is
  // ignored, so "Roads.shp" and "roads.shp" in one folder count as the same file.
  if (TGIS_LayerAbstractHelper::voxIsFileBased(ALayer) &&
      QString::compare(GisExpandFileName(ALayer.Path()), path, Qt::CaseInsensitive) == 0)
    throw Exception(QStringLiteral("'%1' is the layer's own file").arg(path));
}

void voxExportLayerIntoFile(TGIS_LayerAbstract &ALayer, const QString &AName, const QString &APath)
{
  // Comes before SaveAll, so a refused target leaves the layer's pending changes unsaved.
  voxCheckExportTarget(ALayer, APath);
  // From here on the layer itself may have changed, even when a later step raises.
  ALayer.SaveAll();
  // The target is owned here and is freed on every way out, exceptions included.
  const std::unique_ptr<TGIS_LayerAbstract> target = CreateLayerForPath(AName, APath);
  if (!target)
    throw Exception(QStringLiteral("No layer kind writes '%1'").arg(GisExtractFileName(APath)));
  target->SetCS(ALayer.CS());
  // The kind test is a dynamic_cast, which makes the static_cast of the source below valid. The
  // target's kind follows from its path, so it is tested separately.
  if (TGIS_LayerAbstractHelper::voxIsProjectLayer(ALayer)) {
    auto *project = dynamic_cast<TGIS_LayerProject *>(target.get());
    if (!project)
      throw Exception(QStringLiteral("'%1' is not a project file").arg(GisExtractFileName(APath)));
    TGIS_LayerProjectHelper::voxImportLayer(*project, static_cast<TGIS_LayerProject *>(&ALayer));
  } else if (TGIS_LayerAbstractHelper::voxIsVectorLayer(ALayer)) {
    voxExportVectorLayer(static_cast<TGIS_LayerVector &>(ALayer), *target);
  } else {
    // Takes every layer that is neither a project nor a vector layer, not just those
    // voxIsPixelLayer accepts.
    TGIS_LayerAbstractHelper::ExportPixelLayer(ALayer, target.get(),
                                               TGIS_LayerAbstractHelper::voxProjectedExtent(ALayer), voxExportDpi);
  }
}

void voxExportVectorLayer(TGIS_LayerVector &ALayer, TGIS_LayerAbstract &ATarget)
{
  // The caller may pass any layer kind, for instance a raster one made for the path, so the cast
  // is checked before anything is set on the target.
  auto *target = dynamic_cast<TGIS_LayerVector *>(&ATarget);
  if (!target)
    throw Exception(QStringLiteral("The target takes no vector layer"));
  target->SetSupportedShapes(ALayer.SupportedShapes());
  target->SetSupportedDimensions(ALayer.SupportedDimensions());
  // The whole layer, with no extent test: the layer's extent (a shapefile's header box, projected)
  // may leave records out, and no clipping asks for a narrower one.
  ALayer.ExportLayer(target, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
}
