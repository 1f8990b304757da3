#pragma once

class QAction;
class QWidget;
class TvoxHintStyleController;
class TvoxScreenTip;
class TvoxScreenTipLinks;

// Bars are tool bars, or a menu bar as the main menu (see voxBarManager.h); their items are
// the commands they show. A child window's tool bar is merged into the main window's bar while
// the child is active: the main bar then shows the child's commands after its own.

// Shows the bar when at least one of its commands (separators aside) is visible, hides it
// otherwise, inside its manager's update bracket; changes it only when that differs.
void UpdateBarVisibility(QWidget *ABar);
// True when the other bar is given and the bar is merged into it.
bool IsBarMergedWith(const QWidget *ABar, const QWidget *AOtherBar);
// Merges the child bar into the main bar and hides the child bar; with a manager that hides
// empty bars, the main bar's visibility follows. A child window's main menu merges into the main
// window's by caption: a child menu whose caption the main menu has gives it its commands (not
// those the menu carries already, nor one of the same name), any other child menu is added whole.
// Nothing when a bar is missing, when only one of them is a main menu, or when the child is merged
// with the main bar already. A child merged into another bar leaves that one first.
void MergeBar(QWidget *AMainBar, QWidget *AChildBar);
// The reverse: the main bar loses what the merge added and the child bar gets its visibility
// back. Only when the child bar is merged with the main bar.
void UnmergeBar(QWidget *AMainBar, QWidget *AChildBar);
// MergeBar, then, when the main controller is given, AddScreenTipLinks.
void MergeBarWithScreenTips(QWidget *AMainBar, QWidget *AChildBar, TvoxHintStyleController *AChildHintController,
                            TvoxHintStyleController *AMainHintController);
// UnmergeBar, then, when the main controller is given, RemoveScreenTipLinks.
void UnmergeBarWithScreenTips(QWidget *AMainBar, QWidget *AChildBar, TvoxHintStyleController *AChildHintController,
                              TvoxHintStyleController *AMainHintController);

// Screen-tip links: when the child controller is given and both controllers use the screen-tip
// style, the main controller's links gain (or lose) the child controller's links, through
// CopyScreenTipLinks (DropScreenTipLinks).
void AddScreenTipLinks(TvoxHintStyleController *AMainHintController, TvoxHintStyleController *AChildHintController,
                       QWidget *AChildBar, QWidget *AMainBar);
void RemoveScreenTipLinks(TvoxHintStyleController *AMainHintController,
                          TvoxHintStyleController *AChildHintController, QWidget *AChildBar, QWidget *AMainBar);
// From the source links into the links: without a child bar every source link; with a child
// bar the source's tip of each command of the child bar; with both bars only for commands that
// the main bar carries. Nothing without source links. (After an unmerge the child's commands are
// off the main bar, so their links stay in the main controller, where no button shows them.)
void CopyScreenTipLinks(TvoxScreenTipLinks &ALinks, const TvoxScreenTipLinks &ASourceLinks, QWidget *AChildBar,
                        QWidget *AMainBar);
void DropScreenTipLinks(TvoxScreenTipLinks &ALinks, const TvoxScreenTipLinks &ASourceLinks, QWidget *AChildBar,
                        QWidget *AMainBar);
// Adds the link unless the command or tip is missing or the links give that tip for the command
// already.
void AddScreenTipLink(TvoxScreenTipLinks &ALinks, QAction *AAction, TvoxScreenTip *AScreenTip);
// Deletes, from the last link to the first, each link of the command while the links still give
// that tip for it.
void RemoveScreenTipLink(TvoxScreenTipLinks &ALinks, QAction *AAction, TvoxScreenTip *AScreenTip);
// As above, only when the bar carries the command.
void AddScreenTipLinkIfOnBar(TvoxScreenTipLinks &ALinks, QAction *AAction, TvoxScreenTip *AScreenTip,
                             const QWidget *ABar);
void RemoveScreenTipLinkIfOnBar(TvoxScreenTipLinks &ALinks, QAction *AAction, TvoxScreenTip *AScreenTip,
                                const QWidget *ABar);
