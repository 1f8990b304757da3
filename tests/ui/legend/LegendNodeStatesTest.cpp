#include "tests/ui/legend/LegendTestSupport.h"

#include "ui/legend/voxLegendGroupItem.h"
#include "ui/legend/voxLegendNodeStates.h"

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
