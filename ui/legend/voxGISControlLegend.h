#pragma once

#include "gis/viewer/GisViewerTypes.h"
#include "services/voxLegendLayerHolder.h"
#include "ui/legend/voxCustomGISControlLegend.h"
#include "ui/legend/voxLegendTypes.h"
#include "ui/legend/voxTreeListOptionsGIS.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QAction;
class TAction;
class TActionList;
class QTimer;
class TCollapsedFocusedSelectedNodeState;
class TGIS_LayerAbstract;
class TGIS_Viewer;
class TGIS_ViewerWMF;
class TLayerItem;
class TvoxLegendNode;
class TvoxTreeListColumn;

// Limits handed to the vector wizard of the layer-properties form.
struct TvoxControlLegendOptionsDialog
{
  int32_t VectorWizardUniqueLimit = 256;
  int32_t VectorWizardUniqueSearchLimit = 16384;
};

// The legend of a map: a tree list that mirrors the layers of one viewer, one row per layer (the
// topmost first unless ReverseOrder), with the "Legend:" and "Sub layers:" nodes under each row.
// It follows the viewer's paint notifications: a change of the layers or their styles rebuilds
// the tree, a zoom or a changed caption or coordinate system refreshes the rows in place.
// Edits made in the legend reach the map through ScheduleMapUpdate, one configuration write and
// one repaint per burst.
class TvoxGISControlLegend : public TvoxCustomGISControlLegend, public TvoxLegendLayerHolder
{
public:
  // An owner is required: "Missing owner!" without one.
  explicit TvoxGISControlLegend(QObject *AOwner, QWidget *AParent = nullptr);
  ~TvoxGISControlLegend() override;

  // --- Virtual operations in slot order ---
  virtual void DoLayerActiveChanged(TGIS_LayerAbstract *ALayer);
  virtual void DoOrderChanged();
  virtual bool DoShowLayerDialog();
  virtual bool DoGetAllowToSetLayerPropertiesForLayer(TGIS_LayerAbstract *ALayer, bool ADefault);
  virtual void DoSetAllowToSetLayerPropertiesForLayer(TGIS_LayerAbstract *ALayer, bool AValue);
  virtual bool voxLayerSelected() const;
  virtual void DoLayerParamsChanged(TGIS_LayerAbstract *ALayer);
  virtual void BuiltInQuickEditCoordinateSystemActionExecuteEvent(QAction *Sender);
  virtual void BuiltInQuickEditCoordinateSystemActionUpdateEvent(QAction *Sender);
  void SubscribedEvent(TGIS_Object *Sender, int32_t AEvent, void *AContext) override;

  // --- Viewer and options ---
  TGIS_Viewer *GIS_Viewer() const { return FGISViewer; }
  // Subscribes to the viewer (after unsubscribing from the one before); its first paint builds.
  void SetGIS_Viewer(TGIS_Viewer *AValue);
  const TvoxTreeListOptionsGIS &OptionsGIS() const { return FOptionsGIS; }
  // Takes all switches at once; a change of what is shown rebuilds.
  void SetOptionsGIS(const TvoxTreeListOptionsGIS &AValue);
  TvoxControlLegendOptionsDialog &OptionsDialog() { return FOptionsDialog; }
  TvoxControlLegendMode Mode() const { return FModes; }
  void SetMode(TvoxControlLegendMode AValue);
  bool ReverseOrder() const { return FReverseOrder; }
  void SetReverseOrder(bool AValue);
  bool OldReverseOrder() const { return FOldReverseOrder; }
  bool FreeThread() const { return FFreeThread; }
  void SetFreeThread(bool AValue) { FFreeThread = AValue; }
  double Scale() const { return FScale; }
  TGIS_GdiType GDIType() const { return FGDIType; }
  TGIS_ViewerWMF *ViewerWMF() const { return FViewerWMF.get(); }

  bool AllowActivateLayer() const { return FOptionsGIS.AllowActivateLayer; }
  bool AllowCollapseLayer() const { return FOptionsGIS.AllowCollapseLayer; }
  bool AllowMoveLayer() const { return FOptionsGIS.AllowMoveLayers; }
  bool AllowSelectLayer() const { return FOptionsGIS.AllowSelectLayer; }
  bool AllowSelectMultipleLayers() const { return FOptionsGIS.AllowSelectMultipleLayers; }
  bool ShowHiddenLayers() const { return FOptionsGIS.ShowHiddenLayers; }
  bool ShowHiddenLegendItems() const { return FOptionsGIS.ShowHiddenLegendItems; }
  bool ShowHiddenSections() const { return FOptionsGIS.ShowHiddenSections; }
  bool ShowHiddenLabels() const { return FOptionsGIS.ShowHiddenLabels; }
  bool ShowDefaultLayerItemImages() const { return FOptionsGIS.ShowDefaultLayerItemImages; }
  bool ShowDefaultValueItemImages() const { return FOptionsGIS.ShowDefaultValueItemImages; }
  bool ShowSubLayers() const { return FOptionsGIS.ShowSubLayers; }
  bool QuickEditAllowToSetLayerProperties() const { return FOptionsGIS.QuickEditAllowToSetLayerProperties; }
  bool QuickEditCaption() const { return FOptionsGIS.QuickEditCaption; }
  bool QuickEditCoordinateSystem() const { return FOptionsGIS.QuickEditCoordinateSystem; }
  bool QuickEditIncludeInLegend() const { return FOptionsGIS.QuickEditIncludeInLegend; }
  bool QuickEditSectionVisible() const { return FOptionsGIS.QuickEditSectionVisible; }
  bool QuickEditLabelVisible() const { return FOptionsGIS.QuickEditLabelVisible; }
  TAllowToSetLayerProperties AllowToSetLayerProperties() const { return FOptionsGIS.AllowToSetLayerProperties; }
  // The check-group kind of nodes whose children are layer rows.
  TvoxNodeCheckGroupType AllowedLayerCheckGroupType() const;

  // --- Events ---
  TvoxGISLayerEvent OnLayerParamsChanged;
  TvoxGISLayerEvent OnLayerActiveChanged;
  TvoxLegendNotifyEvent OnOrderChanged;
  TvoxGISLayerEvent OnShowLayerDialog;
  TvoxGISControlLegendAfterAddLayerEvent OnAfterAddLayer;
  TvoxGISControlLegendAfterAddNodeEvent OnAfterAddNode;
  TvoxGISControlLegendGetAllowToSetLayerPropertiesForLayerEvent OnGetAllowToSetLayerPropertiesForLayer;
  TvoxGISControlLegendSetAllowToSetLayerPropertiesForLayerEvent OnSetAllowToSetLayerPropertiesForLayer;
  // Kept for the host; nothing in the legend fires it.
  TvoxLegendNotifyEvent OptionsGISEvents;
  // Once per real change of the selected layers.
  TvoxLegendNotifyEvent OnSelectionChanged;
  void DoAfterAddLayer(TGIS_LayerAbstract *ALayer, TvoxLegendNode *ANode);
  void DoAfterAddNode(TvoxLegendNode *ANode);

  // --- Selection ---
  // The layer of the last selected node when it is a layer row whose layer still belongs to the
  // viewer; nil otherwise.
  TGIS_LayerAbstract *GIS_Layer() const override;
  void SetGIS_Layer(TGIS_LayerAbstract *ALayer) override;
  TGIS_LayerAbstract *GIS_Group() const;
  void SetGIS_Group(TGIS_LayerAbstract *ALayer) { SetGIS_Layer(ALayer); }
  void ClearAllSelection(bool AKeepLast);
  int SelectedLayerCount() const;
  int SelectedLayerButNotSubLayerCount() const;
  TGIS_LayerAbstract *GetSelectedLayer(int AIndex) const;
  // The selected nodes, the last selected last.
  QList<TvoxLegendNode *> SelectedNodes() const;
  // Whether the node may be selected: layer rows while AllowSelectLayer is on, nothing else.
  bool CanSelectNode(TvoxLegendNode *ANode) const;
  // Lets the view select the node exactly when CanSelectNode allows it.
  void ApplySelectability(TvoxLegendNode *ANode);
  // When set, the selection-changed step runs at once instead of being queued.
  bool ImmediatelyActualizeSavedSelections() const { return FImmediatelyActualizeSavedSelections; }
  void SetImmediatelyActualizeSavedSelections(bool AValue) { FImmediatelyActualizeSavedSelections = AValue; }

  // --- Lookups ---
  TvoxLegendNode *FindLayerNode(TGIS_LayerAbstract *ALayer) const;
  TLayerItem *FindLayerItem(TGIS_LayerAbstract *ALayer) const;
  TGIS_LayerAbstract *FindLayer(TvoxLegendNode *ALayerNode) const;
  const std::vector<TvoxLegendNode *> &LayerItemNodes() const { return FLayerItemNodes; }
  const std::vector<TvoxLegendNode *> &ValueItemNodes() const { return FValueItemNodes; }
  bool IsLayerShownInLegend(TGIS_LayerAbstract *ALayer) const;

  // --- Building and refreshing ---
  // Rebuilds the whole tree from the viewer.
  void ActualizeControlLegend();
  // The refresh after a paint of the viewer: nothing, a refresh of the rows, or a rebuild.
  void ActualizeFromViewer();
  void ActualizeLayerItems();
  // Runs one WriteConfig and one Update of the viewer 1 to 1.5 s after the last call.
  void ScheduleMapUpdate();
  // One tick of the map-update timer (every 500 ms while it runs).
  void MapUpdateTimerTick();
  bool MapUpdateScheduled() const;
  // The clock of the map-update timer in milliseconds; a monotonic clock unless a test gives one.
  void SetTickSource(std::function<int64_t()> ASource);
  // Rebuilds and refreshes that ran so far (rebuilds count ActualizeControlLegend runs).
  int RebuildCount() const { return FRebuildCount; }

  // --- Nodes ---
  // Bulk changes: the tree repaints once, and the rows' hidden and expanded states are applied
  // together at the last EndUpdate (the view keeps a tracked index per hidden or expanded row,
  // which every insertion would otherwise walk).
  void BeginUpdate();
  void EndUpdate();
  void SetNodeHidden(TvoxLegendNode *ANode, bool AHidden);
  void SetNodeExpanded(TvoxLegendNode *ANode, bool AExpanded);
  // A new child at the end (first) of ANode's children with ANode's checked state; nil for nil.
  TvoxLegendNode *AddChildKeepChecked(TvoxLegendNode *ANode);
  TvoxLegendNode *AddChildFirstKeepChecked(TvoxLegendNode *ANode);
  // The node-deletion step: the item is detached, the node deselected and the item freed (a
  // failure of the item's destructor is swallowed).
  void NodeDeleting(TvoxLegendNode *ANode);
  TvoxLegendNode *NodeFromIndex(const QModelIndex &AIndex) const;
  // Deletes the node with its children and their items.
  void DeleteNode(TvoxLegendNode *ANode);

  // --- Built-in columns, action and images ---
  // The tree's columns, in item-index order.
  const std::vector<TvoxTreeListColumn *> &Columns() const { return FColumns; }
  // A new column of the tree, owned by the legend's owner.
  TvoxTreeListColumn *CreateColumn();
  // Shows the column at the end of the tree's columns (one found by name, say).
  void AddColumn(TvoxTreeListColumn *AColumn);
  int ColumnItemIndex(const TvoxTreeListColumn *AColumn) const;
  TvoxTreeListColumn *BuiltInColumn(int AIndex) const;
  void SetBuiltInColumn(int AIndex, TvoxTreeListColumn *AColumn);
  QString BuiltInColumnName(int AIndex) const;
  void SetBuiltInColumnName(int AIndex, const QString &AName);
  int DisplayIndexOfBuiltInColumn(int AIndex) const;
  int BuiltInArrayIndexOfColumn(const TvoxTreeListColumn *AColumn) const;
  // Makes built-in column AIndex when it is missing; "Label column index out of range!" outside
  // 0 .. 7.
  void CreateBuiltInColumn(int AIndex);
  // Finds the eight columns by their names in the owner, or makes them.
  void ResolveBuiltInColumns();
  void ReleaseBuiltInColumn(int AIndex);
  // After the host has made the legend and named its columns: links them by name.
  void Loaded();
  // The window is made: a legend made in code makes its built-in columns and action.
  void CreateWnd();
  bool IsLoaded() const { return FLoaded; }

  bool HasCoordinateSystemColumn() const;
  bool HasCoordinateSystemButton() const;
  QAction *GetCoordinateSystemButtonAction() const;
  void SetCoordinateSystemButtonAction(QAction *AAction);
  TAction *BuiltInQuickEditCoordinateSystemAction() const { return FBuiltInQuickEditCoordinateSystemAction.Component; }
  TActionList *BuiltInActionList() const { return FBuiltInActionList.Component; }
  TAction *CreateBuiltInQuickEditCoordinateSystemAction();
  void ReleaseBuiltInQuickEditCoordinateSystemAction();
  void ReleaseBuiltInActionList();
  bool UsesBuiltInQuickEditCoordinateSystemAction() const;
  // Not terminating and not being destroyed.
  bool IsOperational() const;
  bool IsDestroying() const { return FDestroying; }

  // TvoxComponentHolder
  void ComponentFreed(QObject *AComponent) override;

  // --- Value rows and samples ---
  // Frees the sample viewer and makes a new one of AWidth x AHeight pixels holding the four
  // sample layers (point, line, area, grid zone), each with one shape.
  void RecreateViewerWMF(int32_t AWidth, int32_t AHeight);
  // True the first time a sample of the layer fails to draw, so that it is logged once.
  bool NoteSampleFailure(const TGIS_LayerAbstract *ALayer);

protected:
  void paintEvent(QPaintEvent *AEvent) override;
  void showEvent(QShowEvent *AEvent) override;

private:
  friend class TLayerItem;
  friend class TLegendItem;
  friend class TValueItem;

  // Building ----------------------------------------------------------------------------------
  void DeleteTopLevelNodes();
  void AddLayerRows();
  void RemoveOrphanLayerNodes();
  void DeselectReplacedLayers();
  struct TLayerSums
  {
    long double All = 0;
    long double Persistent = 0;
    bool CaptionChanged = false;
    bool CoordinateSystemChanged = false;
  };
  void SumLayerSerials(const std::vector<TGIS_LayerAbstract *> &AList, TLayerSums &ASums, bool AFullChecks);
  void RefreshRowsInPlace();
  // While a build or refresh runs the viewer's layers do not change: the layers rows may still
  // show are looked up in a set made once instead of by a walk per row.
  class TPresentLayersScope;
  bool IsLayerPresent(const TGIS_LayerAbstract *ALayer, bool &AKnown) const;
  // Selection -----------------------------------------------------------------------------------
  void OnTreeSelectionChanged();
  void OnNodePressed(TvoxLegendNode *ANode);
  void SelectLayerRowOfValueRow(const QPersistentModelIndex &AIndex);
  void RunSelectionChangedStep();
  void SelectionChangedStep();
  // Columns ---------------------------------------------------------------------------------------
  void ApplyColumnToHeader(TvoxTreeListColumn *AColumn);
  void RefreshHeader();
  void EnsureBuiltInQuickEditCoordinateSystemAction();

  bool FLoaded = false;
  bool FWndCreated = false;
  bool FDestroying = false;
  std::unique_ptr<QTimer> FTimer;
  int64_t FTimerLast = 0;
  std::function<int64_t()> FTickSource;
  TGIS_GdiType FGDIType;
  bool FFreeThread = false;
  double FScale = 0;
  TGIS_Viewer *FGISViewer = nullptr;
  TvoxControlLegendOptionsDialog FOptionsDialog;
  TvoxTreeListOptionsGIS FOptionsGIS;
  TvoxControlLegendMode FModes = clmControlLegendModeLayers;
  bool FReverseOrder = false;
  bool FOldReverseOrder = false;
  std::unique_ptr<TGIS_ViewerWMF> FViewerWMF;
  double FOldSerial = 0;
  double FOldSerialPersistent = 0;
  double FOldZoom = 0;
  std::unique_ptr<TCollapsedFocusedSelectedNodeState> FSavedNodeStates;
  std::unique_ptr<TCollapsedFocusedSelectedNodeState> FSavedNodeSelections;
  bool FImmediatelyActualizeSavedSelections = false;
  bool FOnSelectionChangedEnabled = true;
  std::vector<TvoxLegendNode *> FLayerItemNodes;
  std::vector<TvoxLegendNode *> FValueItemNodes;
  std::vector<TvoxTreeListColumn *> FColumns;
  TvoxComponentArray<TvoxTreeListColumn> FBuiltInColumns;
  TvoxComponent<TActionList> FBuiltInActionList;
  TvoxComponent<TAction> FBuiltInQuickEditCoordinateSystemAction;
  int FUpdateCount = 0;
  struct TPendingNodeState
  {
    signed char Hidden = -1;
    signed char Expanded = -1;
  };
  std::unordered_map<TvoxLegendNode *, TPendingNodeState> FPendingNodeStates;
  void ApplyPendingNodeStates();
  // Guards against notifications that arrive while the tree is being rebuilt or refreshed.
  int FBuildDepth = 0;
  int FRebuildCount = 0;
  std::unique_ptr<std::unordered_set<const TGIS_LayerAbstract *>> FPresentLayers;
  std::unordered_set<uint64_t> FSampleFailures;
};
