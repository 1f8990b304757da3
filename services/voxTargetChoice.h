#pragma once

#include "services/voxTargets.h"

#include <QString>

class TCustomConnection;

// The texts of the target chooser for one kind of question (opening, adding, saving).
struct TvoxTargetChoiceTexts
{
  QString Title;
  QString Message;
  QString FileOption;
  QString SQLServerOption;
  QString WebServiceOption;
};

// The targets of AAllowed that can be used: the SQL server only with a connection on a machine
// that has ADO.
TTargets voxUsableTargets(TCustomConnection *AConnection, TTargets AAllowed);

// The target among AUsable: several, the chooser with the texts (ACancelled set when the person
// cancelled it, then taUnknown); exactly one, that one without asking; none, taUnknown.
TTarget voxChooseTarget(TTargets AUsable, const TvoxTargetChoiceTexts &ATexts, bool &ACancelled);
