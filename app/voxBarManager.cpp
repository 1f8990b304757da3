/*
 * Keeps the list of bars and commands of one window and freezes the repainting of its bars while
 * an update bracket is open. Lists hold guarded pointers, so a bar or action destroyed elsewhere
 * drops out by itself. Each bar carries a property pointing back to its manager, which is how Of
 * finds it without a global table.
 */
#include "app/voxBarManager.h"

#include <QAction>
#include <QVariant>
#include <QWidget>

namespace {

const char *const ManagerProperty = "voxBarManager";

template <class T>
QList<T *> Existing(const QList<QPointer<T>> &list)
{
  QList<T *> result;
  for (const QPointer<T> &entry : list)
    if (entry)
      result.append(entry);
  return result;
}

} // namespace

TvoxBarManager::TvoxBarManager(QObject *owner) : QObject(owner) {}

TvoxBarManager::~TvoxBarManager()
{
  for (QWidget *bar : Bars()) {
    // Without this Of would hand out a pointer to the destroyed manager.
    bar->setProperty(ManagerProperty, QVariant());
    if (FUpdateCount > 0)
      bar->setUpdatesEnabled(true);
  }
}

void TvoxBarManager::AddBar(QWidget *bar)
{
  if (!bar || Bars().contains(bar))
    return;
  FBars.append(bar);
  bar->setProperty(ManagerProperty, QVariant::fromValue<QObject *>(this));
  // A bar joining inside an open bracket is frozen too, as the closing EndUpdate thaws it with the
  // others.
  if (FUpdateCount > 0)
    bar->setUpdatesEnabled(false);
}

QList<QWidget *> TvoxBarManager::Bars() const
{
  return Existing(FBars);
}

void TvoxBarManager::AddItem(QAction *item)
{
  if (item && !Items().contains(item))
    FItems.append(item);
}

QList<QAction *> TvoxBarManager::Items() const
{
  return Existing(FItems);
}

void TvoxBarManager::BeginUpdate()
{
  if (FUpdateCount++ == 0)
    for (QWidget *bar : Bars())
      bar->setUpdatesEnabled(false);
}

void TvoxBarManager::EndUpdate()
{
  // An EndUpdate without a matching BeginUpdate is ignored, so the count stays at zero or above.
  if (FUpdateCount > 0 && --FUpdateCount == 0)
    for (QWidget *bar : Bars())
      bar->setUpdatesEnabled(true);
}

TvoxBarManager *TvoxBarManager::Of(const QWidget *bar)
{
  return bar ? dynamic_cast<TvoxBarManager *>(bar->property(ManagerProperty).value<QObject *>()) : nullptr;
}
