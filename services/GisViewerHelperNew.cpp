// Starting a new project and changing the map's coordinate system, both through the chooser.

#include "services/GisViewerHelper.h"

#include "app/voxAppHelper.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisViewer.h"
#include "services/GisViewerLockScope.h"
#include "services/voxCancelCheck.h"
#include "services/voxCoordinateSystemUtils.h"

namespace TGIS_ViewerHelper {

namespace {

// The chooser run on the map's system: its answer, and the chosen system when it answered OK (a
// chooser that gives no system counts as cancelled).
int chooseMapSystem(TGIS_Viewer &AViewer, TGIS_CSCoordinateSystem *&AChosen)
{
  AChosen = nullptr;
  const TvoxCoordinateSystemChooser &chooser = voxCoordinateSystemChooser();
  if (!chooser)
    return mrCancel;
  const int answer = chooser(AViewer.CS(), QString(), AChosen);
  return answer == mrOk && !AChosen ? mrCancel : answer;
}

} // namespace

int voxNewProject(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &AExtChanged, bool ARelativePath,
                  bool AForce, TTargets ASaveTargets)
{
  const TvoxCancelCheck check(AViewer, AExtChanged);
  const QString name = voxNewProjectName();
  const int closed = voxCloseProject(AViewer, ACustomConnection, AExtChanged, ARelativePath, AForce, ASaveTargets);
  if (closed == mrCancel)
    return check.Apply(mrCancel, AExtChanged);
  // A project still open after closing kept unsaved changes: a new project would lose them.
  if (closed == mrNo && voxActive(AViewer))
    return mrNo;

  TGIS_CSCoordinateSystem *chosen = nullptr;
  if (chooseMapSystem(AViewer, chosen) != mrOk)
    return check.Apply(mrCancel, AExtChanged);

  {
    TvoxViewerLockScope lock(AViewer);
    // The viewer's Open insists on an existing file; a new project has none yet.
    AViewer.OpenEx(std::make_unique<TGIS_IniProject>(nullptr, name), name);
    AViewer.SetCS(chosen);
    RestoreToFullExtentIfBigger(AViewer, 0);
  }
  AExtChanged = false;
  return check.Apply(mrYes, AExtChanged);
}

int voxChangeCoordinateSystem(TGIS_Viewer &AViewer, const QString &AMessage)
{
  TGIS_CSCoordinateSystem *chosen = nullptr;
  const int answer = chooseMapSystem(AViewer, chosen);
  if (answer != mrOk)
    return answer;
  if (chosen == AViewer.CS())
    return mrCancel;

  TvoxViewerLockScope lock(AViewer);
  if (!AMessage.isEmpty() &&
      voxAppHelper().MessageDlg(AMessage, mtWarning, TMsgDlgButtons(mbOK) | mbCancel, 0, mbCancel) != mrOk)
    return mrCancel;
  try {
    AViewer.SetCS(chosen);
    RestoreToFullExtentIfBigger(AViewer, 0);
  } catch (...) {
    // Reprojecting a layer may fail after the map took the system: the map is in it all the same.
    if (AViewer.CS() != chosen)
      throw;
  }
  return mrOk;
}

} // namespace TGIS_ViewerHelper
