#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;
class TLayoutLookAndFeel;
class TLayoutLookAndFeelList;
class TLayoutLookAndFeelOffsets;
class TMemIniFile;
class TvoxLayoutControl;
class TvoxLayoutControlCustomizeForm;
class TvoxLayoutGroup;

// A layout control arranges controls in a tree of groups: a group lays its items out in a row or
// a column; each item is placed at one end of the row (column), in its middle, or fills it
// (client), and across it at one side, in the middle, or filling it. Items without a group are
// "available": kept for customization, not shown. The arrangement can be stored as text and
// restored (voxLayoutTextStorage.h) and, in customization mode, changed by the person in the
// customization window (voxLayoutCustomizeForm.h).

enum TLayoutAlignHorz { ahLeft, ahCenter, ahRight, ahClient, ahParentManaged };
enum TLayoutAlignVert { avTop, avCenter, avBottom, avClient, avParentManaged };
enum TLayoutDirection { ldHorizontal, ldVertical };
enum TLayoutCaptionLayout { clLeft, clTop };

// An item of a layout control (a control with its caption, an empty space, or a group). Items
// are owned by their control; the item's name is its object name, unique in the control.
class TvoxLayoutItem : public QObject
{
public:
  ~TvoxLayoutItem() override;

  TvoxLayoutControl *Container() const { return FContainer; }
  // The group the item is placed in; nullptr for the root group and for available items.
  TvoxLayoutGroup *Group() const { return FGroup; }
  // The position in the group; -1 without one.
  int Index() const;
  // Places the item in the group at the index (-1 or beyond the end: at the end), or makes it
  // available (no group). The root group stays where it is; a group never goes into itself or
  // a group inside it.
  void MoveTo(TvoxLayoutGroup *AGroup, int AIndex = -1);

  // Where the item lies along a row (ahParentManaged: at its start) and across a column
  // (ahParentManaged: filling it); avTop... likewise along a column and across a row.
  TLayoutAlignHorz AlignHorz() const { return FAlignHorz; }
  void SetAlignHorz(TLayoutAlignHorz value);
  TLayoutAlignVert AlignVert() const { return FAlignVert; }
  void SetAlignVert(TLayoutAlignVert value);
  // An invisible item keeps its place but is not shown.
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  const QString &Caption() const { return FCaption; }
  void SetCaption(const QString &value);
  bool CaptionVisible() const { return FCaptionVisible; }
  void SetCaptionVisible(bool value);

  // The item's own look-and-feel; nullptr: its group's (the control's for the root group).
  TLayoutLookAndFeel *LookAndFeel() const;
  void SetLookAndFeel(TLayoutLookAndFeel *value);
  // The offsets the item is laid out with.
  const TLayoutLookAndFeelOffsets &Offsets() const;

  virtual bool IsGroup() const { return false; }

protected:
  TvoxLayoutItem(TvoxLayoutControl *AContainer, const QString &AName);
  // The control lays itself out again.
  void Changed();

private:
  friend class TvoxLayoutGroup;

  TvoxLayoutControl *FContainer;
  TvoxLayoutGroup *FGroup = nullptr;
  TLayoutAlignHorz FAlignHorz = ahParentManaged;
  TLayoutAlignVert FAlignVert = avParentManaged;
  bool FVisible = true;
  QString FCaption;
  bool FCaptionVisible = false;
  QPointer<TLayoutLookAndFeel> FLookAndFeel;
};

// A control with its caption.
class TvoxLayoutControlItem : public TvoxLayoutItem
{
public:
  TvoxLayoutControlItem(TvoxLayoutControl *AContainer, const QString &AName, QWidget *AControl);

  QWidget *Control() const { return FControl; }
  void SetControl(QWidget *value);
  TLayoutCaptionLayout CaptionLayout() const { return FCaptionLayout; }
  void SetCaptionLayout(TLayoutCaptionLayout value);

private:
  QPointer<QWidget> FControl;
  TLayoutCaptionLayout FCaptionLayout = clLeft;
};

// Empty space of a size (10 by 10 pixels at first); a client-aligned one grows.
class TvoxLayoutEmptySpaceItem : public TvoxLayoutItem
{
public:
  TvoxLayoutEmptySpaceItem(TvoxLayoutControl *AContainer, const QString &AName);

  int Width() const { return FWidth; }
  void SetWidth(int value);
  int Height() const { return FHeight; }
  void SetHeight(int value);

private:
  int FWidth = 10;
  int FHeight = 10;
};

// A row or column of items. A hidden group shows neither border nor caption (the root group
// never does).
class TvoxLayoutGroup : public TvoxLayoutItem
{
public:
  TvoxLayoutGroup(TvoxLayoutControl *AContainer, const QString &AName);
  ~TvoxLayoutGroup() override;

  bool IsGroup() const override { return true; }
  TLayoutDirection LayoutDirection() const { return FLayoutDirection; }
  void SetLayoutDirection(TLayoutDirection value);
  bool Hidden() const { return FHidden; }
  void SetHidden(bool value);

  int Count() const { return int(FItems.size()); }
  TvoxLayoutItem *Items(int index) const { return FItems.at(size_t(index)); }
  int IndexOf(const TvoxLayoutItem *item) const;
  // True when the item lies in this group or in a group inside it.
  bool Holds(const TvoxLayoutItem *item) const;

private:
  friend class TvoxLayoutItem;

  std::vector<TvoxLayoutItem *> FItems;
  TLayoutDirection FLayoutDirection = ldVertical;
  bool FHidden = false;
};

class TvoxLayoutControl : public QWidget
{
public:
  explicit TvoxLayoutControl(QWidget *AParent = nullptr);
  ~TvoxLayoutControl() override;

  // The hidden root group, named "Root".
  TvoxLayoutGroup *Root() const { return FRoot; }
  // New items, placed at the end of the group (available without one). An empty name becomes a
  // unique one; a name the control has already raises Exception.
  TvoxLayoutGroup *CreateGroup(const QString &AName, TvoxLayoutGroup *AGroup);
  TvoxLayoutControlItem *CreateItem(const QString &AName, QWidget *AControl, TvoxLayoutGroup *AGroup);
  TvoxLayoutEmptySpaceItem *CreateEmptySpace(const QString &AName, TvoxLayoutGroup *AGroup);

  // Every item in the order made, the root group first.
  QList<TvoxLayoutItem *> Items() const;
  // The items that are not placed.
  QList<TvoxLayoutItem *> AvailableItems() const;
  TvoxLayoutItem *FindItem(const QString &AName) const;

  // The look-and-feel of the items without one of their own; nullptr: the default offsets.
  TLayoutLookAndFeel *LookAndFeel() const;
  void SetLookAndFeel(TLayoutLookAndFeel *value);
  const TLayoutLookAndFeelOffsets &Offsets() const;

  // While the bracket is open, changes are laid out once, when it closes.
  void BeginUpdate();
  void EndUpdate();
  // Lays the items out again (after the bracket when one is open).
  void Rebuild();

  // The arrangement (each item's group, position, alignment, visibility, and a group's
  // direction) as INI sections "<store name>.<item name>". Restoring leaves items without a
  // section where they are; unknown names are passed over.
  void StoreToIniFile(TMemIniFile &AIniFile, const QString &AStoreName) const;
  void RestoreFromIniFile(const TMemIniFile &AIniFile, const QString &AStoreName);

  // Customization mode: the customization window is open and the person rearranges the items.
  // It ends when the window closes.
  bool Customization() const;
  void SetCustomization(bool value);
  TvoxLayoutControlCustomizeForm *CustomizeForm() const;
  // After each change of the customization mode.
  std::function<void(TvoxLayoutControl *)> OnCustomization;

private:
  friend class TvoxLayoutItem;
  friend class TvoxLayoutControlCustomizeForm;

  QString NewItemName(const QString &AName, const QString &AKind) const;
  void Adopt(TvoxLayoutItem *item, TvoxLayoutGroup *group);
  void ItemDestroyed(TvoxLayoutItem *item);
  void CustomizeFormClosed();
  void WatchLookAndFeel(TLayoutLookAndFeel *lookAndFeel);
  void BuildGroup(TvoxLayoutGroup *group, QBoxLayout *parentLayout, int stretch, Qt::Alignment alignment);
  void BuildChildren(TvoxLayoutGroup *group, QBoxLayout *layout);
  void BuildItem(TvoxLayoutItem *item, QBoxLayout *layout, TLayoutDirection direction, int stretch,
                 Qt::Alignment alignment);

  TvoxLayoutGroup *FRoot = nullptr;
  std::vector<TvoxLayoutItem *> FItems;
  QList<QPointer<QWidget>> FHelpers;
  QPointer<TLayoutLookAndFeel> FLookAndFeel;
  QPointer<TvoxLayoutControlCustomizeForm> FCustomizeForm;
  int FUpdateCount = 0;
  bool FRebuildPending = false;
  bool FDestroying = false;
};

// Gives the control (when its look-and-feel is the shared one and of the cx kind) and each of
// its items (likewise) a private copy of the shared look-and-feel, owned by the list, whose
// items-area offsets are 7 lower (at least -7): tighter groups without changing the shared
// one. Nothing unless all three are given.
void ReplaceSharedLayoutLookAndFeel(TvoxLayoutControl *ALayoutControl, TLayoutLookAndFeelList *ALookAndFeelList,
                                    TLayoutLookAndFeel *ALookAndFeel);
