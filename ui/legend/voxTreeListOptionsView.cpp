// The legend's view and selection options: expand buttons in step with AllowCollapseLayer, and
// multiple selection that stays on.

#include "ui/legend/voxTreeListOptionsView.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxTreeListOptionsGIS.h"

// The defaults are put on the tree straight away, because the setters return early when a value
// does not change and would never apply them.
TvoxTreeListOptionsView::TvoxTreeListOptionsView(TvoxGISControlLegend *AControlLegend) : FControlLegend(AControlLegend)
{
  Apply();
}

void TvoxTreeListOptionsView::Apply()
{
  const bool decorated = FButtons && FShowRoot && FTreeLineStyle != tlsNone;
  FControlLegend->setItemsExpandable(FButtons && FTreeLineStyle != tlsNone);
  FControlLegend->setRootIsDecorated(decorated);
  // With expanding switched off the user has no means to reopen a collapsed node, so every node is
  // opened here. FShowRoot false alone does not do this: the items stay expandable and only the
  // top level loses its decoration.
  if (!FButtons || FTreeLineStyle == tlsNone)
    FControlLegend->expandAll();
}

void TvoxTreeListOptionsView::SetButtons(bool AValue)
{
  if (AValue == FButtons)
    return;
  FButtons = AValue;
  Apply();
  TvoxTreeListOptionsGIS &options = FControlLegend->OptionsGIS();
  // Written straight into the stored values (this class is a friend), so ChangeSwitch and its
  // event step do not run and Rebuild has to be called here.
  options.FValues.AllowCollapseLayer = AValue;
  options.Rebuild();
}

void TvoxTreeListOptionsView::SetShowRoot(bool AValue)
{
  if (AValue == FShowRoot)
    return;
  FShowRoot = AValue;
  Apply();
}

void TvoxTreeListOptionsView::SetTreeLineStyle(TvoxTreeLineStyle AValue)
{
  if (AValue == FTreeLineStyle)
    return;
  FTreeLineStyle = AValue;
  Apply();
}

TvoxTreeListOptionsSelection::TvoxTreeListOptionsSelection(TvoxGISControlLegend *AControlLegend)
    : FControlLegend(AControlLegend)
{
  FControlLegend->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TvoxTreeListOptionsSelection::SetMultiSelect(bool AValue)
{
  // Only switching on is taken: the legend limits the selection itself.
  if (!AValue || FMultiSelect)
    return;
  FMultiSelect = true;
  FControlLegend->setSelectionMode(QAbstractItemView::ExtendedSelection);
}
