/*
 * Merges a child window's tool bar or menu bar into the main window's bar, takes it out again, and
 * carries screen-tip links between the two windows' controllers. MergeBar shares the child's
 * QAction objects with the main bar and notes what it put where in a BarMerge parented to the
 * child bar; UnmergeBar reads that note, removes those entries and deletes it. The note is the
 * only record that a bar is merged. The screen-tip functions come down to one walk over the source
 * links, which is handed either the adding or the removing functions.
 */
#include "app/voxBarHelpers.h"

#include "app/voxBarManager.h"
#include "app/voxHintStyleController.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPair>
#include <QPointer>
#include <QWidget>

namespace {

// What a merge did to a child bar; a child of that bar, so that it goes with it.
class BarMerge : public QObject
{
public:
  BarMerge(QWidget *childBar, QWidget *mainBar) : QObject(childBar), MainBar(mainBar) {}

  // Turns null when the main bar is destroyed first, which UnmergeBar takes as the end of the
  // merge.
  QPointer<QWidget> MainBar;
  // The commands the merge put on the main bar or, for menus, into the main menu's menus (those
  // they carried already are not among them), each with where it went.
  QList<QPair<QPointer<QWidget>, QPointer<QAction>>> Added;
  bool ChildWasVisible = true;
};

BarMerge *MergeOf(const QWidget *bar)
{
  if (!bar)
    return nullptr;
  // MergeBar undoes an earlier merge before it makes a new record, so the first one found is the
  // only one.
  for (QObject *child : bar->children())
    if (auto *merge = dynamic_cast<BarMerge *>(child))
      return merge;
  return nullptr;
}

bool IsMainMenu(const QWidget *bar)
{
  return dynamic_cast<const QMenuBar *>(bar) != nullptr;
}

// The commands the bar shows, separators aside.
QList<QAction *> BarCommands(const QWidget *bar)
{
  QList<QAction *> commands;
  if (bar)
    for (QAction *action : bar->actions())
      if (!action->isSeparator())
        commands.append(action);
  return commands;
}

void FollowEmptiness(QWidget *mainBar)
{
  // Bars without such a manager keep the visibility they have, even when a merge or unmerge fills
  // or empties them.
  const TvoxBarManager *manager = TvoxBarManager::Of(mainBar);
  if (manager && manager->HideEmptyBars())
    UpdateBarVisibility(mainBar);
}

// The main menu's menu of that caption (compared as written, mnemonic included); nullptr for none.
QMenu *MenuOfCaption(const QMenuBar *AMenuBar, const QString &ACaption)
{
  for (QAction *item : AMenuBar->actions())
    if (item->menu() && item->text() == ACaption)
      return item->menu();
  return nullptr;
}

// Whether the container carries the command, or one of the same name (a main window's own
// command that follows the child's, as "&Close" does).
bool CarriesCommand(const QWidget *AContainer, const QAction *ACommand)
{
  // Unnamed commands match only by identity; without the test for an empty name, any two unnamed
  // commands would count as the same one.
  for (const QAction *carried : AContainer->actions())
    if (carried == ACommand || (!ACommand->objectName().isEmpty() && carried->objectName() == ACommand->objectName()))
      return true;
  return false;
}

// Child menus of a caption the main menu has give their commands to that menu; other child
// menus are added to the main menu whole.
void MergeMenuBars(QMenuBar *AMainMenu, QMenuBar *AChildMenu, BarMerge &AMerge)
{
  // With File in the main menu and File and Chart in the child's, the commands of the child's File
  // go into the main File, and Chart is added whole. Entries of the child's menu bar that open no
  // menu are left out.
  for (QAction *item : AChildMenu->actions()) {
    if (!item->menu())
      continue;
    QMenu *target = MenuOfCaption(AMainMenu, item->text());
    if (!target) {
      // The action that opens the child's menu now stands in both menu bars. The container noted
      // here is the menu bar itself, while for single commands it is the menu that took them, so
      // UnmergeBar can handle both alike.
      AMainMenu->addAction(item);
      AMerge.Added.append({AMainMenu, item});
      continue;
    }
    // Separators skip the name check and are recorded too, so the unmerge takes them out with the
    // commands they divide.
    for (QAction *command : item->menu()->actions())
      if (command->isSeparator() || !CarriesCommand(target, command)) {
        target->addAction(command);
        AMerge.Added.append({target, command});
      }
  }
}

bool UseScreenTips(const TvoxHintStyleController *main, const TvoxHintStyleController *child)
{
  return main && child && main->HintStyle() == hsScreenTip && child->HintStyle() == hsScreenTip;
}

template <class AddOrRemove, class AddOrRemoveIfOnBar>
void WalkScreenTipLinks(TvoxScreenTipLinks &links, const TvoxScreenTipLinks &source, QWidget *childBar,
                        QWidget *mainBar, AddOrRemove one, AddOrRemoveIfOnBar oneIfOnBar)
{
  if (source.Count() == 0)
    return;
  if (!childBar) {
    // A copy: removing from the links may be removing from the source.
    std::vector<TvoxScreenTipLink> all;
    for (int i = 0; i < source.Count(); ++i)
      all.push_back(source.Items(i));
    for (const TvoxScreenTipLink &link : all)
      one(links, link.Action, link.ScreenTip);
    return;
  }
  // A command without a tip needs no test here: the functions called end in AddScreenTipLink or
  // RemoveScreenTipLink, which ignore a null tip.
  for (QAction *action : BarCommands(childBar)) {
    TvoxScreenTip *tip = source.ScreenTipByAction(action);
    if (mainBar)
      oneIfOnBar(links, action, tip, mainBar);
    else
      one(links, action, tip);
  }
}

} // namespace

void UpdateBarVisibility(QWidget *ABar)
{
  if (!ABar)
    return;
  TvoxBarManagerUpdate update(TvoxBarManager::Of(ABar));
  bool visible = false;
  for (const QAction *action : BarCommands(ABar))
    visible = visible || action->isVisible();
  // isHidden tells whether the bar itself was hidden, whereas isVisible would also be false while
  // its window is not shown. The two flags are opposites when the bar is right: hidden with a
  // visible command (true, true) shows it, and not hidden with none (false, false) hides it.
  if (ABar->isHidden() == visible)
    ABar->setVisible(visible);
}

bool IsBarMergedWith(const QWidget *ABar, const QWidget *AOtherBar)
{
  const BarMerge *merge = MergeOf(ABar);
  // Once the main bar is destroyed MainBar is null, so without the test of AOtherBar a null bar
  // would count as the one merged with.
  return AOtherBar && merge && merge->MainBar == AOtherBar;
}

void MergeBar(QWidget *AMainBar, QWidget *AChildBar)
{
  // Both bars must be of the same kind, since the casts to QMenuBar below rest on the test of the
  // main bar alone.
  if (!AMainBar || !AChildBar || IsMainMenu(AMainBar) != IsMainMenu(AChildBar) || AMainBar == AChildBar ||
      IsBarMergedWith(AChildBar, AMainBar))
    return;
  // This also restores the child's own visibility, which is read again below. If the earlier main
  // bar is gone, null is passed and UnmergeBar just closes that merge.
  if (BarMerge *earlier = MergeOf(AChildBar))
    UnmergeBar(earlier->MainBar, AChildBar);
  auto *merge = new BarMerge(AChildBar, AMainBar);
  if (IsMainMenu(AMainBar)) {
    MergeMenuBars(static_cast<QMenuBar *>(AMainBar), static_cast<QMenuBar *>(AChildBar), *merge);
  } else {
    // Only commands the main bar lacks are added and noted, so an unmerge leaves those it carried
    // beforehand in place.
    const QList<QAction *> carried = AMainBar->actions();
    for (QAction *action : AChildBar->actions())
      if (!carried.contains(action)) {
        AMainBar->addAction(action);
        merge->Added.append({AMainBar, action});
      }
  }
  // Must be read before hide(), or the unmerge would leave the child bar hidden for good.
  merge->ChildWasVisible = !AChildBar->isHidden();
  AChildBar->hide();
  FollowEmptiness(AMainBar);
}

void UnmergeBar(QWidget *AMainBar, QWidget *AChildBar)
{
  BarMerge *merge = MergeOf(AChildBar);
  if (!merge || !AMainBar || merge->MainBar != AMainBar) {
    // A merge whose main bar is gone is over.
    if (merge && !merge->MainBar) {
      AChildBar->setVisible(merge->ChildWasVisible);
      delete merge;
    }
    // A child merged into another bar that still exists also ends here, with its merge untouched.
    return;
  }
  // Either side may have been destroyed since the merge; its pointer is then null and there is
  // nothing to remove.
  for (const auto &[container, action] : merge->Added)
    if (container && action)
      container->removeAction(action);
  AChildBar->setVisible(merge->ChildWasVisible);
  // Deleting the record takes it off the child bar's children, so from here on MergeOf finds no
  // merge.
  delete merge;
  FollowEmptiness(AMainBar);
}

void MergeBarWithScreenTips(QWidget *AMainBar, QWidget *AChildBar, TvoxHintStyleController *AChildHintController,
                            TvoxHintStyleController *AMainHintController)
{
  // The merge comes first because the links are added only for commands the main bar already
  // carries.
  MergeBar(AMainBar, AChildBar);
  if (AMainHintController)
    AddScreenTipLinks(AMainHintController, AChildHintController, AChildBar, AMainBar);
}

void UnmergeBarWithScreenTips(QWidget *AMainBar, QWidget *AChildBar, TvoxHintStyleController *AChildHintController,
                              TvoxHintStyleController *AMainHintController)
{
  UnmergeBar(AMainBar, AChildBar);
  if (AMainHintController)
    RemoveScreenTipLinks(AMainHintController, AChildHintController, AChildBar, AMainBar);
}

void AddScreenTipLinks(TvoxHintStyleController *AMainHintController, TvoxHintStyleController *AChildHintController,
                       QWidget *AChildBar, QWidget *AMainBar)
{
  if (UseScreenTips(AMainHintController, AChildHintController))
    CopyScreenTipLinks(AMainHintController->ScreenTipLinks(), AChildHintController->ScreenTipLinks(), AChildBar,
                       AMainBar);
}

void RemoveScreenTipLinks(TvoxHintStyleController *AMainHintController,
                          TvoxHintStyleController *AChildHintController, QWidget *AChildBar, QWidget *AMainBar)
{
  if (UseScreenTips(AMainHintController, AChildHintController))
    DropScreenTipLinks(AMainHintController->ScreenTipLinks(), AChildHintController->ScreenTipLinks(), AChildBar,
                       AMainBar);
}

void CopyScreenTipLinks(TvoxScreenTipLinks &ALinks, const TvoxScreenTipLinks &ASourceLinks, QWidget *AChildBar,
                        QWidget *AMainBar)
{
  WalkScreenTipLinks(ALinks, ASourceLinks, AChildBar, AMainBar, AddScreenTipLink, AddScreenTipLinkIfOnBar);
}

void DropScreenTipLinks(TvoxScreenTipLinks &ALinks, const TvoxScreenTipLinks &ASourceLinks, QWidget *AChildBar,
                        QWidget *AMainBar)
{
  WalkScreenTipLinks(ALinks, ASourceLinks, AChildBar, AMainBar, RemoveScreenTipLink, RemoveScreenTipLinkIfOnBar);
}

void AddScreenTipLink(TvoxScreenTipLinks &ALinks, QAction *AAction, TvoxScreenTip *AScreenTip)
{
  // A command linked to a different tip still gets the new link; the existing one is not replaced.
  if (!AAction || !AScreenTip || ALinks.ScreenTipByAction(AAction) == AScreenTip)
    return;
  ALinks.Add(AAction, AScreenTip);
}

void RemoveScreenTipLink(TvoxScreenTipLinks &ALinks, QAction *AAction, TvoxScreenTip *AScreenTip)
{
  if (!AAction || !AScreenTip)
    return;
  // Going down keeps the indexes still to be visited valid after a deletion. The tip is looked up
  // anew at each step: with links A-T, B-U, A-T and a call for A and T, index 2 goes, 1 is passed
  // over, and 0 goes because A still gives T, leaving B-U.
  for (int i = ALinks.Count() - 1; i >= 0; --i)
    if (ALinks.Items(i).Action == AAction && ALinks.ScreenTipByAction(AAction) == AScreenTip)
      ALinks.Delete(i);
}

void AddScreenTipLinkIfOnBar(TvoxScreenTipLinks &ALinks, QAction *AAction, TvoxScreenTip *AScreenTip,
                             const QWidget *ABar)
{
  if (ABar && ABar->actions().contains(AAction))
    AddScreenTipLink(ALinks, AAction, AScreenTip);
}

void RemoveScreenTipLinkIfOnBar(TvoxScreenTipLinks &ALinks, QAction *AAction, TvoxScreenTip *AScreenTip,
                                const QWidget *ABar)
{
  if (ABar && ABar->actions().contains(AAction))
    RemoveScreenTipLink(ALinks, AAction, AScreenTip);
}
