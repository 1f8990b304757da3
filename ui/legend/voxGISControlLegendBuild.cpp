// How the legend builds its tree from the viewer and notices, after each paint of the viewer,
// whether to rebuild it, refresh its rows or leave it alone.

#include "ui/legend/voxGISControlLegend.h"

#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendNodeStates.h"
#include "ui/legend/voxLegendRowContent.h"

#include "gis/viewer/GisHierarchy.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/render/GisParamsList.h"
#include "gis/viewer/GisCompoundLayerAbstract.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerGroup.h"
#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisViewer.h"
#include "services/GisViewerHelper.h"
#include "services/voxLayerKinds.h"

#include <algorithm>
#include <unordered_map>

namespace {

std::vector<TGIS_LayerAbstract *> LayersOf(const TGIS_ViewerLayerList &AList)
{
  std::vector<TGIS_LayerAbstract *> layers;
  layers.reserve(AList.size());
  for (const auto &layer : AList)
    layers.push_back(layer.get());
  return layers;
}

std::vector<TGIS_LayerAbstract *> HierarchyLayersOf(const TGIS_Viewer &AViewer)
{
  std::vector<TGIS_LayerAbstract *> layers;
  if (TGIS_HierarchyManager *hierarchy = AViewer.Hierarchy())
    for (const auto &group : hierarchy->Layers())
      layers.push_back(group.get());
  return layers;
}

// Depth first through the sub-layer lists: whether the object stands in the list.
bool ListHoldsLayerDeep(const TGIS_LayerAbstractList &AList, const TGIS_LayerAbstract *ALayer)
{
  for (const auto &layer : AList) {
    if (layer.get() == ALayer)
      return true;
    if (const TGIS_LayerAbstractList *subLayers = layer->SubLayers())
      if (ListHoldsLayerDeep(*subLayers, ALayer))
        return true;
  }
  return false;
}

// Depth first: the object with that serial number.
bool ListHoldsLayerWithSerial(const TGIS_LayerAbstractList &AList, const TGIS_LayerAbstract *ALayer, uint64_t ASerial)
{
  for (const auto &layer : AList) {
    if (layer.get() == ALayer && layer->Serial() == ASerial)
      return true;
    if (const TGIS_LayerAbstractList *subLayers = layer->SubLayers())
      if (ListHoldsLayerWithSerial(*subLayers, ALayer, ASerial))
        return true;
  }
  return false;
}

// The sum term of one layer: its style counter times its serial number, weighted by position and
// active state, so that adding, removing, replacing, reordering, switching or restyling a layer
// changes the sum.
long double LayerSumTerm(long double AStyleSerial, long double AObjectSerial, int APosition, bool AActive)
{
  return AStyleSerial * AObjectSerial * (APosition + 1) * ((AActive ? 1 : 0) + 3) + APosition;
}

long double StyleSerialOf(TGIS_LayerAbstract &ALayer)
{
  return LegendReadLayer(
      ALayer, [](TGIS_LayerAbstract &l) { return l.ParamsList() ? static_cast<long double>(l.ParamsList()->Serial()) : 0.0L; },
      0.0L);
}

} // namespace

// While it lives, the legend looks layers up in a set of the viewer's layers (made once).
class TvoxGISControlLegend::TPresentLayersScope
{
public:
  explicit TPresentLayersScope(TvoxGISControlLegend &ALegend) : FLegend(ALegend), FOwns(!ALegend.FPresentLayers)
  {
    if (!FOwns || !ALegend.FGISViewer)
      return;
    auto present = std::make_unique<std::unordered_set<const TGIS_LayerAbstract *>>();
    for (const auto &layer : ALegend.FGISViewer->Items()) {
      present->insert(layer.get());
      if (const TGIS_LayerAbstractList *subLayers = layer->SubLayers())
        for (const auto &member : *subLayers)
          present->insert(member.get());
      if (TGIS_LayerAbstractHelper::voxIsProjectLayer(*layer))
        for (const auto &member : static_cast<const TGIS_LayerProject &>(*layer).Items())
          present->insert(member.get());
    }
    for (TGIS_LayerAbstract *group : HierarchyLayersOf(*ALegend.FGISViewer))
      present->insert(group);
    ALegend.FPresentLayers = std::move(present);
  }
  ~TPresentLayersScope()
  {
    if (FOwns)
      FLegend.FPresentLayers.reset();
  }
  TPresentLayersScope(const TPresentLayersScope &) = delete;
  TPresentLayersScope &operator=(const TPresentLayersScope &) = delete;

private:
  TvoxGISControlLegend &FLegend;
  bool FOwns;
};

bool TvoxGISControlLegend::IsLayerPresent(const TGIS_LayerAbstract *ALayer, bool &AKnown) const
{
  AKnown = FPresentLayers != nullptr;
  return AKnown && FPresentLayers->count(ALayer) > 0;
}

bool TvoxGISControlLegend::IsLayerShownInLegend(TGIS_LayerAbstract *ALayer) const
{
  if (!ALayer)
    return false;
  if (ShowHiddenLayers())
    return true;
  return !LegendReadLayer(*ALayer, [](TGIS_LayerAbstract &l) { return l.HideFromLegend() || l.TagInternal() != 0; },
                          false);
}

// --- Lookups ------------------------------------------------------------------------------------

TvoxLegendNode *TvoxGISControlLegend::FindLayerNode(TGIS_LayerAbstract *ALayer) const
{
  if (!ALayer)
    return nullptr;
  for (TvoxLegendNode *node : FLayerItemNodes) {
    auto *item = dynamic_cast<TLayerItem *>(node->Data());
    if (item && item->LayerObject() == ALayer && item->GetLayer() == ALayer)
      return node;
  }
  return nullptr;
}

TLayerItem *TvoxGISControlLegend::FindLayerItem(TGIS_LayerAbstract *ALayer) const
{
  TvoxLegendNode *node = FindLayerNode(ALayer);
  return node ? dynamic_cast<TLayerItem *>(node->Data()) : nullptr;
}

TGIS_LayerAbstract *TvoxGISControlLegend::FindLayer(TvoxLegendNode *ALayerNode) const
{
  if (!FGISViewer || !ALayerNode)
    return nullptr;
  auto *item = dynamic_cast<TLayerItem *>(ALayerNode->Data());
  TGIS_LayerAbstract *layer = item ? item->GetLayer() : nullptr;
  if (!layer)
    return nullptr;
  return ListHoldsLayerDeep(FGISViewer->Items(), layer) ? layer : nullptr;
}

// --- Rebuild ------------------------------------------------------------------------------------

void TvoxGISControlLegend::DeleteTopLevelNodes()
{
  if (topLevelItemCount() == 0)
    return;
  BeginUpdate();
  // The items go first, while their nodes still stand in the tree so that they find the legend;
  // then the bare nodes go in one reset of the model instead of a removal per row.
  selectionModel()->clear();
  for (int i = topLevelItemCount() - 1; i >= 0; --i)
    ReleaseNodeItems(topLevelItem(i));
  clear();
  EndUpdate();
}

void TvoxGISControlLegend::ReleaseNodeItems(QTreeWidgetItem *ARow)
{
  // The rows below first: a layer's item going would otherwise delete its value rows one by one,
  // each a removal from the model, which the one reset that follows makes needless.
  for (int i = ARow->childCount() - 1; i >= 0; --i)
    ReleaseNodeItems(ARow->child(i));
  auto *node = ARow->type() == TvoxLegendNode::NodeType ? static_cast<TvoxLegendNode *>(ARow) : nullptr;
  if (node)
    FPendingNodeStates.erase(node);
  if (TLegendItem *item = node ? node->TakeData() : nullptr) {
    try {
      delete item;
    } catch (...) {
      // The node goes also when its item fails to go.
    }
  }
}

void TvoxGISControlLegend::AddLayerRows()
{
  FScale = FGISViewer->ScaleAsFloat();
  // The rows are made outside the tree and put in at once: a row written outside the tree tells
  // the view nothing, so one insertion replaces a model signal per row, per group node and per
  // cell. A host's hooks are handed rows that stand in the tree, as they always were.
  const bool buildOutside = !OnAfterAddLayer && !OnAfterAddNode;
  QList<QTreeWidgetItem *> built;
  BeginUpdate();
  try {
    for (TGIS_LayerAbstract *layer : LayersOf(FGISViewer->Items())) {
      if (!IsLayerShownInLegend(layer))
        continue;
      auto *node = new TvoxLegendNode;
      if (buildOutside) {
        node->SetBuiltFor(this);
        built.append(node);
      } else if (FReverseOrder) {
        addTopLevelItem(node);
      } else {
        // The last layer of the list is drawn on top, so it is the first row unless reversed.
        insertTopLevelItem(0, node);
      }
      node->ApplyCheckBox(AllowedLayerCheckGroupType());
      if (TGIS_LayerAbstractHelper::voxIsProjectLayer(*layer))
        new TNormalProjectLayerItem(layer, node);
      else
        new TNormalLayerItem(layer, node);
      DoAfterAddNode(node);
    }
  } catch (...) {
    // The rows made so far stay, the failed one as far as it was made.
    InsertBuiltLayerRows(built);
    EndUpdate();
    throw;
  }
  InsertBuiltLayerRows(built);
  EndUpdate();
}

void TvoxGISControlLegend::InsertBuiltLayerRows(QList<QTreeWidgetItem *> &ARows)
{
  if (ARows.isEmpty())
    return;
  // In the order of successive insertions: each row at the end when reversed, else at the top.
  if (FReverseOrder) {
    addTopLevelItems(ARows);
  } else {
    std::reverse(ARows.begin(), ARows.end());
    insertTopLevelItems(0, ARows);
  }
  for (QTreeWidgetItem *row : ARows) {
    static_cast<TvoxLegendNode *>(row)->SetBuiltFor(nullptr);
    ApplyPendingStatesOfNewRow(row);
  }
  ARows.clear();
}

void TvoxGISControlLegend::ApplyPendingStatesOfNewRow(QTreeWidgetItem *ARow)
{
  // A row just put into the tree is shown and collapsed: only the states that differ need the
  // view, and asking it for the others would cost a model index per node.
  for (int i = 0; i < ARow->childCount(); ++i)
    ApplyPendingStatesOfNewRow(ARow->child(i));
  if (ARow->type() != TvoxLegendNode::NodeType)
    return;
  const auto pending = FPendingNodeStates.find(static_cast<TvoxLegendNode *>(ARow));
  if (pending == FPendingNodeStates.end())
    return;
  const TPendingNodeState state = pending->second;
  FPendingNodeStates.erase(pending);
  if (state.Hidden == 1)
    ARow->setHidden(true);
  if (state.Expanded == 1)
    ARow->setExpanded(true);
}

void TvoxGISControlLegend::ActualizeControlLegend()
{
  if (FDestroying || FBuildDepth > 0)
    return;
  ++FBuildDepth;
  ++FRebuildCount;
  const TPresentLayersScope presentLayers(*this);
  FOnSelectionChangedEnabled = false;
  const bool hadNodes = topLevelItemCount() > 0;
  FSavedNodeStates->SaveNodeStates();
  const auto finish = [&] {
    FOldReverseOrder = FReverseOrder;
    FSavedNodeStates->RestoreNodeStates(hadNodes);
    FSavedNodeStates->Clear();
    FOnSelectionChangedEnabled = true;
    --FBuildDepth;
    // The built-in pictures come or go with the rows that need them; a host's list stays.
    if (!Images() || Images() == BuiltInImages())
      SetImages(nullptr);
    RunSelectionChangedStep();
  };
  try {
    DeleteTopLevelNodes();
    // The groups mode shows the hierarchy's groups with their layers; the layers mode lists the
    // layers and only keeps the group layers in step with the hierarchy.
    FOnlyParseGroups = FModes != clmControlLegendModeGroups;
    ParseHierarchy();
    if (FOnlyParseGroups && FGISViewer)
      AddLayerRows();
    ActualizeLayerItems();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TvoxGISControlLegend::ActualizeLayerItems()
{
  const TPresentLayersScope presentLayers(*this);
  BeginUpdate();
  try {
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
      auto *node = dynamic_cast<TvoxLegendNode *>(topLevelItem(i));
      if (auto *item = node ? dynamic_cast<TLayerItem *>(node->Data()) : nullptr)
        item->ActualizeLayers();
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// --- Refresh after a paint ----------------------------------------------------------------------

void TvoxGISControlLegend::RemoveOrphanLayerNodes()
{
  for (std::size_t i = FLayerItemNodes.size(); i-- > 0;) {
    if (i >= FLayerItemNodes.size())
      continue;
    TvoxLegendNode *node = FLayerItemNodes[i];
    // A group row's layer belongs to the hierarchy, not to the viewer's list: it stays while its
    // group does (the next rebuild drops it otherwise).
    auto *item = dynamic_cast<TLayerItem *>(node->Data());
    const bool groupRow = item && dynamic_cast<const TGIS_LayerGroup *>(item->GetLayer());
    if (!groupRow && !FindLayer(node))
      DeleteNode(node);
  }
}

void TvoxGISControlLegend::DeselectReplacedLayers()
{
  const QList<TvoxLegendNode *> selected = SelectedNodes();
  for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
    auto *item = dynamic_cast<TLayerItem *>((*it)->Data());
    TGIS_LayerAbstract *layer = item ? item->GetLayer() : nullptr;
    if (!layer)
      continue;
    bool exists = ListHoldsLayerWithSerial(FGISViewer->Items(), layer, item->GetOldLayerSerial());
    if (!exists)
      for (TGIS_LayerAbstract *group : HierarchyLayersOf(*FGISViewer))
        if (group == layer && group->Serial() == item->GetOldLayerSerial())
          exists = true;
    if (!exists)
      (*it)->setSelected(false);
  }
}

void TvoxGISControlLegend::SumLayerSerials(const std::vector<TGIS_LayerAbstract *> &AList, TLayerSums &ASums,
                                           bool AFullChecks)
{
  // The first row of each layer, as FindLayerItem finds it, made once for the whole pass.
  std::unordered_map<const TGIS_LayerAbstract *, TLayerItem *> firstItemOf;
  if (AFullChecks)
    for (TvoxLegendNode *node : FLayerItemNodes)
      if (auto *item = dynamic_cast<TLayerItem *>(node->Data()))
        if (TGIS_LayerAbstract *layer = item->GetLayer())
          firstItemOf.emplace(layer, item);
  const auto itemOf = [&](TGIS_LayerAbstract *ALayer) -> TLayerItem * {
    const auto found = firstItemOf.find(ALayer);
    return found == firstItemOf.end() ? nullptr : found->second;
  };

  int persistentCount = 0;
  for (int i = 0; i < int(AList.size()); ++i) {
    TGIS_LayerAbstract &layer = *AList[std::size_t(i)];
    if (AFullChecks && dynamic_cast<const TGIS_CompoundLayerAbstract *>(&layer))
      if (const TGIS_LayerAbstractList *subLayers = layer.SubLayers())
        SumLayerSerials(LayersOf(*subLayers), ASums, true);
    if (!ShowHiddenLayers() && LegendReadLayer(layer, [](TGIS_LayerAbstract &l) { return l.HideFromLegend(); }, false))
      continue;
    if (AFullChecks && !ASums.CaptionChanged)
      if (TLayerItem *item = itemOf(&layer)) {
        const QString caption = LegendReadLayer(layer, [](TGIS_LayerAbstract &l) { return l.Caption(); }, QString());
        if (item->ItemCaption() != caption) {
          item->SetItemCaption(caption);
          ASums.CaptionChanged = true;
        }
      }
    if (AFullChecks && !ASums.CoordinateSystemChanged)
      if (TLayerItem *item = itemOf(&layer)) {
        TGIS_CSCoordinateSystem *cs =
            LegendReadLayer(layer, [](TGIS_LayerAbstract &l) { return l.CS(); }, static_cast<TGIS_CSCoordinateSystem *>(nullptr));
        if (!item->SavedCS() || !item->SavedCS()->IsSame(cs)) {
          item->ActualizeCoordinateSystem();
          ASums.CoordinateSystemChanged = true;
        }
      }
    const long double styleSerial = StyleSerialOf(layer);
    const long double objectSerial = static_cast<long double>(layer.Serial());
    const bool active = LegendReadLayer(layer, [](TGIS_LayerAbstract &l) { return l.Active(); }, false);
    ASums.All += LayerSumTerm(styleSerial, objectSerial, i, active);
    const bool persistent = LegendReadLayer(
        layer, [](TGIS_LayerAbstract &l) { return l.TagInternal() == 0 && l.IsPersistent(); }, false);
    if (persistent) {
      ASums.Persistent += LayerSumTerm(styleSerial, objectSerial, persistentCount, active);
      ++persistentCount;
    }
  }
}

void TvoxGISControlLegend::RefreshRowsInPlace()
{
  // A hook that changes the viewer while the rows are refreshed and restored does not rebuild the
  // tree under the restore's feet.
  ++FBuildDepth;
  FOnSelectionChangedEnabled = false;
  const bool hadNodes = topLevelItemCount() > 0;
  FSavedNodeStates->SaveNodeStates();
  const auto finish = [&] {
    FSavedNodeStates->RestoreNodeStates(hadNodes);
    FSavedNodeStates->Clear();
    FOnSelectionChangedEnabled = true;
    --FBuildDepth;
  };
  try {
    ActualizeLayerItems();
  } catch (...) {
    finish();
    throw;
  }
  finish();
  RunSelectionChangedStep();
}

void TvoxGISControlLegend::ActualizeFromViewer()
{
  if (FDestroying || FBuildDepth > 0)
    return;
  if (!FGISViewer || !TGIS_ViewerHelper::voxActive(*FGISViewer)) {
    if (FImmediatelyActualizeSavedSelections)
      ClearAllSelection(false);
    FOldSerial = 0;
    FOldSerialPersistent = 0;
    ActualizeControlLegend();
    return;
  }

  TLayerSums sums;
  {
    ++FBuildDepth;
    const TPresentLayersScope presentLayers(*this);
    const auto leave = [&] { --FBuildDepth; };
    try {
      if (FImmediatelyActualizeSavedSelections) {
        BeginUpdate();
        try {
          RemoveOrphanLayerNodes();
          DeselectReplacedLayers();
        } catch (...) {
          EndUpdate();
          throw;
        }
        EndUpdate();
      }
      SumLayerSerials(LayersOf(FGISViewer->Items()), sums, true);
      SumLayerSerials(HierarchyLayersOf(*FGISViewer), sums, false);
    } catch (...) {
      leave();
      throw;
    }
    leave();
  }

  const double all = static_cast<double>(sums.All);
  const double persistent = static_cast<double>(sums.Persistent);
  const double zoom = FGISViewer->Zoom();
  const bool namesChanged = sums.CaptionChanged || sums.CoordinateSystemChanged;
  // A project whose persistent layers changed while the view stayed put is written back, so that
  // its text follows the layers (not at the first placing of the view, nor while it zooms).
  if (namesChanged || (persistent != FOldSerialPersistent && persistent != 0 && FOldSerialPersistent != 0 &&
                       zoom != GIS_VIEWER_INITIAL_ZOOM && zoom == FOldZoom))
    FGISViewer->WriteConfig();

  if (all == FOldSerial && zoom == FOldZoom && !namesChanged)
    return;
  FScale = FGISViewer->ScaleAsFloat();
  FOldZoom = zoom;
  if (all != FOldSerial) {
    if (all > 0) {
      ActualizeControlLegend();
      FOldSerial = all;
      FOldSerialPersistent = persistent;
      FGDIType = gisGDI32;
    } else {
      FOldSerial = all;
      FOldSerialPersistent = persistent;
      FGDIType = gisGDI32;
      ActualizeControlLegend();
    }
    return;
  }
  RefreshRowsInPlace();
}
