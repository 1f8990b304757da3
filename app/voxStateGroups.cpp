/*
 * Switches off a window's bar items, actions and controls for a while, then gives those still
 * alive the enabled state recorded for them. The base group holds the steps: Disable records and
 * switches off what Things lists, and Restore writes the records back and forgets them. The
 * derived groups supply the source and the way to read and set a thing. TCommandStates runs the
 * three groups in one order and restores them in the reverse one. Separate helpers build component
 * names that are unique among an owner's children and count nested locks.
 */
#include "app/voxStateGroups.h"

#include "app/voxActionList.h"
#include "app/voxBarManager.h"
#include "platform/rtl/SysUtils.h"

#include <QWidget>

#include <cxxabi.h>
#include <cstdlib>

namespace {

// Restores or ends a group's bracket also when a step fails.
class GroupUpdate
{
public:
  explicit GroupUpdate(std::function<void()> end) : FEnd(std::move(end)) {}
  ~GroupUpdate() { FEnd(); }
  // A copy would run the end step a second time.
  GroupUpdate(const GroupUpdate &) = delete;
  GroupUpdate &operator=(const GroupUpdate &) = delete;

private:
  std::function<void()> FEnd;
};

QString ClassName(const std::type_info &type)
{
  // Only status 0 means the name was demangled; otherwise the raw type name serves. The buffer
  // comes from malloc, so it is released with free, which accepts null too.
  int status = 0;
  char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
  std::free(demangled);
  const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
  return scope >= 0 ? name.mid(scope + 2) : name;
}

} // namespace

TCommandStateGroup::TCommandStateGroup(QObject *AOwner) : QObject(AOwner) {}

void TCommandStateGroup::Watch(QObject *thing)
{
  // Controls are watched from their constructor on and again at each Disable; the unique
  // connection keeps that to one call per destruction.
  connect(thing, &QObject::destroyed, this, &TCommandStateGroup::ThingDestroyed, Qt::UniqueConnection);
}

void TCommandStateGroup::ThingDestroyed(QObject *thing)
{
  // Depending on its kind, the destroyed thing's pointers may already be cleared.
  for (auto it = FItems.end(); it != FItems.begin();) {
    // Walking backwards suits erase: it returns the entry after the removed one, and the next step
    // back lands on an entry not yet looked at.
    --it;
    if (it->Thing.isNull() || it->Thing.data() == thing)
      it = FItems.erase(it);
  }
}

void TCommandStateGroup::Disable()
{
  // Things still switched off by an earlier Disable would otherwise be recorded as disabled, and
  // their first state would be lost.
  if (!FItems.empty())
    Restore();
  if (!HasSource())
    return;
  BeginUpdate();
  GroupUpdate update([this] { EndUpdate(); });
  for (QObject *thing : Things()) {
    FItems.push_back(TCommandState{thing, IsThingEnabled(thing)});
    Watch(thing);
    SetThingEnabled(thing, false);
  }
}

void TCommandStateGroup::Restore()
{
  // Set up before the source check, so the entries are forgotten on the early return too. The
  // guards end in reverse order: EndUpdate first, then the clearing.
  GroupUpdate drop([this] { FItems.clear(); });
  if (!HasSource())
    return;
  BeginUpdate();
  GroupUpdate update([this] { EndUpdate(); });
  for (const TCommandState &state : FItems)
    if (state.Thing)
      SetThingEnabled(state.Thing, state.OriginalEnabled);
}

TBarItemStates::TBarItemStates(QObject *AOwner, TvoxBarManager *ABarManager)
    : TCommandStateGroup(AOwner), FBarManager(ABarManager)
{
  if (ABarManager)
    connect(ABarManager, &QObject::destroyed, this, [this] { DropEntries(); });
}

bool TBarItemStates::HasSource() const
{
  return !FBarManager.isNull();
}

QList<QObject *> TBarItemStates::Things() const
{
  QList<QObject *> things;
  for (QAction *item : FBarManager->Items())
    things.append(item);
  return things;
}

bool TBarItemStates::IsThingEnabled(QObject *thing) const
{
  // Things lists only QActions here, so the static cast holds.
  return static_cast<QAction *>(thing)->isEnabled();
}

void TBarItemStates::SetThingEnabled(QObject *thing, bool value)
{
  static_cast<QAction *>(thing)->setEnabled(value);
}

void TBarItemStates::BeginUpdate()
{
  FBarManager->BeginUpdate();
}

void TBarItemStates::EndUpdate()
{
  // The manager may be destroyed inside the bracket, and the guard calls this all the same.
  if (FBarManager)
    FBarManager->EndUpdate();
}

TActionStates::TActionStates(QObject *AOwner, TActionList *AActionList)
    : TCommandStateGroup(AOwner), FActionList(AActionList)
{
  if (AActionList)
    connect(AActionList, &QObject::destroyed, this, [this] { DropEntries(); });
}

bool TActionStates::HasSource() const
{
  return !FActionList.isNull();
}

QList<QObject *> TActionStates::Things() const
{
  QList<QObject *> things;
  for (QAction *action : FActionList->Actions())
    if (dynamic_cast<TAction *>(action))
      things.append(action);
  return things;
}

bool TActionStates::IsThingEnabled(QObject *thing) const
{
  return static_cast<QAction *>(thing)->isEnabled();
}

void TActionStates::SetThingEnabled(QObject *thing, bool value)
{
  static_cast<QAction *>(thing)->setEnabled(value);
}

TControlStates::TControlStates(QObject *AOwner, std::initializer_list<QWidget *> AControls)
    : TControlStates(AOwner, QList<QWidget *>(AControls))
{
}

TControlStates::TControlStates(QObject *AOwner, const QList<QWidget *> &AControls) : TCommandStateGroup(AOwner)
{
  for (QWidget *control : AControls)
    if (control) {
      FControls.append(control);
      Watch(control);
    }
}

bool TControlStates::HasSource() const
{
  // Pointers emptied by destruction still count, so this stays true once a control was given;
  // Things leaves the empty ones out.
  return !FControls.isEmpty();
}

QList<QObject *> TControlStates::Things() const
{
  QList<QObject *> things;
  for (const QPointer<QWidget> &control : FControls)
    if (control)
      things.append(control);
  return things;
}

bool TControlStates::IsThingEnabled(QObject *thing) const
{
  // isEnabled would also answer false below a disabled parent. With a panel and its edit both in
  // the group, disabling the panel first leaves the edit's own switch on, so the edit is still
  // recorded as enabled.
  return !static_cast<QWidget *>(thing)->testAttribute(Qt::WA_ForceDisabled);
}

void TControlStates::SetThingEnabled(QObject *thing, bool value)
{
  static_cast<QWidget *>(thing)->setEnabled(value);
}

TCommandStates::TCommandStates(QObject *AOwner, TvoxBarManager *ABarManager, TActionList *AActionList,
                               const QList<QWidget *> &AControls)
    : QObject(AOwner),
      FBarItemStates(new TBarItemStates(this, ABarManager)),
      FActionStates(new TActionStates(this, AActionList)),
      FControlStates(new TControlStates(this, AControls))
{
}

void TCommandStates::DisableCommands()
{
  // FCount is only ever 0 or 1 here, a mark of the disabled state rather than a depth.
  if (FCount != 0)
    return;
  FCount = 1;
  FCommandsUpdateEnabled = false;
  FBarItemStates->DisableBarItems();
  FActionStates->DisableActions();
  FControlStates->DisableControls();
}

void TCommandStates::RestoreCommandStates()
{
  if (FCount != 1)
    return;
  // The reverse order matters for an action that is both a bar item and in the action list. The
  // bar group records it as enabled and switches it off, so the action group records it as
  // disabled; restoring the bar items last leaves it enabled.
  FControlStates->RestoreControlStates();
  FActionStates->RestoreActionStates();
  FBarItemStates->RestoreBarItemStates();
  FCommandsUpdateEnabled = true;
  FCount = 0;
}

bool IsComponentNameUnique(const QObject *AOwner, const QString &AName, bool)
{
  if (!AOwner)
    return true;
  for (const QObject *child : AOwner->children())
    if (SameText(child->objectName(), AName))
      return false;
  return true;
}

QString MakeUniqueComponentName(const QObject *AOwner, const QString &AName, bool ABeginWithOne,
                                bool ATestProtectedNames)
{
  if (AName.isEmpty())
    return QString();
  // With Edit and Edit1 taken, "Edit" gives Edit, then Edit1, then the free Edit2. With
  // ABeginWithOne the bare name is not tried and the search starts at Edit1.
  int number = ABeginWithOne ? 1 : 0;
  QString candidate = ABeginWithOne ? AName + QString::number(number) : AName;
  while (!IsComponentNameUnique(AOwner, candidate, ATestProtectedNames))
    candidate = AName + QString::number(++number);
  return candidate;
}

QString MakeUniqueComponentNameForClass(const QObject *AOwner, const std::type_info *AClass, bool ABeginWithOne,
                                        bool ATestProtectedNames)
{
  if (!AClass)
    return QString();
  QString name = ClassName(*AClass);
  if (name.size() > 1 && (name[0] == QLatin1Char('T') || name[0] == QLatin1Char('t')))
    name.remove(0, 1);
  return MakeUniqueComponentName(AOwner, name, ABeginWithOne, ATestProtectedNames);
}

void TLocker::Lock()
{
  if (!FPaused)
    ++FCount;
}

void TLocker::Unlock()
{
  // Locked is false at count 0 and while paused, so a surplus Unlock cannot take the count below
  // zero. Lock, Pause, Unlock, UnPause leaves the count at 1, still locked.
  if (Locked())
    --FCount;
}
