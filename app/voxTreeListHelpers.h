#pragma once

#include <QTreeWidget>

class QVariant;

// A tree list that tells the program's own edits of its cells from the person's: the program
// writes cells under the mark lock, and edit handlers that find EditMarked set treat the
// change as the program's.
class TMarkableEditTreeList : public QTreeWidget
{
public:
  explicit TMarkableEditTreeList(QWidget *AOwner = nullptr);

  void MarkLock() { ++FEditLockCount; }
  // Never below 0.
  void MarkUnLock();
  bool EditMarked() const { return FEditLockCount > 0; }

private:
  int FEditLockCount = 0;
};

// How deep the node stands in its tree: 0 for a top-level node.
int NodeLevel(const QTreeWidgetItem *ANode);

// Sets the node's text in the column; when the node's tree list is a TMarkableEditTreeList,
// under its mark lock (released also on failure).
void SetNodeTextUnmarked(QTreeWidgetItem *ANode, int AItemIndex, const QString &AText);
// Sets the node's value in the column the same way. A check cell (one that shows a check state)
// takes 1 as checked, 0 as unchecked and a null value as the grey third state; other cells take
// the value as their edit data.
void SetNodeValueUnmarked(QTreeWidgetItem *ANode, int AItemIndex, const QVariant &AValue);
