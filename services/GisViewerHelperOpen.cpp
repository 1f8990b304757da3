// Opening a project given as INI text into the viewer: the folder its relative layer paths
// resolve against, the warning about layers that cannot be reached, and fitting the view.

#include "services/GisViewerHelper.h"

#include "app/voxAppHelper.h"
#include "app/voxBasicFunctions.h"
#include "app/voxFilesAndFolders.h"
#include "app/voxProgramFile.h"
#include "gis/core/GisIniFile.h"
#include "gis/core/GisIniSections.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/security/SecretMasking.h"
#include "services/GisViewerLockScope.h"
#include "services/voxProgramKeys.h"

namespace TGIS_ViewerHelper {

namespace {

const QString UnreachableLayersWarning = QStringLiteral("One or more layers are unreachable!");

QString collapseDoubledBackslashes(const QString &AText)
{
  return ReplaceAllRepeatedly(AText, QStringLiteral("\\\\"), QStringLiteral("\\"), rfReplaceAll);
}

// The stored base folder made absolute. A name that cannot be a folder (characters stored paths
// may not hold) is reported and the program's folder is used instead.
QString absoluteBaseFolder(const QString &AStored)
{
  const QString programFolder = ActualExePath();
  if (AStored.isEmpty())
    return programFolder;
  const QString expanded = ExpandFolderPlaceholders(AStored);
  try {
    // The key names a folder: with a separator behind it, its last name is not taken for a file.
    return GisIncludeTrailingSeparator(ExpandRelativeFileName(programFolder, GisIncludeTrailingSeparator(expanded)));
  } catch (const Exception &e) {
    voxAppHelper().LogErrorMessage(QStringLiteral("Project base folder '%1' is not usable: %2")
                                     .arg(GisPathForDisplay(expanded), e.Message()));
    return programFolder;
  }
}

} // namespace

QString ResolveProjectBasePath(TStringList &AProjectLines)
{
  TMemIniFile ini;
  ini.SetStrings(AProjectLines);
  const QString stored = collapseDoubledBackslashes(ini.ReadString(GIS_INI_PROJECT_HEADER, voxKeyBasePath, QString()));
  AProjectLines.Clear();
  ini.GetStrings(AProjectLines);
  return absoluteBaseFolder(stored);
}

int voxOpenProjectFromString(TGIS_Viewer &AViewer, const QString &AProjectFile, bool &AExtChanged, bool ARelativePath,
                             bool AForce)
{
  TStringList lines;
  lines.SetText(AProjectFile);
  const QString baseFolder = ResolveProjectBasePath(lines);

  auto project = std::make_unique<TGIS_IniProject>(nullptr, QString());
  project->SetUseRelativePath(ARelativePath);
  project->IniObj()->SetStrings(lines);
  project->SetLayer(nullptr);

  bool opened = false;
  {
    TvoxViewerLockScope lock(AViewer);
    try {
      AViewer.OpenEx(std::move(project), baseFolder, true);
      RestoreToFullExtentIfBigger(AViewer, 0);
      opened = true;
    } catch (const Exception &e) {
      // The layers that could be opened stay; the map is shown with what it has.
      opened = voxActive(AViewer);
      voxAppHelper().LogWarningMessage(MaskSecrets(e.Message()));
      if (!AForce)
        voxAppHelper().ShowWarningMessage(UnreachableLayersWarning);
    }
    AExtChanged = AExtChanged || opened;
  }
  if (TGIS_IniProject *own = AViewer.ProjectFile(); own && own->MustSave())
    own->ClearSave();
  return mrYes;
}

} // namespace TGIS_ViewerHelper
