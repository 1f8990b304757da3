// Closing the viewer's project (asking to save a changed one first) and the save it calls.

#include "services/GisViewerHelper.h"

#include "app/voxAppHelper.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/viewer/GisViewer.h"
#include "services/voxCancelCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace TGIS_ViewerHelper {

namespace {

const QString SaveChangesQuestion = QStringLiteral("Save changes?");
const QString NewProjectBaseName = QStringLiteral("Noname");
const QString ProjectExtension = QStringLiteral(".dezed");

TvoxSaveProjectFunction &saveProjectFunction()
{
  static TvoxSaveProjectFunction function = voxSaveProjectByKind;
  return function;
}

std::chrono::milliseconds &busyWaitLimit()
{
  static std::chrono::milliseconds limit{30000};
  return limit;
}

// Lets the work that keeps the viewer busy run on (timers, queued calls; no user input) until it
// is done or the limit is reached; true when the viewer is no longer busy.
bool waitWhileBusy(TGIS_Viewer &AViewer)
{
  QElapsedTimer clock;
  clock.start();
  while (AViewer.IsBusy()) {
    if (clock.elapsed() >= busyWaitLimit().count())
      return false;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    if (AViewer.IsBusy())
      QThread::msleep(5);
  }
  return true;
}

} // namespace

void SetSaveProjectFunction(TvoxSaveProjectFunction AFunction)
{
  saveProjectFunction() = AFunction ? std::move(AFunction) : TvoxSaveProjectFunction(voxSaveProjectByKind);
}

int voxSaveProject(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged, bool ARelativePath,
                   TTargets ASaveTargets)
{
  return saveProjectFunction()(AViewer, ACustomConnection, AExtChanged, ARelativePath, ASaveTargets);
}

void SetBusyWaitLimit(std::chrono::milliseconds ALimit) { busyWaitLimit() = ALimit; }

std::chrono::milliseconds BusyWaitLimit() { return busyWaitLimit(); }

int voxCloseProject(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged, bool ARelativePath,
                    bool AForce, TTargets ASaveTargets)
{
  const TvoxCancelCheck check(AViewer, AExtChanged);
  if (check.ProjectChangedAtStart() && !AForce) {
    const int answer = voxAppHelper().MessageDlg(SaveChangesQuestion, mtConfirmation,
                                                 TMsgDlgButtons(mbYes) | mbNo | mbCancel, 0, mbYes);
    if (answer == mrCancel)
      return check.Apply(mrCancel, AExtChanged);
    if (answer == mrYes) {
      const int saved = voxSaveProject(AViewer, ACustomConnection, AExtChanged, ARelativePath, ASaveTargets);
      // A save that failed or was declined has reported why; closing now would lose the changes.
      if (saved == mrCancel || saved == mrNo)
        return check.Apply(saved, AExtChanged);
    }
  }

  int result = mrNo;
  if (voxActive(AViewer)) {
    if (!waitWhileBusy(AViewer)) {
      voxAppHelper().LogWarningMessage(QStringLiteral("The project was not closed: the map stayed busy"));
      return check.Apply(mrNo, AExtChanged);
    }
    AViewer.Close();
    waitWhileBusy(AViewer);
    if (TGIS_IniProject *project = AViewer.ProjectFile())
      project->ClearSave();
    AExtChanged = false;
    result = mrYes;
  }
  return check.Apply(result, AExtChanged);
}

QString voxNewProjectName()
{
  const QDir folder(GisGetCurrentDir());
  QString name = NewProjectBaseName + ProjectExtension;
  for (int n = 2; GisFileExists(folder.filePath(name)); ++n)
    name = NewProjectBaseName + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + ProjectExtension;
  return name;
}

} // namespace TGIS_ViewerHelper
