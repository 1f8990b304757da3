// The reader's "Open project" (from a file, or through the SQL store), and opening project text
// whose layer paths carry connection placeholders.

#include "services/GisViewerHelper.h"

#include "app/voxAppHelper.h"
#include "app/voxFilesAndFolders.h"
#include "app/voxProgramFile.h"
#include "gis/core/GisIniFile.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/security/SecretMasking.h"
#include "services/GisViewerLockScope.h"
#include "services/voxCancelCheck.h"
#include "services/voxConnectionPlaceholders.h"
#include "services/voxLayerKinds.h"
#include "services/voxProjectFileDialogs.h"
#include "services/voxTargetChoice.h"

namespace TGIS_ViewerHelper {

namespace {

const QString ProjectUnreachableLayersWarning = QStringLiteral("One or more layers are unreachable!");

// Opens the project file into the viewer and fits the view: 6 with AUnreachable false when every
// layer opened, 6 with it true when some could not be (warned unless AForce), 7 when the file could
// not be opened at all. The file must be of a project kind and exist.
int OpenProjectFile(TGIS_Viewer &AViewer, const QString &AFileName, bool AForce, bool &AUnreachable)
{
  AUnreachable = false;
  const TvoxViewerLockScope lock(AViewer);
  if (!IsProjectFilePath(AFileName) || !GisFileExists(AFileName))
    return mrNo;
  try {
    AViewer.Open(AFileName, true);
    RestoreToFullExtentIfBigger(AViewer, 0);
  } catch (const Exception &e) {
    AUnreachable = true;
    voxAppHelper().LogWarningMessage(MaskSecrets(e.Message()));
    if (!AForce)
      voxAppHelper().ShowWarningMessage(ProjectUnreachableLayersWarning);
    // A file that is no project text at all leaves nothing open: that is no success.
    if (!voxActive(AViewer))
      return mrNo;
  }
  return mrYes;
}

} // namespace

int voxOpenProject(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged, bool ARelativePath,
                   bool ACloseForce, bool AOpenForce, TTargets ASaveTargets, TTargets AOpenTargets)
{
  const TvoxCancelCheck check(AViewer, AExtChanged);
  int result = voxCloseProject(AViewer, ACustomConnection, AExtChanged, ARelativePath, ACloseForce, ASaveTargets);
  // A project that stayed open (its save failed or was declined) must not be replaced: opening
  // would drop its changes.
  if (result == mrCancel || voxActive(AViewer))
    return check.Apply(result, AExtChanged);

  // A project is kept in a file or in the SQL store; a web service holds none.
  const TTargets usable = voxUsableTargets(ACustomConnection, AOpenTargets & (TTargets(taFile) | taSQLServer));
  const TvoxTargetChoiceTexts texts{QStringLiteral("Choose open source"), QStringLiteral("Open it..."),
                                    QStringLiteral("from file"), QStringLiteral("from SQL server"), QString()};
  bool cancelled = false;
  switch (voxChooseTarget(usable, texts, cancelled)) {
  case taFile: {
    const QString chosen = voxAskProjectFileToOpen();
    if (chosen.isEmpty())
      return check.Apply(mrNo, AExtChanged);
    bool unreachable = false;
    result = OpenProjectFile(AViewer, ExpandFileNameOrUNC(chosen), AOpenForce, unreachable);
    if (result == mrYes)
      AExtChanged = unreachable;
    break;
  }
  case taSQLServer:
    result = voxOpenProjectFromSQLStoreDialog(AViewer, ACustomConnection, AExtChanged, ARelativePath, AOpenForce,
                                              ASaveTargets);
    break;
  default:
    if (cancelled)
      result = mrCancel;
    else if (usable.toInt() != 0)
      result = mrNo;
    break;
  }
  if (result == mrYes)
    RestoreToFullExtentIfBigger(AViewer, 0);
  return check.Apply(result, AExtChanged);
}

void voxOpenEx(TGIS_Viewer &AViewer, const QString &AString, const QString &AGISProjectID,
               TSQLConnection *ASQLConnection, const QString &APassword)
{
  const TvoxViewerLockScope lock(AViewer);
  auto project = std::make_unique<TGIS_IniProject>(nullptr, QString());
  TStringList lines;
  lines.SetText(AString);
  if (ASQLConnection)
    ReplaceConnectionPlaceholdersDbx(lines, ASQLConnection, APassword);
  project->IniObj()->SetStrings(lines);
  project->SetLayer(nullptr);
  try {
    AViewer.OpenEx(std::move(project), ActualExePath(), true);
  } catch (const Exception &) {
    // The layers that opened get their identifiers all the same; the caller learns of the others.
    if (voxActive(AViewer)) {
      SetGISProjectID(AViewer, AGISProjectID);
      CreateMissingIDForLayers(AViewer);
    }
    throw;
  }
  SetGISProjectID(AViewer, AGISProjectID);
  CreateMissingIDForLayers(AViewer);
}

} // namespace TGIS_ViewerHelper
