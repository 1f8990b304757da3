// The legend's eight built-in columns and its coordinate-system action: components of the
// legend's owner, found by name or made when missing.

#include "ui/legend/voxGISControlLegend.h"

#include "ui/legend/voxLegendImages.h"
#include "ui/legend/voxTreeListColumn.h"

#include "app/voxActionList.h"
#include "app/voxAppHelper.h"
#include "app/voxStateGroups.h"
#include "platform/rtl/Exception.h"

#include <QHeaderView>
#include <QMetaObject>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

// Defaults for one built-in column. They are applied only when the legend makes the column itself
// in CreateBuiltInColumn; a column found by its name keeps what it came with.
struct TBuiltInColumnSpec
{
  // Read through QString::fromLatin1, so a character outside Latin-1 would not survive here.
  const char *Caption;
  TvoxColumnValueType ValueType;
  TvoxColumnEditProperties EditProperties;
  int Width;
};

// Indexed directly with the bic constants, so the rows must stand in the same order as those
// constants. The array bound does not catch a row too few: it would be zero-filled and leave a
// null caption and a width of 0.
constexpr TBuiltInColumnSpec BuiltInColumnSpecs[BuiltInColumnCount] = {
    {"Caption", cvtString, cepTextEdit, 250},
    {"Name", cvtString, cepTextEdit, 150},
    {"Path", cvtString, cepTextEdit, 300},
    {"Coordinate system", cvtString, cepButtonEdit, 150},
    {"Include in legend", cvtSmallint, cepCheckBox, 150},
    {"Section visible", cvtSmallint, cepCheckBox, 150},
    {"Label visible", cvtSmallint, cepCheckBox, 150},
    {"Allow to set layer properties", cvtSmallint, cepCheckBox, 200},
};

// Guards each conversion of a slot index to std::size_t: -1 would otherwise turn into a huge
// offset into FBuiltInColumns.
bool InBuiltInRange(int AIndex)
{
  return AIndex >= 0 && AIndex < BuiltInColumnCount;
}

} // namespace

// --- Columns ------------------------------------------------------------------------------------

TvoxTreeListColumn *TvoxGISControlLegend::CreateColumn()
{
  if (!Owner())
    throw Exception(QStringLiteral("Missing owner!"));
  auto *column = new TvoxTreeListColumn(Owner());
  AddColumn(column);
  return column;
}

// Safe to repeat: a null or already listed column is ignored, so each column is connected once.
// CreateBuiltInColumn and ResolveBuiltInColumns both end up here, and the order of arrival in
// FColumns fixes the tree column a component fills.
void TvoxGISControlLegend::AddColumn(TvoxTreeListColumn *AColumn)
{
  if (!AColumn || std::find(FColumns.begin(), FColumns.end(), AColumn) != FColumns.end())
    return;
  FColumns.push_back(AColumn);
  AColumn->OnChanged = [this](TvoxTreeListColumn *changed) { ApplyColumnToHeader(changed); };
  // When destroyed is emitted the column is no more than a QObject, so the pointer serves only for
  // comparison. Erasing it moves every later column one item index down: with three columns,
  // losing index 1 turns index 2 into 1.
  QObject::connect(AColumn, &QObject::destroyed, this, [this](QObject *gone) {
    const auto found = std::find(FColumns.begin(), FColumns.end(), gone);
    if (found == FColumns.end())
      return;
    FColumns.erase(found);
    if (!FDestroying) {
      RefreshHeader();
      // The cells stood at the old item indexes; the rows are made again once the column (and
      // whatever is going with it) is gone.
      QMetaObject::invokeMethod(this, [this] { ActualizeControlLegend(); }, Qt::QueuedConnection);
    }
  });
  RefreshHeader();
}

// The position in FColumns doubles as the column index of the header and the row cells. A null or
// unlisted column gives -1, which callers must test before using it as an index.
int TvoxGISControlLegend::ColumnItemIndex(const TvoxTreeListColumn *AColumn) const
{
  if (!AColumn)
    return -1;
  const auto found = std::find(FColumns.begin(), FColumns.end(), AColumn);
  return found == FColumns.end() ? -1 : int(found - FColumns.begin());
}

void TvoxGISControlLegend::ApplyColumnToHeader(TvoxTreeListColumn *AColumn)
{
  const int index = ColumnItemIndex(AColumn);
  if (index < 0)
    return;
  // A column can report a change before the header has grown to hold it; with three header
  // columns, index 3 needs the count raised first, or the width and hidden state would address a
  // column that does not exist.
  if (columnCount() <= index)
    setColumnCount(int(FColumns.size()));
  QTreeWidgetItem *headerNode = headerItem();
  headerNode->setText(index, AColumn->Caption());
  headerNode->setTextAlignment(index, AColumn->CaptionCentred() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
  setColumnWidth(index, AColumn->Width());
  setColumnHidden(index, !AColumn->Visible());
}

void TvoxGISControlLegend::RefreshHeader()
{
  // Setting the count first also drops the surplus header column after a removal, before the
  // remaining columns are written to their shifted places.
  setColumnCount(int(FColumns.size()));
  for (TvoxTreeListColumn *column : FColumns)
    ApplyColumnToHeader(column);
}

TvoxTreeListColumn *TvoxGISControlLegend::BuiltInColumn(int AIndex) const
{
  return InBuiltInRange(AIndex) ? FBuiltInColumns[std::size_t(AIndex)].Component : nullptr;
}

// Does nothing for an index out of range or for the column already in the slot. A new column is
// linked first and then listed, so the header refresh in AddColumn already finds it as a built-in
// one.
void TvoxGISControlLegend::SetBuiltInColumn(int AIndex, TvoxTreeListColumn *AColumn)
{
  if (!InBuiltInRange(AIndex))
    return;
  TvoxComponent<TvoxTreeListColumn> &reference = FBuiltInColumns[std::size_t(AIndex)];
  if (reference.Component == AColumn)
    return;
  reference.Link(*this, AColumn);
  if (AColumn)
    AddColumn(AColumn);
}

QString TvoxGISControlLegend::BuiltInColumnName(int AIndex) const
{
  return InBuiltInRange(AIndex) ? FBuiltInColumns[std::size_t(AIndex)].Name : QString();
}

// Stores the name only; no lookup starts here, and a column already in the slot is neither renamed
// nor replaced.
void TvoxGISControlLegend::SetBuiltInColumnName(int AIndex, const QString &AName)
{
  if (InBuiltInRange(AIndex))
    FBuiltInColumns[std::size_t(AIndex)].Name = AName;
}

// Translates a slot into a tree column. The two differ once columns arrive in another order: slot
// 3 added second gives 1. An empty or invalid slot gives -1, as the null column passes through
// ColumnItemIndex.
int TvoxGISControlLegend::DisplayIndexOfBuiltInColumn(int AIndex) const
{
  return ColumnItemIndex(BuiltInColumn(AIndex));
}

int TvoxGISControlLegend::BuiltInArrayIndexOfColumn(const TvoxTreeListColumn *AColumn) const
{
  // Without this test a null column would match the first empty slot and be reported as a built-in
  // column.
  if (!AColumn)
    return -1;
  for (int i = 0; i < BuiltInColumnCount; ++i)
    if (FBuiltInColumns[std::size_t(i)].Component == AColumn)
      return i;
  return -1;
}

namespace {

bool QuickEditSwitchOf(const TvoxGISControlLegend &ALegend, int AIndex)
{
  switch (AIndex) {
  case bicCaption: return ALegend.QuickEditCaption();
  case bicCoordinateSystem: return ALegend.QuickEditCoordinateSystem();
  case bicIncludeInLegend: return ALegend.QuickEditIncludeInLegend();
  case bicSectionVisible: return ALegend.QuickEditSectionVisible();
  case bicLabelVisible: return ALegend.QuickEditLabelVisible();
  case bicAllowToSetLayerPropertiesPerLayer: return ALegend.QuickEditAllowToSetLayerProperties();
  // The name and path columns have no switch of their own, so they are created read-only.
  default: return false;
  }
}

} // namespace

// Makes the column only when its slot is empty. A bad index throws to the caller, while an
// Exception during the making, such as a missing owner, is shown to the user and ends here, so the
// caller's loop goes on to the next column.
void TvoxGISControlLegend::CreateBuiltInColumn(int AIndex)
{
  if (!InBuiltInRange(AIndex))
    throw Exception(QStringLiteral("Label column index out of range!"));
  if (BuiltInColumn(AIndex))
    return;
  try {
    TvoxTreeListColumn *column = CreateColumn();
    column->setObjectName(MakeUniqueComponentNameForClass<TvoxTreeListColumn>(Owner(), true, false));
    // The link must come before the button action is set below, because that code finds the column
    // through its slot.
    FBuiltInColumns[std::size_t(AIndex)].Link(*this, column);
    const TBuiltInColumnSpec &spec = BuiltInColumnSpecs[AIndex];
    // Relies on the order of the constants: every column from bicIncludeInLegend on, the check box
    // ones, gets a centred caption.
    column->SetCaptionCentred(AIndex >= bicIncludeInLegend);
    column->SetCaption(QString::fromLatin1(spec.Caption));
    column->SetValueType(spec.ValueType);
    const bool editable = QuickEditSwitchOf(*this, AIndex);
    column->SetEditing(editable);
    column->SetEditProperties(spec.EditProperties);
    if (AIndex == bicCoordinateSystem && !column->ButtonAction())
      SetCoordinateSystemButtonAction(nullptr);
    column->SetReadOnly(!editable);
    column->SetWidth(spec.Width);
    // Only the caption column starts visible; the others exist hidden until someone shows them.
    column->SetVisible(AIndex == bicCaption);
  } catch (const Exception &error) {
    voxAppHelper().ShowErrorMessage(error.Message());
  }
}

// Goes through the slots in order: a column that resolves is listed, and a missing one is created
// if the legend is operational. Columns made here therefore join FColumns in slot order. Without
// an owner nothing is looked up or made.
void TvoxGISControlLegend::ResolveBuiltInColumns()
{
  if (!Owner())
    return;
  for (int i = 0; i < BuiltInColumnCount; ++i) {
    TvoxComponent<TvoxTreeListColumn> &reference = FBuiltInColumns[std::size_t(i)];
    if (reference.Resolve(*this)) {
      if (i == bicCoordinateSystem) {
        // Loaded has already tried these lookups, but CreateWnd comes here without them. Finding
        // an existing action now keeps the step below from making a second one.
        if (!FBuiltInActionList.Component)
          FBuiltInActionList.Resolve(*this);
        if (!FBuiltInQuickEditCoordinateSystemAction.Component)
          FBuiltInQuickEditCoordinateSystemAction.Resolve(*this);
      }
      // A legend that is not operational lets go of what it has just found, the action and its
      // list before the column, and never lists the column in the header.
      if (!IsOperational()) {
        ReleaseBuiltInQuickEditCoordinateSystemAction();
        ReleaseBuiltInActionList();
        ReleaseBuiltInColumn(i);
        continue;
      }
      AddColumn(reference.Component);
      if (i == bicCoordinateSystem && !GetCoordinateSystemButtonAction())
        SetCoordinateSystemButtonAction(nullptr);
    } else if (IsOperational()) {
      CreateBuiltInColumn(i);
    }
  }
}

void TvoxGISControlLegend::ReleaseBuiltInColumn(int AIndex)
{
  if (InBuiltInRange(AIndex))
    FBuiltInColumns[std::size_t(AIndex)].Release(*this);
}

void TvoxGISControlLegend::Loaded()
{
  FLoaded = true;
  // The list and the action are resolved before the columns, since the coordinate-system column
  // may ask for the built-in action and would have a new one made if none were linked yet.
  FBuiltInActionList.Resolve(*this);
  FBuiltInQuickEditCoordinateSystemAction.Resolve(*this);
  ResolveBuiltInColumns();
  ResolveBuiltInImages();
  FLoading = false;
}

// Takes effect once, and only for a legend that did not go through Loaded, which has then done the
// same resolving.
void TvoxGISControlLegend::CreateWnd()
{
  if (FWndCreated)
    return;
  FWndCreated = true;
  if (FLoaded)
    return;
  // Passing the current action back matters only when it is null: that gives the button the
  // built-in action. Any other action equals the current one and returns at once.
  if (HasCoordinateSystemButton())
    SetCoordinateSystemButtonAction(GetCoordinateSystemButtonAction());
  ResolveBuiltInColumns();
  SetImages(Images());
}

// --- The coordinate-system action ------------------------------------------------------------------

bool TvoxGISControlLegend::HasCoordinateSystemColumn() const
{
  return BuiltInColumn(bicCoordinateSystem) != nullptr;
}

bool TvoxGISControlLegend::HasCoordinateSystemButton() const
{
  TvoxTreeListColumn *column = BuiltInColumn(bicCoordinateSystem);
  return column && column->EditProperties() == cepButtonEdit && column->ButtonCount() > 0;
}

QAction *TvoxGISControlLegend::GetCoordinateSystemButtonAction() const
{
  return HasCoordinateSystemButton() ? BuiltInColumn(bicCoordinateSystem)->ButtonAction() : nullptr;
}

// A button without an action counts as using the built-in one, because that is what it gets when
// the action is next ensured.
bool TvoxGISControlLegend::UsesBuiltInQuickEditCoordinateSystemAction() const
{
  if (!IsOperational() || !HasCoordinateSystemButton())
    return false;
  QAction *action = GetCoordinateSystemButtonAction();
  return !action || action == FBuiltInQuickEditCoordinateSystemAction.Component;
}

// List and action are checked separately, so a call after only one of them was freed makes just
// that one. The list comes first because the action is added to it.
TAction *TvoxGISControlLegend::CreateBuiltInQuickEditCoordinateSystemAction()
{
  if (!Owner())
    throw Exception(QStringLiteral("Missing owner!"));
  if (!FBuiltInActionList.Component) {
    auto *list = new TActionList(Owner());
    list->setObjectName(MakeUniqueComponentNameForClass<TActionList>(Owner(), true, false));
    FBuiltInActionList.Link(*this, list);
  }
  if (!FBuiltInQuickEditCoordinateSystemAction.Component) {
    auto *action = new TAction(Owner());
    action->setObjectName(MakeUniqueComponentNameForClass<TAction>(Owner(), true, false));
    action->setText(QString());
    action->setToolTip(QString());
    action->setProperty("Category", QStringLiteral("Map"));
    // Starts disabled, and nothing in this method enables it.
    action->setEnabled(false);
    QObject::connect(action, &QAction::triggered, this,
                     [this, action] { BuiltInQuickEditCoordinateSystemActionExecuteEvent(action); });
    FBuiltInActionList.Component->Add(action);
    FBuiltInQuickEditCoordinateSystemAction.Link(*this, action);
  }
  return FBuiltInQuickEditCoordinateSystemAction.Component;
}

// Clears the button first, then assigns whatever built-in action there is. If none exists and none
// may be made, for lack of an owner or because the legend is not operational, the button stays
// without an action.
void TvoxGISControlLegend::EnsureBuiltInQuickEditCoordinateSystemAction()
{
  TvoxTreeListColumn *column = BuiltInColumn(bicCoordinateSystem);
  if (column)
    column->SetButtonAction(nullptr);
  if (!FBuiltInQuickEditCoordinateSystemAction.Component && Owner() && IsOperational())
    CreateBuiltInQuickEditCoordinateSystemAction();
  if (column && column->ButtonCount() > 0)
    column->SetButtonAction(FBuiltInQuickEditCoordinateSystemAction.Component);
}

// Null means the built-in action. Any other action replaces it, and the built-in components that
// are no longer needed are released before the button changes over.
void TvoxGISControlLegend::SetCoordinateSystemButtonAction(QAction *AAction)
{
  if (!AAction) {
    EnsureBuiltInQuickEditCoordinateSystemAction();
    return;
  }
  if (AAction == GetCoordinateSystemButtonAction())
    return;
  TAction *builtIn = FBuiltInQuickEditCoordinateSystemAction.Component;
  TActionList *builtInList = FBuiltInActionList.Component;
  if (builtIn && builtIn != AAction)
    ReleaseBuiltInQuickEditCoordinateSystemAction();
  // The list stays when the new action belongs to it, for instance when that action is the
  // built-in one; an action from a host's own list lets both go.
  if (builtInList && !builtInList->Actions().contains(AAction))
    ReleaseBuiltInActionList();
  if (HasCoordinateSystemButton())
    BuiltInColumn(bicCoordinateSystem)->SetButtonAction(AAction);
}

void TvoxGISControlLegend::ReleaseBuiltInQuickEditCoordinateSystemAction()
{
  FBuiltInQuickEditCoordinateSystemAction.Release(*this);
}

void TvoxGISControlLegend::ReleaseBuiltInActionList()
{
  FBuiltInActionList.Release(*this);
}

// Drops the references to a component that is going, by comparing addresses only. All slots are
// checked without stopping at the first match, so a column held in two slots leaves neither
// dangling.
void TvoxGISControlLegend::ComponentFreed(QObject *AComponent)
{
  if (FDestroying)
    return;
  for (auto &reference : FBuiltInColumns)
    if (reference.Component == AComponent)
      reference.Forget();
  if (FBuiltInActionList.Component == AComponent)
    FBuiltInActionList.Forget();
  if (FBuiltInQuickEditCoordinateSystemAction.Component == AComponent)
    FBuiltInQuickEditCoordinateSystemAction.Forget();
  if (FBuiltInImages.Component == AComponent)
    FBuiltInImages.Forget();
}
