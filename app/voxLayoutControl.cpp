/*
 * Arranges a control's widgets from a tree of items: groups that lay their children out in a row
 * or column, items that carry a control with an optional caption, and empty spaces. Items report
 * changes to the control, whose Rebuild throws the Qt layouts away and builds them anew from the
 * root down. BeginUpdate and EndUpdate gather several changes into one rebuild. An item without a
 * group is available but not shown. The arrangement can be stored in an ini file and restored by
 * item name, and an open customize form is updated after a rebuild.
 */
#include "app/voxLayoutControl.h"

#include "app/voxLayoutCustomizeForm.h"
#include "app/voxLayoutLookAndFeel.h"
#include "app/voxStateGroups.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/SysUtils.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>

namespace {

// The inner margin of a group with a border, before its items-area offsets.
constexpr int GroupPadding = 7;

// These tables are indexed by enum value when storing and searched to get the value back, so their
// order must follow the enums. The words stand in stored layouts: after a rename, a stored old
// word is not recognised and the item keeps its current setting.
const char *const AlignHorzNames[] = {"Left", "Center", "Right", "Client", "ParentManaged"};
const char *const AlignVertNames[] = {"Top", "Center", "Bottom", "Client", "ParentManaged"};
const char *const DirectionNames[] = {"Horizontal", "Vertical"};

// A missing or unknown name gives defaultValue; the callers pass the current setting, so such an
// entry changes nothing.
template <size_t N>
int IndexOfName(const char *const (&names)[N], const QString &name, int defaultValue)
{
  for (size_t i = 0; i < N; ++i)
    if (SameText(QLatin1String(names[i]), name))
      return int(i);
  return defaultValue;
}

const TLayoutLookAndFeelOffsets &DefaultOffsets()
{
  static const TLayoutLookAndFeelOffsets offsets(nullptr);
  return offsets;
}

// The place of an item along its group: 0 at the start, 1 in the middle, 2 at the end, -1
// filling the group.
int Segment(const TvoxLayoutItem *item, TLayoutDirection direction)
{
  if (direction == ldHorizontal) {
    switch (item->AlignHorz()) {
    case ahCenter:
      return 1;
    case ahRight:
      return 2;
    case ahClient:
      return -1;
    default:
      return 0;
    }
  }
  switch (item->AlignVert()) {
  case avCenter:
    return 1;
  case avBottom:
    return 2;
  case avClient:
    return -1;
  default:
    return 0;
  }
}

// The alignment of an item across its group; none: it fills the group's breadth.
Qt::Alignment CrossAlignment(const TvoxLayoutItem *item, TLayoutDirection direction)
{
  if (direction == ldHorizontal) {
    switch (item->AlignVert()) {
    case avTop:
      return Qt::AlignTop;
    case avCenter:
      return Qt::AlignVCenter;
    case avBottom:
      return Qt::AlignBottom;
    default:
      return {};
    }
  }
  switch (item->AlignHorz()) {
  case ahLeft:
    return Qt::AlignLeft;
  case ahCenter:
    return Qt::AlignHCenter;
  case ahRight:
    return Qt::AlignRight;
  default:
    return {};
  }
}

QBoxLayout::Direction BoxDirection(TLayoutDirection direction)
{
  return direction == ldHorizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
}

} // namespace

// Items.

TvoxLayoutItem::TvoxLayoutItem(TvoxLayoutControl *AContainer, const QString &AName)
    : QObject(AContainer), FContainer(AContainer)
{
  setObjectName(AName);
}

TvoxLayoutItem::~TvoxLayoutItem()
{
  // The derived part is already gone here, so the item must leave its group and the control's list
  // before anything is rebuilt: Rebuild casts the items it finds there.
  if (FGroup)
    std::erase(FGroup->FItems, this);
  FContainer->ItemDestroyed(this);
}

int TvoxLayoutItem::Index() const
{
  return FGroup ? FGroup->IndexOf(this) : -1;
}

// Moves that would break the tree are ignored silently: the root stays, a group of another control
// is refused, and a group cannot go into itself or a group below it, which would make
// BuildChildren recurse without end. A null group makes the item available.
void TvoxLayoutItem::MoveTo(TvoxLayoutGroup *AGroup, int AIndex)
{
  if (this == FContainer->Root() || (AGroup && AGroup->Container() != FContainer))
    return;
  if (const auto *group = dynamic_cast<const TvoxLayoutGroup *>(this); group && AGroup &&
                                                                       (AGroup == group || group->Holds(AGroup)))
    return;
  if (FGroup)
    std::erase(FGroup->FItems, this);
  FGroup = AGroup;
  if (AGroup) {
    // The index counts after the item has left its old place: in A, B, C, moving A to 2 first
    // leaves B, C and then gives B, C, A. A negative index or one beyond the end appends.
    const size_t index = AIndex < 0 ? AGroup->FItems.size() : std::min(size_t(AIndex), AGroup->FItems.size());
    AGroup->FItems.insert(AGroup->FItems.begin() + qsizetype(index), this);
  }
  Changed();
}

void TvoxLayoutItem::SetAlignHorz(TLayoutAlignHorz value)
{
  if (value != FAlignHorz) {
    FAlignHorz = value;
    Changed();
  }
}

void TvoxLayoutItem::SetAlignVert(TLayoutAlignVert value)
{
  if (value != FAlignVert) {
    FAlignVert = value;
    Changed();
  }
}

void TvoxLayoutItem::SetVisible(bool value)
{
  if (value != FVisible) {
    FVisible = value;
    Changed();
  }
}

void TvoxLayoutItem::SetCaption(const QString &value)
{
  if (value != FCaption) {
    FCaption = value;
    Changed();
  }
}

void TvoxLayoutItem::SetCaptionVisible(bool value)
{
  if (value != FCaptionVisible) {
    FCaptionVisible = value;
    Changed();
  }
}

TLayoutLookAndFeel *TvoxLayoutItem::LookAndFeel() const
{
  return FLookAndFeel;
}

void TvoxLayoutItem::SetLookAndFeel(TLayoutLookAndFeel *value)
{
  if (value == FLookAndFeel)
    return;
  FLookAndFeel = value;
  FContainer->WatchLookAndFeel(value);
  Changed();
}

// The nearest look and feel wins: the item's own, else that of the groups above it in turn, else
// the control's.
const TLayoutLookAndFeelOffsets &TvoxLayoutItem::Offsets() const
{
  if (FLookAndFeel)
    return FLookAndFeel->Offsets();
  return FGroup ? FGroup->Offsets() : FContainer->Offsets();
}

void TvoxLayoutItem::Changed()
{
  FContainer->Rebuild();
}

TvoxLayoutControlItem::TvoxLayoutControlItem(TvoxLayoutControl *AContainer, const QString &AName, QWidget *AControl)
    : TvoxLayoutItem(AContainer, AName), FControl(AControl)
{
}

void TvoxLayoutControlItem::SetControl(QWidget *value)
{
  if (value == FControl)
    return;
  // Rebuild hides only controls that items still hold, so the old one is hidden here. It is not
  // deleted.
  if (FControl)
    FControl->hide();
  FControl = value;
  Changed();
}

void TvoxLayoutControlItem::SetCaptionLayout(TLayoutCaptionLayout value)
{
  if (value != FCaptionLayout) {
    FCaptionLayout = value;
    Changed();
  }
}

TvoxLayoutEmptySpaceItem::TvoxLayoutEmptySpaceItem(TvoxLayoutControl *AContainer, const QString &AName)
    : TvoxLayoutItem(AContainer, AName)
{
}

void TvoxLayoutEmptySpaceItem::SetWidth(int value)
{
  if (value != FWidth) {
    FWidth = std::max(0, value);
    Changed();
  }
}

void TvoxLayoutEmptySpaceItem::SetHeight(int value)
{
  if (value != FHeight) {
    FHeight = std::max(0, value);
    Changed();
  }
}

TvoxLayoutGroup::TvoxLayoutGroup(TvoxLayoutControl *AContainer, const QString &AName)
    : TvoxLayoutItem(AContainer, AName)
{
}

TvoxLayoutGroup::~TvoxLayoutGroup()
{
  // The items of a destroyed group become available.
  for (TvoxLayoutItem *item : FItems)
    item->FGroup = nullptr;
  FItems.clear();
}

void TvoxLayoutGroup::SetLayoutDirection(TLayoutDirection value)
{
  if (value != FLayoutDirection) {
    FLayoutDirection = value;
    Changed();
  }
}

void TvoxLayoutGroup::SetHidden(bool value)
{
  if (value != FHidden) {
    FHidden = value;
    Changed();
  }
}

int TvoxLayoutGroup::IndexOf(const TvoxLayoutItem *item) const
{
  const auto found = std::find(FItems.begin(), FItems.end(), item);
  return found == FItems.end() ? -1 : int(found - FItems.begin());
}

// Climbs from the item towards the root, so it finds the item at any depth; a group does not hold
// itself.
bool TvoxLayoutGroup::Holds(const TvoxLayoutItem *item) const
{
  for (const TvoxLayoutGroup *group = item ? item->Group() : nullptr; group; group = group->Group())
    if (group == this)
      return true;
  return false;
}

// The control.

TvoxLayoutControl::TvoxLayoutControl(QWidget *AParent) : QWidget(AParent)
{
  FRoot = new TvoxLayoutGroup(this, QStringLiteral("Root"));
  FRoot->SetHidden(true);
  // The root is listed first, so the destructor, going backwards, deletes it after the other
  // items.
  FItems.push_back(FRoot);
  Rebuild();
}

TvoxLayoutControl::~TvoxLayoutControl()
{
  // Stops Rebuild and the OnCustomization call while the parts are being deleted.
  FDestroying = true;
  delete FCustomizeForm;
  // Items go first, while the control they tell about their end still exists.
  const std::vector<TvoxLayoutItem *> items = FItems;
  // Each deleted item erases itself from FItems through ItemDestroyed, hence the loop over a copy.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    delete *it;
}

// Names must be unique because FindItem and the ini sections go by them. The exception comes
// before the item is constructed, so the control is left as it was.
QString TvoxLayoutControl::NewItemName(const QString &AName, const QString &AKind) const
{
  if (AName.isEmpty())
    return MakeUniqueComponentName(this, AKind, true, false);
  if (FindItem(AName))
    throw Exception(QStringLiteral("A component named %1 already exists").arg(AName));
  return AName;
}

// MoveTo ignores a group of another control and then asks for no rebuild; the Rebuild here is
// requested regardless, so an open customize form is still updated for the new item. The update
// bracket folds both requests into one.
void TvoxLayoutControl::Adopt(TvoxLayoutItem *item, TvoxLayoutGroup *group)
{
  FItems.push_back(item);
  BeginUpdate();
  item->MoveTo(group);
  Rebuild();
  EndUpdate();
}

TvoxLayoutGroup *TvoxLayoutControl::CreateGroup(const QString &AName, TvoxLayoutGroup *AGroup)
{
  auto *group = new TvoxLayoutGroup(this, NewItemName(AName, QStringLiteral("Group")));
  Adopt(group, AGroup);
  return group;
}

TvoxLayoutControlItem *TvoxLayoutControl::CreateItem(const QString &AName, QWidget *AControl, TvoxLayoutGroup *AGroup)
{
  auto *item = new TvoxLayoutControlItem(this, NewItemName(AName, QStringLiteral("Item")), AControl);
  Adopt(item, AGroup);
  return item;
}

TvoxLayoutEmptySpaceItem *TvoxLayoutControl::CreateEmptySpace(const QString &AName, TvoxLayoutGroup *AGroup)
{
  auto *item = new TvoxLayoutEmptySpaceItem(this, NewItemName(AName, QStringLiteral("EmptySpace")));
  Adopt(item, AGroup);
  return item;
}

QList<TvoxLayoutItem *> TvoxLayoutControl::Items() const
{
  return QList<TvoxLayoutItem *>(FItems.begin(), FItems.end());
}

QList<TvoxLayoutItem *> TvoxLayoutControl::AvailableItems() const
{
  QList<TvoxLayoutItem *> available;
  for (TvoxLayoutItem *item : FItems)
    if (item != FRoot && !item->Group())
      available.append(item);
  return available;
}

TvoxLayoutItem *TvoxLayoutControl::FindItem(const QString &AName) const
{
  for (TvoxLayoutItem *item : FItems)
    if (SameText(item->objectName(), AName))
      return item;
  return nullptr;
}

TLayoutLookAndFeel *TvoxLayoutControl::LookAndFeel() const
{
  return FLookAndFeel;
}

void TvoxLayoutControl::SetLookAndFeel(TLayoutLookAndFeel *value)
{
  if (value == FLookAndFeel)
    return;
  FLookAndFeel = value;
  WatchLookAndFeel(value);
  Rebuild();
}

const TLayoutLookAndFeelOffsets &TvoxLayoutControl::Offsets() const
{
  return FLookAndFeel ? FLookAndFeel->Offsets() : DefaultOffsets();
}

void TvoxLayoutControl::WatchLookAndFeel(TLayoutLookAndFeel *lookAndFeel)
{
  if (!lookAndFeel)
    return;
  lookAndFeel->Subscribe(this, [this] { Rebuild(); });
  // Many items may share one look and feel; the unique connection keeps its destruction from
  // causing a rebuild for each of them. Qt can recognise such a repeat for a member function but
  // not for a lambda.
  connect(lookAndFeel, &QObject::destroyed, this, &TvoxLayoutControl::Rebuild, Qt::UniqueConnection);
}

void TvoxLayoutControl::ItemDestroyed(TvoxLayoutItem *item)
{
  std::erase(FItems, item);
  if (item == FRoot)
    FRoot = nullptr;
  Rebuild();
}

void TvoxLayoutControl::BeginUpdate()
{
  ++FUpdateCount;
}

void TvoxLayoutControl::EndUpdate()
{
  // Only the outermost EndUpdate rebuilds, and only if something asked for it in the meantime; a
  // surplus call is ignored.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FRebuildPending)
    Rebuild();
}

void TvoxLayoutControl::Rebuild()
{
  if (FDestroying)
    return;
  if (FUpdateCount > 0) {
    FRebuildPending = true;
    return;
  }
  FRebuildPending = false;
  // The controls are taken back from the frames of the last arrangement before those go.
  for (TvoxLayoutItem *item : FItems)
    if (auto *controlItem = dynamic_cast<TvoxLayoutControlItem *>(item); controlItem && controlItem->Control()) {
      // Only BuildItem shows a control again, so one whose item is invisible or available
      // disappears.
      controlItem->Control()->hide();
      // A control inside a group frame is the frame's child and would be deleted with it.
      if (controlItem->Control()->parentWidget() != this)
        controlItem->Control()->setParent(this);
    }
  // Qt refuses a second layout on a widget, so the old one must go first. This deletes the nested
  // layouts but not the widgets in them.
  delete layout();
  // Deleting an outer frame also deletes the frames, labels and gaps inside it. Their guarded
  // pointers then read null, and deleting null does nothing.
  for (const QPointer<QWidget> &helper : FHelpers)
    delete helper.data();
  FHelpers.clear();

  auto *top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  if (FRoot && FRoot->Visible()) {
    const TLayoutLookAndFeelOffsets &offsets = FRoot->Offsets();
    auto *box = new QBoxLayout(BoxDirection(FRoot->LayoutDirection()));
    top->addLayout(box);
    box->setContentsMargins(offsets.RootItemsAreaOffsetHorz(), offsets.RootItemsAreaOffsetVert(),
                            offsets.RootItemsAreaOffsetHorz(), offsets.RootItemsAreaOffsetVert());
    box->setSpacing(offsets.ItemOffset());
    BuildChildren(FRoot, box);
  }
  if (FCustomizeForm)
    FCustomizeForm->UpdateView();
}

void TvoxLayoutControl::BuildGroup(TvoxLayoutGroup *group, QBoxLayout *parentLayout, int stretch,
                                   Qt::Alignment alignment)
{
  const TLayoutLookAndFeelOffsets &offsets = group->Offsets();
  auto *box = new QBoxLayout(BoxDirection(group->LayoutDirection()));
  box->setSpacing(offsets.ItemOffset());
  // Hidden concerns only the frame, unlike Visible: the children still show. Their box goes
  // straight into the parent's layout, and the controls belong to the surrounding frame or to the
  // layout control.
  if (group->Hidden()) {
    box->setContentsMargins(0, 0, 0, 0);
    parentLayout->addLayout(box, stretch);
    box->setAlignment(alignment);
  } else {
    auto *frame = new QGroupBox(group->CaptionVisible() ? group->Caption() : QString());
    FHelpers.append(frame);
    parentLayout->addWidget(frame, stretch, alignment);
    frame->setLayout(box);
    // The offset may be negative and eat up the padding: 3 gives a margin of 10, -4 gives 3, and
    // -7 or less gives 0.
    const int horizontal = std::max(0, GroupPadding + offsets.ItemsAreaOffsetHorz());
    const int vertical = std::max(0, GroupPadding + offsets.ItemsAreaOffsetVert());
    box->setContentsMargins(horizontal, vertical, horizontal, vertical);
  }
  BuildChildren(group, box);
}

void TvoxLayoutControl::BuildChildren(TvoxLayoutGroup *group, QBoxLayout *layout)
{
  const TLayoutDirection direction = group->LayoutDirection();
  std::vector<TvoxLayoutItem *> shown;
  for (int i = 0; i < group->Count(); ++i)
    if (group->Items(i)->Visible())
      shown.push_back(group->Items(i));
  // Items at the start, in the middle and at the end of the group are kept apart by stretches,
  // unless an item fills the group.
  const bool filled =
      std::any_of(shown.begin(), shown.end(), [direction](auto *item) { return Segment(item, direction) < 0; });
  int segment = 0;
  for (TvoxLayoutItem *item : shown) {
    const int itemSegment = Segment(item, direction);
    // The segment only rises. A left and a right item get two stretches between them; a single
    // centred item gets one before it here and one after it below; items all on the left get both
    // at the end. An item of an earlier segment that follows one of a later segment stays in its
    // place, without a stretch.
    for (; !filled && segment < itemSegment; ++segment)
      layout->addStretch(1);
    // Items that fill the group get stretch 1 and share the free room; the others get 0.
    BuildItem(item, layout, direction, itemSegment < 0 ? 1 : 0, CrossAlignment(item, direction));
  }
  for (; !filled && segment < 2; ++segment)
    layout->addStretch(1);
}

void TvoxLayoutControl::BuildItem(TvoxLayoutItem *item, QBoxLayout *layout, TLayoutDirection direction, int stretch,
                                  Qt::Alignment alignment)
{
  if (auto *group = dynamic_cast<TvoxLayoutGroup *>(item)) {
    BuildGroup(group, layout, stretch, alignment);
    return;
  }
  if (auto *space = dynamic_cast<TvoxLayoutEmptySpaceItem *>(item)) {
    // A widget rather than a spacer item, so that the item offset separates it like any item.
    // Along the group it keeps its length (or grows from it when it fills the group); across
    // the group it keeps its breadth when aligned, else it takes the group's.
    auto *gap = new QWidget;
    FHelpers.append(gap);
    const bool horizontal = direction == ldHorizontal;
    const int length = horizontal ? space->Width() : space->Height();
    const int breadth = horizontal ? space->Height() : space->Width();
    const QSize minimum = horizontal ? QSize(length, alignment ? breadth : 0) : QSize(alignment ? breadth : 0, length);
    // Take a space 20 wide and 10 high in a row. Aligned, it is fixed at 20 by 10. Without an
    // alignment its minimum is 20 by 0 and its height is unlimited. If it fills the row, its width
    // may grow from 20 as well.
    QSize maximum = minimum;
    if (stretch > 0)
      (horizontal ? maximum.rwidth() : maximum.rheight()) = QWIDGETSIZE_MAX;
    if (!alignment)
      (horizontal ? maximum.rheight() : maximum.rwidth()) = QWIDGETSIZE_MAX;
    gap->setMinimumSize(minimum);
    gap->setMaximumSize(maximum);
    const QSizePolicy::Policy along = stretch > 0 ? QSizePolicy::Expanding : QSizePolicy::Fixed;
    const QSizePolicy::Policy across = alignment ? QSizePolicy::Fixed : QSizePolicy::Preferred;
    gap->setSizePolicy(horizontal ? along : across, horizontal ? across : along);
    layout->addWidget(gap, stretch, alignment);
    return;
  }
  // The cast is unchecked: groups and empty spaces have returned above, so a further kind of item
  // needs its own branch before this line.
  auto *controlItem = static_cast<TvoxLayoutControlItem *>(item);
  QWidget *control = controlItem->Control();
  // An item without a control adds nothing, not even its caption.
  if (!control)
    return;
  if (!controlItem->CaptionVisible()) {
    layout->addWidget(control, stretch, alignment);
    control->show();
    return;
  }
  const TLayoutLookAndFeelOffsets &offsets = controlItem->Offsets();
  const bool onTop = controlItem->CaptionLayout() == clTop;
  auto *cell = new QBoxLayout(onTop ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  cell->setContentsMargins(0, 0, 0, 0);
  cell->setSpacing(onTop ? offsets.ControlOffsetVert() : offsets.ControlOffsetHorz());
  layout->addLayout(cell, stretch);
  cell->setAlignment(alignment);
  auto *caption = new QLabel(controlItem->Caption());
  FHelpers.append(caption);
  cell->addWidget(caption);
  cell->addWidget(control, 1);
  // A shortcut letter marked with & in the caption then moves the focus to the control.
  caption->setBuddy(control);
  control->show();
}

// Each item gets its own section, such as "Main.Root" for the store name "Main". Items without a
// group, the root among them, are written with an empty group and index -1. Captions, sizes and
// offsets are not stored.
void TvoxLayoutControl::StoreToIniFile(TMemIniFile &AIniFile, const QString &AStoreName) const
{
  for (const TvoxLayoutItem *item : FItems) {
    const QString section = AStoreName + QLatin1Char('.') + item->objectName();
    AIniFile.EraseSection(section);
    AIniFile.WriteString(section, QStringLiteral("Group"), item->Group() ? item->Group()->objectName() : QString());
    AIniFile.WriteString(section, QStringLiteral("Index"), QString::number(item->Index()));
    AIniFile.WriteString(section, QStringLiteral("AlignHorz"), QLatin1String(AlignHorzNames[item->AlignHorz()]));
    AIniFile.WriteString(section, QStringLiteral("AlignVert"), QLatin1String(AlignVertNames[item->AlignVert()]));
    AIniFile.WriteString(section, QStringLiteral("Visible"), BoolToStr(item->Visible(), true));
    if (const auto *group = dynamic_cast<const TvoxLayoutGroup *>(item))
      AIniFile.WriteString(section, QStringLiteral("LayoutDirection"),
                           QLatin1String(DirectionNames[group->LayoutDirection()]));
  }
}

void TvoxLayoutControl::RestoreFromIniFile(const TMemIniFile &AIniFile, const QString &AStoreName)
{
  struct Placement
  {
    TvoxLayoutItem *Item;
    QString Group;
    int Index;
  };
  BeginUpdate();
  // The destructor ends the update on every way out, exceptions included, so the setters and moves
  // below cost one rebuild together.
  struct Bracket
  {
    TvoxLayoutControl *Control;
    ~Bracket() { Control->EndUpdate(); }
  } bracket{this};

  std::vector<Placement> placements;
  for (TvoxLayoutItem *item : FItems) {
    const QString section = AStoreName + QLatin1Char('.') + item->objectName();
    if (!AIniFile.SectionExists(section))
      continue;
    const auto read = [&](const char *key) { return AIniFile.ReadString(section, QLatin1String(key), QString()); };
    item->SetAlignHorz(TLayoutAlignHorz(IndexOfName(AlignHorzNames, read("AlignHorz"), item->AlignHorz())));
    item->SetAlignVert(TLayoutAlignVert(IndexOfName(AlignVertNames, read("AlignVert"), item->AlignVert())));
    bool visible = item->Visible();
    if (TryStrToBool(read("Visible"), visible))
      item->SetVisible(visible);
    if (auto *group = dynamic_cast<TvoxLayoutGroup *>(item))
      group->SetLayoutDirection(
          TLayoutDirection(IndexOfName(DirectionNames, read("LayoutDirection"), group->LayoutDirection())));
    if (item != FRoot)
      placements.push_back(Placement{item, read("Group"), StrToIntDef(read("Index"), -1)});
  }
  // Everything named is taken out first, then placed in the order of the stored positions, so
  // that each lands where it was.
  for (const Placement &placement : placements)
    placement.Item->MoveTo(nullptr);
  // Ascending order matters because MoveTo cuts an index to the group's size: index 2 placed
  // before index 1 in an empty group would land at 0, with the other behind it. Taking the items
  // out first also lets two groups swap their nesting, which MoveTo would refuse while one still
  // holds the other.
  std::stable_sort(placements.begin(), placements.end(),
                   [](const Placement &a, const Placement &b) { return a.Index < b.Index; });
  // An item whose stored group is empty, unknown or not a group stays available.
  for (const Placement &placement : placements)
    if (auto *group = dynamic_cast<TvoxLayoutGroup *>(FindItem(placement.Group)); group && !placement.Group.isEmpty())
      placement.Item->MoveTo(group, placement.Index);
}

bool TvoxLayoutControl::Customization() const
{
  return FCustomizeForm != nullptr;
}

TvoxLayoutControlCustomizeForm *TvoxLayoutControl::CustomizeForm() const
{
  return FCustomizeForm;
}

void TvoxLayoutControl::SetCustomization(bool value)
{
  if (value == Customization())
    return;
  if (value) {
    FCustomizeForm = new TvoxLayoutControlCustomizeForm(this);
    FCustomizeForm->show();
    if (OnCustomization)
      OnCustomization(this);
  } else {
    // FCustomizeForm stays set until CustomizeFormClosed clears it and calls OnCustomization, so
    // Customization answers true until then.
    FCustomizeForm->close();
  }
}

void TvoxLayoutControl::CustomizeFormClosed()
{
  FCustomizeForm = nullptr;
  if (!FDestroying && OnCustomization)
    OnCustomization(this);
}

// Gives the control, and each item that uses this very look and feel, a private copy, so that
// their offsets can differ from those of the shared one. Items with another look and feel, or with
// none of their own, are left as they are; the latter inherit through Offsets.
void ReplaceSharedLayoutLookAndFeel(TvoxLayoutControl *ALayoutControl, TLayoutLookAndFeelList *ALookAndFeelList,
                                    TLayoutLookAndFeel *ALookAndFeel)
{
  if (!ALayoutControl || !ALookAndFeelList || !ALookAndFeel)
    return;
  const auto replaces = [ALookAndFeel](const TLayoutLookAndFeel *current) {
    return current == ALookAndFeel && dynamic_cast<const TLayoutCxLookAndFeel *>(current);
  };
  const auto privateCopy = [ALookAndFeelList, ALookAndFeel] {
    auto *copy = new TvoxLayoutCxLookAndFeel(ALookAndFeelList);
    copy->Assign(*ALookAndFeel);
    TLayoutLookAndFeelOffsets &offsets = copy->Offsets();
    // BuildGroup adds GroupPadding to the offset, so taking it off here makes the margin equal to
    // the shared offset: 3 turns into -4, and 7 - 4 gives a margin of 3 where the shared one gave
    // 10.
    offsets.SetItemsAreaOffsetHorz(offsets.ItemsAreaOffsetHorz() - GroupPadding);
    offsets.SetItemsAreaOffsetVert(offsets.ItemsAreaOffsetVert() - GroupPadding);
    return copy;
  };
  ALayoutControl->BeginUpdate();
  struct Bracket
  {
    TvoxLayoutControl *Control;
    ~Bracket() { Control->EndUpdate(); }
  } bracket{ALayoutControl};
  if (replaces(ALayoutControl->LookAndFeel()))
    ALayoutControl->SetLookAndFeel(privateCopy());
  for (TvoxLayoutItem *item : ALayoutControl->Items())
    if (replaces(item->LookAndFeel()))
      item->SetLookAndFeel(privateCopy());
}
