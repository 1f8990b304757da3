/*
 * Checks how the "Legend:" row's switch cells sum up the flags of a layer's sections and how an
 * edited cell is written back to them. To read, a test sets flags on the sections, has the legend
 * brought up to date, mostly through Viewer.Painted(), and compares the cells. To write, it sets
 * the check state of the row's node, calls the matching Actualize method and looks at the section
 * flags. A cell is 1 when the counted flags are all on, 0 when they are all off, and Null when
 * they are mixed or there is nothing to count.
 */
#include "tests/ui/legend/LegendValueRowsSupport.h"

namespace {

// Sets only the ShowLegend flags. Section and label visibility are separate flags that a test has
// to switch itself.
void SetEveryLegendLookOfGroupTest(TGIS_ParamsSectionVector &ASection, bool AOn)
{
  ASection.Marker()->SetShowLegend(AOn);
  ASection.Line()->SetShowLegend(AOn);
  ASection.Area()->SetShowLegend(AOn);
  ASection.Chart()->SetShowLegend(AOn);
  ASection.Labels()->SetShowLegend(AOn);
}

// The "Legend:" row's three switch cells: Include in legend, Section visible, Label visible.
std::vector<QVariant> GroupCellsOf(const LegendFixtureForm &AForm, int ARow)
{
  // The node is looked up at each call, so no test holds on to one across a repaint.
  TvoxLegendNode *node = AForm.TopItem(ARow)->LegendNode();
  return {LegendSwitchCell(AForm, node, bicIncludeInLegend), LegendSwitchCell(AForm, node, bicSectionVisible),
          LegendSwitchCell(AForm, node, bicLabelVisible)};
}

// Sets a "Legend:" row's cell as the reader would, then lets the group item write it back.
void EditGroupCell(const LegendFixtureForm &AForm, int ARow, int ABuiltInColumn, int AValue)
{
  TLegendGroupItem *group = LegendGroupOf(AForm, ARow);
  // The check state has to be set before the switch below, because the Actualize methods take the
  // new value from the cell. AValue gives only on or off; a Null cell has to be set by hand with
  // Qt::PartiallyChecked.
  group->Node()->setCheckState(AForm.Legend->DisplayIndexOfBuiltInColumn(ABuiltInColumn),
                               AValue ? Qt::Checked : Qt::Unchecked);
  switch (ABuiltInColumn) {
  case bicIncludeInLegend: group->ActualizeValueItemsIncludeInLegend(); break;
  case bicSectionVisible: group->ActualizeValueItemsSectionVisible(); break;
  case bicLabelVisible: group->ActualizeValueItemsLabelVisible(); break;
  default: break;
  }
}

} // namespace

TEST(LegendGroupItem, TheLegendRowSumsUpTheCountedFlags)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer =
      AddLegendVectorLayer(form, QStringLiteral("L"), LegendPointShapes | LegendArcShapes | LegendPolygonShapes);
  // A second section makes the cells sum up across sections as well as across the looks within
  // one.
  layer->ParamsList()->Add();
  for (int i = 0; i < 2; ++i)
    SetEveryLegendLookOfGroupTest(layer->Section(i), true);
  form.Viewer.Painted();
  EXPECT_EQ(GroupCellsOf(form, 0), (std::vector<QVariant>{1, 1, 1}));
  EXPECT_EQ(LegendGroupOf(form, 0)->ItemCaption(), QStringLiteral("Legend:"));

  // Include in legend gets one label flag off among flags that are on, and Label visible gets one
  // section off and one on, so both turn Null. No section's own visibility changes, so the middle
  // cell stays 1.
  layer->Section(1).Labels()->SetShowLegend(false);
  layer->Section(0).Labels()->SetVisible(false);
  form.Viewer.Painted();
  EXPECT_EQ(GroupCellsOf(form, 0), (std::vector<QVariant>{QVariant(), 1, QVariant()})) << "mixed flags show Null";

  for (int i = 0; i < 2; ++i) {
    SetEveryLegendLookOfGroupTest(layer->Section(i), false);
    layer->Section(i).SetVisible(false);
    layer->Section(i).Labels()->SetVisible(false);
  }
  form.Viewer.Painted();
  EXPECT_EQ(GroupCellsOf(form, 0), (std::vector<QVariant>{0, 0, 0}));
}

// "Both ways" means reading the cell and writing it: a flag that does not count in the sum must
// not be changed by an edit either.
TEST(LegendGroupItem, APolygonLayerIgnoresMarkerAndLineFlagsBothWays)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  TGIS_ParamsSectionVector &section = layer->Section();
  section.Area()->SetShowLegend(true);
  section.Labels()->SetShowLegend(true);
  // These three are set against the area and label flags, so counting any of them would turn the
  // expected 1 into Null.
  section.Marker()->SetShowLegend(false);
  section.Line()->SetShowLegend(false);
  section.Chart()->SetShowLegend(false);
  form.Viewer.Painted();
  EXPECT_EQ(GroupCellsOf(form, 0)[0], QVariant(1)) << "marker, line and an empty chart are not counted";

  // Marker and line are switched on before 0 is written, so finding them still on shows that the
  // write passed them by.
  section.Marker()->SetShowLegend(true);
  section.Line()->SetShowLegend(true);
  EditGroupCell(form, 0, bicIncludeInLegend, 0);
  EXPECT_FALSE(section.Area()->ShowLegend());
  EXPECT_FALSE(section.Labels()->ShowLegend());
  EXPECT_TRUE(section.Marker()->ShowLegend());
  EXPECT_TRUE(section.Line()->ShowLegend());

  // The chart flag has been off since the start of the test, so only the write of 1 can turn it
  // on. Painted() is not called in between.
  section.Render()->SetChart(QStringLiteral("0:100:1"));
  EditGroupCell(form, 0, bicIncludeInLegend, 1);
  EXPECT_TRUE(section.Chart()->ShowLegend()) << "a chart with values is counted";
}

TEST(LegendGroupItem, ALayerWithoutSectionsShowsNullInAllThreeCells)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  layer->WithoutSections = true;
  // Without styles the layer adds nothing to the legend's change sums: rebuild directly.
  form.Legend->ActualizeControlLegend();
  EXPECT_EQ(GroupCellsOf(form, 0), (std::vector<QVariant>{QVariant(), QVariant(), QVariant()}));
  EXPECT_TRUE(LegendValueRowsOf(form, 0).empty());
}

// All looks of the vector section are switched off first, so the single row and the Null cell must
// come from the plain TGIS_ParamsSection.
TEST(LegendGroupItem, ASectionOfAnotherKindIsAlwaysInTheLegend)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  SetEveryLegendLookOfGroupTest(layer->Section(), false);
  layer->ParamsList()->SetUp(std::make_unique<TGIS_ParamsSection>());
  form.Viewer.Painted();
  EXPECT_EQ(GroupCellsOf(form, 0)[0], QVariant()) << "never 0 with a section of another kind";
  const std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->LegendValueType(), lvtPixel);
  // The row's own cell is Null too, not 1, although the row is shown.
  EXPECT_EQ(LegendSwitchCell(form, rows[0]->Node(), bicIncludeInLegend), QVariant());
}

TEST(LegendGroupItem, SectionVisibleZeroHidesEverySectionAndReadsZeroAfterTheNextSummary)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  // Two more sections make three, which is why the loops below run to 3.
  layer->ParamsList()->Add();
  layer->ParamsList()->Add();
  form.Viewer.Painted();
  ASSERT_EQ(GroupCellsOf(form, 0)[1], QVariant(1));

  EditGroupCell(form, 0, bicSectionVisible, 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(layer->Section(i).Visible()) << i;
  // The flags were checked before this repaint, which shows that the edit itself wrote them. The 0
  // read afterwards is summed up anew from the sections.
  form.Viewer.Painted();
  EXPECT_EQ(GroupCellsOf(form, 0)[1], QVariant(0));

  EditGroupCell(form, 0, bicLabelVisible, 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(layer->Section(i).Labels()->Visible()) << i;

  // A Null cell writes nothing.
  TLegendGroupItem *group = LegendGroupOf(form, 0);
  // Section 0 is still hidden from the edit above, so it would become visible if the partial state
  // were taken as on.
  group->Node()->setCheckState(form.Legend->DisplayIndexOfBuiltInColumn(bicSectionVisible), Qt::PartiallyChecked);
  group->ActualizeValueItemsSectionVisible();
  EXPECT_FALSE(layer->Section(0).Visible());
}

// Permission alone decides the group's switches and the row's caption, while the row's switches
// also need quick edit. In the first case permission is given and quick edit is off, so the
// group's switches and the caption are enabled but the row's switches are not.
TEST(LegendGroupItem, CellKindsFollowThePermissionAndTheQuickEditSwitches)
{
  const struct
  {
    const char *Name;
    TAllowToSetLayerProperties Allow;
    // The callback's answer, which counts only under aslpPerLayerControlled. The first and last
    // cases set it against the Allow value to show that it is ignored there.
    bool Permitted;
    bool QuickEdit;
    TCellTypeEx Group;
    TCellTypeEx ValueSwitch;
    TCellTypeEx ValueCaption;
  } cases[] = {
      {"allowed", aslpAllowed, false, false, cteEnabledBoolean, cteDisabledBoolean, cteEnabledText},
      {"per layer, permitted", aslpPerLayerControlled, true, true, cteEnabledBoolean, cteEnabledBoolean,
       cteEnabledText},
      {"per layer, refused", aslpPerLayerControlled, false, true, cteDisabledBoolean, cteDisabledBoolean,
       cteDisabledText},
      {"quick edit off", aslpDisallowed, true, false, cteDisabledBoolean, cteDisabledBoolean, cteDisabledText},
  };
  for (const auto &c : cases) {
    LegendFixtureForm form;
    TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
    // Gives the layer the one value row that is asserted below.
    layer->Section().Area()->SetShowLegend(true);
    TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
    options.AllowToSetLayerProperties = c.Allow;
    options.QuickEditCaption = c.QuickEdit;
    options.QuickEditIncludeInLegend = c.QuickEdit;
    options.QuickEditSectionVisible = c.QuickEdit;
    options.QuickEditLabelVisible = c.QuickEdit;
    form.Legend->SetOptionsGIS(options);
    // Set before Painted(), so that the answer is in place when the legend is brought up to date.
    form.Legend->OnGetAllowToSetLayerPropertiesForLayer = [&](QObject *, TGIS_LayerAbstract *, bool &AValue, bool) {
      AValue = c.Permitted;
    };
    form.Viewer.Painted();
    TLegendGroupItem *group = LegendGroupOf(form, 0);
    const std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
    ASSERT_EQ(rows.size(), 1u) << c.Name;
    // The casts to the common base let one loop check the group and its row; only the expected
    // switch kind differs.
    for (const TLegendItem *item : {static_cast<TLegendItem *>(group), static_cast<TLegendItem *>(rows[0])}) {
      const bool isGroup = item == group;
      const TCellTypeEx switches = isGroup ? c.Group : c.ValueSwitch;
      EXPECT_EQ(item->GetIncludeInLegendCellTypeEx(), switches) << c.Name << (isGroup ? " group" : " row");
      EXPECT_EQ(item->GetSectionVisibleCellTypeEx(), switches) << c.Name << (isGroup ? " group" : " row");
      EXPECT_EQ(item->GetLabelVisibleCellTypeEx(), switches) << c.Name << (isGroup ? " group" : " row");
      EXPECT_EQ(item->GetNameCellTypeEx(), cteDisabledEmpty);
      EXPECT_EQ(item->GetAllowToSetLayerPropertiesPerLayerCellTypeEx(), cteDisabledEmpty);
    }
    // Captions are checked outside the loop because they differ in kind: the row's is a text cell
    // that follows the permission, the group's is an empty disabled cell in all cases.
    EXPECT_EQ(rows[0]->GetCaptionCellTypeEx(), c.ValueCaption) << c.Name;
    EXPECT_EQ(group->GetCaptionCellTypeEx(), cteDisabledEmpty);
  }
}
