/*
 * The setters write a cell while a scoped guard keeps the tree list's lock count above zero, so
 * handlers run by that write find EditMarked true. The guard's destructor lowers the count, also
 * when the write throws.
 */
#include "app/voxTreeListHelpers.h"

#include <QVariant>

namespace {

// Holds the mark lock of the node's tree list, when it has one, for a scope.
class MarkLock
{
public:
  // The cast gives null for a plain QTreeWidget or a node outside a tree, and the guard then does
  // nothing.
  explicit MarkLock(const QTreeWidgetItem *node)
      : FTreeList(node ? dynamic_cast<TMarkableEditTreeList *>(node->treeWidget()) : nullptr)
  {
    if (FTreeList)
      FTreeList->MarkLock();
  }
  ~MarkLock()
  {
    if (FTreeList)
      FTreeList->MarkUnLock();
  }
  MarkLock(const MarkLock &) = delete;
  MarkLock &operator=(const MarkLock &) = delete;

private:
  TMarkableEditTreeList *FTreeList;
};

Qt::CheckState CheckStateOf(const QVariant &value)
{
  // Tested first, because a null converts to 0 and would read as unchecked.
  if (value.isNull())
    return Qt::PartiallyChecked;
  return value.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
}

} // namespace

TMarkableEditTreeList::TMarkableEditTreeList(QWidget *AOwner) : QTreeWidget(AOwner) {}

void TMarkableEditTreeList::MarkUnLock()
{
  // A surplus unlock is dropped: at -1, the next lock would leave EditMarked false.
  if (FEditLockCount > 0)
    --FEditLockCount;
}

void SetNodeTextUnmarked(QTreeWidgetItem *ANode, int AItemIndex, const QString &AText)
{
  if (!ANode)
    return;
  MarkLock lock(ANode);
  ANode->setText(AItemIndex, AText);
}

void SetNodeValueUnmarked(QTreeWidgetItem *ANode, int AItemIndex, const QVariant &AValue)
{
  if (!ANode)
    return;
  MarkLock lock(ANode);
  if (ANode->data(AItemIndex, Qt::CheckStateRole).isValid())
    ANode->setCheckState(AItemIndex, CheckStateOf(AValue));
  else
    ANode->setData(AItemIndex, Qt::EditRole, AValue);
}

int NodeLevel(const QTreeWidgetItem *ANode)
{
  // The node must not be null; a top-level node's grandchild gives 2.
  int level = 0;
  for (const QTreeWidgetItem *parent = ANode->parent(); parent; parent = parent->parent())
    ++level;
  return level;
}
