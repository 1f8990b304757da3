/*
 * Holds the small steps around a project save: proposing a name, asking before an overwrite and
 * clearing the marks afterwards. They keep no state of their own and work on the viewer and flag
 * the caller passes. voxMarkProjectSaved belongs after a successful write, since it drops the sign
 * that changes are pending.
 */
#include "services/voxProjectSaveSteps.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisViewer.h"
#include "services/GisViewerHelper.h"
#include "services/voxProgramKeys.h"

void voxMarkProjectSaved(TGIS_Viewer &AViewer, bool &AExtChanged)
{
  // A viewer may have no project file; the caller's flag is cleared all the same.
  if (TGIS_IniProject *project = AViewer.ProjectFile())
    project->ClearSave();
  AExtChanged = false;
}

QString voxProposedProjectName(const TGIS_Viewer &AViewer)
{
  QString name = TGIS_ViewerHelper::voxReadProjectParam(AViewer, voxKeyDenomination);
  if (name.isEmpty())
    name = GisExtractFileNameNoExt(AViewer.ProjectName());
  if (name.isEmpty())
    name = QStringLiteral("PROJECT");
  return name;
}

bool voxConfirmOverwrite(const QString &AName)
{
  const QString question = QStringLiteral("File '") + AName + QStringLiteral("' exist. Overwrite it?");
  return voxAppHelper().MessageDlg(question, mtConfirmation, TMsgDlgButtons(mbYes) | mbNo, 0, mbNo) == mrYes;
}
