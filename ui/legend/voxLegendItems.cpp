// The legend items: what a node stands for, how a layer row is made and filled, and the cell
// kinds that tell the tree which cells may be edited.

#include "ui/legend/voxLegendItems.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendGroupItem.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendRowContent.h"
#include "ui/legend/voxLegendWebLayers.h"

#include "app/voxTreeListHelpers.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/viewer/GisHierarchy.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerGroup.h"
#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisSubLayer.h"
#include "gis/viewer/GisViewer.h"
#include "services/voxLayerKinds.h"

#include <algorithm>

namespace {

// Node images by layer kind, in the order of the built-in layer images.
enum TLayerImage { liLayer, liProject, liVector, liRaster, liWeb, liSubLayer };

// Does nothing when the node is not in the list, and keeps the order of the others.
void RemoveNode(std::vector<TvoxLegendNode *> &AList, TvoxLegendNode *ANode)
{
  const auto found = std::find(AList.begin(), AList.end(), ANode);
  if (found != AList.end())
    AList.erase(found);
}

// True when ALayer is L, one of L's sub-layers or, for a project layer, one of its layers.
bool HoldsLayerOneLevel(const TGIS_LayerAbstract &L, const TGIS_LayerAbstract *ALayer)
{
  // Only addresses are compared and ALayer is never dereferenced, so the question may be asked
  // about a pointer whose layer is already gone. A sub-layer of a sub-layer is not found.
  if (&L == ALayer)
    return true;
  if (const TGIS_LayerAbstractList *subLayers = L.SubLayers())
    for (const auto &member : *subLayers)
      if (member.get() == ALayer)
        return true;
  if (TGIS_LayerAbstractHelper::voxIsProjectLayer(L))
    for (const auto &member : static_cast<const TGIS_LayerProject &>(L).Items())
      if (member.get() == ALayer)
        return true;
  return false;
}

} // namespace

// TLegendItem -----------------------------------------------------------------------------------

TLegendItem::TLegendItem(TvoxLegendNode *ANode) : FNode(ANode)
{
  // From here on the node leads to this item, even while the derived constructors are still
  // running.
  if (FNode)
    FNode->SetData(this);
  // A derived override cannot be reached from this constructor, so the base version is named
  // outright; TLayerItem calls its own version later in its constructor.
  TLegendItem::SetDefaultNodeImageIndexes();
  if (TvoxGISControlLegend *legend = GetControlLegend())
    FFont = legend->font();
}

TLegendItem::~TLegendItem() noexcept(false) = default;

TLayerItem *TLegendItem::GetParentLayerItem() const
{
  if (!FNode || !FNode->Legend())
    return nullptr;
  // The search starts above the item's own node, so a layer row does not find itself. From a value
  // row it passes the "Legend:" node, whose item is no layer item, and stops at the layer row.
  for (TvoxLegendNode *node = FNode->ParentNode(); node; node = node->ParentNode())
    if (auto *item = dynamic_cast<TLayerItem *>(node->Data()))
      return item;
  return nullptr;
}

TGIS_LayerAbstract *TLegendItem::GetParentLayer() const
{
  // Through the layer row, which checks that its layer is still the one it was made for: another
  // layer may stand at a freed layer's address.
  TLayerItem *parent = GetParentLayerItem();
  return parent ? parent->ContentLayer() : nullptr;
}

uint64_t TLegendItem::GetOldLayerSerial() const
{
  // Without a layer row above, the result is 0.
  TLayerItem *parent = GetParentLayerItem();
  return parent ? parent->GetOldLayerSerial() : 0;
}

TGIS_LayerAbstract *TLegendItem::GetLayer() const
{
  return GetParentLayer();
}

TvoxGISControlLegend *TLegendItem::GetControlLegend() const
{
  return FNode ? FNode->Legend() : nullptr;
}

void TLegendItem::SetItemCaption(const QString &AValue)
{
  // The caption is stored before the legend is asked for, so the item keeps it even when there is
  // no legend or the caption column is not among the displayed ones.
  FItemCaption = AValue;
  TvoxGISControlLegend *legend = GetControlLegend();
  if (!legend || !FNode)
    return;
  const int column = legend->DisplayIndexOfBuiltInColumn(bicCaption);
  if (column >= 0)
    SetNodeTextUnmarked(FNode, column, AValue);
}

void TLegendItem::SetDefaultNodeImageIndexes()
{
  if (FNode)
    FNode->setIcon(0, QIcon());
}

// The legend-wide setting decides first: with aslpAllowed the cell is enabled even without a
// layer. Otherwise it takes a layer, the column's quick edit and the permission for that layer
// together; the layer's permission is asked for only when quick edit is on.
TCellTypeEx TLegendItem::PermittedCellType(TGIS_LayerAbstract *ALayer, bool AQuickEdit, TCellTypeEx AEnabled,
                                           TCellTypeEx ADisabled) const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  if (!legend)
    return cteDisabledEmpty;
  if (legend->AllowToSetLayerProperties() == aslpAllowed)
    return AEnabled;
  if (!ALayer)
    return ADisabled;
  return AQuickEdit && legend->DoGetAllowToSetLayerPropertiesForLayer(ALayer, true) ? AEnabled : ADisabled;
}

TCellTypeEx TLegendItem::CellTypeEx(int ABuiltInColumn) const
{
  switch (ABuiltInColumn) {
  case bicCaption: return GetCaptionCellTypeEx();
  case bicName: return GetNameCellTypeEx();
  case bicPath: return GetPathCellTypeEx();
  case bicCoordinateSystem: return GetCoordinateSystemCellTypeEx();
  case bicIncludeInLegend: return GetIncludeInLegendCellTypeEx();
  case bicSectionVisible: return GetSectionVisibleCellTypeEx();
  case bicLabelVisible: return GetLabelVisibleCellTypeEx();
  case bicAllowToSetLayerPropertiesPerLayer: return GetAllowToSetLayerPropertiesPerLayerCellTypeEx();
  default: return cteDisabledEmpty;
  }
}

// TLayerItem ------------------------------------------------------------------------------------

TLayerItem::TLayerItem(TGIS_LayerAbstract *ALayer, TvoxLegendNode *ANode, bool AShowsIncludeInLegend)
    : TLegendItem(ANode), FLayer(ALayer), FOldLayerSerial(ALayer ? ALayer->Serial() : 0),
      FShowsIncludeInLegend(AShowsIncludeInLegend)
{
  // The row is listed before it is filled, so code called during the filling already finds its
  // node in the legend's list; the handler below takes it out again on failure.
  TvoxGISControlLegend *legend = GetControlLegend();
  if (legend)
    legend->FLayerItemNodes.push_back(FNode);
  // While this is set, ContentLayer returns the given layer without looking it up in the viewer.
  // It must be cleared at the end, or the row would go on using the pointer after its layer has
  // left.
  FConstructing = true;
  try {
    ActualizeCoordinateSystem();
    if (FLayer) {
      FillCells();
      // The row of a group layer gets neither a "Legend:" nor a "Sub layers:" node. Both pointers
      // stay null for it, which is why the methods below test them before use.
      if (!dynamic_cast<const TGIS_LayerGroup *>(FLayer))
        AddGroupNodes();
      ApplyCollapsed();
    }
    SetDefaultNodeImageIndexes();
    // Called before the content is filled, so the value and sub-layer rows do not exist yet at
    // this moment.
    if (legend)
      legend->DoAfterAddLayer(FLayer, FNode);
    FillContent(true);
    // Remembers the build in which the row was filled, so that ActualizeLayers in the same build
    // does not fill it a second time.
    if (legend && legend->FBuildDepth > 0)
      FFilledInBuild = legend->FRebuildCount;
    if (legend)
      legend->ApplySelectability(FNode);
  } catch (...) {
    // The row stays as far as it was made, without an item; its group nodes go with it later.
    if (legend)
      RemoveNode(legend->FLayerItemNodes, FNode);
    // This object ceases to exist once the exception leaves the constructor, so the node must not
    // keep a pointer to it. The test leaves data alone that is not this item.
    if (FNode && FNode->Data() == this)
      FNode->TakeData();
    throw;
  }
  FConstructing = false;
}

TLayerItem::~TLayerItem()
{
  TvoxGISControlLegend *legend = GetControlLegend();
  if (legend) {
    // The node leaves the list first, so the question whether the built-in images are still needed
    // is asked without this row.
    RemoveNode(legend->FLayerItemNodes, FNode);
    if (!legend->NeedsBuiltInImages())
      legend->ReleaseBuiltInImages();
  }
  // The child rows are deleted while this item still exists, since they look up their layer
  // through the layer row above them.
  ClearValueItems();
  ClearSubLayerItems();
}

TGIS_LayerAbstract *TLayerItem::ContentLayer() const
{
  // While the row is being made the layer is the one given; afterwards only while it still
  // belongs to the viewer.
  return FConstructing ? FLayer : GetLayer();
}

TGIS_LayerAbstract *TLayerItem::GetLayer() const
{
  // A layer found at the row's address is the row's own only with its serial number: a layer made
  // later may take the address of one that was freed.
  TGIS_LayerAbstract *found = FindLayerByAddress();
  // The serial is read from a layer that was just found, not from the stored pointer. If the row
  // was made for serial 7 and a layer with serial 9 now stands at the same address, the result is
  // null.
  return found && found->Serial() == FOldLayerSerial ? found : nullptr;
}

TGIS_LayerAbstract *TLayerItem::FindLayerByAddress() const
{
  if (!FLayer)
    return nullptr;
  TvoxGISControlLegend *legend = GetControlLegend();
  TGIS_Viewer *viewer = legend ? legend->GIS_Viewer() : nullptr;
  if (!viewer)
    return nullptr;
  bool known = false;
  // The legend may be able to answer at once; known tells whether it could. Only when it stays
  // false are the viewer's lists searched.
  const bool present = legend->IsLayerPresent(FLayer, known);
  if (known)
    return present ? FLayer : nullptr;
  for (const auto &layer : viewer->Items())
    if (HoldsLayerOneLevel(*layer, FLayer))
      return FLayer;
  // Group layers are kept in the hierarchy's own list, so the rows of groups are looked up there
  // after the viewer's layers.
  if (TGIS_HierarchyManager *hierarchy = viewer->Hierarchy())
    for (const auto &group : hierarchy->Layers())
      if (group.get() == FLayer)
        return FLayer;
  return nullptr;
}


TCellTypeEx TLayerItem::GetCaptionCellTypeEx() const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  return PermittedCellType(GetLayer(), legend && legend->QuickEditCaption(), cteEnabledText, cteDisabledText);
}

TCellTypeEx TLayerItem::GetCoordinateSystemCellTypeEx() const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  // Quick edit counts here only together with the coordinate system button; without the button the
  // cell stays disabled unless the legend allows all changes.
  const bool quickEdit = legend && legend->QuickEditCoordinateSystem() && legend->HasCoordinateSystemButton();
  return PermittedCellType(GetLayer(), quickEdit, cteEnabledText, cteDisabledText);
}

TCellTypeEx TLayerItem::GetIncludeInLegendCellTypeEx() const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  return PermittedCellType(GetLayer(), legend && legend->QuickEditIncludeInLegend(), cteEnabledBoolean,
                           cteDisabledBoolean);
}

TCellTypeEx TLayerItem::GetSectionVisibleCellTypeEx() const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  return PermittedCellType(GetLayer(), legend && legend->QuickEditSectionVisible(), cteEnabledBoolean,
                           cteDisabledBoolean);
}

TCellTypeEx TLayerItem::GetLabelVisibleCellTypeEx() const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  return PermittedCellType(GetLayer(), legend && legend->QuickEditLabelVisible(), cteEnabledBoolean,
                           cteDisabledBoolean);
}

TCellTypeEx TLayerItem::GetAllowToSetLayerPropertiesPerLayerCellTypeEx() const
{
  // Does not go through PermittedCellType: the cell is enabled whatever the legend-wide setting or
  // the layer's permission says, and needs only a legend.
  return GetControlLegend() ? cteEnabledBoolean : cteDisabledEmpty;
}

void TLayerItem::SetDefaultNodeImageIndexes()
{
  TLegendItem::SetDefaultNodeImageIndexes();
  // Stays -1, meaning no picture, when the row has no node or no layer.
  FImageIndex = -1;
  if (!FNode || !FLayer)
    return;
  using namespace TGIS_LayerAbstractHelper;
  // The first test that fits wins, so the order matters: a web layer that is also a pixel layer
  // gets liWeb (4) and not liRaster (3). The values are indexes into the built-in picture list,
  // whose order the enum must follow.
  if (voxIsProjectLayer(*FLayer))
    FImageIndex = liProject;
  else if (LegendIsWebLayer(*FLayer))
    FImageIndex = liWeb;
  else if (voxIsVectorLayer(*FLayer))
    FImageIndex = liVector;
  else if (voxIsPixelLayer(*FLayer))
    FImageIndex = liRaster;
  else if (dynamic_cast<const TGIS_SubLayer *>(FLayer))
    FImageIndex = liSubLayer;
  else
    FImageIndex = liLayer;
}

void TLayerItem::ActualizeCoordinateSystem()
{
  TGIS_LayerAbstract *layer = ContentLayer();
  TGIS_CSCoordinateSystem *cs = layer ? LegendReadLayer(*layer, [](TGIS_LayerAbstract &l) { return l.CS(); },
                                                        static_cast<TGIS_CSCoordinateSystem *>(nullptr))
                                      : nullptr;
  // The unknown system stands in for a missing one, so that FriendlyName below has an object to
  // ask. It is saved even when the column is not displayed.
  FSavedCS = cs ? cs : GisCSUnknownCoordinateSystemInstance();
  TvoxGISControlLegend *legend = GetControlLegend();
  const int column = legend ? legend->DisplayIndexOfBuiltInColumn(bicCoordinateSystem) : -1;
  if (column >= 0 && FNode)
    SetNodeTextUnmarked(FNode, column, FSavedCS->FriendlyName());
}

void TLayerItem::FillCells()
{
  TvoxGISControlLegend *legend = GetControlLegend();
  if (!legend || !FLayer)
    return;
  // Goes by built-in index, while the cell is written at the column's display index, since the two
  // can differ. Columns the legend does not have are skipped.
  for (int i = 0; i < BuiltInColumnCount; ++i) {
    TvoxTreeListColumn *column = legend->BuiltInColumn(i);
    if (!column)
      continue;
    LegendCheckBuiltInColumnType(i, *column);
    LegendWriteBuiltInCell(*legend, *this, i, legend->DisplayIndexOfBuiltInColumn(i));
  }
  FNode->SetChecked(LegendReadLayer(*FLayer, [](TGIS_LayerAbstract &l) { return l.Active(); }, false));
  const bool hidden = LegendReadLayer(*FLayer, [](TGIS_LayerAbstract &l) { return l.HideFromLegend(); }, false);
  // A row is hidden only when its layer asks for it and the legend does not show hidden layers;
  // with ShowHiddenLayers on, the row stays in sight.
  legend->SetNodeHidden(FNode, !legend->ShowHiddenLayers() && hidden);
  FNode->SetEnabled(legend->AllowActivateLayer());
}

void TLayerItem::AddGroupNodes()
{
  TvoxGISControlLegend *legend = GetControlLegend();
  if (!legend)
    return;
  // Both group nodes are made hidden and empty. FillContent shows each one when it has something
  // below it, so a layer without styles or sub-layers shows no empty headings.
  FLegendNode = legend->AddChildKeepChecked(FNode);
  FLegendNode->SetCheckGroupType(ncgNone);
  auto *legendGroup = new TLegendGroupItem(FLegendNode);
  legendGroup->SetItemCaption(QStringLiteral("Legend:"));
  legend->DoAfterAddNode(FLegendNode);
  legend->SetNodeHidden(FLegendNode, true);

  FSubLayersNode = legend->AddChildKeepChecked(FNode);
  FSubLayersNode->SetCheckGroupType(legend->AllowedLayerCheckGroupType());
  auto *subLayersGroup = new TSubLayerGroupItem(FSubLayersNode);
  subLayersGroup->SetItemCaption(QStringLiteral("Sub layers:"));
  legend->DoAfterAddNode(FSubLayersNode);
  legend->SetNodeHidden(FSubLayersNode, true);
}

void TLayerItem::ApplyCollapsed()
{
  TGIS_LayerAbstract *layer = ContentLayer();
  TvoxGISControlLegend *legend = GetControlLegend();
  if (!layer || !legend || !FNode)
    return;
  const bool collapsed = layer->Collapsed() && legend->AllowCollapseLayer();
  // The result goes back into the layer: where the legend does not allow collapsing, a collapsed
  // layer is set to expanded, not just shown that way.
  layer->SetCollapsed(collapsed);
  legend->SetNodeExpanded(FNode, !collapsed);
}

// Rebuilds the value rows, but leaves existing sub-layer rows alone. With AClearItems false, or
// without a legend, only the font's character set is read again.
void TLayerItem::FillContent(bool AClearItems)
{
  TvoxGISControlLegend *legend = GetControlLegend();
  TGIS_LayerAbstract *layer = ContentLayer();
  if (AClearItems && legend) {
    legend->BeginUpdate();
    try {
      // The old value rows go first, otherwise each refill would add the same rows once more.
      ClearValueItems();
      // A row whose layer has left the viewer keeps its texts until the legend deletes it.
      if (layer)
        SetItemCaption(LegendReadLayer(*layer, [](TGIS_LayerAbstract &l) { return l.Caption(); }, QString()));
      if (layer && FLegendNode && TGIS_LayerAbstractHelper::voxIsVectorLayer(*layer))
        AddVectorValueItems(*layer);
      else if (layer && FLegendNode && TGIS_LayerAbstractHelper::voxIsPixelLayer(*layer))
        AddGridValueItems(*layer);
      // Sublayer rows in any case.
      AddSubLayerItems();
      if (FLegendNode) {
        // Summed up after the value rows are in place and before the visibility is decided,
        // because the test for an empty group asks for the group's value.
        SummarizeLegendGroup();
        if (FLegendNode->childCount() > 0) {
          legend->SetNodeHidden(FLegendNode, false);
          legend->SetNodeExpanded(FLegendNode, true);
        } else {
          // A "Legend:" node without rows stays visible only if hidden legend items are to be
          // shown, the node holds a TLegendGroupItem and its include value is valid. If one of
          // these fails, the node is hidden.
          legend->SetNodeHidden(FLegendNode, !(legend->ShowHiddenLegendItems() &&
                                   dynamic_cast<TLegendGroupItem *>(FLegendNode->Data()) &&
                                   LegendIncludeInLegendValueOf(*legend, FLegendNode).isValid()));
        }
      }
      if (FSubLayersNode) {
        const bool visible = FSubLayersNode->childCount() > 0 && legend->ShowSubLayers();
        legend->SetNodeHidden(FSubLayersNode, !visible);
        if (visible)
          legend->SetNodeExpanded(FSubLayersNode, true);
      }
      // Done last, so the layer's own collapsed state is applied after the nodes below it have
      // been shown and expanded.
      if (layer)
        ApplyCollapsed();
    } catch (...) {
      legend->EndUpdate();
      throw;
    }
    legend->EndUpdate();
  }
  // The present character set is passed as the default.
  if (layer)
    FFontCharset = LegendReadLayer(*layer, [](TGIS_LayerAbstract &l) { return l.Charset(); }, FFontCharset);
}

void TLayerItem::AddSubLayerItems()
{
  TvoxGISControlLegend *legend = GetControlLegend();
  TGIS_LayerAbstract *layer = ContentLayer();
  // Rows already there end the method at once, so repeated calls from FillContent neither double
  // the sub-layer rows nor replace them.
  if (!legend || !layer || !FSubLayersNode || FSubLayersNode->childCount() > 0 || !legend->ShowSubLayers())
    return;
  TGIS_LayerAbstractList *subLayers = layer->SubLayers();
  if (!subLayers)
    return;
  for (const auto &subLayer : *subLayers) {
    // In reverse order each row goes in front of the earlier ones: sub-layers 1, 2, 3 appear as 3,
    // 2, 1.
    TvoxLegendNode *node = legend->ReverseOrder() ? legend->AddChildFirstKeepChecked(FSubLayersNode)
                                                  : legend->AddChildKeepChecked(FSubLayersNode);
    node->SetCheckGroupType(ncgNone);
    if (TGIS_LayerAbstractHelper::voxIsProjectLayer(*subLayer))
      new TNormalProjectLayerItem(subLayer.get(), node);
    else
      new TNormalSubLayerItem(subLayer.get(), node);
    legend->DoAfterAddNode(node);
  }
}

void TLayerItem::ActualizeLayers()
{
  TvoxGISControlLegend *legend = GetControlLegend();
  if (!FSubLayersNode || !legend)
    return;
  legend->BeginUpdate();
  try {
    // The sub-layer rows are brought up to date first, each one doing the same for its own, and
    // only then this row.
    for (int i = 0; i < FSubLayersNode->childCount(); ++i)
      if (auto *item = dynamic_cast<TLayerItem *>(FSubLayersNode->ChildNode(i) ? FSubLayersNode->ChildNode(i)->Data()
                                                                                  : nullptr))
        item->ActualizeLayers();
    // Skipped only for a row already filled in the build now running. A row made in build 5 has
    // FFilledInBuild 5 and is passed over while that build runs; outside a build, FBuildDepth is 0
    // and the row is filled in any case.
    if (FFilledInBuild != legend->FRebuildCount || legend->FBuildDepth == 0)
      FillContent(true);
    // The mark serves once: a second call in the same build fills the row again.
    FFilledInBuild = -1;
    // Only a row without sub-layer rows takes its check from the layer here; with such rows below
    // it, its check is left as it is.
    if (FSubLayersNode->childCount() == 0)
      if (TGIS_LayerAbstract *layer = GetLayer()) {
        const TvoxProgrammaticCheck programmatic;
        FNode->SetChecked(LegendReadLayer(*layer, [](TGIS_LayerAbstract &l) { return l.Active(); }, false));
      }
  } catch (...) {
    legend->EndUpdate();
    throw;
  }
  legend->EndUpdate();
}

void TLayerItem::SetActive(bool AActive)
{
  // Nothing changes, neither in this layer nor below it, when the legend does not allow layers to
  // be activated.
  TvoxGISControlLegend *legend = GetControlLegend();
  if (!legend || !legend->AllowActivateLayer())
    return;
  // Reaches direct child nodes that hold a layer item and lets each go on by itself. On a group's
  // row these are its layers and subgroups, so one call switches the whole branch, children before
  // the group layer.
  for (int i = 0; FNode && i < FNode->childCount(); ++i)
    if (auto *item = dynamic_cast<TLayerItem *>(FNode->ChildNode(i) ? FNode->ChildNode(i)->Data() : nullptr))
      item->SetActive(AActive);
  // GetLayer is asked instead of using FLayer, so a layer that has left the viewer is not touched.
  if (TGIS_LayerAbstract *layer = GetLayer())
    layer->SetActive(AActive);
}

bool TLayerItem::HasSubLayerNodes() const
{
  return FSubLayersNode && FSubLayersNode->childCount() > 0;
}

// ALayerItems picks what is deleted: nodes holding a layer item, or nodes in the legend's list of
// value rows. Other children stay. Without a group node, a legend or children it does nothing, so
// rows of group layers can call it too.
void TLayerItem::DeleteChildItemsOf(TvoxLegendNode *AGroupNode, bool ALayerItems)
{
  TvoxGISControlLegend *legend = GetControlLegend();
  if (!AGroupNode || !legend || AGroupNode->childCount() == 0)
    return;
  legend->BeginUpdate();
  // Runs from the last child to the first, because deleting a node moves those after it: with four
  // children the indexes 3, 2, 1, 0 stay right, while counting up would skip the one after each
  // deleted node.
  for (int i = AGroupNode->childCount() - 1; i >= 0; --i) {
    TvoxLegendNode *child = AGroupNode->ChildNode(i);
    if (!child)
      continue;
    const bool matches = ALayerItems ? dynamic_cast<TLayerItem *>(child->Data()) != nullptr
                                     : std::find(legend->FValueItemNodes.begin(), legend->FValueItemNodes.end(),
                                                 child) != legend->FValueItemNodes.end();
    if (matches)
      legend->DeleteNode(child);
  }
  legend->EndUpdate();
}

void TLayerItem::ClearValueItems()
{
  DeleteChildItemsOf(FLegendNode, false);
}

void TLayerItem::ClearSubLayerItems()
{
  DeleteChildItemsOf(FSubLayersNode, true);
}
