/*
 * Remembers a viewer's active and project-changed states when built and compares them with the
 * current ones when Apply gets a cancelled result.
 */
#include "services/voxCancelCheck.h"

#include "platform/vcl/Dialogs.h"
#include "services/GisViewerHelper.h"

TvoxCancelCheck::TvoxCancelCheck(const TGIS_Viewer &AViewer, bool AExtChanged)
    : FViewer(AViewer), FActive(TGIS_ViewerHelper::voxActive(AViewer)),
      FProjectChanged(TGIS_ViewerHelper::voxProjectChanged(AViewer, AExtChanged))
{
}

int TvoxCancelCheck::Apply(int AResult, bool AExtChanged) const
{
  if (AResult != mrCancel)
    return AResult;
  // A difference in either state, in either direction, is enough.
  const bool moved = TGIS_ViewerHelper::voxActive(FViewer) != FActive ||
                     TGIS_ViewerHelper::voxProjectChanged(FViewer, AExtChanged) != FProjectChanged;
  return moved ? mrNo : AResult;
}
