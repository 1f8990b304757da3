/*
 * Shows a layout control's placed and available items in two views and turns commands and drags
 * into calls on those items. Nodes carry only item names, and the item is looked up by name at
 * each use, so the arrangement itself lives in the control. A command changes the item directly; a
 * drop changes the tree first, then ApplyTree carries the tree's order over to the control and
 * rebuilds both views from it. UpdateCommands runs whenever the choice in either view changes.
 */
#include "app/voxLayoutCustomizeForm.h"

#include "app/voxLayoutControl.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int ItemNameRole = Qt::UserRole + 1;

// In the order of TLayoutAlignHorz and TLayoutAlignVert, because the position here is cast
// straight to the enum value. The fifth value, parent managed, has no caption and so cannot be
// picked.
const char *const AlignHorzCaptions[] = {"Left", "Center", "Right", "Client"};
const char *const AlignVertCaptions[] = {"Top", "Center", "Bottom", "Client"};

// The item tree: items are dragged within it; after a drop the arrangement follows the tree.
class ItemsTreeWidget : public QTreeWidget
{
public:
  using QTreeWidget::QTreeWidget;
  std::function<void()> OnDropped;

protected:
  void dropEvent(QDropEvent *event) override
  {
    // The base class moves the nodes, so the handler must come after it to find the new order in
    // the tree.
    QTreeWidget::dropEvent(event);
    if (OnDropped)
      OnDropped();
  }
};

// An item with caption "Name" and object name "item1" reads "Name (item1)"; without a caption it
// is just "item1".
QString ItemText(const TvoxLayoutItem *item)
{
  const QString name = item->objectName();
  return item->Caption().isEmpty() ? name : item->Caption() + QStringLiteral(" (") + name + QLatin1Char(')');
}

} // namespace

TvoxLayoutControlCustomizeForm::TvoxLayoutControlCustomizeForm(TvoxLayoutControl *AOwner)
    : QWidget(AOwner, Qt::Tool), FLayoutControl(AOwner)
{
  // The window deletes itself after an accepted close; as a child of the control it is otherwise
  // destroyed with it, so FLayoutControl needs no ownership.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Customize"));

  auto *tree = new ItemsTreeWidget(this);
  FItemsTree = tree;
  FItemsTree->setHeaderHidden(true);
  FItemsTree->setDragDropMode(QAbstractItemView::InternalMove);
  FItemsTree->setSelectionMode(QAbstractItemView::SingleSelection);
  // Without the drop flag here nothing can be dropped beside the root group's node, which stays
  // the single top-level node that ApplyTree starts from.
  FItemsTree->invisibleRootItem()->setFlags(Qt::ItemIsEnabled);
  // Applied after the drop has finished, since applying rebuilds the tree.
  tree->OnDropped = [this] { QMetaObject::invokeMethod(this, [this] { ApplyTree(); }, Qt::QueuedConnection); };

  FAvailableItems = new QListWidget(this);
  FAvailableItems->setSelectionMode(QAbstractItemView::SingleSelection);

  auto *commands = new QToolBar(this);
  actMoveUp = commands->addAction(QStringLiteral("Move Up"), this, [this] { MoveSelected(-1); });
  actMoveDown = commands->addAction(QStringLiteral("Move Down"), this, [this] { MoveSelected(1); });
  actMakeAvailable = commands->addAction(QStringLiteral("Hide Item"), this, [this] { MakeSelectedAvailable(); });
  actPlaceItem = commands->addAction(QStringLiteral("Show Item"), this, [this] { PlaceAvailable(); });
  actLayoutDirection = commands->addAction(QStringLiteral("Direction"), this, [this] { ToggleDirection(); });
  auto *alignHorz = new QMenu(QStringLiteral("Horizontal Alignment"), this);
  auto *alignVert = new QMenu(QStringLiteral("Vertical Alignment"), this);
  for (int i = 0; i < 4; ++i) {
    actAlignHorz[i] = alignHorz->addAction(QLatin1String(AlignHorzCaptions[i]), this, [this, i] {
      if (TvoxLayoutItem *item = SelectedItem())
        item->SetAlignHorz(TLayoutAlignHorz(i));
    });
    actAlignVert[i] = alignVert->addAction(QLatin1String(AlignVertCaptions[i]), this, [this, i] {
      if (TvoxLayoutItem *item = SelectedItem())
        item->SetAlignVert(TLayoutAlignVert(i));
    });
    actAlignHorz[i]->setCheckable(true);
    actAlignVert[i]->setCheckable(true);
  }
  for (QMenu *menu : {alignHorz, alignVert}) {
    auto *button = new QToolButton(commands);
    button->setText(menu->title());
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    commands->addWidget(button);
  }

  auto *lists = new QHBoxLayout;
  auto *treeColumn = new QVBoxLayout;
  treeColumn->addWidget(new QLabel(QStringLiteral("Layout Tree"), this));
  treeColumn->addWidget(FItemsTree);
  auto *availableColumn = new QVBoxLayout;
  availableColumn->addWidget(new QLabel(QStringLiteral("Available Items"), this));
  availableColumn->addWidget(FAvailableItems);
  lists->addLayout(treeColumn, 3);
  lists->addLayout(availableColumn, 2);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(commands);
  layout->addLayout(lists);

  // The view with the focus gets a key press before the form does, so Delete has to be caught on
  // the views themselves.
  for (QWidget *view : {static_cast<QWidget *>(FItemsTree), static_cast<QWidget *>(FAvailableItems)})
    view->installEventFilter(this);
  // Connected only now that all the actions exist, since UpdateCommands uses every one of them.
  connect(FItemsTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateCommands(); });
  connect(FAvailableItems, &QListWidget::currentItemChanged, this, [this] { UpdateCommands(); });

  resize(420, 360);
  UpdateView();
}

TvoxLayoutControlCustomizeForm::~TvoxLayoutControlCustomizeForm() = default;

// Adds the item's node under the parent and, for a group, its items recursively in group order, so
// a node's child position equals the item's index.
QTreeWidgetItem *TvoxLayoutControlCustomizeForm::AddToTree(TvoxLayoutItem *item, QTreeWidgetItem *parent)
{
  auto *node = new QTreeWidgetItem(parent, QStringList{ItemText(item)});
  node->setData(0, ItemNameRole, item->objectName());
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The root group cannot be dragged, and only groups take drops, so a dragged node always lands
  // inside a group's node.
  if (item != FLayoutControl->Root())
    flags |= Qt::ItemIsDragEnabled;
  if (item->IsGroup())
    flags |= Qt::ItemIsDropEnabled;
  node->setFlags(flags);
  if (auto *group = dynamic_cast<TvoxLayoutGroup *>(item))
    for (int i = 0; i < group->Count(); ++i)
      AddToTree(group->Items(i), node);
  return node;
}

void TvoxLayoutControlCustomizeForm::UpdateView()
{
  // The names are read before the views are cleared, because the current nodes vanish with them.
  // The tree's choice goes first; the list's is restored only when the tree had none.
  const QString chosen = SelectedItem() ? SelectedItem()->objectName() : QString();
  const QString chosenAvailable = SelectedAvailableItem() ? SelectedAvailableItem()->objectName() : QString();
  FItemsTree->clear();
  if (TvoxLayoutGroup *root = FLayoutControl->Root())
    AddToTree(root, FItemsTree->invisibleRootItem());
  FItemsTree->expandAll();
  FAvailableItems->clear();
  for (TvoxLayoutItem *item : FLayoutControl->AvailableItems()) {
    auto *entry = new QListWidgetItem(ItemText(item), FAvailableItems);
    entry->setData(ItemNameRole, item->objectName());
  }
  if (!chosen.isEmpty())
    SelectItem(FLayoutControl->FindItem(chosen));
  else if (!chosenAvailable.isEmpty())
    SelectItem(FLayoutControl->FindItem(chosenAvailable));
  UpdateCommands();
}

TvoxLayoutItem *TvoxLayoutControlCustomizeForm::SelectedItem() const
{
  const QTreeWidgetItem *node = FItemsTree->currentItem();
  return node ? FLayoutControl->FindItem(node->data(0, ItemNameRole).toString()) : nullptr;
}

TvoxLayoutItem *TvoxLayoutControlCustomizeForm::SelectedAvailableItem() const
{
  const QListWidgetItem *entry = FAvailableItems->currentItem();
  return entry ? FLayoutControl->FindItem(entry->data(ItemNameRole).toString()) : nullptr;
}

// Looks in the list first, then through the whole tree at every depth, and sets the current entry
// of the one view that shows the item. The other view keeps its choice.
void TvoxLayoutControlCustomizeForm::SelectItem(TvoxLayoutItem *AItem)
{
  if (!AItem)
    return;
  const QString name = AItem->objectName();
  for (int i = 0; i < FAvailableItems->count(); ++i)
    if (FAvailableItems->item(i)->data(ItemNameRole).toString() == name) {
      FAvailableItems->setCurrentRow(i);
      return;
    }
  for (QTreeWidgetItemIterator it(FItemsTree); *it; ++it)
    if ((*it)->data(0, ItemNameRole).toString() == name) {
      FItemsTree->setCurrentItem(*it);
      return;
    }
}

void TvoxLayoutControlCustomizeForm::UpdateCommands()
{
  const TvoxLayoutItem *item = SelectedItem();
  // False for the root group, which has no group, and for no choice; the tests below then stop
  // before they use the item or its group.
  const bool movable = item && item->Group();
  actMoveUp->setEnabled(movable && item->Index() > 0);
  // In a group of three, index 2 gives 2 + 1 < 3, which is false, so the last item cannot move
  // down.
  actMoveDown->setEnabled(movable && item->Index() + 1 < item->Group()->Count());
  actMakeAvailable->setEnabled(movable);
  actPlaceItem->setEnabled(SelectedAvailableItem() != nullptr);
  actLayoutDirection->setEnabled(item && item->IsGroup());
  for (int i = 0; i < 4; ++i) {
    actAlignHorz[i]->setEnabled(item != nullptr);
    // A parent managed alignment has the value 4 and matches no i from 0 to 3, so no entry is
    // ticked.
    actAlignHorz[i]->setChecked(item && item->AlignHorz() == i);
    actAlignVert[i]->setEnabled(item != nullptr);
    actAlignVert[i]->setChecked(item && item->AlignVert() == i);
  }
}

void TvoxLayoutControlCustomizeForm::MoveSelected(int delta)
{
  TvoxLayoutItem *item = SelectedItem();
  if (!item || !item->Group())
    return;
  // The target is the final position: from index 1, a delta of -1 gives 0. A result outside the
  // group leaves the item where it is.
  const int index = item->Index() + delta;
  if (index >= 0 && index < item->Group()->Count())
    item->MoveTo(item->Group(), index);
}

void TvoxLayoutControlCustomizeForm::MakeSelectedAvailable()
{
  if (TvoxLayoutItem *item = SelectedItem(); item && item->Group())
    item->MoveTo(nullptr);
}

void TvoxLayoutControlCustomizeForm::PlaceAvailable()
{
  TvoxLayoutItem *item = SelectedAvailableItem();
  if (!item)
    return;
  // Into the chosen group, else after the chosen item, else at the end of the root group.
  TvoxLayoutItem *target = SelectedItem();
  // A group takes the item at its end. A plain target at index 1 gets the new item at index 2 of
  // the same group.
  if (auto *group = dynamic_cast<TvoxLayoutGroup *>(target))
    item->MoveTo(group);
  else if (target && target->Group())
    item->MoveTo(target->Group(), target->Index() + 1);
  else
    item->MoveTo(FLayoutControl->Root());
  // Once chosen in the tree, the placed item becomes the target of the next Show Item.
  SelectItem(item);
}

void TvoxLayoutControlCustomizeForm::ToggleDirection()
{
  if (auto *group = dynamic_cast<TvoxLayoutGroup *>(SelectedItem()))
    group->SetLayoutDirection(group->LayoutDirection() == ldHorizontal ? ldVertical : ldHorizontal);
}

// Walks the tree from the root node and moves each item to the group and position its node has
// now. Parents are handled before their children, so a group is in place before its own items are.
void TvoxLayoutControlCustomizeForm::ApplyTree()
{
  const std::function<void(QTreeWidgetItem *, TvoxLayoutGroup *)> apply = [&](QTreeWidgetItem *node,
                                                                                 TvoxLayoutGroup *group) {
    for (int i = 0; i < node->childCount(); ++i) {
      QTreeWidgetItem *child = node->child(i);
      TvoxLayoutItem *item = FLayoutControl->FindItem(child->data(0, ItemNameRole).toString());
      // A node whose name finds no item is skipped together with everything below it.
      if (!item)
        continue;
      // Going from the front settles positions 0 to i - 1 before i. With A, B, C in the group and
      // C, A, B in the tree, moving C to 0 already gives the final order.
      item->MoveTo(group, i);
      if (auto *inner = dynamic_cast<TvoxLayoutGroup *>(item))
        apply(child, inner);
    }
  };
  // The bracket turns the many moves into a single new layout.
  FLayoutControl->BeginUpdate();
  if (FItemsTree->topLevelItemCount() > 0 && FLayoutControl->Root())
    apply(FItemsTree->topLevelItem(0), FLayoutControl->Root());
  FLayoutControl->EndUpdate();
  // Read back from the control, so the tree shows the places the items really have, even if a move
  // was not carried out.
  UpdateView();
}

// Covers Delete when the form has the focus or a child passes the key on; eventFilter covers the
// two views.
void TvoxLayoutControlCustomizeForm::keyPressEvent(QKeyEvent *event)
{
  if (event->key() == Qt::Key_Delete) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TvoxLayoutControlCustomizeForm::eventFilter(QObject *watched, QEvent *event)
{
  // The type is tested first because only a key event may be cast to QKeyEvent. Returning true
  // keeps the key from the view.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
    return true;
  return QWidget::eventFilter(watched, event);
}

void TvoxLayoutControlCustomizeForm::closeEvent(QCloseEvent *event)
{
  // The base class runs first so that the accepted state is final; a refused close leaves
  // customization mode on. The form still exists during the call, as its deletion follows the
  // close event.
  QWidget::closeEvent(event);
  if (event->isAccepted())
    FLayoutControl->CustomizeFormClosed();
}
