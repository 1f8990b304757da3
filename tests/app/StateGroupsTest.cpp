/*
 * Exercises groups that switch commands and controls off and later bring back what they were. A
 * disable records the enabled state of the group's members and then turns them off; a restore
 * writes the records back and empties them, so an item that was off before stays off. Bar items,
 * action lists and controls each have a group, and a command group drives the three together.
 * Further tests cover component names made unique within an owner, and a lock counter that can be
 * paused.
 */
#include "app/voxActionList.h"
#include "app/voxBarManager.h"
#include "app/voxStateGroups.h"

#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TMyThing
{
};
// Nothing would remain of this name with its leading letter taken off, which makes it the edge
// case for names derived from classes.
class T
{
};

// A window with two commands on a bar (the second disabled already), an action list with a
// program command and a basic action, and two controls (the second disabled already).
struct Window
{
  Window()
  {
    disabledItem->setEnabled(false);
    bar.addAction(item);
    bar.addAction(disabledItem);
    manager->AddBar(&bar);
    manager->AddItem(item);
    manager->AddItem(disabledItem);
    actions->Add(command);
    actions->Add(basic);
    disabledButton->setEnabled(false);
  }

  // Members are built in this order, so owner must stand before the objects that take it as
  // parent; it is also destroyed last and deletes those still alive.
  QObject owner;
  QToolBar bar;
  QAction *item = new QAction(QStringLiteral("Open"), &owner);
  QAction *disabledItem = new QAction(QStringLiteral("Save"), &owner);
  TvoxBarManager *manager = new TvoxBarManager(&owner);
  TActionList *actions = new TActionList(&owner);
  TAction *command = new TAction(QStringLiteral("Zoom"), &owner);
  QAction *basic = new QAction(QStringLiteral("Basic"), &owner);
  QWidget form;
  QPushButton *button = new QPushButton(&form);
  QPushButton *disabledButton = new QPushButton(&form);
};

} // namespace

TEST(StateGroups, WhatWasDisabledStaysDisabled)
{
  Window window;
  TBarItemStates items(&window.owner, window.manager);
  items.DisableBarItems();
  EXPECT_FALSE(window.item->isEnabled());
  // The item that was off already is recorded too, so the restore writes "off" back to it.
  EXPECT_EQ(items.Items().size(), 2u);
  // A second disable restores first, so the states from before the first one come back.
  items.DisableBarItems();
  items.RestoreBarItemStates();
  EXPECT_TRUE(window.item->isEnabled());
  EXPECT_FALSE(window.disabledItem->isEnabled());
  EXPECT_TRUE(items.Items().empty());
}

TEST(StateGroups, OnlyProgramCommandsOfAnActionListAreDisabled)
{
  Window window;
  TActionStates actions(&window.owner, window.actions);
  actions.DisableActions();
  EXPECT_FALSE(window.command->isEnabled());
  EXPECT_TRUE(window.basic->isEnabled());
  actions.RestoreActionStates();
  EXPECT_TRUE(window.command->isEnabled());
}

TEST(StateGroups, ADestroyedControlIsForgotten)
{
  Window window;
  TControlStates controls(&window.owner, {window.button, window.disabledButton});
  controls.DisableControls();
  EXPECT_FALSE(window.button->isEnabled());
  // Deleting the button while its state is recorded must drop the entry, or the restore would
  // write through a dead pointer.
  delete window.button;
  EXPECT_EQ(controls.Items().size(), 1u);
  controls.RestoreControlStates();
  EXPECT_FALSE(window.disabledButton->isEnabled());
  // A later disable does not reach it either.
  controls.DisableControls();
  EXPECT_EQ(controls.Items().size(), 1u);
  controls.RestoreControlStates();
}

TEST(StateGroups, AControlsOwnSwitchIsRecordedNotItsParents)
{
  Window window;
  // A disabled form makes the button's isEnabled() false although the button itself was not
  // switched off. Recording that value would leave the button off after the restore, even with the
  // form enabled again.
  window.form.setEnabled(false);
  TControlStates controls(&window.owner, {window.button});
  controls.DisableControls();
  window.form.setEnabled(true);
  controls.RestoreControlStates();
  EXPECT_TRUE(window.button->isEnabled());
}

TEST(StateGroups, AGroupWhoseManagerGoesForgetsItsEntries)
{
  Window window;
  TBarItemStates items(&window.owner, window.manager);
  items.DisableBarItems();
  delete window.manager;
  EXPECT_TRUE(items.Items().empty());
  items.RestoreBarItemStates();
  items.DisableBarItems();
  EXPECT_FALSE(window.item->isEnabled());  // left as it was: nothing restored
}

TEST(StateGroups, CommandStatesDoNotNest)
{
  Window window;
  TCommandStates states(&window.owner, window.manager, window.actions, {window.button, window.disabledButton});
  EXPECT_TRUE(states.CommandsUpdateEnabled());
  states.RestoreCommandStates();
  states.DisableCommands();
  EXPECT_FALSE(states.CommandsUpdateEnabled());
  EXPECT_FALSE(window.item->isEnabled());
  EXPECT_FALSE(window.command->isEnabled());
  EXPECT_FALSE(window.button->isEnabled());
  // The second disable adds no level: one restore undoes both, where a counter would still hold
  // one.
  states.DisableCommands();
  states.RestoreCommandStates();
  EXPECT_TRUE(states.CommandsUpdateEnabled());
  EXPECT_TRUE(window.item->isEnabled());
  EXPECT_FALSE(window.disabledItem->isEnabled());
  EXPECT_TRUE(window.command->isEnabled());
  EXPECT_TRUE(window.button->isEnabled());
  EXPECT_FALSE(window.disabledButton->isEnabled());
}

TEST(UniqueComponentNames, NumbersFollowTheName)
{
  QObject owner;
  for (const char *name : {"Layer", "layer1"})
    (new QObject(&owner))->setObjectName(QLatin1String(name));
  EXPECT_FALSE(IsComponentNameUnique(&owner, QStringLiteral("LAYER"), false));
  EXPECT_TRUE(IsComponentNameUnique(&owner, QStringLiteral("Layer2"), true));
  EXPECT_TRUE(IsComponentNameUnique(nullptr, QStringLiteral("Layer"), false));
  // Layer is taken and Layer1 clashes with layer1, since case is ignored, so 2 is the first free
  // number.
  EXPECT_EQ(MakeUniqueComponentName(&owner, QStringLiteral("Layer"), false, false), QStringLiteral("Layer2"));
  EXPECT_EQ(MakeUniqueComponentName(&owner, QStringLiteral("Group"), false, false), QStringLiteral("Group"));
  QObject empty;
  // A number is asked for here although the plain name is free, so counting starts at 1; an empty
  // name stays empty.
  EXPECT_EQ(MakeUniqueComponentName(&empty, QStringLiteral("Layer"), true, false), QStringLiteral("Layer1"));
  EXPECT_EQ(MakeUniqueComponentName(&empty, QString(), true, false), QString());
}

TEST(UniqueComponentNames, ClassNamesLoseTheirLeadingT)
{
  QObject owner;
  EXPECT_EQ(MakeUniqueComponentNameForClass<TMyThing>(&owner, false, false), QStringLiteral("MyThing"));
  EXPECT_EQ(MakeUniqueComponentNameForClass<T>(&owner, false, false), QStringLiteral("T"));
  EXPECT_EQ(MakeUniqueComponentNameForClass<TAction>(&owner, true, false), QStringLiteral("Action1"));
  (new QObject(&owner))->setObjectName(QStringLiteral("Action1"));
  EXPECT_EQ(MakeUniqueComponentNameForClass<TAction>(&owner, true, false), QStringLiteral("Action2"));
  EXPECT_EQ(MakeUniqueComponentNameForClass(&owner, nullptr, true, false), QString());
}

TEST(Locker, CountsNestAndPauseHoldsThem)
{
  TLocker locker;
  locker.Unlock();
  EXPECT_EQ(locker.Count(), 0);
  locker.Lock();
  locker.Lock();
  locker.Unlock();
  EXPECT_TRUE(locker.Locked());
  locker.Unlock();
  EXPECT_FALSE(locker.Locked());

  locker.Lock();
  // Pausing reports unlocked but keeps the count of 1. The lock and the two unlocks made meanwhile
  // do not touch it, so the lock is back after UnPause.
  locker.Pause();
  EXPECT_FALSE(locker.Locked());
  locker.Lock();
  locker.Unlock();
  locker.Unlock();
  EXPECT_EQ(locker.Count(), 1);
  locker.UnPause();
  EXPECT_TRUE(locker.Locked());
  locker.Unlock();

  // Lock, Pause, Lock, UnPause, Unlock.
  TLocker other;
  other.Lock();
  other.Pause();
  // This lock falls into the pause and is not added: the count is 1 after UnPause, and a single
  // Unlock brings it to 0.
  other.Lock();
  other.UnPause();
  other.Unlock();
  EXPECT_EQ(other.Count(), 0);
  EXPECT_FALSE(other.Locked());
}
