#pragma once

#include <QWidget>

class QAction;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TvoxLayoutControl;
class TvoxLayoutGroup;
class TvoxLayoutItem;

// The customization window of a layout control: the person rearranges the control's items.
// The item tree shows the placed items (drag an item to move it, also into another group); the
// list shows the available items. Its commands move the chosen item up or down in its group,
// take it out to the available items, place an available item, align an item and turn a group
// between row and column.
//
// The window is restricted: it offers no command that adds or deletes items and none that
// stores or restores the arrangement, and the Delete key does nothing anywhere in it. It closes
// with its control's customization mode, and ends that mode when the person closes it.
class TvoxLayoutControlCustomizeForm : public QWidget
{
public:
  explicit TvoxLayoutControlCustomizeForm(TvoxLayoutControl *AOwner);
  ~TvoxLayoutControlCustomizeForm() override;

  TvoxLayoutControl *LayoutControl() const { return FLayoutControl; }
  QTreeWidget *ItemsTree() const { return FItemsTree; }
  QListWidget *AvailableItemsList() const { return FAvailableItems; }

  // Shows the control's arrangement again, keeping the chosen item chosen.
  void UpdateView();
  // The item chosen in the tree; nullptr when none.
  TvoxLayoutItem *SelectedItem() const;
  // The available item chosen in the list; nullptr when none.
  TvoxLayoutItem *SelectedAvailableItem() const;
  // Chooses the item in the tree (a placed one) or the list (an available one). The two choices
  // are independent: an available item is placed into (after) the item chosen in the tree.
  void SelectItem(TvoxLayoutItem *AItem);

  QAction *actMoveUp = nullptr;
  QAction *actMoveDown = nullptr;
  QAction *actMakeAvailable = nullptr;
  QAction *actPlaceItem = nullptr;
  QAction *actLayoutDirection = nullptr;
  // Left, centre, right, client; top, centre, bottom, client.
  QAction *actAlignHorz[4] = {};
  QAction *actAlignVert[4] = {};

protected:
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void UpdateCommands();
  void MoveSelected(int delta);
  void MakeSelectedAvailable();
  void PlaceAvailable();
  void ToggleDirection();
  void ApplyTree();
  QTreeWidgetItem *AddToTree(TvoxLayoutItem *item, QTreeWidgetItem *parent);

  TvoxLayoutControl *FLayoutControl;
  QTreeWidget *FItemsTree;
  QListWidget *FAvailableItems;
};
