/*
 * Keeps a window's commands as guarded pointers: a destroyed action turns null, is skipped by
 * Actions(), and its empty entry stays until the next Remove sweeps it out.
 */
#include "app/voxActionList.h"

TActionList::TActionList(QObject *owner) : QObject(owner) {}

void TActionList::Add(QAction *action)
{
  if (action && !Actions().contains(action))
    FActions.append(action);
}

void TActionList::Remove(QAction *action)
{
  FActions.removeIf([action](const QPointer<QAction> &listed) { return listed.isNull() || listed == action; });
}

QList<QAction *> TActionList::Actions() const
{
  QList<QAction *> actions;
  for (const QPointer<QAction> &action : FActions)
    if (action)
      actions.append(action);
  return actions;
}
