// The legend over the viewer's group hierarchy: one group layer per group, kept in step at every
// rebuild, and the group rows of the groups mode.

#include "ui/legend/voxLegendHierarchy.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"

#include "gis/viewer/GisHierarchy.h"
#include "gis/viewer/GisLayerGroup.h"
#include "gis/viewer/GisViewer.h"

#include <memory>

// Gives null when the mapper has no legend, the legend has no viewer or the viewer has no
// hierarchy; the other methods test this one result before they touch the legend or the viewer.
TGIS_HierarchyManager *THierarchyMapper::Hierarchy() const
{
  TGIS_Viewer *viewer = FControlLegend ? FControlLegend->GIS_Viewer() : nullptr;
  return viewer ? viewer->Hierarchy() : nullptr;
}

TGIS_LayerGroup *THierarchyMapper::FindGroupLayer(const QString &AName) const
{
  TGIS_HierarchyManager *hierarchy = Hierarchy();
  if (!hierarchy)
    return nullptr;
  for (const auto &layer : hierarchy->Layers())
    if (layer && layer->Name() == AName)
      return layer.get();
  return nullptr;
}

void THierarchyMapper::CheckHierarchy()
{
  TGIS_HierarchyManager *hierarchy = Hierarchy();
  if (!hierarchy)
    return;
  TvoxGISControlLegend &legend = *FControlLegend;
  // Runs from the last index down, so removing the layer at the current index does not shift those
  // still to be visited. The bound is tested again on each pass: should the list have shrunk by
  // more than one, indexes past its end are skipped instead of read.
  for (std::size_t at = hierarchy->Layers().size(); at-- > 0;) {
    if (at >= hierarchy->Layers().size())
      continue;
    TGIS_LayerGroup *layer = hierarchy->Layers()[at].get();
    if (!layer || hierarchy->FindGroup(layer->Name()))
      continue;
    // The layer has one row at most: its row leaves the selection before the layer goes.
    for (TvoxLegendNode *node : legend.SelectedNodes()) {
      auto *item = dynamic_cast<TLayerItem *>(node->Data());
      if (item && item->LayerObject() == layer) {
        // Leaving the loop right here also means that it does not step on after the selection has
        // changed.
        node->setSelected(false);
        break;
      }
    }
    // The set holds plain pointers, so this one is taken out while the layer is still in the
    // hierarchy's list.
    if (legend.FPresentLayers)
      legend.FPresentLayers->erase(layer);
    hierarchy->RemoveGroupLayer(layer);
  }
}

void THierarchyMapper::FillHierarchy()
{
  TGIS_HierarchyManager *hierarchy = Hierarchy();
  if (!hierarchy)
    return;
  for (int32_t i = 0; i < hierarchy->GroupsCount(); ++i)
    AddGroup(hierarchy->GetGroup(i), nullptr);
}

// Gives null without a group or a hierarchy. The lookup by name comes first, so a second call for
// the same group returns the layer made by the first one and adds nothing.
TGIS_LayerGroup *THierarchyMapper::GetOrCreateGroupLayer(TGIS_HierarchyGroup *AHierarchyGroup)
{
  TGIS_HierarchyManager *hierarchy = Hierarchy();
  if (!AHierarchyGroup || !hierarchy)
    return nullptr;
  TGIS_Viewer *viewer = FControlLegend->GIS_Viewer();
  if (TGIS_LayerGroup *found = FindGroupLayer(AHierarchyGroup->Name())) {
    found->SetViewer(viewer);
    // A caption edited on the group's row reaches the hierarchy here.
    if (AHierarchyGroup->Caption() != found->Caption())
      AHierarchyGroup->SetCaption(found->Caption());
    return found;
  }
  // ReadConfig comes last, so that a value it sets is not overwritten by the starting values given
  // here.
  auto made = std::make_unique<TGIS_LayerGroup>();
  made->SetCaption(AHierarchyGroup->Caption());
  made->SetName(AHierarchyGroup->Name());
  made->SetViewer(viewer);
  made->SetCollapsed(false);
  made->ReadConfig();
  // Ownership moves to the hierarchy's list and made is empty afterwards, so the code below works
  // with the returned plain pointer.
  TGIS_LayerGroup *layer = hierarchy->AddGroupLayer(std::move(made));
  // The rows made in this build find their layer among those present.
  if (FControlLegend->FPresentLayers)
    FControlLegend->FPresentLayers->insert(layer);
  return layer;
}

// Makes or finds the group layer in both modes; only the rows depend on FOnlyParseGroups. Then it
// calls itself for the subgroups, with this group's row as their parent.
void THierarchyMapper::AddGroup(TGIS_HierarchyGroup *AHierarchyGroup, TLayerItem *AParentLayerItem)
{
  if (!AHierarchyGroup)
    return;
  TvoxGISControlLegend &legend = *FControlLegend;
  TGIS_LayerGroup *groupLayer = GetOrCreateGroupLayer(AHierarchyGroup);
  TLayerItem *groupItem = nullptr;
  if (!legend.FOnlyParseGroups) {
    // In reverse order each new row is put in front of its siblings. A group with layers L1 and L2
    // and a subgroup S shows S, L2, L1 then, and L1, L2, S otherwise, because the subgroups are
    // added after the layers.
    const bool first = legend.ReverseOrder();
    legend.BeginUpdate();
    try {
      TvoxLegendNode *node = nullptr;
      TvoxLegendNode *parentNode = AParentLayerItem ? AParentLayerItem->Node() : nullptr;
      if (parentNode) {
        node = first ? legend.AddChildFirstKeepChecked(parentNode) : legend.AddChildKeepChecked(parentNode);
      } else {
        node = new TvoxLegendNode;
        if (first)
          legend.insertTopLevelItem(0, node);
        else
          legend.addTopLevelItem(node);
        node->ApplyCheckBox(legend.AllowedLayerCheckGroupType());
      }
      node->SetCheckGroupType(legend.AllowedLayerCheckGroupType());
      // The item is not kept in a list here: the TLegendItem constructor stores it in the node's
      // data. The pointer is needed only as the parent of the subgroups' rows.
      groupItem = new THierarchyGroupLayerItem(groupLayer, node);
      legend.DoAfterAddNode(node);
      for (int32_t i = 0; i < AHierarchyGroup->LayersCount(); ++i) {
        TGIS_LayerAbstract *layer = AHierarchyGroup->GetLayer(i);
        if (!legend.IsLayerShownInLegend(layer))
          continue;
        TvoxLegendNode *child = first ? legend.AddChildFirstKeepChecked(node) : legend.AddChildKeepChecked(node);
        child->SetCheckGroupType(ncgNone);
        new THierarchySimpleLayerItem(layer, child);
        legend.DoAfterAddNode(child);
      }
    } catch (...) {
      // Both ways out close the update begun above, so an exception does not leave the legend in
      // its updating state.
      legend.EndUpdate();
      throw;
    }
    legend.EndUpdate();
  }
  // In the layers mode there is no row to hang the subgroups on: they are only parsed too.
  for (int32_t i = 0; i < AHierarchyGroup->GroupsCount(); ++i)
    AddGroup(AHierarchyGroup->GetGroup(i), groupItem);
}

// --- The legend's side --------------------------------------------------------------------------

TGIS_LayerGroup *TvoxGISControlLegend::GetGroup(const QString &AName) const
{
  return FHierarchyMgr ? FHierarchyMgr->FindGroupLayer(AName) : nullptr;
}

void TvoxGISControlLegend::ParseHierarchy()
{
  if (!FGISViewer || !FHierarchyMgr)
    return;
  try {
    // The check goes first: after a rename from A to B the layer of A is dropped here, and the
    // fill then finds no layer named B and makes one.
    FHierarchyMgr->CheckHierarchy();
    FHierarchyMgr->FillHierarchy();
  } catch (...) {
    // The rows made before the failure are brought up to date as well, and then the caller still
    // gets the exception.
    ActualizeLayerItems();
    throw;
  }
  ActualizeLayerItems();
}
