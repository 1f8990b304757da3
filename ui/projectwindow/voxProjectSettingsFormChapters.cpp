// The chapter tree the reader navigates by, and the hidden index of maps and views.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxAppHelper.h"
#include "app/voxPaintMessages.h"
#include "app/voxTreeListHelpers.h"
#include "platform/rtl/Exception.h"
#include "project/voxProjectFile.h"
#include "services/voxLayerOpenProblems.h"
#include "ui/projectwindow/voxMainFormLink.h"
#include "ui/projectwindow/voxProjectSettingsFormSaveRules.h"
#include "ui/projectwindow/voxProjectWindowTexts.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Read from a chapter's common section in SetTemporaryClientSettingsActiveChapterName to learn
// which map or view the chapter leads to.
const QString MapOrViewLinkKey = QStringLiteral("MapOrViewLink");
const QString CaptionColumnPositionKey = QStringLiteral("Chapters.CaptionColumn.Position");
const QString CaptionColumnWidthKey = QStringLiteral("Chapters.CaptionColumn.Width");
constexpr int MapImageIndex = 41;
constexpr int ViewImageIndex = 42;
constexpr int ImageIndexRole = Qt::UserRole + 1;
// Stored on column 0 with two uses. Normally it holds the node's TvoxNodeSelectionMark as an int,
// with an invalid QVariant for no mark. While several chapters are moved by keyboard it holds each
// node's old absolute index instead, and the move clears it again.
constexpr int MarkRole = Qt::UserRole + 2;

// Every node of the tree in pre-order (the tree's absolute order).
QList<QTreeWidgetItem *> AllNodes(const QTreeWidget *ATree)
{
  // The list is a snapshot, so callers may change the nodes while they loop over it. The
  // const_cast is there because the iterator takes a non-const tree.
  QList<QTreeWidgetItem *> nodes;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(ATree)); *it; ++it)
    nodes.append(*it);
  return nodes;
}

// Null, and any JSON value that is not an object, both give nullptr, so the fill methods treat a
// malformed section like an absent one.
const TJSONObject *AsObject(const TJSONValue *AValue)
{
  return AValue && AValue->IsObject() ? static_cast<const TJSONObject *>(AValue) : nullptr;
}

// Runs AStep with the signal connections of AObject blocked, giving back the state before.
template <typename Step>
void WithSignalsBlocked(QObject *AObject, Step AStep)
{
  // The earlier state is put back rather than plain "unblocked", so calls can nest. FillChapters
  // recurses through here, and an inner call must not unblock the tree for the outer one.
  const bool before = AObject->blockSignals(true);
  try {
    AStep();
  } catch (...) {
    AObject->blockSignals(before);
    throw;
  }
  AObject->blockSignals(before);
}

// Takes the node out of wherever it stands, without deleting it.
void DetachNode(QTreeWidgetItem *ANode)
{
  if (QTreeWidgetItem *parent = ANode->parent())
    parent->removeChild(ANode);
  else if (QTreeWidget *tree = ANode->treeWidget())
    tree->takeTopLevelItem(tree->indexOfTopLevelItem(ANode));
}

// Puts ANode before ATarget (among ATarget's siblings).
void InsertBefore(QTreeWidgetItem *ANode, QTreeWidgetItem *ATarget)
{
  // The tree is read before anything moves, but the target's index only after ANode is out. With
  // ANode at index 0 and ATarget at 2 among the same siblings, detaching shifts the target to 1,
  // and 1 is the right place to insert. ANode must not be ATarget or one of its ancestors, or the
  // target would leave the tree along with it.
  QTreeWidget *tree = ATarget->treeWidget();
  DetachNode(ANode);
  if (QTreeWidgetItem *parent = ATarget->parent())
    parent->insertChild(parent->indexOfChild(ATarget), ANode);
  else
    tree->insertTopLevelItem(tree->indexOfTopLevelItem(ATarget), ANode);
}

// Walks up from ADescendant, so a node counts as its own ancestor here. A null ADescendant gives
// false.
bool IsSelfOrAncestorOf(const QTreeWidgetItem *ANode, const QTreeWidgetItem *ADescendant)
{
  for (const QTreeWidgetItem *node = ADescendant; node; node = node->parent())
    if (node == ANode)
      return true;
  return false;
}

// A moved node keeps its selection and expansion; the tree forgets both when a node is taken
// out, so they are put back.
struct MovedNodeState
{
  // These are plain pointers that own nothing: the state may be restored only while the saved
  // nodes still exist.
  QList<QTreeWidgetItem *> Expanded;
  QList<QTreeWidgetItem *> Selected;
  QTreeWidgetItem *Current = nullptr;
};

// Has to be called before the first node is taken out, since the tree drops the state at that
// moment.
MovedNodeState SaveNodeState(QTreeWidget *ATree)
{
  MovedNodeState state;
  for (QTreeWidgetItem *node : AllNodes(ATree))
    if (node->isExpanded())
      state.Expanded.append(node);
  state.Selected = ATree->selectedItems();
  state.Current = ATree->currentItem();
  return state;
}

// Only adds expansion and never collapses, so a node the move itself opened stays open if the
// caller listed it in Expanded.
void RestoreNodeState(QTreeWidget *ATree, const MovedNodeState &AState)
{
  for (QTreeWidgetItem *node : AState.Expanded)
    node->setExpanded(true);
  // NoUpdate keeps this call from touching the selection, which is then cleared and rebuilt from
  // the saved list. With the default behaviour, making a node current would select it as well.
  ATree->setCurrentItem(AState.Current, 0, QItemSelectionModel::NoUpdate);
  ATree->clearSelection();
  for (QTreeWidgetItem *node : AState.Selected)
    node->setSelected(true);
}

} // namespace

// Raises a flag that trlChaptersColumnPosChanged checks, so column changes made by the program do
// not come back as if the user had made them. The former value is restored, also on an exception,
// so nested calls stay detached until the outermost one ends.
template <typename Step>
void TvoxProjectSettingsForm::WithCaptionColumnHandlersDetached(Step AStep)
{
  // Only the window's own handlers are detached: the header's signals also keep the tree's
  // scrolling in step, so they are never blocked.
  const bool before = FCaptionColumnHandlersDetached;
  FCaptionColumnHandlersDetached = true;
  try {
    AStep();
  } catch (...) {
    FCaptionColumnHandlersDetached = before;
    throw;
  }
  FCaptionColumnHandlersDetached = before;
}

// --- Names and nodes ------------------------------------------------------------------------------

QString TvoxProjectSettingsForm::ChapterName(const QTreeWidgetItem *ANode) const
{
  return ANode ? ANode->text(tlcChaptersName) : QString();
}

// The search goes by name alone, in tree order, so if two chapters under different parents share a
// name the upper one is returned. An empty name matches nothing, even if a node has no text.
QTreeWidgetItem *TvoxProjectSettingsForm::ChapterNode(const QString &AName) const
{
  if (AName.isEmpty())
    return nullptr;
  for (QTreeWidgetItem *node : AllNodes(trlChapters))
    if (node->text(tlcChaptersName) == AName)
      return node;
  return nullptr;
}

// Maps stand at level 0 and their views at level 1, so a map gives itself and a view gives its
// parent. Null or a deeper node gives nullptr.
QTreeWidgetItem *TvoxProjectSettingsForm::MapNode(QTreeWidgetItem *ANode) const
{
  if (!ANode)
    return nullptr;
  switch (NodeLevel(ANode)) {
  case 0: return ANode;
  case 1: return ANode->parent();
  default: return nullptr;
  }
}

QString TvoxProjectSettingsForm::MapName(QTreeWidgetItem *ANode) const
{
  QTreeWidgetItem *map = MapNode(ANode);
  return map ? map->text(tlcMapsAndViewsName) : QString();
}

// Empty for a map, which is how callers tell that no view is meant.
QString TvoxProjectSettingsForm::ViewName(const QTreeWidgetItem *ANode) const
{
  return ANode && NodeLevel(ANode) == 1 ? ANode->text(tlcMapsAndViewsName) : QString();
}

QString TvoxProjectSettingsForm::MapOrViewName(const QTreeWidgetItem *ANode) const
{
  return ANode && NodeLevel(ANode) <= 1 ? ANode->text(tlcMapsAndViewsName) : QString();
}

// The first node with the name decides: a map is found before its own views, as the walk is in
// pre-order. Null and unknown names end as nullptr, which the callers below pass on without a
// check.
QTreeWidgetItem *TvoxProjectSettingsForm::MapOrViewNode(const QString &AName) const
{
  if (AName.isEmpty())
    return nullptr;
  for (QTreeWidgetItem *node : AllNodes(FMapsAndViews))
    if (node->text(tlcMapsAndViewsName) == AName)
      return NodeLevel(node) <= 1 ? node : nullptr;
  return nullptr;
}

// Unlike MapOrViewNode this looks at level 1 only, so a map that bears the same name as the view
// is passed over.
QTreeWidgetItem *TvoxProjectSettingsForm::MapNodeByViewName(const QString &AViewName) const
{
  for (QTreeWidgetItem *node : AllNodes(FMapsAndViews))
    if (NodeLevel(node) == 1 && node->text(tlcMapsAndViewsName) == AViewName)
      return node->parent();
  return nullptr;
}

// Only one name, FActiveMapOrViewName, is stored; map and view are both derived from it. If it
// names a view "Side" under the map "Ground", this gives "Ground" and ActiveViewName gives "Side".
// If it names "Ground" itself, this gives "Ground" and ActiveViewName is empty.
QString TvoxProjectSettingsForm::ActiveMapName() const
{
  return MapOrViewName(MapNode(MapOrViewNode(FActiveMapOrViewName)));
}

QTreeWidgetItem *TvoxProjectSettingsForm::ActiveMapNode() const
{
  return MapNode(MapOrViewNode(FActiveMapOrViewName));
}

QString TvoxProjectSettingsForm::ActiveViewName() const
{
  return ViewName(MapOrViewNode(FActiveMapOrViewName));
}

// With a map active the view name is empty, and MapOrViewNode turns that into nullptr.
QTreeWidgetItem *TvoxProjectSettingsForm::ActiveViewNode() const
{
  return MapOrViewNode(ActiveViewName());
}

QString TvoxProjectSettingsForm::ActiveLayerPlace() const
{
  return voxLayerPlaceText(ActiveMapName(), ActiveViewName());
}

// The active chapter is kept as a name, not as a pointer, so it is looked up anew on each call and
// cannot dangle after the tree is refilled.
QTreeWidgetItem *TvoxProjectSettingsForm::ActiveChapterNode() const
{
  return ChapterNode(FActiveChapterName);
}

// A null node becomes an empty name, which clears the active chapter but leaves the tree's current
// item as it is.
void TvoxProjectSettingsForm::SetActiveChapterNode(QTreeWidgetItem *ANode)
{
  SetTemporaryClientSettingsActiveChapterName(ChapterName(ANode));
}

QTreeWidgetItem *TvoxProjectSettingsForm::ActiveMapOrViewNode() const
{
  return MapOrViewNode(FActiveMapOrViewName);
}

void TvoxProjectSettingsForm::SetActiveMapOrViewNode(QTreeWidgetItem *ANode)
{
  SetTemporaryClientSettingsActiveMapOrViewName(MapOrViewName(ANode));
}

// Gives the names from the outermost ancestor down to the direct parent, without the node's own
// name. For C inside B inside A the result is {A, B}; a top-level chapter gives an empty list.
// Together with the chapter's name this is the path by which the project file finds it.
QStringList TvoxProjectSettingsForm::ChapterParentNames(const QTreeWidgetItem *ANode)
{
  QStringList names;
  if (!ANode)
    return names;
  for (const QTreeWidgetItem *parent = ANode->parent(); parent; parent = parent->parent())
    names.prepend(parent->text(tlcChaptersName));
  return names;
}

// Counts from zero in pre-order: with A holding A1, followed by B, B has index 2. Null or a node
// outside any tree gives -1. Each call walks the whole tree, so avoid it in loops over many nodes.
int TvoxProjectSettingsForm::AbsoluteIndex(const QTreeWidgetItem *ANode)
{
  if (!ANode || !ANode->treeWidget())
    return -1;
  return int(AllNodes(ANode->treeWidget()).indexOf(const_cast<QTreeWidgetItem *>(ANode)));
}

// --- Filling --------------------------------------------------------------------------------------

void TvoxProjectSettingsForm::FillTrees()
{
  if (!FProjectFile)
    throw Exception(voxMissingProjectFileText);
  // Emptying the trees must not reach the document. The deletion handlers test these locks and
  // return, otherwise refilling the window would delete the chapters and maps from the project.
  LockMapsAndViewsAutomaticRecreateNode();
  FMapsAndViews->clear();
  UnLockMapsAndViewsAutomaticRecreateNode();
  LockChaptersAutomaticRecreateNode();
  trlChapters->clear();
  UnLockChaptersAutomaticRecreateNode();

  // Held for the whole fill, so that setting texts and columns from the document is not taken for
  // an edit of it. The catch block releases it before passing the error on, as the lock would
  // otherwise outlive the failed fill.
  LockProjectModification();
  try {
    // The editor name only names the window; it need not be unique, since windows are found by
    // their project, not by name.
    const QString editorName = FProjectFile->GetEditorNameString(false, false);
    if (!editorName.isEmpty())
      setObjectName(editorName);
    FillMapsAndViews(FProjectFile->GetMapsValue(false, false));
    FillChapters(FProjectFile->GetChaptersValue({}, QString(), false, false), nullptr);

    // A caption-column setting that is no integer is reported and the default taken, so a
    // mistyped setting does not keep the project from opening.
    const auto readColumnSetting = [this](const QString &AKey, int ADefault) {
      int value = ADefault;
      try {
        FProjectFile->GetSettingsSectionParameter<int>(voxClientSection, AKey, value, ADefault, false, false);
      } catch (const std::exception &error) {
        voxAppHelper().LogErrorMessage(QStringLiteral("Invalid setting ") + AKey + QStringLiteral(", ") +
                                       QString::number(ADefault) + QStringLiteral(" taken: ") +
                                       ExceptionMessage(error));
        // Whatever the failed read left in value is discarded.
        value = ADefault;
      }
      return value;
    };
    SetTemporaryClientSettingsChaptersCaptionColumnPositionColIndex(
        readColumnSetting(CaptionColumnPositionKey, DefaultCaptionColumnPosition()));
    SetTemporaryClientSettingsChaptersCaptionColumnWidth(
        readColumnSetting(CaptionColumnWidthKey, DefaultCaptionColumnWidth()));
  } catch (...) {
    UnLockProjectModification();
    throw;
  }
  UnLockProjectModification();
}

// Makes one top-level node for each map, with its views below. A map whose value is not an object
// still gets its node, only without views.
void TvoxProjectSettingsForm::FillMapsAndViews(const TJSONValue *AMaps)
{
  const TJSONObject *maps = AsObject(AMaps);
  if (!maps)
    return;
  FMapsAndViews->setUpdatesEnabled(false);
  for (const TJSONPair &pair : *maps) {
    auto *node = new QTreeWidgetItem(FMapsAndViews, {pair.Name()});
    node->setData(tlcMapsAndViewsName, ImageIndexRole, MapImageIndex);
    const TJSONObject *map = AsObject(pair.Value());
    const TJSONValue *views = nullptr;
    if (map)
      for (const TJSONPair &member : *map)
        if (member.Name().compare(QLatin1String("Views"), Qt::CaseInsensitive) == 0) {
          // The member name is matched without regard to case, and the first match wins.
          views = member.Value();
          break;
        }
    FillMapViews(views, node);
    node->setExpanded(true);
  }
  FMapsAndViews->setUpdatesEnabled(true);
}

void TvoxProjectSettingsForm::FillMapViews(const TJSONValue *AViews, QTreeWidgetItem *AMapNode)
{
  const TJSONObject *views = AsObject(AViews);
  if (!views || !AMapNode)
    return;
  // Inserted as first child from the last to the first, so they stand in document order.
  for (qsizetype i = views->Count() - 1; i >= 0; --i) {
    // Created without a parent, so it belongs to no tree until insertChild hands it to the map
    // node. The expansion is set after that, since an item outside a tree ignores setExpanded.
    auto *node = new QTreeWidgetItem({views->Pairs(i).Name()});
    node->setData(tlcMapsAndViewsName, ImageIndexRole, ViewImageIndex);
    AMapNode->insertChild(0, node);
    node->setExpanded(true);
  }
}

// Recurses depth first: a null AParentNode means the top level, and each chapter's own chapters
// are filled below the node just made. A chapter without subchapters ends the recursion, as its
// value is no object or an empty one.
void TvoxProjectSettingsForm::FillChapters(const TJSONValue *AChapters, QTreeWidgetItem *AParentNode)
{
  const TJSONObject *chapters = AsObject(AChapters);
  if (!chapters)
    return;
  trlChapters->setUpdatesEnabled(false);
  WithSignalsBlocked(trlChapters, [&] {
    for (const TJSONPair &pair : *chapters) {
      // The node is attached before its names are read, because ChapterParentNames finds the
      // document path by walking up from it.
      auto *node = AParentNode ? new QTreeWidgetItem(AParentNode) : new QTreeWidgetItem(trlChapters);
      const QStringList parents = ChapterParentNames(node);
      SetNodeTextUnmarked(node, tlcChaptersName, pair.Name());
      SetNodeTextUnmarked(node, tlcChaptersCaption,
                          FProjectFile->GetChapterCaptionString(parents, pair.Name(), false, false));
      FillChapters(FProjectFile->GetChaptersValue(parents, pair.Name(), false, false), node);
      node->setExpanded(true);
    }
  });
  trlChapters->setUpdatesEnabled(true);
}

// --- Selection ------------------------------------------------------------------------------------

void TvoxProjectSettingsForm::SetNodeMark(QTreeWidgetItem *ANode, TvoxNodeSelectionMark AMark) const
{
  // No mark is stored as an invalid QVariant, so nodes that were never marked and nodes whose mark
  // was cleared read the same in NodeMark.
  ANode->setData(0, MarkRole, AMark == nsmNone ? QVariant() : QVariant(int(AMark)));
}

TvoxNodeSelectionMark TvoxProjectSettingsForm::NodeMark(const QTreeWidgetItem *ANode) const
{
  const QVariant mark = ANode->data(0, MarkRole);
  return mark.isValid() ? TvoxNodeSelectionMark(mark.toInt()) : nsmNone;
}

// Compares the selection now with the marks from the last pass. A node selected for the first time
// becomes nsmNewlySelected, one still selected becomes nsmSelectedBefore, and one no longer
// selected loses its mark. ADeselectFocused is the Ctrl+click case: if the focused node was
// already marked, the click is read as switching it off.
void TvoxProjectSettingsForm::ApplySelectionMarks(QTreeWidget *ATree, bool ADeselectFocused)
{
  QTreeWidgetItem *focused = ATree->currentItem();
  for (QTreeWidgetItem *node : AllNodes(ATree)) {
    if (!node->isSelected()) {
      SetNodeMark(node, nsmNone);
    } else if (NodeMark(node) == nsmNone) {
      SetNodeMark(node, nsmNewlySelected);
    } else if (node == focused && ADeselectFocused) {
      // Blocked, since deselecting here would otherwise emit a selection change while the
      // selection is being processed.
      WithSignalsBlocked(ATree, [node] { node->setSelected(false); });
      SetNodeMark(node, nsmNone);
    } else {
      SetNodeMark(node, nsmSelectedBefore);
    }
  }
}

void TvoxProjectSettingsForm::trlChaptersMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift)
{
  // Only remembers the press; the next selection pass uses it and resets it. The maps tree shares
  // this flag.
  FTreeListCtrlLeftMouse = AButton == Qt::LeftButton && AShift.testFlag(Qt::ControlModifier);
}

// One click can change both focus and selection. The flag lets the first signal post a single
// queued call and drops the rest, and by the time that call runs both changes are complete.
void TvoxProjectSettingsForm::trlChaptersFocusedNodeChanged()
{
  if (FChaptersFocusOrSelectionChangedInProgress)
    return;
  FChaptersFocusOrSelectionChangedInProgress = true;
  QMetaObject::invokeMethod(this, [this] { WMChaptersSelectionChanged(); }, Qt::QueuedConnection);
}

void TvoxProjectSettingsForm::trlChaptersSelectionChanged()
{
  trlChaptersFocusedNodeChanged();
}

void TvoxProjectSettingsForm::WMChaptersSelectionChanged()
{
  // The flag stays set during the work, so signals raised from here do not post another pass. It
  // must be cleared on failure too, or the tree would ignore every later change.
  try {
    ApplySelectionMarks(trlChapters, FTreeListCtrlLeftMouse);
    FTreeListCtrlLeftMouse = false;
    SetTemporaryClientSettingsActiveChapterName(ChapterName(trlChapters->currentItem()));
  } catch (...) {
    FChaptersFocusOrSelectionChangedInProgress = false;
    throw;
  }
  FChaptersFocusOrSelectionChangedInProgress = false;
}

void TvoxProjectSettingsForm::trlMapsAndViewsMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift)
{
  FTreeListCtrlLeftMouse = AButton == Qt::LeftButton && AShift.testFlag(Qt::ControlModifier);
}

// Handled at once, unlike the chapter tree, which queues its work. With no current item the name
// passed on is empty.
void TvoxProjectSettingsForm::trlMapsAndViewsSelectionChanged()
{
  ApplySelectionMarks(FMapsAndViews, FTreeListCtrlLeftMouse);
  FTreeListCtrlLeftMouse = false;
  SetTemporaryClientSettingsActiveMapOrViewName(MapOrViewName(FMapsAndViews->currentItem()));
  // The commands follow the new map or view at once, not only at the next idle pass.
  UpdateActions();
}

// Selects the named chapter, makes it active if it is the sole selection, and then follows its
// link to a map or view. Signals, after-change events and document changes are held back meanwhile
// and released in reverse order; DoAfterChange runs only after that.
void TvoxProjectSettingsForm::SetTemporaryClientSettingsActiveChapterName(const QString &AValue)
{
  if (FClosed)
    return;
  LockAfterChangeEvent();
  const bool signalsBefore = trlChapters->blockSignals(true);
  LockProjectModification();
  const auto unlock = [&] {
    UnLockProjectModification();
    trlChapters->blockSignals(signalsBefore);
    UnLockAfterChangeEvent();
  };
  try {
    const QString old = FActiveChapterName;
    QTreeWidgetItem *node = ChapterNode(AValue);
    if (node && trlChapters->currentItem() != node) {
      trlChapters->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
      // Marked by hand because the signals are blocked, so no selection pass will follow for this
      // change.
      SetNodeMark(node, nsmNewlySelected);
    }
    const QList<QTreeWidgetItem *> selected = trlChapters->selectedItems();
    // A chapter is active only if it is the one selected node and also the current one. With two
    // chapters selected, or an unknown or empty name, the active name becomes empty and the
    // default link below applies.
    const bool single = selected.size() == 1 && node && trlChapters->currentItem() == node && node->isSelected();
    const QString active = single ? AValue : QString();
    if (FActiveChapterName != active)
      FActiveChapterName = active;
    // Choosing the chapter that is already active does not follow its link again, so a map or view
    // picked since then stays.
    if (FActiveChapterName != old) {
      ProcessPaintMessages();
      if (QTreeWidgetItem *activeNode = ActiveChapterNode()) {
        const QString defaultLink = FMainFormLink
                                        ? FMainFormLink->DefaultTemporaryChapterCommonSettings().MapOrViewLink
                                        : QString();
        // Preset with the default, which therefore also holds when no project file is there to
        // read from.
        QString link = defaultLink;
        if (FProjectFile)
          FProjectFile->GetChapterSettingsSectionParameter<QString>(ChapterParentNames(activeNode),
                                                                   ChapterName(activeNode), voxCommonSection,
                                                                   MapOrViewLinkKey, link, defaultLink, false, false);
        SetTemporaryClientSettingsActiveMapOrViewName(link);
      } else {
        SetTemporaryClientSettingsActiveMapOrViewName(
            FMainFormLink ? FMainFormLink->DefaultTemporaryChapterCommonSettings().MapOrViewLink : QString());
      }
    }
  } catch (...) {
    unlock();
    throw;
  }
  unlock();
  DoAfterChange();
}

// If OnActivateMapOrView is set, it takes over entirely: ActivateMapOrViewName is not called from
// here.
void TvoxProjectSettingsForm::SetTemporaryClientSettingsActiveMapOrViewName(const QString &AValue)
{
  if (FClosed)
    return;
  if (OnActivateMapOrView) {
    OnActivateMapOrView(AValue);
    return;
  }
  ActivateMapOrViewName(AValue);
}

// --- Caption column -------------------------------------------------------------------------------

int TvoxProjectSettingsForm::TemporaryClientSettingsChaptersCaptionColumnPositionColIndex() const
{
  return trlChapters->header()->visualIndex(tlcChaptersCaption);
}

// AValue is a visual position, not the logical column number, and is brought into range first:
// with three columns, 7 becomes 2 and -1 becomes 0. A mistyped project setting can thus not name a
// column that does not exist.
void TvoxProjectSettingsForm::SetTemporaryClientSettingsChaptersCaptionColumnPositionColIndex(int AValue)
{
  if (FClosed)
    return;
  LockAfterChangeEvent();
  QHeaderView *header = trlChapters->header();
  WithCaptionColumnHandlersDetached([&] {
    LockProjectModification();
    const int target = std::clamp(AValue, 0, header->count() - 1);
    if (header->visualIndex(tlcChaptersCaption) != target)
      header->moveSection(header->visualIndex(tlcChaptersCaption), target);
    UnLockProjectModification();
  });
  UnLockAfterChangeEvent();
  DoAfterChange();
}

int TvoxProjectSettingsForm::TemporaryClientSettingsChaptersCaptionColumnWidth() const
{
  return trlChapters->columnWidth(tlcChaptersCaption);
}

void TvoxProjectSettingsForm::SetTemporaryClientSettingsChaptersCaptionColumnWidth(int AValue)
{
  if (FClosed)
    return;
  LockAfterChangeEvent();
  WithCaptionColumnHandlersDetached([&] {
    // Document changes are locked, so applying a width read from the project does not count as
    // modifying it.
    LockProjectModification();
    if (trlChapters->columnWidth(tlcChaptersCaption) != AValue)
      trlChapters->setColumnWidth(tlcChaptersCaption, AValue);
    UnLockProjectModification();
  });
  UnLockAfterChangeEvent();
  DoAfterChange();
}

void TvoxProjectSettingsForm::trlChaptersResize()
{
  // The caption column fills the client area less twice the border.
  const int width = trlChapters->viewport()->width() - 2 * trlChapters->frameWidth();
  // setColumnWidth makes the header emit sectionResized, which leads to
  // trlChaptersColumnSizeChanged. Detached, a mere resize of the window does not pass for a column
  // change by the user.
  WithCaptionColumnHandlersDetached([&] { trlChapters->setColumnWidth(tlcChaptersCaption, width); });
}

// Feeds the header's present position and width back through the setters. As both already match,
// nothing moves; what remains is the setters' after-change notification.
void TvoxProjectSettingsForm::trlChaptersColumnPosChanged()
{
  if (FCaptionColumnHandlersDetached)
    return;
  SetTemporaryClientSettingsChaptersCaptionColumnPositionColIndex(
      TemporaryClientSettingsChaptersCaptionColumnPositionColIndex());
  SetTemporaryClientSettingsChaptersCaptionColumnWidth(TemporaryClientSettingsChaptersCaptionColumnWidth());
}

void TvoxProjectSettingsForm::trlChaptersColumnSizeChanged()
{
  trlChaptersColumnPosChanged();
}

// --- Moving chapters with the keyboard -------------------------------------------------------------

bool TvoxProjectSettingsForm::trlChaptersKeyDown(int AKey, Qt::KeyboardModifiers AShift)
{
  if ((AKey != Qt::Key_Up && AKey != Qt::Key_Down) || !AShift.testFlag(Qt::AltModifier))
    return false;
  QTreeWidgetItem *focused = trlChapters->currentItem();
  QList<QTreeWidgetItem *> selected = trlChapters->selectedItems();
  if (selected.isEmpty() || !focused)
    return false;
  // Selection order: the tree's order of the selected nodes.
  std::sort(selected.begin(), selected.end(),
            [](QTreeWidgetItem *a, QTreeWidgetItem *b) { return AbsoluteIndex(a) < AbsoluteIndex(b); });
  QList<QTreeWidgetItem *> listed;
  if (selected.size() >= 2)
    for (QTreeWidgetItem *node : selected) {
      // The old order is noted before anything moves, since absolute indexes shift with each step.
      // A single node needs no reordering and keeps its selection mark.
      node->setData(0, MarkRole, AbsoluteIndex(node));
      listed.append(node);
    }

  // The focused node alone decides the target, and all selected nodes go there. Up leads to the
  // end of the previous sibling's children or, for a first child, to just before the parent; Down
  // mirrors this. With childless A followed by B, Alt+Up on B puts it inside A, and a second
  // Alt+Up puts it before A.
  enum { IntoPreviousSibling, BeforeParent, IntoNextSibling, AfterParent } mode;
  QTreeWidgetItem *parent = focused->parent();
  const int index = parent ? parent->indexOfChild(focused) : trlChapters->indexOfTopLevelItem(focused);
  const int siblings = parent ? parent->childCount() : trlChapters->topLevelItemCount();
  const auto sibling = [&](int i) { return parent ? parent->child(i) : trlChapters->topLevelItem(i); };
  QTreeWidgetItem *target = nullptr;
  if (AKey == Qt::Key_Up) {
    target = index > 0 ? sibling(index - 1) : parent;
    mode = index > 0 ? IntoPreviousSibling : BeforeParent;
  } else {
    target = index + 1 < siblings ? sibling(index + 1) : parent;
    mode = index + 1 < siblings ? IntoNextSibling : AfterParent;
  }
  // A top-level chapter already at the edge has neither sibling nor parent in that direction. The
  // noted indexes are removed, or they would be read as selection marks later.
  if (!target) {
    for (QTreeWidgetItem *node : listed)
      node->setData(0, MarkRole, QVariant());
    return true;
  }

  bool moved = false;
  // Saved before the first detach. Signals are blocked throughout, because taking nodes out
  // changes focus and selection for a moment and would otherwise start selection passes on a
  // half-moved tree.
  MovedNodeState state = SaveNodeState(trlChapters);
  WithSignalsBlocked(trlChapters, [&] {
    for (QTreeWidgetItem *node : selected) {
      // A chapter cannot go into or beside something it contains. With A and B selected and B
      // focused, Alt+Up has A as target: A is skipped and B goes into it. Skipped nodes also leave
      // the list, so the reordering does not touch them.
      if (IsSelfOrAncestorOf(node, target)) {
        listed.removeAll(node);
        node->setData(0, MarkRole, QVariant());
        continue;
      }
      switch (mode) {
      case IntoPreviousSibling:
        DetachNode(node);
        target->addChild(node);
        // The receiving chapter is opened when the state is restored, so that the moved ones stay
        // visible.
        if (!state.Expanded.contains(target))
          state.Expanded.append(target);
        break;
      case BeforeParent: InsertBefore(node, target); break;
      case IntoNextSibling:
        DetachNode(node);
        // Each node goes in at the front, so a then b end up as b, a. ReorderMovedNodes puts them
        // right afterwards.
        target->insertChild(0, node);
        if (!state.Expanded.contains(target))
          state.Expanded.append(target);
        break;
      case AfterParent:
        // There is no "insert after", so the node goes before its parent and the parent then
        // before the node: from P to node, P to P, node.
        InsertBefore(node, target);
        InsertBefore(target, node);
        break;
      }
      moved = true;
    }
    if (moved)
      ReorderMovedNodes(listed);
    RestoreNodeState(trlChapters, state);
  });
  for (QTreeWidgetItem *node : listed)
    node->setData(0, MarkRole, QVariant());
  trlChapters->scrollToItem(focused);
  return true;
}

// Restores the old order among moved nodes by the index noted in MarkRole. For indexes 3, 5 and 8
// the sort gives 8, 5, 3; node 8 stays as the anchor, then 3 and after it 5 are put directly
// before it, giving 3, 5, 8. The nodes must carry their indexes on entry; these are cleared after
// sorting.
void TvoxProjectSettingsForm::ReorderMovedNodes(QList<QTreeWidgetItem *> &ANodes)
{
  if (ANodes.size() <= 1)
    return;
  std::sort(ANodes.begin(), ANodes.end(), [](QTreeWidgetItem *a, QTreeWidgetItem *b) {
    return a->data(0, MarkRole).toInt() > b->data(0, MarkRole).toInt();
  });
  for (QTreeWidgetItem *node : ANodes)
    node->setData(0, MarkRole, QVariant());
  QTreeWidgetItem *last = ANodes.first();
  QTreeWidget *tree = last->treeWidget();
  const MovedNodeState state = tree ? SaveNodeState(tree) : MovedNodeState{};
  for (qsizetype i = ANodes.size() - 1; i >= 1; --i)
    InsertBefore(ANodes[i], last);
  if (tree)
    RestoreNodeState(tree, state);
}

// --- Deletion -------------------------------------------------------------------------------------

void TvoxProjectSettingsForm::trlChaptersDeletion(QTreeWidgetItem *ANode)
{
  // Nodes that go while the tree is filled again, or the program ends, leave the document alone.
  if (!ANode || FClosed || ChaptersAutomaticRecreateNodeLocked() || ProjectModificationLocked() ||
      QCoreApplication::closingDown())
    return;
  // The node must still stand in the tree at this point, since DeleteChapter reads its names and
  // its parents from there.
  DeleteChapter(ANode, false);
}

void TvoxProjectSettingsForm::DeleteChapter(QTreeWidgetItem *AChapterNode, bool AForced)
{
  if (ProjectModificationLocked())
    return;
  CheckWriterChapterNode(AChapterNode);
  // The chapter is found in the document by its names: a node of another tree would name some
  // other chapter, so only a node of this window's tree (still standing in it) is taken.
  if (AChapterNode->treeWidget() != trlChapters || !MayWriteDocument(*this, AForced))
    return;
  // The parents' names and the chapter's own name form its path in the document, so only this
  // chapter is removed and not one of the same name elsewhere.
  QStringList parents;
  SetChapterParentsStringArray(AChapterNode, parents);
  // Set by the project file if something was really removed, and passed on to NoteDocumentChange.
  bool modified = false;
  FProjectFile->DeleteChapter(modified, parents, ChapterName(AChapterNode));
  NoteDocumentChange(*this, modified);
}

void TvoxProjectSettingsForm::trlMapsAndViewsDeletion(QTreeWidgetItem *ANode)
{
  if (!ANode || FClosed || MapsAndViewsAutomaticRecreateNodeLocked() || ProjectModificationLocked() ||
      QCoreApplication::closingDown())
    return;
  // Level 0 is a map and level 1 a view; anything deeper has no counterpart in the document.
  const int level = NodeLevel(ANode);
  if (level > 1)
    return;
  // Chapters that lead to the map or view lead nowhere afterwards.
  const QString name = ANode->text(tlcMapsAndViewsName);
  for (QTreeWidgetItem *chapter : AllNodes(trlChapters))
    if (chapter->text(tlcChaptersMapOrViewLink) == name) {
      // The link is cleared in the tree first and then saved from there, before the map or view
      // itself is deleted.
      SetNodeTextUnmarked(chapter, tlcChaptersMapOrViewLink, QString());
      SaveChapterMapOrViewLink(chapter, false);
    }
  if (level == 0)
    DeleteMap(ANode, false);
  else
    DeleteMapView(ANode, false);
}

// --- Wiring ---------------------------------------------------------------------------------------

void TvoxProjectSettingsForm::ConnectChapterTree()
{
  // Focus can change without the selection and the reverse, so both signals are connected; they
  // end in the same queued pass. Call this once per window, as a second call would connect every
  // handler twice.
  QObject::connect(trlChapters, &QTreeWidget::currentItemChanged, this, [this] { trlChaptersFocusedNodeChanged(); });
  QObject::connect(trlChapters, &QTreeWidget::itemSelectionChanged, this, [this] { trlChaptersSelectionChanged(); });
  QObject::connect(trlChapters->header(), &QHeaderView::sectionMoved, this, [this] { trlChaptersColumnPosChanged(); });
  QObject::connect(trlChapters->header(), &QHeaderView::sectionResized, this,
                   [this] { trlChaptersColumnSizeChanged(); });
  // Filters are needed on both objects: the tree itself gets the key presses, while mouse events
  // arrive at its viewport.
  trlChapters->installEventFilter(this);
  trlChapters->viewport()->installEventFilter(this);
}
