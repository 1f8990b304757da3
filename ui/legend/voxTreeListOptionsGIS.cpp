// The legend's switches: what each setter does to the legend, the events after a change, and the
// taking over of a whole set of values.

#include "ui/legend/voxTreeListOptionsGIS.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxTreeListColumn.h"
#include "ui/legend/voxTreeListOptionsView.h"

#include "platform/rtl/Exception.h"

#include <iterator>

// The legend must exist before it can be asked for its owner, hence the order of the two checks. A
// throw here means no options object exists, so the other methods use FControlLegend without a
// null check.
TvoxTreeListOptionsGIS::TvoxTreeListOptionsGIS(TvoxGISControlLegend *AControlLegend) : FControlLegend(AControlLegend)
{
  if (!AControlLegend)
    throw Exception(QStringLiteral("Missing control legend!"));
  if (!AControlLegend->Owner())
    throw Exception(QStringLiteral("Missing control legend owner!"));
}

// --- Setters ------------------------------------------------------------------------------------------

namespace {
using Values = TvoxTreeListOptionsGISValues;
using Options = TvoxTreeListOptionsGIS;
} // namespace

// The column and the switch are template arguments so that each instantiation is a member function
// without parameters, the form a rule's effect needs. The switch is read when the effect runs, so
// its new value must already be stored.
template <int ABuiltInColumn, bool TvoxTreeListOptionsGISValues::*ASwitch>
void TvoxTreeListOptionsGIS::ApplyQuickEditColumn()
{
  ApplyColumnEditable(ABuiltInColumn, FValues.*ASwitch);
}

// ChangeSwitch indexes this table by TSwitchId, so a row's position decides which switch it
// serves. The switches that affect which rows exist share Rebuild, and the two picture switches
// share ApplyImages. Two swapped rows would still compile, because only the number of rows is
// asserted.
const TvoxTreeListOptionsGIS::TSwitchRule TvoxTreeListOptionsGIS::SwitchRules[] = {
    {&Values::AllowActivateLayer, &Options::ApplyCheckGroups, &Options::DoAfterAllowActivateLayerChanged},
    {&Values::AllowCollapseLayer, &Options::ApplyCollapse, &Options::DoAfterAllowCollapseLayerChanged},
    {&Values::AllowMoveLayers, &Options::ApplyMoveLayers, &Options::DoAfterAllowMoveLayersChanged},
    {&Values::AllowSelectLayer, &Options::ApplySelectLayer, &Options::DoAfterAllowSelectLayerChanged},
    {&Values::AllowSelectMultipleLayers, &Options::ApplySelectMultipleLayers,
     &Options::DoAfterAllowSelectMultipleLayersChanged},
    {&Values::ShowDefaultLayerItemImages, &Options::ApplyImages, &Options::DoAfterShowDefaultLayerItemImagesChanged},
    {&Values::ShowDefaultValueItemImages, &Options::ApplyImages, &Options::DoAfterShowDefaultValueItemImagesChanged},
    {&Values::ShowHiddenLayers, &Options::Rebuild, &Options::DoAfterShowHiddenLayersChanged},
    {&Values::ShowHiddenLegendItems, &Options::Rebuild, &Options::DoAfterShowHiddenLegendItemsChanged},
    {&Values::ShowHiddenSections, &Options::Rebuild, &Options::DoAfterShowHiddenSectionsChanged},
    {&Values::ShowHiddenLabels, &Options::Rebuild, &Options::DoAfterShowHiddenLabelsChanged},
    {&Values::ShowSubLayers, &Options::Rebuild, &Options::DoAfterShowSubLayersChanged},
    {&Values::QuickEditCaption, &Options::ApplyQuickEditColumn<bicCaption, &Values::QuickEditCaption>,
     &Options::DoAfterQuickEditCaptionChanged},
    {&Values::QuickEditCoordinateSystem, &Options::ApplyQuickEditColumn<bicCoordinateSystem, &Values::QuickEditCoordinateSystem>,
     &Options::DoAfterQuickEditCoordinateSystemChanged},
    {&Values::QuickEditIncludeInLegend, &Options::ApplyQuickEditColumn<bicIncludeInLegend, &Values::QuickEditIncludeInLegend>,
     &Options::DoAfterQuickEditIncludeInLegendChanged},
    {&Values::QuickEditSectionVisible, &Options::ApplyQuickEditColumn<bicSectionVisible, &Values::QuickEditSectionVisible>,
     &Options::DoAfterQuickEditSectionVisibleChanged},
    {&Values::QuickEditLabelVisible, &Options::ApplyQuickEditColumn<bicLabelVisible, &Values::QuickEditLabelVisible>,
     &Options::DoAfterQuickEditLabelVisibleChanged},
    {&Values::QuickEditAllowToSetLayerProperties, &Options::ApplyQuickEditAllowToSetLayerProperties,
     &Options::DoAfterQuickEditAllowToSetLayerPropertiesChanged},
};

// The value is stored first because the effects read FValues, and the event comes last so that its
// handler sees the finished state. Effects write dependent values directly: switching
// AllowMoveLayers on while AllowSelectLayer is off leaves both on, but only the event of
// AllowMoveLayers fires from here.
void TvoxTreeListOptionsGIS::ChangeSwitch(TSwitchId ASwitch, bool AValue)
{
  static_assert(std::size(SwitchRules) == swCount, "one rule a switch, in the order of TSwitchId");
  const TSwitchRule &rule = SwitchRules[ASwitch];
  // An unchanged value ends here, with no effect and no event, so a handler that sets the same
  // value again does not loop.
  if (FValues.*rule.Value == AValue)
    return;
  FValues.*rule.Value = AValue;
  (this->*rule.Effect)();
  (this->*rule.AfterChanged)();
}

// This permission has more than two states and does not fit the table of bool members, so the
// steps of ChangeSwitch are repeated here in the same order.
void TvoxTreeListOptionsGIS::SetAllowToSetLayerProperties(TAllowToSetLayerProperties AValue)
{
  if (FValues.AllowToSetLayerProperties == AValue)
    return;
  FValues.AllowToSetLayerProperties = AValue;
  ApplyAllowToSetLayerProperties();
  DoAfterAllowToSetLayerPropertiesChanged();
}

// The legend holds the action; no copy is kept here that could get out of step with it.
QAction *TvoxTreeListOptionsGIS::QuickEditCoordinateSystemAction() const
{
  return FControlLegend->GetCoordinateSystemButtonAction();
}

void TvoxTreeListOptionsGIS::SetQuickEditCoordinateSystemAction(QAction *AValue)
{
  // The old action has to be read before the replacement, since the getter asks the legend and
  // would return the new one afterwards.
  QAction *old = QuickEditCoordinateSystemAction();
  if (AValue == old)
    return;
  FControlLegend->SetCoordinateSystemButtonAction(AValue);
  Rebuild();
  // The host learns which action the button holds now: nil brings the built-in one back.
  DoAfterQuickEditCoordinateSystemActionChanged(old, QuickEditCoordinateSystemAction());
}

// --- Effects --------------------------------------------------------------------------------------------

bool TvoxTreeListOptionsGIS::LegendIsSettled() const
{
  // Rebuilding and laying out rows wait for this: during loading or destruction a switch still
  // takes its new value, but the rows are left alone.
  return !FControlLegend->IsLoading() && !FControlLegend->IsDestroying();
}

void TvoxTreeListOptionsGIS::Rebuild()
{
  if (LegendIsSettled())
    FControlLegend->ActualizeControlLegend();
}

// The kind of check box belongs to the parent and holds for its children. Sibling layers therefore
// set the same kind on their parent again, which ends in the same state.
void TvoxTreeListOptionsGIS::ApplyCheckGroups()
{
  const TvoxNodeCheckGroupType kind = FControlLegend->AllowedLayerCheckGroupType();
  for (TvoxLegendNode *node : FControlLegend->LayerItemNodes()) {
    // The root's children carry their boxes themselves.
    if (TvoxLegendNode *parent = node->ParentNode())
      parent->SetCheckGroupType(kind);
    else
      node->ApplyCheckBox(kind);
  }
}

// One switch drives three view settings together: on gives buttons, root and dotted lines, off
// removes all three.
void TvoxTreeListOptionsGIS::ApplyCollapse()
{
  TvoxTreeListOptionsView &view = FControlLegend->OptionsView();
  view.SetButtons(FValues.AllowCollapseLayer);
  view.SetShowRoot(FValues.AllowCollapseLayer);
  view.SetTreeLineStyle(FValues.AllowCollapseLayer ? tlsDot : tlsNone);
}

void TvoxTreeListOptionsGIS::ApplyMoveLayers()
{
  // Moving works on selected layers, so allowing it brings selection along. Forbidding it leaves
  // selection as it was.
  if (FValues.AllowMoveLayers)
    FValues.AllowSelectLayer = true;
  FControlLegend->ApplyDragMode();
}

void TvoxTreeListOptionsGIS::ApplySelectLayer()
{
  // Moving, multiple selection and the properties permission all rest on selection and fall with
  // it. Switching selection off and on again leaves these three off, since their former values are
  // not remembered.
  if (!FValues.AllowSelectLayer) {
    FValues.AllowMoveLayers = false;
    FValues.AllowSelectMultipleLayers = false;
    FValues.AllowToSetLayerProperties = aslpDisallowed;
    FControlLegend->ClearAllSelection(false);
  }
  // Drag mode is applied after the dependent values have been settled, in both directions of the
  // switch.
  FControlLegend->ApplyDragMode();
  for (TvoxLegendNode *node : FControlLegend->LayerItemNodes())
    FControlLegend->ApplySelectability(node);
}

void TvoxTreeListOptionsGIS::ApplySelectMultipleLayers()
{
  if (FValues.AllowSelectMultipleLayers) {
    // Selecting several layers implies selecting one, so the basic switch is raised before the
    // nodes have their selectability applied.
    FValues.AllowSelectLayer = true;
    for (TvoxLegendNode *node : FControlLegend->LayerItemNodes())
      FControlLegend->ApplySelectability(node);
    return;
  }
  // The selection is listed before it is cleared, because the argument depends on its last node:
  // true only if that node carries a TLayerItem. The empty test comes first, as last() must not be
  // called on an empty list.
  const QList<TvoxLegendNode *> selected = FControlLegend->SelectedNodes();
  FControlLegend->ClearAllSelection(!selected.isEmpty() && dynamic_cast<TLayerItem *>(selected.last()->Data()));
}

void TvoxTreeListOptionsGIS::ApplyAllowToSetLayerProperties()
{
  // Any permission other than aslpDisallowed needs a selectable layer. Going to aslpDisallowed
  // leaves selection untouched and only affects the column below.
  if (FValues.AllowToSetLayerProperties != aslpDisallowed)
    FValues.AllowSelectLayer = true;
  ApplyQuickEditAllowToSetLayerProperties();
}

void TvoxTreeListOptionsGIS::ApplyImages()
{
  // Pictures are still set while the legend is loading; only destruction stops that. The legend is
  // asked whether pictures are needed at all, because switching one picture switch off may leave
  // the other one on.
  if (FControlLegend->IsDestroying())
    return;
  FControlLegend->SetImages(FControlLegend->NeedsBuiltInImages() ? FControlLegend->Images() : nullptr);
  // Rows with a node picture are taller: they are laid out again.
  if (LegendIsSettled())
    FControlLegend->doItemsLayout();
}

void TvoxTreeListOptionsGIS::ApplyColumnEditable(int ABuiltInColumn, bool AEditable)
{
  // Editing and read-only are kept as opposites: AEditable false gives editing off and read-only
  // on. A column that does not exist is skipped, yet the rebuild still runs.
  if (TvoxTreeListColumn *column = FControlLegend->BuiltInColumn(ABuiltInColumn)) {
    column->SetEditing(AEditable);
    column->SetReadOnly(!AEditable);
  }
  Rebuild();
}

// Both the permission and its quick-edit switch lead here, since the column is editable only when
// both agree. With aslpDisallowed it stays read-only even if quick editing is on; with
// aslpPerLayerControlled the quick-edit switch decides.
void TvoxTreeListOptionsGIS::ApplyQuickEditAllowToSetLayerProperties()
{
  ApplyColumnEditable(bicAllowToSetLayerPropertiesPerLayer,
                      FValues.AllowToSetLayerProperties != aslpDisallowed && FValues.QuickEditAllowToSetLayerProperties);
}

// --- Assign -----------------------------------------------------------------------------------------------

void TvoxTreeListOptionsGIS::Assign(const TvoxTreeListOptionsGISValues &ASource)
{
  // The copy is adjusted before the comparison. A source that forbids selection but allows moving,
  // set against current values that forbid both and otherwise match, thus counts as equal and
  // changes nothing.
  TvoxTreeListOptionsGISValues scratch = ASource;
  if (!scratch.AllowSelectLayer) {
    scratch.AllowMoveLayers = false;
    scratch.AllowToSetLayerProperties = aslpDisallowed;
  }
  if (scratch == FValues)
    return;
  // The old values are kept to find out which effects are due, and the new set is stored whole
  // before any effect runs, so no effect sees a mixture. The effects are called directly, without
  // the change events of the individual setters.
  const TvoxTreeListOptionsGISValues old = FValues;
  FValues = scratch;
  TvoxGISControlLegend &legend = *FControlLegend;
  // A legend being destroyed still takes the values, but none of its rows or pictures are touched.
  if (legend.IsDestroying())
    return;
  if (!FValues.AllowSelectLayer)
    legend.ClearAllSelection(false);
  // Only a change of this switch makes the walk over all layer nodes necessary.
  if (old.AllowSelectLayer != FValues.AllowSelectLayer)
    for (TvoxLegendNode *node : legend.LayerItemNodes())
      legend.ApplySelectability(node);
  legend.ApplyDragMode();
  if (old.AllowCollapseLayer != FValues.AllowCollapseLayer)
    ApplyCollapse();
  if (old.AllowActivateLayer != FValues.AllowActivateLayer)
    ApplyCheckGroups();
  if (old.ShowDefaultLayerItemImages != FValues.ShowDefaultLayerItemImages ||
      old.ShowDefaultValueItemImages != FValues.ShowDefaultValueItemImages) {
    // Both picture switches are judged together, so pictures are released only when the legend
    // needs them for neither.
    if (legend.NeedsBuiltInImages())
      legend.SetImages(legend.Images());
    else
      legend.ReleaseBuiltInImages();
    if (LegendIsSettled())
      legend.doItemsLayout();
  }
  // However many of these five switches differ, the rows are rebuilt once; three changes made
  // through the setters would ask for three rebuilds.
  if (old.ShowHiddenLayers != FValues.ShowHiddenLayers || old.ShowHiddenLegendItems != FValues.ShowHiddenLegendItems ||
      old.ShowHiddenSections != FValues.ShowHiddenSections || old.ShowHiddenLabels != FValues.ShowHiddenLabels ||
      old.ShowSubLayers != FValues.ShowSubLayers)
    Rebuild();
  // Cell kinds follow the permission and quick-edit switches: the rows are drawn again.
  if (LegendIsSettled())
    legend.viewport()->update();
}

// --- Events --------------------------------------------------------------------------------------------

void TvoxTreeListOptionsGIS::Fire(const TvoxTreeListOptionsGISEvent &AEvent)
{
  // An event without a handler is skipped, so hosts assign only those they need.
  if (AEvent)
    AEvent(this, FControlLegend);
}

// These wrappers give the events a common form without parameters, which lets the rule table point
// to them as the last step of a change.
void TvoxTreeListOptionsGIS::DoAfterAllowActivateLayerChanged() { Fire(OnAfterAllowActivateLayerChanged); }
void TvoxTreeListOptionsGIS::DoAfterAllowCollapseLayerChanged() { Fire(OnAfterAllowCollapseLayerChanged); }
void TvoxTreeListOptionsGIS::DoAfterAllowMoveLayersChanged() { Fire(OnAfterAllowMoveLayersChanged); }
void TvoxTreeListOptionsGIS::DoAfterAllowSelectLayerChanged() { Fire(OnAfterAllowSelectLayerChanged); }
void TvoxTreeListOptionsGIS::DoAfterAllowSelectMultipleLayersChanged() { Fire(OnAfterAllowSelectMultipleLayersChanged); }
void TvoxTreeListOptionsGIS::DoAfterAllowToSetLayerPropertiesChanged() { Fire(OnAfterAllowToSetLayerPropertiesChanged); }
void TvoxTreeListOptionsGIS::DoAfterShowDefaultLayerItemImagesChanged()
{
  Fire(OnAfterShowDefaultLayerItemImagesChanged);
}
void TvoxTreeListOptionsGIS::DoAfterShowDefaultValueItemImagesChanged()
{
  Fire(OnAfterShowDefaultValueItemImagesChanged);
}
void TvoxTreeListOptionsGIS::DoAfterShowHiddenLayersChanged() { Fire(OnAfterShowHiddenLayersChanged); }
void TvoxTreeListOptionsGIS::DoAfterShowHiddenLegendItemsChanged() { Fire(OnAfterShowHiddenLegendItemsChanged); }
void TvoxTreeListOptionsGIS::DoAfterShowHiddenSectionsChanged() { Fire(OnAfterShowHiddenSectionsChanged); }
void TvoxTreeListOptionsGIS::DoAfterShowHiddenLabelsChanged() { Fire(OnAfterShowHiddenLabelsChanged); }
void TvoxTreeListOptionsGIS::DoAfterShowSubLayersChanged() { Fire(OnAfterShowSubLayersChanged); }
void TvoxTreeListOptionsGIS::DoAfterQuickEditCaptionChanged() { Fire(OnAfterQuickEditCaptionChanged); }
void TvoxTreeListOptionsGIS::DoAfterQuickEditCoordinateSystemChanged() { Fire(OnAfterQuickEditCoordinateSystemChanged); }
void TvoxTreeListOptionsGIS::DoAfterQuickEditIncludeInLegendChanged() { Fire(OnAfterQuickEditIncludeInLegendChanged); }
void TvoxTreeListOptionsGIS::DoAfterQuickEditSectionVisibleChanged() { Fire(OnAfterQuickEditSectionVisibleChanged); }
void TvoxTreeListOptionsGIS::DoAfterQuickEditLabelVisibleChanged() { Fire(OnAfterQuickEditLabelVisibleChanged); }
void TvoxTreeListOptionsGIS::DoAfterQuickEditAllowToSetLayerPropertiesChanged()
{
  Fire(OnAfterQuickEditAllowToSetLayerPropertiesChanged);
}
void TvoxTreeListOptionsGIS::DoAfterQuickEditCoordinateSystemActionChanged(QAction *AOldAction, QAction *ANewAction)
{
  // This event also carries the old and the new action, so it cannot go through Fire and tests for
  // a handler itself.
  if (OnAfterQuickEditCoordinateSystemActionChanged)
    OnAfterQuickEditCoordinateSystemActionChanged(this, FControlLegend, AOldAction, ANewAction);
}
