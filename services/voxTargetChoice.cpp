// Which of the allowed targets an operation can use, and the person's choice among them.

#include "services/voxTargetChoice.h"

#include "services/voxChooseTargetDialogUnit.h"
#include "services/voxConnectionUtils.h"

#include <QApplication>

#include <bit>

TTargets voxUsableTargets(TCustomConnection *AConnection, TTargets AAllowed)
{
  TTargets usable = AAllowed & (TTargets(taFile) | taSQLServer | taWebService);
  if (!AConnection || !IsADOAvailable())
    usable &= ~TTargets(taSQLServer);
  return usable;
}

TTarget voxChooseTarget(TTargets AUsable, const TvoxTargetChoiceTexts &ATexts, bool &ACancelled)
{
  ACancelled = false;
  switch (std::popcount(unsigned(AUsable.toInt()))) {
  case 0:
    return taUnknown;
  case 1:
    // One target leaves nothing to choose: it is used as it is.
    return TTarget(AUsable.toInt());
  default:
    break;
  }
  TvoxChooseTargetDialog chooser(QApplication::activeWindow(), AUsable);
  chooser.setTitle(ATexts.Title);
  chooser.setMessage(ATexts.Message);
  chooser.setFileOptionMessage(ATexts.FileOption);
  chooser.setSQLServerOptionMessage(ATexts.SQLServerOption);
  if (!ATexts.WebServiceOption.isEmpty())
    chooser.setWebServiceOptionMessage(ATexts.WebServiceOption);
  if (!chooser.Execute()) {
    ACancelled = true;
    return taUnknown;
  }
  return chooser.Target();
}
