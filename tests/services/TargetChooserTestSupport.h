#pragma once

#include "services/voxChooseTargetDialogUnit.h"

#include <QRadioButton>
#include <QStringList>

// The target chooser's options a reader is offered (the hidden ones left out), in their order.
inline QList<QRadioButton *> ShownTargetOptions(const TvoxChooseTargetDialog &_dialog)
{
  QList<QRadioButton *> shown;
  for (QRadioButton *option : {_dialog.rbtFile, _dialog.rbtSQLServer, _dialog.rbtWebService, _dialog.rbtUnknown})
    if (!option->isHidden())
      shown << option;
  return shown;
}

inline QStringList ShownTargetOptionTexts(const TvoxChooseTargetDialog &_dialog)
{
  QStringList texts;
  for (const QRadioButton *option : ShownTargetOptions(_dialog))
    texts << option->text();
  return texts;
}
