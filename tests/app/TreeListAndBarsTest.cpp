/*
 * Checks helpers around trees, progress bars, tool bars and menus. A tree can mark the changes the
 * program makes itself, so that a change handler can tell them from a person's edits. Merging puts
 * a child window's commands on the main window's bar and hides the child bar, and unmerging takes
 * them off again; screen tips travel along as links between a command and its tip, kept by each
 * window's controller. Menu bars merge by other rules, matching menus by caption.
 */
#include "app/voxBarHelpers.h"
#include "app/voxBarManager.h"
#include "app/voxHintStyleController.h"
#include "app/voxProgressBarHelpers.h"
#include "app/voxTreeListHelpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// A main window with a tool bar of its own command, and a child window's tool bar of two
// commands; each window has a screen-tip controller.
struct Windows
{
  // The main bar starts with one command and the child bar with two around a separator. Each
  // controller knows the tips of its own window's commands, so a child tip found in the main
  // controller must have come from a merge.
  Windows()
  {
    manager->AddBar(mainBar);
    manager->AddBar(menu);
    mainBar->addAction(own);
    childBar->addAction(first);
    childBar->addSeparator();
    childBar->addAction(second);
    mainTips->ScreenTipLinks().Add(own, ownTip);
    childTips->ScreenTipLinks().Add(first, firstTip);
    childTips->ScreenTipLinks().Add(second, secondTip);
  }

  // Both windows stand first because the members after them take them as parents while being
  // built.
  QMainWindow main;
  QWidget child;
  TvoxBarManager *manager = new TvoxBarManager(&main);
  QToolBar *mainBar = main.addToolBar(QStringLiteral("Tools"));
  QMenuBar *menu = main.menuBar();
  QToolBar *childBar = new QToolBar(&child);
  QAction *own = new QAction(QStringLiteral("Open"), &main);
  QAction *first = new QAction(QStringLiteral("Zoom in"), &child);
  QAction *second = new QAction(QStringLiteral("Zoom out"), &child);
  TvoxHintStyleController *mainTips = new TvoxHintStyleController(&main);
  TvoxHintStyleController *childTips = new TvoxHintStyleController(&child);
  TvoxScreenTip *ownTip = new TvoxScreenTip(&main, QStringLiteral("Open"), QStringLiteral("Opens a project."));
  TvoxScreenTip *firstTip = new TvoxScreenTip(&child, QStringLiteral("Zoom in"), QStringLiteral("Enlarges the map."));
  TvoxScreenTip *secondTip = new TvoxScreenTip(&child, QStringLiteral("Zoom out"));
};

} // namespace

TEST(MarkableEditTreeList, TheProgramsOwnEditsAreMarked)
{
  TMarkableEditTreeList tree;
  // An unlock without a lock is ignored; if the count went to -1, the first lock below would not
  // mark anything.
  tree.MarkUnLock();
  EXPECT_FALSE(tree.EditMarked());
  tree.MarkLock();
  tree.MarkLock();
  tree.MarkUnLock();
  // Two locks and one unlock leave one lock, so the tree is still marked.
  EXPECT_TRUE(tree.EditMarked());
  tree.MarkUnLock();

  tree.setColumnCount(2);
  auto *node = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Roads")});
  // Gives column 1 a check state while column 0 holds text, so the value setter below meets both
  // kinds of cell.
  node->setCheckState(1, Qt::Unchecked);
  QList<bool> marked;
  // Records the mark at the moment the change is signalled, which is when a handler has to decide
  // whose edit it is. The program's change gives true and the plain setText gives false.
  QObject::connect(&tree, &QTreeWidget::itemChanged, [&] { marked << tree.EditMarked(); });
  SetNodeTextUnmarked(node, 0, QStringLiteral("Rivers"));
  node->setText(0, QStringLiteral("Lakes"));  // as the person's edit arrives
  EXPECT_EQ(marked, (QList<bool>{true, false}));
  EXPECT_FALSE(tree.EditMarked());

  SetNodeValueUnmarked(node, 1, 1);
  EXPECT_EQ(node->checkState(1), Qt::Checked);
  // In the check column an invalid value stands for the third state, partially checked, while 1
  // means checked and 0 unchecked.
  SetNodeValueUnmarked(node, 1, QVariant());
  EXPECT_EQ(node->checkState(1), Qt::PartiallyChecked);
  SetNodeValueUnmarked(node, 1, 0);
  EXPECT_EQ(node->checkState(1), Qt::Unchecked);
  SetNodeValueUnmarked(node, 0, QStringLiteral("Railways"));
  EXPECT_EQ(node->text(0), QStringLiteral("Railways"));

  // A node of a plain tree is simply set.
  QTreeWidget plain;
  auto *other = new QTreeWidgetItem(&plain);
  SetNodeTextUnmarked(other, 0, QStringLiteral("x"));
  EXPECT_EQ(other->text(0), QStringLiteral("x"));
}

TEST(ProgressBar, AStepMovesTheBarWithinItsRange)
{
  QProgressBar bar;
  bar.setRange(0, 1000);
  bar.setValue(10);
  QList<int> shown;
  QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) { shown << value; });
  StepProgressBar(&bar, 5);
  EXPECT_EQ(bar.value(), 15);
  // 15 - 20 would be -5 and is held at 0; below, 0 + 2500 is held at 1000. QProgressBar ignores a
  // value outside its range, so without the limit the bar would stay where it was.
  StepProgressBar(&bar, -20);
  EXPECT_EQ(bar.value(), 0);
  StepProgressBar(&bar, 2500);
  EXPECT_EQ(bar.value(), 1000);
  // The handler was connected after the start value of 10 was set, so the first value it sees is
  // that of the first step, with nothing in between.
  EXPECT_EQ(shown.front(), 15);
}

TEST(Bars, AChildBarMergesOnceAndUnmergesBack)
{
  Windows windows;
  MergeBar(windows.mainBar, windows.childBar);
  EXPECT_TRUE(IsBarMergedWith(windows.childBar, windows.mainBar));
  EXPECT_FALSE(IsBarMergedWith(windows.childBar, nullptr));
  // The windows are not shown in this test, so isVisible() would be false in any case; isHidden()
  // tells the bar's own state.
  EXPECT_TRUE(windows.childBar->isHidden());
  const QList<QAction *> merged = windows.mainBar->actions();
  // The own command, the two merged ones and the separator between them make four.
  EXPECT_EQ(merged.size(), 4);
  EXPECT_TRUE(merged.contains(windows.first) && merged.contains(windows.second));
  // Merging a bar that is merged already changes nothing, so the commands do not appear twice.
  MergeBar(windows.mainBar, windows.childBar);
  EXPECT_EQ(windows.mainBar->actions(), merged);

  UnmergeBar(windows.mainBar, windows.childBar);
  EXPECT_FALSE(IsBarMergedWith(windows.childBar, windows.mainBar));
  // Comparing the whole list also proves that the separator has gone with the commands.
  EXPECT_EQ(windows.mainBar->actions(), QList<QAction *>{windows.own});
  EXPECT_FALSE(windows.childBar->isHidden());

  // Nothing merges into or out of the main menu.
  MergeBar(windows.menu, windows.childBar);
  MergeBar(windows.mainBar, windows.menu);
  EXPECT_FALSE(IsBarMergedWith(windows.childBar, windows.menu));
  EXPECT_FALSE(IsBarMergedWith(windows.menu, windows.mainBar));
}

TEST(Bars, AnEmptyBarIsHiddenWhileNothingIsMergedIntoIt)
{
  Windows windows;
  // With its one command invisible the bar counts as empty, although the action is still on it.
  // The merged commands then bring the bar into sight, and unmerging hides it again.
  windows.own->setVisible(false);
  UpdateBarVisibility(windows.mainBar);
  EXPECT_TRUE(windows.mainBar->isHidden());
  MergeBar(windows.mainBar, windows.childBar);
  EXPECT_FALSE(windows.mainBar->isHidden());
  UnmergeBar(windows.mainBar, windows.childBar);
  EXPECT_TRUE(windows.mainBar->isHidden());
  // Without automatic hiding the bar keeps its visibility.
  windows.manager->SetHideEmptyBars(false);
  windows.mainBar->show();
  MergeBar(windows.mainBar, windows.childBar);
  UnmergeBar(windows.mainBar, windows.childBar);
  EXPECT_FALSE(windows.mainBar->isHidden());
}

TEST(Bars, MergedCommandsBringTheirScreenTips)
{
  Windows windows;
  TvoxScreenTipLinks &links = windows.mainTips->ScreenTipLinks();
  MergeBarWithScreenTips(windows.mainBar, windows.childBar, windows.childTips, windows.mainTips);
  // The main window's own link and the two from the child make three.
  EXPECT_EQ(links.Count(), 3);
  EXPECT_EQ(links.ScreenTipByAction(windows.first), windows.firstTip);
  EXPECT_EQ(links.ScreenTipByAction(windows.second), windows.secondTip);

  // The main window's button of a merged command shows the command's screen tip.
  windows.main.show();
  auto *button = dynamic_cast<QToolButton *>(windows.mainBar->widgetForAction(windows.first));
  ASSERT_NE(button, nullptr);
  // Sends the tip request straight to the button, at a point inside it, so the test needs no mouse
  // and no hover delay.
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(button, &help);
  EXPECT_EQ(QToolTip::text(), windows.firstTip->Text());
  QToolTip::hideText();

  // Once unmerged, the commands are off the main bar and their links stay; merging again does
  // not add them twice.
  UnmergeBarWithScreenTips(windows.mainBar, windows.childBar, windows.childTips, windows.mainTips);
  EXPECT_EQ(links.Count(), 3);
  MergeBarWithScreenTips(windows.mainBar, windows.childBar, windows.childTips, windows.mainTips);
  EXPECT_EQ(links.Count(), 3);

  // Without bars every link of the source goes.
  DropScreenTipLinks(links, windows.childTips->ScreenTipLinks(), nullptr, nullptr);
  // Both links of the child are dropped although its commands are merged at this moment; the main
  // window's own link was not in the source and stays.
  EXPECT_EQ(links.Count(), 1);
  EXPECT_EQ(links.ScreenTipByAction(windows.own), windows.ownTip);
}

TEST(Bars, ScreenTipLinksNeedTheScreenTipStyleOnBothSides)
{
  Windows windows;
  // One side with another hint style is enough to keep the links from being copied, yet the bar
  // itself still merges.
  windows.childTips->SetHintStyle(hsStandard);
  MergeBarWithScreenTips(windows.mainBar, windows.childBar, windows.childTips, windows.mainTips);
  EXPECT_EQ(windows.mainTips->ScreenTipLinks().Count(), 1);
  EXPECT_TRUE(IsBarMergedWith(windows.childBar, windows.mainBar));
}

TEST(Bars, ALinkIsRemovedOnlyWhileItsTipIsTheOneFound)
{
  Windows windows;
  TvoxScreenTipLinks links;
  AddScreenTipLink(links, windows.first, windows.firstTip);
  AddScreenTipLink(links, windows.first, windows.firstTip);
  AddScreenTipLink(links, windows.first, nullptr);
  // The repeated pair and the null tip add nothing, so three calls leave one link.
  EXPECT_EQ(links.Count(), 1);
  // The lookup finds the first link of a command: while it gives another tip nothing goes; while
  // it gives this tip, every link of the command goes, from the last one on.
  AddScreenTipLink(links, windows.first, windows.secondTip);
  EXPECT_EQ(links.Count(), 2);
  RemoveScreenTipLink(links, windows.first, windows.secondTip);
  EXPECT_EQ(links.Count(), 2);
  // The lookup finds firstTip for this command, so both of its links go, including the one to
  // secondTip that the call above could not remove.
  RemoveScreenTipLink(links, windows.first, windows.firstTip);
  EXPECT_EQ(links.Count(), 0);
  // The command is on the child bar, not on the main bar, so a link is added only by the call that
  // names the child bar.
  AddScreenTipLinkIfOnBar(links, windows.second, windows.secondTip, windows.mainBar);
  EXPECT_EQ(links.Count(), 0);
  AddScreenTipLinkIfOnBar(links, windows.second, windows.secondTip, windows.childBar);
  EXPECT_EQ(links.Count(), 1);
}

// A child window's main menu merges into the main window's by caption: a menu of a caption the
// main menu has gives it its commands (not one of a name it carries already), another menu joins
// whole; unmerging takes exactly that back.
TEST(BarHelpers, MainMenusMergeByCaption)
{
  QMainWindow main;
  QWidget child;
  QMenuBar *mainMenu = main.menuBar();
  QMenu *mainFile = mainMenu->addMenu(QStringLiteral("&File"));
  QAction *mainClose = mainFile->addAction(QStringLiteral("&Close"));
  // The child's Close below is a different action with the same object name; that name is what
  // marks it as already present.
  mainClose->setObjectName(QStringLiteral("actCloseProject"));
  QAction *exit = mainFile->addAction(QStringLiteral("E&xit"));
  QMenu *mainView = mainMenu->addMenu(QStringLiteral("&View"));

  auto *childMenu = new QMenuBar(&child);
  QMenu *childFile = childMenu->addMenu(QStringLiteral("&File"));
  QAction *childClose = childFile->addAction(QStringLiteral("&Close"));
  childClose->setObjectName(QStringLiteral("actCloseProject"));
  QMenu *childView = childMenu->addMenu(QStringLiteral("&View"));
  QAction *contents = childView->addAction(QStringLiteral("Table of contents"));
  QAction *legend = childView->addAction(QStringLiteral("Show legend"));
  QMenu *childTools = childMenu->addMenu(QStringLiteral("&Tools"));

  MergeBar(mainMenu, childMenu);
  EXPECT_TRUE(IsBarMergedWith(childMenu, mainMenu));
  EXPECT_EQ(mainFile->actions(), (QList<QAction *>{mainClose, exit})) << "no second Close";
  EXPECT_EQ(mainView->actions(), (QList<QAction *>{contents, legend}));
  EXPECT_EQ(mainMenu->actions().size(), 3);
  // The child's Tools menu has no counterpart, so its own menu action is put on the main menu and
  // no copy is made.
  EXPECT_EQ(mainMenu->actions().last(), childTools->menuAction());
  MergeBar(mainMenu, childMenu);
  EXPECT_EQ(mainView->actions().size(), 2) << "not twice";

  UnmergeBar(mainMenu, childMenu);
  EXPECT_FALSE(IsBarMergedWith(childMenu, mainMenu));
  EXPECT_EQ(mainFile->actions(), (QList<QAction *>{mainClose, exit}));
  // The main View menu had no commands of its own, so it must be empty again; the menu itself was
  // there before the merge and stays.
  EXPECT_TRUE(mainView->actions().isEmpty());
  // File and View remain, and Tools has left with the child.
  EXPECT_EQ(mainMenu->actions().size(), 2);
  EXPECT_EQ(childView->actions(), (QList<QAction *>{contents, legend})) << "the child keeps its commands";
}
