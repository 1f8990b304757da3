// The viewer helper's side of the SQL project store: the project written into the store's table
// and reopened from what was stored, saved under a name the person chooses, and projects opened
// from the store by name or through its open dialog.

#include "services/GisViewerHelper.h"

#include "app/voxAppHelper.h"
#include "app/voxFilesAndFolders.h"
#include "app/voxProgramFile.h"
#include "gis/core/GisIniFile.h"
#include "gis/core/GisIniSections.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisViewer.h"
#include "platform/db/AdoConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/security/SecretMasking.h"
#include "platform/vcl/Dialogs.h"
#include "services/GisViewerLockScope.h"
#include "services/voxCancelCheck.h"
#include "services/voxConnectionUtils.h"
#include "services/voxOpenProjectFromSQLDialogUnit.h"
#include "services/voxProgramKeys.h"
#include "services/voxProjectSaveSteps.h"
#include "services/voxSQLProjectStore.h"
#include "services/voxSaveProjectToSQLDialogUnit.h"

#include <QApplication>

namespace TGIS_ViewerHelper {

namespace {

const QString StoreUnreachableLayersWarning = QStringLiteral("One or more layers are unreachable!");

// The keys a write into the store puts into the project (its name and base folder) and the
// project's must-save mark, as they were before: a write that does not succeed puts them back, so
// that a failed save leaves the project as it was.
class TvoxStoreWriteKeys
{
public:
  explicit TvoxStoreWriteKeys(TGIS_Viewer &AViewer)
      : FViewer(AViewer), FDenomination(voxReadProjectParam(AViewer, voxKeyDenomination)),
        FBasePath(voxReadProjectParam(AViewer, voxKeyBasePath)),
        FMustSave(AViewer.ProjectFile() && AViewer.ProjectFile()->MustSave())
  {
  }

  void Restore() const
  {
    voxWriteProjectParam(FViewer, voxKeyDenomination, FDenomination);
    voxWriteProjectParam(FViewer, voxKeyBasePath, FBasePath);
    if (TGIS_IniProject *own = FViewer.ProjectFile(); own && !FMustSave)
      own->ClearSave();
  }

private:
  TGIS_Viewer &FViewer;
  const QString FDenomination;
  const QString FBasePath;
  const bool FMustSave;
};

// The project text as the store keeps it (the layers' passwords emptied) and as the viewer keeps it
// in memory, both rendered once by the INI; and the folder its relative paths resolve against.
struct TvoxStoreProjectText
{
  QString Stored;
  TStringList InMemory;
  QString BaseFolder;
};

TvoxStoreProjectText StoreProjectText(TGIS_Viewer &AViewer)
{
  TvoxStoreProjectText text;
  TStringList written;
  written.SetText(voxProjectAsString(AViewer, false));
  TGIS_IniProject rendered(nullptr, QString());
  rendered.IniObj()->SetStrings(written);
  rendered.IniObj()->GetStrings(text.InMemory);
  TStringList stored;
  rendered.GetStoredStrings(stored);
  text.Stored = stored.Text();
  TStringList forBase;
  forBase.SetText(text.InMemory.Text());
  text.BaseFolder = ResolveProjectBasePath(forBase);
  return text;
}

// Writes the project name and, when the project has none, its base folder (the project's own
// folder, else the program's) into the project, as the stored text carries them.
void WriteStoreKeys(TGIS_Viewer &AViewer, const QString &ADenomination)
{
  voxWriteProjectParam(AViewer, voxKeyDenomination, ADenomination);
  if (!ExpandFolderPlaceholders(voxReadProjectParam(AViewer, voxKeyBasePath)).isEmpty())
    return;
  QString folder = GisExtractFilePath(AViewer.ProjectName());
  if (folder.isEmpty())
    folder = ActualExePath();
  voxWriteProjectParam(AViewer, voxKeyBasePath, folder);
}

// A stored text made into a project object to open, with the folder its relative paths resolve
// against. Nothing for a text that is no project text (no main section, or sections or keys
// given twice): opening it would replace the map by an empty one.
std::unique_ptr<TGIS_IniProject> StoredProjectObject(const QString &AName, const QString &AText, bool ARelativePath,
                                                     QString &ABaseFolder)
{
  try {
    TStringList lines;
    lines.SetText(AText);
    ABaseFolder = ResolveProjectBasePath(lines);
    auto project = std::make_unique<TGIS_IniProject>(nullptr, QString());
    project->SetUseRelativePath(ARelativePath);
    project->IniObj()->SetStrings(lines);
    project->SetLayer(nullptr);
    if (project->IniObj()->TestSection(GIS_INI_PROJECT_HEADER))
      return project;
    voxAppHelper().LogWarningMessage(
        QStringLiteral("The stored project '%1' is no project text: it has no main section").arg(AName));
  } catch (const Exception &e) {
    voxAppHelper().LogWarningMessage(
        QStringLiteral("The stored project '%1' is no project text: %2").arg(AName, MaskSecrets(e.Message())));
  }
  return nullptr;
}

} // namespace

int voxSaveProjectIntoSQLTable(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection,
                               const QString &ADenomination, bool ARelativePath)
{
  if (!voxIsProjectStoreConnection(ACustomConnection) || ADenomination.isEmpty())
    return mrNo;
  if (!voxProbeProjectStoreConnection(ACustomConnection))
    return mrNo;

  const TvoxStoreWriteKeys former(AViewer);
  TvoxStoreProjectText text;
  int64_t rows = 0;
  try {
    WriteStoreKeys(AViewer, ADenomination);
    text = StoreProjectText(AViewer);
    const bool stored = ProjectExistsInSQLStore(ACustomConnection, ADenomination);
    rows = voxWriteProjectStoreRow(ACustomConnection, stored, ADenomination,
                                   voxReadProjectParam(AViewer, voxKeyDescription), text.Stored);
  } catch (...) {
    former.Restore();
    throw;
  }
  if (rows != 1) {
    former.Restore();
    return mrNo;
  }

  // From now on the viewer holds what was stored (the passwords of open layers kept in memory), as
  // a project of the store: named by its base folder.
  auto project = std::make_unique<TGIS_IniProject>(nullptr, QString());
  project->SetUseRelativePath(ARelativePath);
  project->IniObj()->SetStrings(text.InMemory);
  project->SetLayer(nullptr);
  {
    const TvoxViewerLockScope lock(AViewer);
    try {
      AViewer.OpenEx(std::move(project), text.BaseFolder, false);
    } catch (const Exception &e) {
      // The row is written; the map shows the layers that could be opened again.
      voxAppHelper().LogWarningMessage(MaskSecrets(e.Message()));
      voxAppHelper().ShowWarningMessage(StoreUnreachableLayersWarning);
    }
    RestoreToFullExtentIfBigger(AViewer, 0);
  }
  if (TGIS_IniProject *own = AViewer.ProjectFile())
    own->ClearSave();
  return mrYes;
}

int voxSaveProjectIntoSQLServerAs(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged,
                                  bool ARelativePath)
{
  const TvoxCancelCheck check(AViewer, AExtChanged);
  if (!ACustomConnection || !voxActive(AViewer))
    return check.Apply(mrNo, AExtChanged);
  if (!voxIsProjectStoreConnection(ACustomConnection))
    return check.Apply(mrNo, AExtChanged);

  TvoxSaveProjectToSQLDialog dialog(QApplication::activeWindow());
  dialog.SetDenomination(voxProposedProjectName(AViewer));
  voxPrepareSQLStoreDialog(dialog, ACustomConnection, QStringLiteral("Save project file as..."));
  if (!dialog.Execute() || dialog.Denomination().isEmpty())
    return check.Apply(mrCancel, AExtChanged);
  const QString name = dialog.Denomination();
  voxPointConnectionAtDialog(ACustomConnection, dialog);

  if (ProjectExistsInSQLStore(ACustomConnection, name) && !voxConfirmOverwrite(name))
    return check.Apply(mrNo, AExtChanged);
  if (voxSaveProjectIntoSQLTable(AViewer, ACustomConnection, name, ARelativePath) != mrYes)
    return check.Apply(mrNo, AExtChanged);
  voxMarkProjectSaved(AViewer, AExtChanged);
  return check.Apply(mrYes, AExtChanged);
}

int voxOpenProjectFromSQLStoreDialog(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged,
                                     bool ARelativePath, bool AOpenForce, TTargets ASaveTargets)
{
  if (!voxIsProjectStoreConnection(ACustomConnection))
    return mrNo;
  auto *ado = dynamic_cast<TADOConnection *>(ACustomConnection);
  if (ado && ado->ConnectionString().isEmpty())
    ado->SetConnectionString(LastADOConnectionString());

  TvoxOpenProjectFromSQLDialog dialog(QApplication::activeWindow());
  voxPrepareSQLStoreDialog(dialog, ACustomConnection, QStringLiteral("Open project..."));
  if (!dialog.Execute() || dialog.Denomination().isEmpty())
    return mrNo;
  voxPointConnectionAtDialog(ACustomConnection, dialog);

  const TvoxViewerLockScope lock(AViewer);
  return voxOpenProjectFromSQLServer(AViewer, ACustomConnection, dialog.Denomination(), AExtChanged, ARelativePath,
                                     AOpenForce, ASaveTargets);
}

int voxOpenProjectFromSQLServer(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, const QString &AFileName,
                                bool &AExtChanged, bool ARelativePath, bool AForce, TTargets ASaveTargets)
{
  if (!voxIsProjectStoreConnection(ACustomConnection) || AFileName.isEmpty())
    return mrNo;
  QString text;
  if (!ReadProjectTextFromSQLStore(ACustomConnection, AFileName, text) || text.isEmpty())
    return mrNo;
  QString baseFolder;
  std::unique_ptr<TGIS_IniProject> project = StoredProjectObject(AFileName, text, ARelativePath, baseFolder);
  if (!project)
    return mrNo;

  const TvoxViewerLockScope lock(AViewer);
  const int closed = voxCloseProject(AViewer, ACustomConnection, AExtChanged, ARelativePath, AForce, ASaveTargets);
  if (closed == mrCancel)
    return mrCancel;
  // A project that stayed open (its save failed or was declined) keeps its changes.
  if (voxActive(AViewer))
    return mrNo;

  bool unreachable = false;
  try {
    AViewer.OpenEx(std::move(project), baseFolder, true);
    RestoreToFullExtentIfBigger(AViewer, 0);
  } catch (const Exception &e) {
    unreachable = true;
    voxAppHelper().LogWarningMessage(MaskSecrets(e.Message()));
    if (!AForce)
      voxAppHelper().ShowWarningMessage(StoreUnreachableLayersWarning);
    if (!voxActive(AViewer))
      return mrNo;
  }
  AExtChanged = unreachable;
  if (TGIS_IniProject *own = AViewer.ProjectFile())
    own->ClearSave();
  return mrYes;
}

} // namespace TGIS_ViewerHelper
