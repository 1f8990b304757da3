/*
 * Finds out whether there is anything to save by looking for a project form with FProjectModified
 * set among the area's sub-windows, skipping other widgets.
 */
#include "shell/voxMainActionStatus.h"

#include "ui/projectwindow/voxProjectSettingsForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void TMainActionStatus::Update(bool ACommandUpdateEnabled)
{
  if (!ACommandUpdateEnabled)
    return;
  bool modified = false;
  for (QMdiSubWindow *window : FArea->subWindowList()) {
    const auto *project = dynamic_cast<const TvoxProjectSettingsForm *>(window->widget());
    modified = modified || (project && project->FProjectModified);
  }
  SaveAllEnabled = modified;
}
