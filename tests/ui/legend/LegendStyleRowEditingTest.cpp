/*
 * Edits the legend's style rows as a user would, by writing a node's text or check state, and
 * checks what reaches the layer's sections. A test adds a vector layer, sets its styles and calls
 * Viewer.Painted(), which makes the legend build its rows; rows are looked up only after that. The
 * outcome is read on two sides: the section's own values, and the Reported list, which the form
 * fills from the legend's OnLayerParamsChanged.
 */
#include "tests/ui/legend/LegendValueRowsSupport.h"

#include "gis/core/GisColors.h"
#include "services/GisViewerHelper.h"

namespace {

// Counts the parameter changes the legend reports while a test edits style rows.
struct StyleRowEditForm : LegendFixtureForm
{
  StyleRowEditForm()
  {
    Legend->OnLayerParamsChanged = [this](QObject *, TGIS_LayerAbstract *layer) { Reported << layer; };
  }
  // Looks only under the first top-level row; at() throws for an index without a row, so a test
  // stops there instead of using a bad node.
  TvoxLegendNode *ValueRow(int AIndex) const { return LegendValueRowsOf(*this, 0).at(std::size_t(AIndex))->Node(); }
  // Node cells are addressed by display position, so a built-in column number must pass through
  // here before it reaches text(), setText() or setCheckState().
  int Column(int ABuiltIn) const { return Legend->DisplayIndexOfBuiltInColumn(ABuiltIn); }

  QList<TGIS_LayerAbstract *> Reported;
};

} // namespace

TEST(LegendStyleRowEditing, APlainRowsCaptionWritesTheSectionsLegendWhileARenderRowsChangesNothing)
{
  StyleRowEditForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  layer->Section().SetLegend(QStringLiteral("Countries"));
  layer->Section().Area()->SetShowLegend(true);
  form.Viewer.Painted();
  ASSERT_EQ(LegendValueRowsOf(form, 0).size(), 1u);
  TvoxLegendNode *plain = form.ValueRow(0);
  ASSERT_EQ(plain->text(form.Column(bicCaption)), QStringLiteral("Countries"));

  // Comes before the first real edit, while Reported is still empty, so that a report for
  // unchanged text can't hide among others.
  plain->setText(form.Column(bicCaption), QStringLiteral("Countries"));
  EXPECT_TRUE(form.Reported.isEmpty()) << "the same text reports nothing";
  plain->setText(form.Column(bicCaption), QStringLiteral("States"));
  EXPECT_EQ(layer->Section().Legend(), QStringLiteral("States"));
  EXPECT_EQ(form.Reported, QList<TGIS_LayerAbstract *>{layer});
  EXPECT_TRUE(form.Legend->MapUpdateScheduled());

  // Coloured by a render expression: each row's caption is the render's own legend entry.
  layer->Section().Area()->SetColor(GIS_RENDER_COLOR);
  layer->Section().Render()->SetExpression(QStringLiteral("1"));
  // A rendered area gives one row more than its ranges, so two ranges make the three rows checked
  // below.
  layer->Section().Render()->SetZones(2);
  form.Viewer.Painted();
  std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_TRUE(rows[0]->IsRender());
  const QString shown = rows[0]->ItemCaption();
  rows[0]->Node()->setText(form.Column(bicCaption), QStringLiteral("Anything"));
  EXPECT_EQ(layer->Section().Legend(), QStringLiteral("States"));
  EXPECT_EQ(rows[0]->Node()->text(form.Column(bicCaption)), shown) << "the row shows its own caption again";
  EXPECT_EQ(form.Reported.size(), 1);
}

TEST(LegendStyleRowEditing, AChartRowsCaptionReplacesOnlyItsPartOfTheChartLegend)
{
  StyleRowEditForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPointShapes);
  TGIS_ParamsSectionVector &section = layer->Section();
  section.Chart()->SetShowLegend(true);
  // Parts are numbered from 0 at the colons: Wheat is 2, Rye 3, the empty part 4 and Oats 5. The
  // render's chart string uses the same positions, so the row with Chart() == 3 is Rye.
  section.Chart()->SetLegend(QStringLiteral("min:max:Wheat:Rye::Oats"));
  section.Render()->SetChart(QStringLiteral("0:100:1:2::3"));
  form.Viewer.Painted();
  TValueItem *rye = nullptr;
  for (TValueItem *row : LegendValueRowsOf(form, 0))
    if (row->LegendValueType() == lvtChart && row->Chart() == 3)
      rye = row;
  ASSERT_NE(rye, nullptr);

  rye->Node()->setText(form.Column(bicCaption), QStringLiteral("Barley"));
  EXPECT_EQ(section.Chart()->Legend(), QStringLiteral("min:max:Wheat:Barley::Oats"));
  EXPECT_EQ(form.Reported, QList<TGIS_LayerAbstract *>{layer});
}

TEST(LegendStyleRowEditing, AValueRowsSwitchesWriteItsLookItsSectionAndItsLabels)
{
  StyleRowEditForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  TGIS_ParamsSectionVector &section = layer->Section();
  section.Labels()->SetVisible(true);
  section.Area()->SetShowLegend(true);
  form.Viewer.Painted();
  ASSERT_EQ(LegendValueRowsOf(form, 0).front()->LegendValueType(), lvtArea);
  TvoxLegendNode *row = form.ValueRow(0);
  // A second look is switched on as a witness: unticking the area's row must leave it on.
  section.Marker()->SetShowLegend(true);

  struct Case
  {
    int Column;
    std::function<bool()> Flag;
  };
  const Case cases[] = {
      {bicIncludeInLegend, [&] { return section.Area()->ShowLegend(); }},
      {bicSectionVisible, [&] { return section.Visible(); }},
      {bicLabelVisible, [&] { return section.Labels()->Visible(); }},
  };
  int reports = 0;
  for (const Case &c : cases) {
    ASSERT_TRUE(c.Flag()) << c.Column;
    row->setCheckState(form.Column(c.Column), Qt::Unchecked);
    EXPECT_FALSE(c.Flag()) << c.Column;
    // Each edit must report exactly once, so the count reads 1, 2 and 3 after the three cases.
    EXPECT_EQ(form.Reported.size(), ++reports) << c.Column;
  }
  EXPECT_TRUE(section.Marker()->ShowLegend()) << "only the row's own look";
}

TEST(LegendStyleRowEditing, TheLegendRowsSectionVisibleWritesEverySectionAndAlwaysReports)
{
  StyleRowEditForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  // The layer starts with one section, so two more make the three that the loops below walk.
  layer->ParamsList()->Add();
  layer->ParamsList()->Add();
  form.Viewer.Painted();
  TvoxLegendNode *legendRow = LegendGroupOf(form, 0)->Node();
  const int sectionVisible = form.Column(bicSectionVisible);
  ASSERT_EQ(legendRow->checkState(sectionVisible), Qt::Checked);

  legendRow->setCheckState(sectionVisible, Qt::Unchecked);
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(layer->Section(i).Visible()) << i;
  EXPECT_EQ(form.Reported, QList<TGIS_LayerAbstract *>{layer});
  legendRow->setCheckState(sectionVisible, Qt::Checked);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(layer->Section(i).Visible()) << i;
  EXPECT_EQ(form.Reported.size(), 2);

  // A cell left Null (mixed sections) writes nothing.
  layer->Section(1).SetVisible(false);
  // The direct SetVisible(false) above bypasses the legend, so the count must still be 2 after
  // this write.
  legendRow->setCheckState(sectionVisible, Qt::PartiallyChecked);
  EXPECT_TRUE(layer->Section(0).Visible());
  EXPECT_FALSE(layer->Section(1).Visible());
  EXPECT_EQ(form.Reported.size(), 2);
}

TEST(LegendStyleRowEditing, StyleRowsOfALayerThatLeftTheViewerWriteNothing)
{
  StyleRowEditForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  layer->Section().SetLegend(QStringLiteral("Countries"));
  layer->Section().Area()->SetShowLegend(true);
  form.Viewer.Painted();
  TvoxLegendNode *row = form.ValueRow(0);
  TvoxLegendNode *legendRow = LegendGroupOf(form, 0)->Node();
  // The returned pointer keeps the removed layer alive to the end of the test; without it the
  // checks on `layer` below would read a destroyed object. Both nodes are fetched beforehand,
  // while the layer still has its rows.
  std::unique_ptr<TGIS_LayerAbstract> gone = TGIS_ViewerHelper::voxRemoveLayer(form.Viewer, nullptr, layer);

  row->setText(form.Column(bicCaption), QStringLiteral("States"));
  row->setCheckState(form.Column(bicIncludeInLegend), Qt::Unchecked);
  legendRow->setCheckState(form.Column(bicSectionVisible), Qt::Unchecked);
  EXPECT_EQ(layer->Section().Legend(), QStringLiteral("Countries"));
  EXPECT_TRUE(layer->Section().Area()->ShowLegend());
  EXPECT_TRUE(layer->Section().Visible());
  EXPECT_TRUE(form.Reported.isEmpty());
}
