// The legend: construction and destruction, the viewer it follows, its options and events, the
// node operations and the paint lock.

#include "ui/legend/voxGISControlLegend.h"

#include "gis/viewer/GisViewerWMF.h"
#include "ui/legend/voxLegendCellDelegate.h"
#include "ui/legend/voxLegendHierarchy.h"
#include "ui/legend/voxLegendImages.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendNodeStates.h"
#include "ui/legend/voxLegendRowContent.h"
#include "ui/legend/voxTreeListController.h"
#include "ui/legend/voxTreeListOptionsView.h"

#include "app/voxActionList.h"
#include "gis/core/GisThreadClass.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerGroup.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "project/voxOrvandelCartevaCommonUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPainter>
#include <QTimer>

#include <mutex>

namespace {

constexpr int MapUpdateTimerInterval = 500;
// Edits within this time of the last one are waited for.
constexpr int64_t MapUpdateQuietTime = 1000;

// The one lock every legend paints under (unless it paints free of it).
TGIS_ThreadClass &LegendPaintLock()
{
  // Made on the first locked paint and shared from then on, so two legends that use it never paint
  // at the same time.
  static TGIS_ThreadClass lock;
  return lock;
}

int64_t MonotonicMilliseconds()
{
  // The clock starts at the first call, so its values mean something only as differences from one
  // another.
  static QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

QObject *RequireOwner(QObject *AOwner)
{
  // Runs while the base class's arguments are evaluated, so without an owner the exception leaves
  // before any part of the legend is built.
  if (!AOwner)
    throw Exception(QStringLiteral("Missing owner!"));
  return AOwner;
}

} // namespace

TvoxGISControlLegend::TvoxGISControlLegend(QObject *AOwner, QWidget *AParent)
    : TvoxCustomGISControlLegend(RequireOwner(AOwner), AParent), FTimer(std::make_unique<QTimer>()),
      FTickSource(MonotonicMilliseconds), FGDIType(IsGDIPlusAvailable()),
      FSavedNodeStates(std::make_unique<TCollapsedFocusedSelectedNodeState>(this)),
      FSavedNodeSelections(std::make_unique<TCollapsedFocusedSelectedNodeState>(this)),
      FHierarchyMgr(std::make_unique<THierarchyMapper>(this))
{
  FOptionsGIS = std::make_unique<TvoxTreeListOptionsGIS>(this);
  FBuiltInColumns.resize(BuiltInColumnCount);
  setColumnCount(0);
  setHeaderHidden(false);
  header()->setStretchLastSection(false);
  // With Qt's sorting off, rows stay in the order in which they are inserted. The view's own edit
  // triggers and drag and drop are off as well, so it starts neither by itself.
  setSortingEnabled(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setTextElideMode(Qt::ElideRight);
  setFocusPolicy(Qt::StrongFocus);
  setItemDelegate(new TvoxLegendCellDelegate(this));
  FOptionsView = std::make_unique<TvoxTreeListOptionsView>(this);
  FOptionsSelection = std::make_unique<TvoxTreeListOptionsSelection>(this);
  FController = std::make_unique<TvoxTreeListController>(*this);
  RecreateViewerWMF(1, 1);

  FTimer->setInterval(MapUpdateTimerInterval);
  QObject::connect(FTimer.get(), &QTimer::timeout, this, [this] { MapUpdateTimerTick(); });
  QObject::connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { OnTreeSelectionChanged(); });
  // The type is checked first because the static_cast is valid only for items that really are
  // TvoxLegendNode.
  QObject::connect(this, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem *item, int) {
    if (item && item->type() == TvoxLegendNode::NodeType)
      OnNodePressed(static_cast<TvoxLegendNode *>(item));
  });
  ConnectEditing();
}

TvoxGISControlLegend::~TvoxGISControlLegend()
{
  // Set before anything is torn down, so that a viewer notification arriving from here on does not
  // start a rebuild, and IsOperational answers false.
  FDestroying = true;
  if (FGISViewer)
    FGISViewer->UnSubscribe(this);
  FGISViewer = nullptr;
  // ScheduleMapUpdate, MapUpdateTimerTick and MapUpdateScheduled test for a null timer, so they
  // may still be called after this. A map update that was waiting is dropped, not run.
  FTimer.reset();
  // Deleting nodes can change the selection. Without the block, the handlers connected in the
  // constructor would run on a half-destroyed legend.
  blockSignals(true);
  DeleteTopLevelNodes();
  FSavedNodeStates.reset();
  FSavedNodeSelections.reset();
  FHierarchyMgr.reset();
  FViewerWMF.reset();
  // The columns are not freed here, only no longer watched: their free notification holds a plain
  // pointer to this legend and would call ComponentFreed on it.
  for (auto &column : FBuiltInColumns)
    column.StopWatching();
  ReleaseBuiltInQuickEditCoordinateSystemAction();
  ReleaseBuiltInActionList();
}

// --- Events -----------------------------------------------------------------------------------

void TvoxGISControlLegend::DoLayerActiveChanged(TGIS_LayerAbstract *ALayer)
{
  if (OnLayerActiveChanged && ALayer)
    OnLayerActiveChanged(this, ALayer);
}

void TvoxGISControlLegend::DoOrderChanged()
{
  if (OnOrderChanged)
    OnOrderChanged(this);
}

// True means that a handler was called for the selected layer. It does not tell what the user did
// in the dialog.
bool TvoxGISControlLegend::DoShowLayerDialog()
{
  TGIS_LayerAbstract *layer = GIS_Layer();
  if (!OnShowLayerDialog || !layer)
    return false;
  OnShowLayerDialog(this, layer);
  return true;
}

// ADefault is the result only when no handler is set. With one it is merely passed along: if
// ADefault is true and the handler leaves the value alone, the result is false.
bool TvoxGISControlLegend::DoGetAllowToSetLayerPropertiesForLayer(TGIS_LayerAbstract *ALayer, bool ADefault)
{
  if (!OnGetAllowToSetLayerPropertiesForLayer)
    return ADefault;
  // The handler must give the answer; a handler that does not gets no help from a preset.
  bool value = false;
  OnGetAllowToSetLayerPropertiesForLayer(this, ALayer, value, ADefault);
  return value;
}

void TvoxGISControlLegend::DoSetAllowToSetLayerPropertiesForLayer(TGIS_LayerAbstract *ALayer, bool AValue)
{
  if (OnSetAllowToSetLayerPropertiesForLayer)
    OnSetAllowToSetLayerPropertiesForLayer(this, ALayer, AValue);
}

bool TvoxGISControlLegend::voxLayerSelected() const
{
  return GIS_Layer() != nullptr;
}

void TvoxGISControlLegend::DoLayerParamsChanged(TGIS_LayerAbstract *ALayer)
{
  if (OnLayerParamsChanged && ALayer)
    OnLayerParamsChanged(this, ALayer);
}

void TvoxGISControlLegend::DoAfterAddLayer(TGIS_LayerAbstract *ALayer, TvoxLegendNode *ANode)
{
  if (OnAfterAddLayer)
    OnAfterAddLayer(this, ALayer, ANode);
}

void TvoxGISControlLegend::DoAfterAddNode(TvoxLegendNode *ANode)
{
  if (OnAfterAddNode)
    OnAfterAddNode(this, ANode);
}

// --- Viewer and options -------------------------------------------------------------------------

void TvoxGISControlLegend::SubscribedEvent(TGIS_Object *, int32_t AEvent, void *)
{
  switch (AEvent) {
  case 0:
    // The viewer is going: forget it and everything that points into it.
    FGISViewer = nullptr;
    if (FTimer)
      FTimer->stop();
    // FGISViewer is already null here, so the rebuild works without a viewer instead of reading
    // one that is being destroyed.
    if (!FDestroying)
      ActualizeControlLegend();
    break;
  case 1:
    try {
      // Only exceptions derived from std::exception are logged and stopped here; others pass on to
      // the viewer.
      ActualizeFromViewer();
    } catch (const std::exception &error) {
      // The viewer's paint is over; a failed refresh of the legend must not undo it.
      LegendLogLayerFailure(error);
    }
    break;
  default: break;
  }
}

void TvoxGISControlLegend::SetGIS_Viewer(TGIS_Viewer *AValue)
{
  if (AValue == FGISViewer)
    return;
  // The old viewer is left before the pointer changes, so the legend is subscribed to one viewer
  // at most. Null is accepted and just ends the subscription. The viewer is not owned, which is
  // why event 0 has to clear the pointer.
  if (FGISViewer)
    FGISViewer->UnSubscribe(this);
  FGISViewer = AValue;
  if (FGISViewer)
    FGISViewer->Subscribe(this);
}

void TvoxGISControlLegend::SetOptionsGIS(const TvoxTreeListOptionsGISValues &AValue)
{
  FOptionsGIS->Assign(AValue);
}

void TvoxGISControlLegend::SetMode(TvoxControlLegendMode AValue)
{
  if (AValue == FModes)
    return;
  FModes = AValue;
  ActualizeControlLegend();
}

void TvoxGISControlLegend::SetReverseOrder(bool AValue)
{
  if (AValue == FReverseOrder)
    return;
  // The two fields differ only while the rebuild below runs, so code called from it can tell that
  // the order has just been turned round. Afterwards they are equal again.
  FOldReverseOrder = FReverseOrder;
  FReverseOrder = AValue;
  ActualizeControlLegend();
  FOldReverseOrder = FReverseOrder;
}

TvoxNodeCheckGroupType TvoxGISControlLegend::AllowedLayerCheckGroupType() const
{
  return AllowActivateLayer() ? ncgCheckGroup : ncgNone;
}

// --- Map-update timer ---------------------------------------------------------------------------

void TvoxGISControlLegend::ScheduleMapUpdate()
{
  if (!FTimer)
    return;
  // A running timer is not restarted; only the time of the last edit moves. The tick then decides
  // whether it has been quiet long enough, so a burst of edits costs one timer start.
  if (!FTimer->isActive())
    FTimer->start();
  // With edits at 0 and 700 ms, the ticks at 1000 and 1500 see 300 and 800 ms of quiet and wait.
  // The tick at 2000 sees 1300 and updates the map.
  FTimerLast = FTickSource();
}

void TvoxGISControlLegend::MapUpdateTimerTick()
{
  // Ticks come only while the timer runs.
  if (!FTimer || !FTimer->isActive() || FTickSource() - FTimerLast < MapUpdateQuietTime)
    return;
  // Stopped before the viewer is called, so an edit scheduled during WriteConfig or Update starts
  // the timer afresh and gets its own update. Stopping afterwards would lose it.
  FTimer->stop();
  if (FGISViewer) {
    FGISViewer->WriteConfig();
    FGISViewer->Update();
  }
}

bool TvoxGISControlLegend::MapUpdateScheduled() const
{
  return FTimer && FTimer->isActive();
}

void TvoxGISControlLegend::SetTickSource(std::function<int64_t()> ASource)
{
  // An empty function brings back the monotonic clock, so FTickSource can be called without a
  // test.
  FTickSource = ASource ? std::move(ASource) : std::function<int64_t()>(MonotonicMilliseconds);
}

// --- Nodes --------------------------------------------------------------------------------------

void TvoxGISControlLegend::BeginUpdate()
{
  // Calls nest, and only the outermost one turns repainting off. Each needs its EndUpdate, or the
  // tree stays frozen and the pending states are never applied.
  if (FUpdateCount++ == 0)
    setUpdatesEnabled(false);
}

void TvoxGISControlLegend::EndUpdate()
{
  // A surplus EndUpdate is ignored, so the count cannot go below zero.
  if (FUpdateCount == 0)
    return;
  if (--FUpdateCount > 0)
    return;
  // Applied while repainting is still off, so the view does not draw the rows halfway through. The
  // count is already zero, so a node change made meanwhile outside a new BeginUpdate takes effect
  // at once.
  ApplyPendingNodeStates();
  setUpdatesEnabled(true);
}

void TvoxGISControlLegend::SetNodeHidden(TvoxLegendNode *ANode, bool AHidden)
{
  // In a bulk change the last value for a node wins: hiding and then showing it stores 0, and only
  // the showing is carried out. The expanded state is kept apart, with -1 in either field meaning
  // that it was not touched.
  if (FUpdateCount > 0)
    FPendingNodeStates[ANode].Hidden = AHidden ? 1 : 0;
  else
    ANode->setHidden(AHidden);
}

void TvoxGISControlLegend::SetNodeExpanded(TvoxLegendNode *ANode, bool AExpanded)
{
  if (FUpdateCount > 0)
    FPendingNodeStates[ANode].Expanded = AExpanded ? 1 : 0;
  else if (ANode->isExpanded() != AExpanded)
    ANode->setExpanded(AExpanded);
}

void TvoxGISControlLegend::ApplyPendingNodeStates()
{
  // Applying may run hooks that make more changes; those come back here afterwards.
  while (!FPendingNodeStates.empty()) {
    // The map is moved out first because a hook may add entries, which would upset a loop over the
    // member itself. A moved-from map has no guaranteed content, hence the explicit clear.
    const auto pending = std::move(FPendingNodeStates);
    FPendingNodeStates.clear();
    for (const auto &[node, state] : pending) {
      if (state.Hidden >= 0)
        node->setHidden(state.Hidden == 1);
      // Nodes already in the wanted state are skipped, so the view does no needless expanding or
      // collapsing.
      if (state.Expanded >= 0 && node->isExpanded() != (state.Expanded == 1))
        node->setExpanded(state.Expanded == 1);
    }
  }
}

namespace {

// The node is about to get a child: its check-group kind decides whether the child shows a box.
TvoxLegendNode *AddChildNode(TvoxLegendNode *AParent, bool AFirst)
{
  // The new node belongs to its parent in the tree, which deletes it along with itself; callers
  // must not free it separately while the parent lives.
  auto *node = new TvoxLegendNode;
  if (AFirst)
    AParent->insertChild(0, node);
  else
    AParent->addChild(node);
  {
    const TvoxProgrammaticCheck programmatic;
    node->ApplyCheckBox(AParent->CheckGroupType());
    // The child takes over the parent's state: under an unchecked parent it starts unchecked.
    node->SetChecked(AParent->Checked());
  }
  return node;
}

} // namespace

TvoxLegendNode *TvoxGISControlLegend::AddChildKeepChecked(TvoxLegendNode *ANode)
{
  return ANode ? AddChildNode(ANode, false) : nullptr;
}

TvoxLegendNode *TvoxGISControlLegend::AddChildFirstKeepChecked(TvoxLegendNode *ANode)
{
  return ANode ? AddChildNode(ANode, true) : nullptr;
}

// Must run while the node is still in the tree. Its children are deleted from last to first,
// because each deletion shortens the list and would shift the indexes of those after it.
void TvoxGISControlLegend::NodeDeleting(TvoxLegendNode *ANode)
{
  // Without this, the last EndUpdate would apply a stored state through a pointer to a node that
  // no longer exists.
  FPendingNodeStates.erase(ANode);
  if (TLegendItem *item = ANode->Data()) {
    BeginUpdate();
    // Detached before the deselection and the delete, so that code reacting to either finds no
    // item on the node rather than one about to be freed.
    ANode->TakeData();
    if (ANode->isSelected())
      ANode->setSelected(false);
    try {
      delete item;
    } catch (...) {
      // The node goes also when its item fails to go.
    }
    // Reached even when the item's destructor throws, because the exception is swallowed above;
    // otherwise the update count would stay raised.
    EndUpdate();
  }
  // The children go while they still stand in the tree, so that their items find the legend.
  for (int i = ANode->childCount() - 1; i >= 0; --i)
    delete ANode->child(i);
}

void TvoxGISControlLegend::DeleteNode(TvoxLegendNode *ANode)
{
  delete ANode;
}

TvoxLegendNode *TvoxGISControlLegend::NodeFromIndex(const QModelIndex &AIndex) const
{
  // An invalid index gives a null item, and items of another type are refused, so callers need
  // only test for null.
  QTreeWidgetItem *item = itemFromIndex(AIndex);
  return item && item->type() == TvoxLegendNode::NodeType ? static_cast<TvoxLegendNode *>(item) : nullptr;
}

// --- Painting -----------------------------------------------------------------------------------

void TvoxGISControlLegend::paintEvent(QPaintEvent *AEvent)
{
  // FFreeThread skips the shared lock, and such a legend may then paint while another one does. In
  // the other branch the guard also releases the lock when painting throws.
  if (FFreeThread) {
    TMarkableEditTreeList::paintEvent(AEvent);
  } else {
    const std::lock_guard<TGIS_ThreadClass> lock(LegendPaintLock());
    TMarkableEditTreeList::paintEvent(AEvent);
  }
  // Where dragged rows would drop.
  if (!FDropLine.isNull()) {
    // Drawn after the base class has painted, since the rows would otherwise cover it. It lies
    // outside the lock in both cases.
    QPainter painter(viewport());
    painter.fillRect(FDropLine, palette().color(QPalette::Highlight));
  }
}

void TvoxGISControlLegend::showEvent(QShowEvent *AEvent)
{
  // Called on every show event, not just the first, and before the base class handles it, so the
  // columns and action CreateWnd makes are there when the tree appears.
  CreateWnd();
  TMarkableEditTreeList::showEvent(AEvent);
}

bool TvoxGISControlLegend::IsOperational() const
{
  return !FDestroying && !QCoreApplication::closingDown();
}
