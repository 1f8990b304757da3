#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <initializer_list>
#include <typeinfo>
#include <vector>

class QAction;
class QWidget;
class TActionList;
class TvoxBarManager;

// Command-state groups: while a window runs a long operation its commands are disabled, and
// afterwards each gets back exactly the enabled state it had, also one that was disabled
// already. A group follows the destruction of what it watches: a command destroyed in between
// is forgotten. Groups are owned by their owner object (Qt parent).

// One recorded command: the thing (a bar item, action or control) and its enabled state before.
struct TCommandState
{
  QPointer<QObject> Thing;
  bool OriginalEnabled = true;
};

// What the three groups share: recording, disabling, restoring and forgetting.
class TCommandStateGroup : public QObject
{
public:
  // The recorded commands, in recording order.
  const std::vector<TCommandState> &Items() const { return FItems; }

protected:
  explicit TCommandStateGroup(QObject *AOwner);

  // Restores what is still recorded, then records and disables every thing of the source.
  void Disable();
  // Gives every recorded thing its recorded state back (when the source still exists), then
  // forgets all entries.
  void Restore();
  // Forgets the entries without restoring anything.
  void DropEntries() { FItems.clear(); }
  // Watches the thing's destruction (once).
  void Watch(QObject *thing);

  virtual bool HasSource() const = 0;
  // The things to disable, in order.
  virtual QList<QObject *> Things() const = 0;
  virtual bool IsThingEnabled(QObject *thing) const = 0;
  virtual void SetThingEnabled(QObject *thing, bool value) = 0;
  // The bracket around disabling and restoring (the bar manager's update bracket).
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}

private:
  void ThingDestroyed(QObject *thing);

  std::vector<TCommandState> FItems;
};

// The items of a bar manager. When the manager goes, the group forgets it and its entries.
class TBarItemStates : public TCommandStateGroup
{
public:
  TBarItemStates(QObject *AOwner, TvoxBarManager *ABarManager);

  void DisableBarItems() { Disable(); }
  void RestoreBarItemStates() { Restore(); }

protected:
  bool HasSource() const override;
  QList<QObject *> Things() const override;
  bool IsThingEnabled(QObject *thing) const override;
  void SetThingEnabled(QObject *thing, bool value) override;
  void BeginUpdate() override;
  void EndUpdate() override;

private:
  QPointer<TvoxBarManager> FBarManager;
};

// The actions of an action list; only program commands (TAction) are recorded and disabled,
// more basic action kinds are left alone. When the list goes, the group forgets it and its
// entries.
class TActionStates : public TCommandStateGroup
{
public:
  TActionStates(QObject *AOwner, TActionList *AActionList);

  void DisableActions() { Disable(); }
  void RestoreActionStates() { Restore(); }

protected:
  bool HasSource() const override;
  QList<QObject *> Things() const override;
  bool IsThingEnabled(QObject *thing) const override;
  void SetThingEnabled(QObject *thing, bool value) override;

private:
  QPointer<TActionList> FActionList;
};

// Chosen controls, in the order given. A control's own enabled switch is recorded (not whether
// a disabled parent disables it); a destroyed control leaves the group.
class TControlStates : public TCommandStateGroup
{
public:
  TControlStates(QObject *AOwner, std::initializer_list<QWidget *> AControls);
  TControlStates(QObject *AOwner, const QList<QWidget *> &AControls);

  void DisableControls() { Disable(); }
  void RestoreControlStates() { Restore(); }

protected:
  bool HasSource() const override;
  QList<QObject *> Things() const override;
  bool IsThingEnabled(QObject *thing) const override;
  void SetThingEnabled(QObject *thing, bool value) override;

private:
  // Empty when the group was given no controls.
  QList<QPointer<QWidget>> FControls;
};

// The three groups of one window and the flag its command updates consult. Disable and restore
// do not nest: a second disable, or a restore while enabled, does nothing.
class TCommandStates : public QObject
{
public:
  TCommandStates(QObject *AOwner, TvoxBarManager *ABarManager, TActionList *AActionList,
                 const QList<QWidget *> &AControls);

  // Disables the bar items, the actions and the controls, in this order.
  void DisableCommands();
  // Restores the controls, the actions and the bar items, in this order.
  void RestoreCommandStates();

  // True while the commands are not disabled.
  bool CommandsUpdateEnabled() const { return FCommandsUpdateEnabled; }
  void SetCommandsUpdateEnabled(bool value) { FCommandsUpdateEnabled = value; }

  TBarItemStates *BarItemStates() const { return FBarItemStates; }
  TActionStates *ActionStates() const { return FActionStates; }
  TControlStates *ControlStates() const { return FControlStates; }

private:
  TBarItemStates *FBarItemStates;
  TActionStates *FActionStates;
  TControlStates *FControlStates;
  int FCount = 0;
  bool FCommandsUpdateEnabled = true;
};

// Unique names of components (objects) among the direct children of their owner.
//
// True when the owner has no child of that name (compared without regard to ASCII case), or no
// owner is given. ATestProtectedNames asks, for owners in design mode, whether the platform
// would also accept the name; no object of this program is ever in design mode, so it changes
// nothing.
bool IsComponentNameUnique(const QObject *AOwner, const QString &AName, bool ATestProtectedNames);
// The first unique name of Name, Name1, Name2, ... (Name1, Name2, ... with ABeginWithOne); an
// empty name gives the empty text.
QString MakeUniqueComponentName(const QObject *AOwner, const QString &AName, bool ABeginWithOne,
                                bool ATestProtectedNames);
// The same for the name of the class (without namespace), less a leading "T" (either case)
// when the name is longer than that letter: TMyThing gives MyThing. No class gives the empty
// text.
QString MakeUniqueComponentNameForClass(const QObject *AOwner, const std::type_info *AClass, bool ABeginWithOne,
                                        bool ATestProtectedNames);
template <class TClass>
QString MakeUniqueComponentNameForClass(const QObject *AOwner, bool ABeginWithOne, bool ATestProtectedNames)
{
  return MakeUniqueComponentNameForClass(AOwner, &typeid(TClass), ABeginWithOne, ATestProtectedNames);
}

// A nestable lock counter with a pause switch, against re-entrant work on one thread. While
// paused, Lock and Unlock change nothing and Locked answers False; the count is kept.
class TLocker
{
public:
  void Lock();
  void Unlock();
  bool Locked() const { return !FPaused && FCount >= 1; }
  void Pause() { FPaused = true; }
  void UnPause() { FPaused = false; }

  int Count() const { return FCount; }
  bool Paused() const { return FPaused; }

private:
  int FCount = 0;
  bool FPaused = false;
};
