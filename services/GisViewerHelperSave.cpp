// Saving the viewer's project: where its kind says, into a file the person chooses, and the
// layers' data.

#include "services/GisViewerHelper.h"

#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisViewer.h"
#include "platform/vcl/Dialogs.h"
#include "services/voxCancelCheck.h"
#include "services/voxProgramKeys.h"
#include "services/voxProjectFileDialogs.h"
#include "services/voxProjectSaveSteps.h"
#include "services/voxTargetChoice.h"

#include <QFileInfo>

namespace TGIS_ViewerHelper {

// Routes a save to the project's file, to the SQL store or to a target the person picks, and
// answers mrYes, mrNo or mrCancel. The route follows the project's kind; a project of neither kind
// falls through to voxSaveProjectAs, which asks and passes on to the file or SQL variant. The
// project savers hold a TvoxCancelCheck and send their result and the caller's AExtChanged through
// its Apply. The project is marked saved after its write has returned, so an exception from the
// write skips the mark. voxSaveAll puts the layers' data behind the project and stops on a cancel.
int voxSaveProjectByKind(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged,
                         bool ARelativePath, TTargets ASaveTargets)
{
  const TvoxCancelCheck check(AViewer, AExtChanged);
  int result = mrNo;
  // A closed or unchanged project is not written and gives mrNo, the same answer as a refused
  // overwrite further down.
  if (voxActive(AViewer) && check.ProjectChangedAtStart()) {
    if (voxIsProjectFileBased(AViewer))
      result = voxSaveProjectAsFile(AViewer, AExtChanged, ARelativePath);
    else if (voxIsProjectSQLServerBased(AViewer))
      result = voxSaveProjectIntoSQLServer(AViewer, ACustomConnection, AExtChanged, ARelativePath);
    else
      result = voxSaveProjectAs(AViewer, ACustomConnection, AExtChanged, ARelativePath, ASaveTargets);
  }
  if (result == mrYes)
    voxMarkProjectSaved(AViewer, AExtChanged);
  return check.Apply(result, AExtChanged);
}

// Unlike voxSaveProjectByKind this does not ask whether the project changed, so an unchanged one
// can still be saved to another place.
int voxSaveProjectAs(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged,
                     bool ARelativePath, TTargets ASaveTargets)
{
  const TvoxCancelCheck check(AViewer, AExtChanged);
  if (!voxActive(AViewer))
    return check.Apply(mrNo, AExtChanged);
  // A project is kept in a file or in the SQL store; a web service takes none.
  const TTargets usable = voxUsableTargets(ACustomConnection, ASaveTargets & (TTargets(taFile) | taSQLServer));
  const TvoxTargetChoiceTexts texts{QStringLiteral("Choose save target"), QStringLiteral("Save it..."),
                                    QStringLiteral("into file"), QStringLiteral("into SQL server"), QString()};
  bool cancelled = false;
  int result = mrNo;
  switch (voxChooseTarget(usable, texts, cancelled)) {
  case taFile:
    result = voxSaveProjectAsFileAs(AViewer, AExtChanged, ARelativePath);
    break;
  case taSQLServer:
    result = voxSaveProjectIntoSQLServerAs(AViewer, ACustomConnection, AExtChanged, ARelativePath);
    break;
  default:
    // Calling off the choice gives mrCancel, having no target to use gives mrNo, so a caller can
    // stop its whole action on the first alone.
    result = cancelled ? mrCancel : mrNo;
    break;
  }
  return check.Apply(result, AExtChanged);
}

int voxSaveProjectAsFile(TGIS_Viewer &AViewer, bool &AExtChanged, bool ARelativePath)
{
  const TvoxCancelCheck check(AViewer, AExtChanged);
  int result = mrNo;
  // Writes without asking, since a file-based project already has its file; one of another kind is
  // left alone with mrNo.
  if (voxIsProjectFileBased(AViewer) && voxActive(AViewer) && check.ProjectChangedAtStart()) {
    AViewer.SaveProject(ARelativePath);
    voxMarkProjectSaved(AViewer, AExtChanged);
    result = mrYes;
  }
  return check.Apply(result, AExtChanged);
}

int voxSaveProjectAsFileAs(TGIS_Viewer &AViewer, bool &AExtChanged, bool ARelativePath)
{
  const TvoxCancelCheck check(AViewer, AExtChanged);
  if (!voxActive(AViewer))
    return check.Apply(mrNo, AExtChanged);
  const QString chosen = voxAskProjectFileToSave(voxProposedProjectName(AViewer));
  // No file chosen counts as a cancel, while a refused overwrite below is only mrNo.
  if (chosen.isEmpty())
    return check.Apply(mrCancel, AExtChanged);
  if (QFileInfo::exists(chosen) && !voxConfirmOverwrite(chosen))
    return check.Apply(mrNo, AExtChanged);
  AViewer.SaveProjectAs(chosen, ARelativePath);
  voxMarkProjectSaved(AViewer, AExtChanged);
  return check.Apply(mrYes, AExtChanged);
}

int voxSaveProjectIntoSQLServer(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged,
                                bool ARelativePath)
{
  // The store name travels inside the project: voxSaveProjectIntoSQLTable puts it there when it
  // writes the row. Without one there is no row to address, and the result is mrNo.
  const QString name = voxReadProjectParam(AViewer, voxKeyDenomination);
  const TvoxCancelCheck check(AViewer, AExtChanged);
  int result = mrNo;
  // The table write stands last in the chain, so it runs only when the checks before it hold.
  if (voxIsProjectSQLServerBased(AViewer) && ACustomConnection && !name.isEmpty() && voxActive(AViewer) &&
      check.ProjectChangedAtStart() &&
      voxSaveProjectIntoSQLTable(AViewer, ACustomConnection, name, ARelativePath) == mrYes) {
    voxMarkProjectSaved(AViewer, AExtChanged);
    result = mrYes;
  }
  return check.Apply(result, AExtChanged);
}

int voxSaveData(TGIS_Viewer &AViewer)
{
  // Covers file-based projects only; the layers of a project in the SQL store are left to SaveAll
  // in voxSaveAll.
  if (!voxIsProjectFileBased(AViewer) || !voxActive(AViewer) || !voxDataChanged(AViewer))
    return mrNo;
  AViewer.SaveData();
  return mrYes;
}

int voxSaveAll(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged, bool ARelativePath,
               TTargets ASaveTargets)
{
  const int project = voxSaveProject(AViewer, ACustomConnection, AExtChanged, ARelativePath, ASaveTargets);
  // A cancel must leave before the layers' data is written.
  if (project == mrCancel)
    return mrCancel;
  const int data = voxSaveData(AViewer);
  // The rest of the layers goes where the project is kept. A project kept nowhere yet (a memory-based
  // one the person did not save) would be written under its bare name into the current folder.
  if (voxIsProjectFileBased(AViewer) || voxIsProjectSQLServerBased(AViewer)) {
    AViewer.SaveAll(ARelativePath);
    if (TGIS_IniProject *own = AViewer.ProjectFile())
      own->ClearSave();
  }
  // One write is enough for mrYes: an unchanged project (mrNo) with changed data (mrYes) gives
  // mrYes.
  return project == mrYes || data == mrYes ? mrYes : mrNo;
}

} // namespace TGIS_ViewerHelper
