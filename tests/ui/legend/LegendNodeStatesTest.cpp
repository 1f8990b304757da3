#include "tests/ui/legend/LegendTestSupport.h"

#include "ui/legend/voxLegendGroupItem.h"
#include "ui/legend/voxLegendNodeStates.h"
#include "ui/legend/voxLegendValueItem.h"

#include "gis/render/GisParamsFeature.h"

#include <QItemSelectionModel>

// The legend keeps its collapsed, focused, selected and on-screen rows across rebuilds, which throw
// every node away.

namespace {

// A rebuild of the whole tree, as a change of layers or styles brings.
void RebuildLegendForNodeStates(LegendFixtureForm &AForm)
{
  AForm.Legend->ActualizeControlLegend();
}

TvoxLegendNode *LegendGroupNodeOfRow(LegendFixtureForm &AForm, int ARow)
{
  return AForm.TopNode(ARow)->ChildNode(0);
}

} // namespace

TEST(LegendNodeStates, AKeeperNeedsALegend)
{
  EXPECT_THROW(TCollapsedFocusedSelectedNodeState(nullptr), Exception);
}

TEST(LegendNodeStates, AViewerWithoutLayersRecordsNothingAndRestoringClearsFocusAndSelection)
{
  LegendFixtureForm form;
  form.Viewer.Painted();
  auto *extra = new TvoxLegendNode();
  form.Legend->addTopLevelItem(extra);
  form.Legend->setCurrentItem(extra);
  TCollapsedFocusedSelectedNodeState keeper(form.Legend);
  keeper.SaveNodeStates();
  EXPECT_TRUE(keeper.CollapsedNodeStates().empty());
  EXPECT_EQ(keeper.FocusedNodeState(), nullptr);
  EXPECT_TRUE(keeper.SelectedNodeStates().empty());
  EXPECT_TRUE(keeper.VisibleNodeStates().empty());
  keeper.RestoreNodeStates(true);
  EXPECT_EQ(form.Legend->currentItem(), nullptr);
  EXPECT_TRUE(form.Legend->selectedItems().isEmpty());
}

// The first build takes the layers' own Collapsed; every other row opens. Without collapsing layer rows
// the layers' flags are cleared and every layer row is open.
TEST(LegendNodeStates, LayerRowsFollowTheirLayersAndOtherRowsOpen)
{
  for (const bool allowCollapse : {true, false}) {
    LegendFixtureForm form;
    TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
    options.AllowCollapseLayer = allowCollapse;
    form.Legend->SetOptionsGIS(options);
    TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
    TLegendFixtureLayer *b = form.Viewer.AddFixture(QStringLiteral("B"));
    a->SetCollapsed(true);
    RebuildLegendForNodeStates(form);
    const int rowA = form.TopCaptions().indexOf(QStringLiteral("A"));
    const int rowB = form.TopCaptions().indexOf(QStringLiteral("B"));
    ASSERT_GE(rowA, 0);
    EXPECT_EQ(a->Collapsed(), allowCollapse);
    EXPECT_FALSE(b->Collapsed());
    EXPECT_EQ(form.TopNode(rowA)->isExpanded(), !allowCollapse) << allowCollapse;
    EXPECT_TRUE(form.TopNode(rowB)->isExpanded());
    EXPECT_TRUE(LegendGroupNodeOfRow(form, rowA)->isExpanded());
  }
}

TEST(LegendNodeStates, ACollapsedLegendRowStaysCollapsedAcrossARebuild)
{
  LegendFixtureForm form;
  form.Viewer.AddFixture(QStringLiteral("A"));
  form.Viewer.AddFixture(QStringLiteral("B"));
  RebuildLegendForNodeStates(form);
  const int rowB = form.TopCaptions().indexOf(QStringLiteral("B"));
  form.Legend->SetNodeExpanded(LegendGroupNodeOfRow(form, rowB), false);
  RebuildLegendForNodeStates(form);
  const int rowAfter = form.TopCaptions().indexOf(QStringLiteral("B"));
  EXPECT_FALSE(LegendGroupNodeOfRow(form, rowAfter)->isExpanded()) << "B's Legend: row";
  EXPECT_TRUE(LegendGroupNodeOfRow(form, 1 - rowAfter)->isExpanded()) << "A's Legend: row";
}

// With single selection only the last selected row is kept; the focus comes back to its row.
TEST(LegendNodeStates, SelectionAndFocusComeBackAfterARebuild)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  TLegendFixtureLayer *b = form.Viewer.AddFixture(QStringLiteral("B"));
  RebuildLegendForNodeStates(form);
  form.Legend->SetGIS_Layer(a);
  form.Legend->setCurrentItem(form.Legend->FindLayerNode(b), 0, QItemSelectionModel::NoUpdate);
  TCollapsedFocusedSelectedNodeState keeper(form.Legend);
  keeper.SaveNodeStates();
  ASSERT_EQ(keeper.SelectedNodeStates().size(), 1u);
  EXPECT_EQ(keeper.SelectedNodeStates()[0].ItemType, litLayerItem);
  EXPECT_EQ(keeper.SelectedNodeStates()[0].OldLayerSerial, int64_t(a->Serial()));
  ASSERT_NE(keeper.FocusedNodeState(), nullptr);
  EXPECT_EQ(keeper.FocusedNodeState()->OldLayerSerial, int64_t(b->Serial()));
  EXPECT_FALSE(keeper.SelectionChanged());

  RebuildLegendForNodeStates(form);
  EXPECT_EQ(form.Legend->GIS_Layer(), a);
  EXPECT_EQ(form.Legend->currentItem(), form.Legend->FindLayerNode(b));
  EXPECT_FALSE(keeper.SelectionChanged()) << "the rebuilt rows are the same layers";
  form.Legend->SetGIS_Layer(b);
  EXPECT_TRUE(keeper.SelectionChanged());
}

TEST(LegendNodeStates, RecordsFindTheFirstMatchingNodeByKind)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  RebuildLegendForNodeStates(form);
  TCollapsedFocusedSelectedNodeState keeper(form.Legend);
  auto *bare = new TvoxLegendNode();
  bare->setText(form.Legend->DisplayIndexOfBuiltInColumn(bicCaption), QStringLiteral("bare"));
  form.Legend->addTopLevelItem(bare);
  TvoxLegendNode *row = form.Legend->FindLayerNode(a);

  TNodeState layer;
  layer.ItemType = litLayerItem;
  layer.OldLayerSerial = int64_t(a->Serial());
  layer.Caption = QStringLiteral("whatever");
  EXPECT_EQ(keeper.FindNodeByNodeState(&layer), row) << "a layer row by its serial alone";
  TNodeState group;
  group.ItemType = litLegendGroupItem;
  group.OldLayerSerial = int64_t(a->Serial());
  group.Caption = QStringLiteral("Legend:");
  EXPECT_EQ(keeper.FindNodeByNodeState(&group), row->ChildNode(0));
  group.Caption = QStringLiteral("Sub layers:");
  EXPECT_EQ(keeper.FindNodeByNodeState(&group), nullptr) << "kind and caption both count";
  TNodeState other;
  other.ItemType = litOther;
  other.Caption = QStringLiteral("any caption");
  EXPECT_EQ(keeper.FindNodeByNodeState(&other), bare) << "a node without item matches an other record";
  TNodeState unknown;
  unknown.ItemType = litUnknown;
  unknown.Caption = QStringLiteral("bare");
  EXPECT_EQ(keeper.FindNodeByNodeState(&unknown), bare);
  unknown.Caption = QStringLiteral("Bare");
  EXPECT_EQ(keeper.FindNodeByNodeState(&unknown), nullptr) << "captions compare exactly";
  EXPECT_EQ(keeper.FindNodeByNodeState(nullptr), nullptr);

  EXPECT_EQ(TCollapsedFocusedSelectedNodeState::GetNodeItemType(row), litLayerItem);
  EXPECT_EQ(TCollapsedFocusedSelectedNodeState::GetNodeItemType(row->ChildNode(0)), litLegendGroupItem);
  EXPECT_EQ(TCollapsedFocusedSelectedNodeState::GetNodeItemType(row->ChildNode(1)), litSubLayerGroupItem);
  EXPECT_EQ(TCollapsedFocusedSelectedNodeState::GetNodeItemType(bare), litUnknown);
  EXPECT_EQ(TCollapsedFocusedSelectedNodeState::GetNodeItemType(nullptr), litUnknown);
  EXPECT_FALSE(keeper.IsEqual(&group, row->ChildNode(0))) << "group rows are never selected";
  EXPECT_TRUE(keeper.IsEqual(&layer, row));
}

TEST(LegendNodeStates, RecordsOrderByAbsoluteIndex)
{
  TNodeState first;
  first.AbsoluteIndex = 3;
  TNodeState second;
  second.AbsoluteIndex = 7;
  EXPECT_EQ(TNodeStatesComparer(first, second), -1);
  EXPECT_EQ(TNodeStatesComparer(second, first), 1);
  EXPECT_EQ(TNodeStatesComparer(first, first), 0);
}

// Every leaf makes a collapsed record: restoring goes through one index, so a legend of 10,000 layers
// with half the rows collapsed rebuilds with its states kept.
TEST(LegendNodeStates, TenThousandLayersRebuildWithTheirStatesKept)
{
  LegendFixtureForm form;
  form.AllowSelectMultipleLayers();
  std::vector<TLegendFixtureLayer *> layers;
  form.Viewer.Lock();
  for (int i = 0; i < 10000; ++i)
    layers.push_back(form.Viewer.AddFixture(QStringLiteral("L%1").arg(i)));
  form.Viewer.Unlock();
  RebuildLegendForNodeStates(form);
  for (std::size_t i = 0; i < layers.size(); i += 2)
    form.Legend->SetNodeExpanded(LegendGroupNodeOfRow(form, int(i)), false);
  form.Legend->SetGIS_Layer(layers[10]);
  RebuildLegendForNodeStates(form);
  int collapsed = 0;
  for (int row = 0; row < form.Legend->topLevelItemCount(); ++row)
    collapsed += LegendGroupNodeOfRow(form, row)->isExpanded() ? 0 : 1;
  EXPECT_EQ(collapsed, 5000);
  EXPECT_EQ(form.Legend->GIS_Layer(), layers[10]);
}

namespace {

// A legend of ALayers layers made short, shown, so that only a few rows are on screen.
void ShowShortLegendForNodeStates(LegendFixtureForm &AForm, int ALayers, std::vector<TLegendFixtureLayer *> &ALayersMade)
{
  for (int i = 0; i < ALayers; ++i)
    ALayersMade.push_back(AForm.Viewer.AddFixture(QStringLiteral("L%1").arg(i)));
  AForm.Legend->resize(300, 140);
  AForm.Legend->show();
  RebuildLegendForNodeStates(AForm);
  RunLegendQueuedSteps();
}

TvoxLegendNode *LegendNodeAtTopForNodeStates(LegendFixtureForm &AForm)
{
  return dynamic_cast<TvoxLegendNode *>(AForm.Legend->itemAt(QPoint(0, 0)));
}

TvoxLegendNode *LegendNodeAtBottomForNodeStates(LegendFixtureForm &AForm)
{
  return dynamic_cast<TvoxLegendNode *>(AForm.Legend->itemAt(QPoint(0, AForm.Legend->viewport()->height() - 1)));
}

} // namespace

// The rows on screen stay on screen across a rebuild; after the order was reversed, the one of them
// that stands lowest in the new order comes to the top.
TEST(LegendNodeStates, TheScrollPositionComesBackAndFollowsAReversedOrder)
{
  LegendFixtureForm form;
  std::vector<TLegendFixtureLayer *> layers;
  ShowShortLegendForNodeStates(form, 30, layers);
  // From the top L29, L28, ...: bring L20 to the top.
  form.Legend->scrollToItem(form.Legend->FindLayerNode(layers[20]), QAbstractItemView::PositionAtTop);
  ASSERT_EQ(LegendNodeAtTopForNodeStates(form), form.Legend->FindLayerNode(layers[20]));
  TvoxLegendNode *bottom = LegendNodeAtBottomForNodeStates(form);
  ASSERT_NE(bottom, nullptr);
  TGIS_LayerAbstract *lowest = dynamic_cast<TLayerItem *>(bottom->Data())->Layer();
  ASSERT_NE(lowest, layers[20]);

  RebuildLegendForNodeStates(form);
  EXPECT_EQ(LegendNodeAtTopForNodeStates(form), form.Legend->FindLayerNode(layers[20]));

  // Reversed, L20 is the lowest of the rows that were on screen: it comes to the top, not the row
  // that was lowest before.
  form.Legend->SetReverseOrder(true);
  EXPECT_EQ(form.TopCaptions().first(), QStringLiteral("L0"));
  EXPECT_EQ(LegendNodeAtTopForNodeStates(form), form.Legend->FindLayerNode(layers[20]));
  EXPECT_NE(LegendNodeAtTopForNodeStates(form), form.Legend->FindLayerNode(lowest));
}

// Without the node on screen before any more, the next recorded one decides.
TEST(LegendNodeStates, AGoneTopRowHandsTheScrollPositionToTheNextOne)
{
  LegendFixtureForm form;
  std::vector<TLegendFixtureLayer *> layers;
  ShowShortLegendForNodeStates(form, 30, layers);
  form.Legend->scrollToItem(form.Legend->FindLayerNode(layers[20]), QAbstractItemView::PositionAtTop);
  form.Viewer.Delete(QStringLiteral("L20"));
  RebuildLegendForNodeStates(form);
  EXPECT_EQ(LegendNodeAtTopForNodeStates(form), form.Legend->FindLayerNode(layers[19]));
}

// With several rows allowed, every selected row comes back in its order, the last one last.
TEST(LegendNodeStates, SeveralSelectedRowsComeBackInTheirOrder)
{
  LegendFixtureForm form;
  form.AllowSelectMultipleLayers();
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  TLegendFixtureLayer *b = form.Viewer.AddFixture(QStringLiteral("B"));
  TLegendFixtureLayer *c = form.Viewer.AddFixture(QStringLiteral("C"));
  RebuildLegendForNodeStates(form);
  form.Legend->SetGIS_Layer(c);
  form.Legend->SetGIS_Layer(a);
  form.Legend->SetGIS_Layer(b);
  RebuildLegendForNodeStates(form);
  ASSERT_EQ(form.Legend->SelectedLayerCount(), 3);
  EXPECT_EQ(form.Legend->GetSelectedLayer(0), c);
  EXPECT_EQ(form.Legend->GetSelectedLayer(1), a);
  EXPECT_EQ(form.Legend->GIS_Layer(), b);
  // Single selection keeps the last one only.
  TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
  options.AllowSelectMultipleLayers = false;
  form.Legend->SetOptionsGIS(options);
  RebuildLegendForNodeStates(form);
  EXPECT_EQ(form.Legend->SelectedLayerCount(), 1);
  EXPECT_EQ(form.Legend->GIS_Layer(), b);
}

// Two rows with the same caption under one layer: both records find the first of them.
TEST(LegendNodeStates, EqualCaptionsUnderOneLayerBothFindTheFirst)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  RebuildLegendForNodeStates(form);
  TvoxLegendNode *row = form.Legend->FindLayerNode(a);
  TvoxLegendNode *twins[2] = {};
  for (TvoxLegendNode *&twin : twins) {
    twin = form.Legend->AddChildKeepChecked(row);
    (new TGroupItem(twin))->SetItemCaption(QStringLiteral("Twin"));
  }
  TCollapsedFocusedSelectedNodeState keeper(form.Legend);
  form.Legend->SetNodeExpanded(twins[1], false);
  form.Legend->SetNodeExpanded(twins[0], false);
  keeper.SaveNodeStates();
  int twinRecords = 0;
  for (const TNodeState &state : keeper.CollapsedNodeStates())
    if (state.Caption == QStringLiteral("Twin")) {
      ++twinRecords;
      EXPECT_EQ(state.ItemType, litOther);
      EXPECT_EQ(keeper.FindNodeByNodeState(&state), twins[0]);
    }
  EXPECT_EQ(twinRecords, 2);
}

// A value-row record names its row by the section, render and chart numbers and the value kind
// besides its layer's serial and caption.
TEST(LegendNodeStates, ValueRowRecordsMatchOnlyWithTheSameNumbers)
{
  LegendFixtureForm form;
  auto *layer = static_cast<TGIS_LayerVector *>(form.Viewer.Add(std::make_unique<TGIS_LayerVector>()));
  layer->SetName(QStringLiteral("V"));
  layer->SetSupportedShapes(GisShapeSetOf(gisShapeTypePolygon));
  dynamic_cast<TGIS_ParamsSectionVector *>(layer->ParamsList()->GetItem(0))->Area()->SetShowLegend(true);
  RebuildLegendForNodeStates(form);
  const auto areaRow = [&form]() -> TvoxLegendNode * {
    for (TvoxLegendNode *node : form.Legend->ValueItemNodes())
      if (auto *item = dynamic_cast<TValueItem *>(node->Data()); item && item->LegendValueType() == lvtArea)
        return node;
    return nullptr;
  };
  TvoxLegendNode *valueRow = areaRow();
  ASSERT_NE(valueRow, nullptr);
  TCollapsedFocusedSelectedNodeState keeper(form.Legend);
  TNodeState state;
  state.ItemType = litValueItem;
  state.OldLayerSerial = int64_t(layer->Serial());
  state.Caption = valueRow->text(form.Legend->DisplayIndexOfBuiltInColumn(bicCaption));
  keeper.SaveNodeStateExIds(valueRow, state);
  EXPECT_EQ(state.LegendValueType, lvtArea);
  EXPECT_EQ(keeper.FindNodeByNodeState(&state), valueRow);
  struct TValueRowChange
  {
    const char *What;
    std::function<void(TNodeState &)> Change;
  };
  const TValueRowChange changes[] = {
      {"section", [](TNodeState &s) { s.ParamsIdx += 1; }},
      {"render", [](TNodeState &s) { s.Render += 1; }},
      {"chart", [](TNodeState &s) { s.Chart += 1; }},
      {"kind", [](TNodeState &s) { s.LegendValueType = lvtLine; }},
      {"caption", [](TNodeState &s) { s.Caption += QStringLiteral("x"); }},
      {"serial", [](TNodeState &s) { s.OldLayerSerial += 1; }},
  };
  for (const TValueRowChange &change : changes) {
    TNodeState other = state;
    change.Change(other);
    EXPECT_EQ(keeper.FindNodeByNodeState(&other), nullptr) << change.What;
  }
  // A collapsed value row comes back collapsed.
  form.Legend->SetNodeExpanded(valueRow, false);
  RebuildLegendForNodeStates(form);
  ASSERT_NE(areaRow(), nullptr);
  EXPECT_FALSE(areaRow()->isExpanded());
  EXPECT_TRUE(form.Legend->FindLayerNode(layer)->isExpanded());
}

// A hook that changes the viewer while a restore runs (here: when the focus goes) does not rebuild
// the tree under the restore: the legend's build guard skips it, in a rebuild and in a refresh of
// the rows after a zoom.
TEST(LegendNodeStates, ARebuildAskedForInsideARestoreIsSkipped)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  form.Viewer.AddFixture(QStringLiteral("B"));
  form.Viewer.SetZoom(1.0);
  form.Viewer.Painted();
  form.Legend->SetGIS_Layer(a);
  form.Legend->setCurrentItem(form.Legend->FindLayerNode(a), 0, QItemSelectionModel::NoUpdate);
  int nested = 0;
  int nestedRebuilds = 0;
  QObject::connect(form.Legend, &QTreeWidget::currentItemChanged, form.Legend, [&] {
    if (nested > 0)
      return;
    ++nested;
    const int before = form.Legend->RebuildCount();
    form.Viewer.AddFixture(QStringLiteral("C%1").arg(form.Viewer.Items().size()));
    form.Viewer.Painted();
    form.Legend->ActualizeControlLegend();
    nestedRebuilds += form.Legend->RebuildCount() - before;
    --nested;
  });
  a->Restyle();
  form.Viewer.Painted();
  form.Viewer.SetZoom(2.0);
  form.Viewer.Painted();
  EXPECT_EQ(nestedRebuilds, 0);
  EXPECT_EQ(form.Legend->GIS_Layer(), a);
  // The next paint catches up with the layers added meanwhile.
  QObject::disconnect(form.Legend, &QTreeWidget::currentItemChanged, form.Legend, nullptr);
  form.Viewer.Painted();
  EXPECT_EQ(form.Legend->topLevelItemCount(), int(form.Viewer.Items().size()));
}

// A rebuild that cannot bring the selected row back (its layer went) changes the selection: that is
// reported once, and the rebuilds after it report nothing.
TEST(LegendNodeStates, ARebuildThatLosesTheSelectedRowReportsItOnce)
{
  LegendFixtureForm form;
  form.Legend->SetImmediatelyActualizeSavedSelections(false);
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  TLegendFixtureLayer *b = form.Viewer.AddFixture(QStringLiteral("B"));
  form.Viewer.Painted();
  form.Legend->SetGIS_Layer(a);
  RunLegendQueuedSteps();
  int reports = 0;
  form.Legend->OnSelectionChanged = [&](QObject *) { ++reports; };
  form.Viewer.Delete(QStringLiteral("A"));
  form.Viewer.Painted();
  RunLegendQueuedSteps();
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(form.Legend->GIS_Layer(), nullptr);
  b->Restyle();
  form.Viewer.Painted();
  RunLegendQueuedSteps();
  EXPECT_EQ(reports, 1);
}
