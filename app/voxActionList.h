#pragma once

#include <QAction>
#include <QList>
#include <QPointer>

// The program's command: what a menu item, toolbar button or other button shows and runs.
// Every command of the program's windows is one of these; a plain QAction stands for the more
// basic action kinds that are not.
class TAction : public QAction
{
public:
  using QAction::QAction;
};

// The commands of one window, in order. The list does not own them; a command that is destroyed
// leaves the list.
class TActionList : public QObject
{
public:
  explicit TActionList(QObject *owner = nullptr);

  // Appends the action unless it is listed already.
  void Add(QAction *action);
  void Remove(QAction *action);
  // The listed actions that still exist, in order.
  QList<QAction *> Actions() const;

private:
  QList<QPointer<QAction>> FActions;
};
