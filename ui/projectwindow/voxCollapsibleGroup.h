#pragma once

#include <QWidget>

#include <functional>

class QSplitter;
class QToolButton;

// A layout group that folds: a header button with the caption and an arrow, over its content.
// Folding hides the content and fires OnCollapsed; unfolding shows it and fires OnExpanded. The
// group's name is its objectName, so the window's groups are found by their design names.
class TvoxCollapsibleGroup : public QWidget
{
public:
  TvoxCollapsibleGroup(const QString &AName, const QString &ACaption, QWidget *AContent, QWidget *AParent = nullptr);

  QWidget *Content() const { return FContent; }
  QToolButton *HeaderButton() const { return FHeader; }
  // The header row can be left out for groups that only arrange their content.
  void SetHeaderVisible(bool AValue);
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool AValue);

  std::function<void(TvoxCollapsibleGroup *Sender)> OnCollapsed;
  std::function<void(TvoxCollapsibleGroup *Sender)> OnExpanded;

private:
  void GiveWidthInSplitter(QSplitter &ASplitter, int AWidth);

  QToolButton *FHeader;
  QWidget *FContent;
  bool FExpanded = true;
  // The width the group had before it was folded in a row of panels, given back when it unfolds.
  int FUnfoldedWidth = 0;
};
