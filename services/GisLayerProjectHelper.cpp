// The project layer's project text and the file operations of a project layer kept in a file.

#include "services/GisLayerProjectHelper.h"

#include "app/voxAppHelper.h"
#include "app/voxFilesAndFolders.h"
#include "gis/core/GisFileCopy.h"
#include "gis/core/GisFileReplacement.h"
#include "gis/core/GisIniFile.h"
#include "gis/core/GisReadOnlyFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/security/SecretMasking.h"
#include "services/GisIniHelper.h"
#include "services/GisIniProjectHelper.h"
#include "services/GisLayerAbstractHelper.h"
#include "services/GisViewerHelper.h"
#include "services/voxLayerKinds.h"

#include <QDir>
#include <QFile>

namespace TGIS_LayerProjectHelper {

namespace {

// Clears the own project INI's must-save flag again, when it was clear, however the work ends.
class TMustSaveKeeper
{
public:
  // The flag is read here, so the object has to exist before the work that may set it. With a null
  // INI the destructor does nothing.
  explicit TMustSaveKeeper(TGIS_IniProject *AIni) : ini(AIni), wasSet(AIni && AIni->MustSave()) {}
  ~TMustSaveKeeper()
  {
    if (ini && !wasSet)
      ini->ClearSave();
  }
  TMustSaveKeeper(const TMustSaveKeeper &) = delete;
  TMustSaveKeeper &operator=(const TMustSaveKeeper &) = delete;

private:
  TGIS_IniProject *ini;
  bool wasSet;
};

bool keptInProjectFile(const TGIS_LayerProject &ALayer)
{
  return TGIS_LayerAbstractHelper::voxIsProjectWithFileBasedConnector(ALayer);
}

} // namespace

TGIS_IniProject *voxProjectFile(const TGIS_LayerProject &ALayer)
{
  return ALayer.ProjectFile();
}

bool voxHasProjectFile(const TGIS_LayerProject &ALayer)
{
  return voxProjectFile(ALayer) != nullptr;
}

QString voxProjectAsString(TGIS_LayerProject &ALayer, bool ARelativePath)
{
  if (!ALayer.Active())
    return QString();
  // Named after the layer's file so that relative paths are taken from its folder; the text
  // starts empty whatever that file holds.
  TGIS_IniProject fresh(nullptr, ALayer.Path());
  fresh.IniObj()->Clear();
  fresh.SetUseRelativePath(ARelativePath);
  {
    // The inner block ends the keeper's life before the text is returned; it guards the layer's
    // own INI, not the fresh one being written.
    const TMustSaveKeeper keeper(voxHasProjectFile(ALayer) ? voxProjectFile(ALayer) : nullptr);
    voxSaveProjectAsEx(ALayer, fresh, ALayer.Path(), ARelativePath);
  }
  return TGIS_IniHelper::voxAsString(fresh);
}

void voxSaveProjectAsEx(TGIS_LayerProject &ALayer, TGIS_IniProject &ATarget, const QString & /*APath*/,
                        bool ARelativePath)
{
  // Without an own project INI the target keeps the lines it came with; voxProjectAsString passes
  // an emptied one.
  if (voxHasProjectFile(ALayer)) {
    TStringList lines;
    voxProjectFile(ALayer)->IniObj()->GetStrings(lines);
    ATarget.IniObj()->SetStrings(lines);
  }
  ATarget.SetUseRelativePath(ARelativePath);
  TGIS_IniProjectHelper::voxBuildProject(ATarget, &ALayer, ARelativePath);
  TGIS_LayerAbstractHelper::voxWriteConfigEx(ALayer, &ATarget);
  for (const auto &member : ALayer.Items())
    if (member)
      TGIS_LayerAbstractHelper::voxWriteConfigEx(*member, &ATarget);
}

void voxCopyLayerFormattingFrom(TGIS_LayerProject &ALayer, TGIS_Viewer *ASourceViewer)
{
  if (!ASourceViewer)
    return;
  TGIS_LayerAbstractHelper::voxReadConfigEx(ALayer, TGIS_ViewerHelper::voxSaveFormattingToString(*ASourceViewer));
}

bool voxCopyAllFiles(TGIS_LayerProject &ALayer, const QString &APath, QString *AReason)
{
  if (!keptInProjectFile(ALayer))
    return false;
  const QString target = ExpandFileNameOrUNC(APath);
  const QString folder = GisExtractFilePath(target);
  // A path that ends in a separator equals its own folder part and names no file. The second test
  // ignores letter case and keeps the layer's file from being replaced by itself. These early
  // refusals leave AReason untouched.
  if (SameText(target, folder) || SameText(target, ExpandFileNameOrUNC(ALayer.Path())))
    return false;
  if (!QDir(folder).exists())
    QDir().mkpath(folder);
  if (!QDir(folder).exists())
    return false;
  const QString source = ALayer.Path();
  if (!QFile::exists(source))
    return false;
  // Written beside the old file and switched in over it: a failure leaves the old file whole.
  const QString reason = GisReplaceFileSet(target, [&](TGIS_FileReplacement &AReplacement) {
    // Stands before the copy, so that a read-only target is refused before any bytes are written.
    GisRefuseReadOnlyFile(target);
    GisCopyFileBytes(source, AReplacement.TemporaryFor(target), target);
  });
  // Empty on success, so a reason the caller still held from before is overwritten as well.
  if (AReason)
    *AReason = reason;
  return reason.isEmpty();
}

void voxDeleteAllFiles(TGIS_LayerProject &ALayer)
{
  if (!keptInProjectFile(ALayer))
    return;
  // Copied first, because the path can no longer be asked of the layer once the viewer has deleted
  // it. Without a viewer only the file goes and the layer object stays. Callers must not use
  // ALayer after this call when it had a viewer.
  const QString path = ALayer.Path();
  // Removing the layer from its viewer destroys it: nothing of it is used afterwards.
  if (TGIS_Viewer *viewer = ALayer.Viewer())
    viewer->Delete(ALayer.Name());
  QFile::remove(path);
}

void voxExportLayer(TGIS_LayerProject &ALayer, TGIS_LayerProject *ATarget)
{
  if (!ATarget)
    return;
  try {
    // Remembered before the revert, since it decides below between ReOpen and Open.
    const bool opened = ATarget->IsOpened();
    if (opened)
      ATarget->RevertAll();
    QString reason;
    // The copy stands last because && stops at the first false: it runs only between two layers
    // kept in files whose extensions match, letter case ignored. Exporting such a layer onto its
    // own file raises here with an empty reason, as voxCopyAllFiles refuses that.
    if (keptInProjectFile(ALayer) && keptInProjectFile(*ATarget) &&
        SameText(GisExtractFileExt(ALayer.Path()), GisExtractFileExt(ATarget->Path())) &&
        !voxCopyAllFiles(ALayer, ATarget->Path(), &reason))
      throw Exception(TGIS_LayerAbstractHelper::voxCantExportLayerText(reason));
    if (ATarget->Viewer()) {
      if (opened)
        ATarget->ReOpen();
      else
        ATarget->Open();
    }
  } catch (const Exception &e) {
    // Only the logged text is masked; the bare throw passes on the original exception with its
    // type.
    voxAppHelper().LogErrorMessage(MaskSecrets(e.Message()));
    throw;
  }
}

// Export with the roles exchanged: ALayer is the one overwritten and opened.
void voxImportLayer(TGIS_LayerProject &ALayer, TGIS_LayerProject *ASource)
{
  if (ASource)
    voxExportLayer(*ASource, &ALayer);
}

} // namespace TGIS_LayerProjectHelper
