/*
 * Checks how the legend turns the style sections of a vector layer into value rows: which looks
 * give a row, how many and in what order, what captions and samples they carry, and when they
 * hide. Most tests set up a section, call Viewer.Painted() to make the legend take notice, and
 * read the rows back with LegendValueRowsOf. New legend options act at once, without a paint. Rows
 * belong to the legend and can be replaced by a rebuild, so tests fetch them again after a paint
 * or an option change. The last tests cover the limits: huge range counts, samples that fail to
 * draw, and styles that change while rows are being made.
 */
#include "tests/ui/legend/LegendValueRowsSupport.h"

#include "gis/core/GisColors.h"
#include "gis/render/GisSymbols.h"
#include "gis/core/GisTypesUI.h"
#include "gis/core/GisMetafile.h"
#include "gis/viewer/GisViewerWMF.h"

#include <QPicture>

namespace {

// A look made RENDER-driven one way or another, on a layer of the shapes it is drawn for.
struct RenderedLookCase
{
  const char *Name;
  TGIS_ShapeSet Shapes;
  // A plain function pointer, so the lambdas in the case table can't capture anything and must do
  // all their work on the section they are given.
  void (*MakeRendered)(TGIS_ParamsSectionVector &);
  // The Render() index of each row, top first: negative for the Ex ranges, positive for the main
  // ranges, 0 for a row that stands for no range.
  std::vector<int32_t> ExpectedRenders;
};

// A symbol that can't be drawn.
class TLegendFailingSymbol : public TGIS_SymbolAbstract
{
public:
  TLegendFailingSymbol() : TGIS_SymbolAbstract(QStringLiteral("failing")) {}
  // Measuring succeeds with an ordinary size, so the failure comes only when Prepare() is called
  // to draw the symbol.
  int MeasureWidth() override { return 10; }
  int MeasureHeight() override { return 10; }
  void Prepare(IGIS_SymbolViewer *, int, TColor, TColor, double, int, TGIS_LabelPosition, bool, TGIS_GDI *) override
  {
    throw Exception(QStringLiteral("symbol unavailable"));
  }
};

// Switches on all five looks, so that a look without a row is missing because of the layer's
// shapes or its own settings, not its legend switch.
void ShowEveryLookForValueRows(TGIS_ParamsSectionVector &ASection)
{
  ASection.Marker()->SetShowLegend(true);
  ASection.Line()->SetShowLegend(true);
  ASection.Area()->SetShowLegend(true);
  ASection.Chart()->SetShowLegend(true);
  ASection.Labels()->SetShowLegend(true);
}

void RenderRangesForValueRows(TGIS_ParamsSectionVector &ASection, int32_t AZones, int32_t AZonesEx)
{
  // Any text will do as long as it isn't empty: a rendered look without an expression gets one
  // plain row, however many ranges are set.
  ASection.Render()->SetExpression(QStringLiteral("1"));
  ASection.Render()->SetMinVal(0);
  ASection.Render()->SetMaxVal(30);
  ASection.Render()->SetZones(AZones);
  ASection.Render()->SetMinValEx(0);
  ASection.Render()->SetMaxValEx(20);
  ASection.Render()->SetZonesEx(AZonesEx);
}

} // namespace

TEST(LegendValueRows, AFixedMarkerGivesOneRowCaptionedWithTheLegendText)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("towns"), LegendPointShapes);
  layer->Section().Marker()->SetShowLegend(true);
  layer->Section().SetLegend(QStringLiteral("Towns"));
  form.Viewer.Painted();

  const std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->LegendValueType(), lvtMarker);
  EXPECT_EQ(rows[0]->ItemCaption(), QStringLiteral("Towns"));
  EXPECT_FALSE(rows[0]->IsRender());
  EXPECT_FALSE(rows[0]->IsChart());
  EXPECT_FALSE(rows[0]->Node()->isHidden());
  EXPECT_FALSE(form.TopItem(0)->LegendNode()->isHidden()) << "the \"Legend:\" row shows once it has rows";
  EXPECT_EQ(form.Legend->ValueItemNodes().size(), 1u);
  EXPECT_EQ(LegendSwitchCell(form, rows[0]->Node(), bicIncludeInLegend), QVariant(1));
  EXPECT_EQ(LegendSwitchCell(form, rows[0]->Node(), bicSectionVisible), QVariant(1));
  EXPECT_FALSE(form.Legend->CanSelectNode(rows[0]->Node())) << "value rows are never selected";
}

// With three main and two Ex ranges, a marker or line gives -1, -2, 1, 2, 3. The area looks give a
// fourth main row, and a section with nothing rendered gives the single index 0, although its
// ranges are set.
TEST(LegendValueRows, RenderedLooksGiveOneRowPerRangeExRangesFirst)
{
  const RenderedLookCase cases[] = {
      {"marker colour", LegendPointShapes, [](TGIS_ParamsSectionVector &s) { s.Marker()->SetColor(GIS_RENDER_COLOR); },
       {-1, -2, 1, 2, 3}},
      {"marker size", LegendPointShapes, [](TGIS_ParamsSectionVector &s) { s.Marker()->SetSize(GIS_RENDER_SIZE); },
       {-1, -2, 1, 2, 3}},
      {"line width", LegendArcShapes, [](TGIS_ParamsSectionVector &s) { s.Line()->SetWidth(GIS_RENDER_SIZE); },
       {-1, -2, 1, 2, 3}},
      {"area colour answers one range more", LegendPolygonShapes,
       [](TGIS_ParamsSectionVector &s) { s.Area()->SetColor(GIS_RENDER_COLOR); }, {-1, -2, 1, 2, 3, 4}},
      {"area outline colour", LegendPolygonShapes,
       [](TGIS_ParamsSectionVector &s) { s.Area()->SetOutlineColor(GIS_RENDER_COLOR); }, {-1, -2, 1, 2, 3, 4}},
      {"nothing rendered", LegendPolygonShapes, [](TGIS_ParamsSectionVector &) {}, {0}},
  };
  for (const RenderedLookCase &c : cases) {
    // A new form for each case keeps one case's rendered look from leaking into the next.
    LegendFixtureForm form;
    TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), c.Shapes);
    ShowEveryLookForValueRows(layer->Section());
    RenderRangesForValueRows(layer->Section(), 3, 2);
    c.MakeRendered(layer->Section());
    form.Viewer.Painted();
    const std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
    EXPECT_EQ(LegendRenderIndexesOf(rows), c.ExpectedRenders) << c.Name;
    for (TValueItem *row : rows)
      EXPECT_EQ(row->IsRender(), row->Render() != 0) << c.Name;
  }
}

TEST(LegendValueRows, ARenderedLookWithoutExpressionOrRangesGivesOneRow)
{
  const struct
  {
    const char *Name;
    QString Expression;
    // Each case takes away one of the two things that ranges need, the expression or the zone
    // count, and keeps the other, so either one alone must be enough to fall back to one row.
    int32_t Zones;
  } cases[] = {{"empty expression", QString(), 3}, {"no ranges", QStringLiteral("1"), 0}};
  for (const auto &c : cases) {
    LegendFixtureForm form;
    TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPointShapes);
    layer->Section().Marker()->SetShowLegend(true);
    layer->Section().Marker()->SetColor(GIS_RENDER_COLOR);
    layer->Section().Render()->SetExpression(c.Expression);
    layer->Section().Render()->SetZones(c.Zones);
    form.Viewer.Painted();
    EXPECT_EQ(LegendRenderIndexesOf(LegendValueRowsOf(form, 0)), std::vector<int32_t>{0}) << c.Name;
  }
}

TEST(LegendValueRows, LooksFollowTheLayersShapesAndTheLegendSwitches)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  TGIS_ParamsSectionVector &section = layer->Section();
  ShowEveryLookForValueRows(section);
  form.Viewer.Painted();
  ASSERT_EQ(LegendValueRowsOf(form, 0).size(), 1u) << "labels without field and value give no row";
  EXPECT_EQ(LegendValueRowsOf(form, 0)[0]->LegendValueType(), lvtArea) << "polygons show no marker or line";

  // A field gives the labels something to show, which earns them a row after the area's.
  section.Labels()->SetField(QStringLiteral("NAME"));
  form.Viewer.Painted();
  std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]->LegendValueType(), lvtLabel);

  section.Labels()->SetVisible(false);
  form.Viewer.Painted();
  EXPECT_EQ(LegendValueRowsOf(form, 0).size(), 1u) << "hidden labels are left out";
  // This is a copy that the later steps keep adding to, so ShowHiddenLabels stays on to the end.
  // The two rows expected once ShowHiddenLegendItems is set depend on both, because the labels are
  // invisible as well as switched off in the legend.
  TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
  options.ShowHiddenLabels = true;
  form.Legend->SetOptionsGIS(options);
  EXPECT_EQ(LegendValueRowsOf(form, 0).size(), 2u);

  section.Area()->SetShowLegend(false);
  section.Labels()->SetShowLegend(false);
  form.Viewer.Painted();
  EXPECT_TRUE(LegendValueRowsOf(form, 0).empty());
  EXPECT_TRUE(form.TopItem(0)->LegendNode()->isHidden());
  options.ShowHiddenLegendItems = true;
  form.Legend->SetOptionsGIS(options);
  EXPECT_EQ(LegendValueRowsOf(form, 0).size(), 2u) << "hidden legend items are listed on request";

  // The whole section is now hidden, which outweighs the options already set: both rows go until
  // ShowHiddenSections is set too.
  section.SetVisible(false);
  form.Viewer.Painted();
  EXPECT_TRUE(LegendValueRowsOf(form, 0).empty()) << "an invisible section is left out";
  options.ShowHiddenSections = true;
  form.Legend->SetOptionsGIS(options);
  rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(LegendSwitchCell(form, rows[0]->Node(), bicSectionVisible), QVariant(0));
  EXPECT_EQ(LegendSwitchCell(form, rows[0]->Node(), bicIncludeInLegend), QVariant(0));
}

TEST(LegendValueRows, ChartValuesGiveOneRowPerPresentPositionAndTheirSamplesShowThatValueAlone)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPointShapes);
  TGIS_ParamsSectionVector &section = layer->Section();
  section.Chart()->SetShowLegend(true);
  section.Chart()->SetLegend(QStringLiteral("min:max:Wheat:Rye::Oats"));
  // Split at the colons, positions 2, 3 and 5 hold the values 1, 2 and 3, while position 4 is
  // empty and gets no row. Captions come from the same positions of the legend text, so the third
  // row is number 5, Oats.
  section.Render()->SetChart(QStringLiteral("0:100:1:2::3"));
  form.Viewer.Painted();

  const std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 3u);
  const struct
  {
    int32_t Chart;
    QString Caption;
  } expected[] = {{2, QStringLiteral("Wheat")}, {3, QStringLiteral("Rye")}, {5, QStringLiteral("Oats")}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->LegendValueType(), lvtChart);
    EXPECT_EQ(rows[i]->Chart(), expected[i].Chart);
    EXPECT_EQ(rows[i]->ItemCaption(), expected[i].Caption);
  }

  for (const bool pie : {false, true}) {
    // Only the style changes and no paint follows, so rows[1] is still the Rye row when it makes
    // its sample.
    section.Chart()->SetStyle(pie ? gisChartStylePie : gisChartStyleBar);
    TValueItem *row = rows[1];
    row->PrepareSampleViewer();
    // The sample layer is the first item of the legend's own ViewerWMF, so it is taken after
    // PrepareSampleViewer() has readied that viewer for this row.
    auto *sampleLayer = static_cast<TGIS_LayerVector *>(form.Legend->ViewerWMF()->Items()[0].get());
    row->ApplyVectorSampleParams(*sampleLayer);
    // The value 2 stands at position 3, the row's own, and the other values are left empty. A pie
    // has an extra 1 in the last position, which a bar chart lacks.
    EXPECT_EQ(sampleLayer->Params()->Render()->Chart(),
              pie ? QStringLiteral(":::2:::::::1") : QStringLiteral(":::2:::::::"));
    EXPECT_EQ(sampleLayer->Params()->Marker()->Size(), 0) << "the chart alone is drawn";
  }
}

TEST(LegendValueRows, ARenderDrivenChartGetsRowsPerRangeBeforeItsValueRows)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPointShapes);
  TGIS_ParamsSectionVector &section = layer->Section();
  section.Chart()->SetShowLegend(true);
  section.Chart()->SetSize(GIS_RENDER_SIZE);
  // There is one value, at position 2. With two main ranges and one Ex range the rows are -1, 1, 2
  // and then the value's own row with index 0, all four naming chart position 2.
  section.Render()->SetChart(QStringLiteral("0:100:1"));
  RenderRangesForValueRows(section, 2, 1);
  form.Viewer.Painted();
  const std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(LegendRenderIndexesOf(rows), (std::vector<int32_t>{-1, 1, 2, 0}));
  for (TValueItem *row : rows)
    EXPECT_EQ(row->Chart(), 2);
}

TEST(LegendValueRows, ALabelSampleShowsTheLetterTWithoutOtherLooks)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  TGIS_ParamsSectionVector &section = layer->Section();
  section.Labels()->SetShowLegend(true);
  section.Labels()->SetValue(QStringLiteral("Name"));
  section.Labels()->SetAlignment(gisLabelAlignmentFollow);
  // This and the following settings are deliberately unlike what a sample needs, so that the
  // checks below prove they were overridden and not just left at a default.
  section.Line()->SetWidth(5);
  section.Marker()->SetSize(300);
  // A condition that is never true: if it were carried over to the sample, no shape would match
  // and nothing would be drawn.
  section.SetQuery(QStringLiteral("1=0"));
  section.SetMaxZoom(5);
  form.Viewer.Painted();
  const std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0]->LegendValueType(), lvtLabel);

  rows[0]->PrepareSampleViewer();
  auto *sampleLayer = static_cast<TGIS_LayerVector *>(form.Legend->ViewerWMF()->Items()[0].get());
  rows[0]->ApplyVectorSampleParams(*sampleLayer);
  TGIS_ParamsSectionVector &sample = *sampleLayer->Params();
  EXPECT_EQ(sample.Labels()->Value(), QStringLiteral("T"));
  EXPECT_EQ(sample.Labels()->Field(), QString());
  EXPECT_TRUE(sample.Labels()->Visible());
  EXPECT_EQ(sample.Labels()->Alignment(), gisLabelAlignmentSingle);
  EXPECT_EQ(sample.Labels()->Position(), TGIS_LabelPositions(gisLabelPositionMiddleCenter));
  const int32_t sizes[] = {sample.Line()->Width(),    sample.Line()->OutlineWidth(),   sample.Area()->OutlineWidth(),
                           sample.Marker()->Size(),   sample.Marker()->OutlineWidth(), sample.Chart()->Size(),
                           sample.Labels()->OutlineWidth()};
  for (const int32_t size : sizes)
    EXPECT_EQ(size, 0);
  EXPECT_EQ(sample.Area()->Pattern(), bsClear);
  EXPECT_EQ(sample.Query(), QString()) << "a sample is drawn whatever the section's query";
  EXPECT_EQ(sample.MaxZoom(), GIS_PARAMS_MAX_RANGE);
}

TEST(LegendValueRows, ChartLegendPartsAreReadAndReplacedByPosition)
{
  TGIS_ParamsSectionVector section;
  section.Chart()->SetLegend(QStringLiteral("A:B:C"));
  const struct
  {
    int32_t Index;
    // Reading past the end gives the last part, so index 7 of three parts answers C, but index 0
    // always reads as empty.
    QString Part;
  } reads[] = {{0, QString()}, {1, QStringLiteral("B")}, {2, QStringLiteral("C")}, {7, QStringLiteral("C")}};
  for (const auto &read : reads)
    EXPECT_EQ(GetChartLegendPart(&section, read.Index), read.Part) << read.Index;
  EXPECT_EQ(GetChartLegendPart(nullptr, 1), QString());

  const struct
  {
    QString Before;
    int32_t Index;
    // Writing is stricter than reading: index 5 of three parts changes nothing instead of touching
    // the last one, and index 0 is ignored. An empty part can be filled, so "::C" at 1 becomes
    // ":X:C".
    QString After;
  } writes[] = {
      {QStringLiteral("A:B:C"), 1, QStringLiteral("A:X:C")}, {QStringLiteral("A:B:C"), 2, QStringLiteral("A:B:X")},
      {QStringLiteral("A:B:C"), 5, QStringLiteral("A:B:C")}, {QStringLiteral("A:B:C"), 0, QStringLiteral("A:B:C")},
      {QStringLiteral("::C"), 1, QStringLiteral(":X:C")},
  };
  for (const auto &write : writes) {
    section.Chart()->SetLegend(write.Before);
    SetChartLegendPart(&section, write.Index, QStringLiteral("X"));
    EXPECT_EQ(section.Chart()->Legend(), write.After) << write.Before.toStdString() << " at " << write.Index;
  }
  // Has no result to check; the test passes this point if the call returns without harm for a null
  // section.
  SetChartLegendPart(nullptr, 1, QStringLiteral("X"));
  TGIS_ParamsSection plain;
  EXPECT_EQ(GetChartLegendPart(&plain, 1), QString()) << "a section that is not a vector one has no chart";
}

TEST(LegendValueRows, RowsOutsideTheSectionsZoomRangeHideUntilZoomedBack)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  layer->Section().Area()->SetShowLegend(true);
  // The full extent comes first, so that the zoom read next is a known base: the section's limit
  // is twice that zoom, and the test then goes to four times it to be outside and back to one to
  // be inside.
  form.Viewer.FullExtent();
  const double fullZoom = form.Viewer.ZoomEx();
  layer->Section().SetMaxZoom(fullZoom * 2);
  form.Viewer.SetZoomEx(fullZoom * 4);
  form.Viewer.Painted();
  std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0]->Node()->isHidden()) << "zoomed in beyond the section's range";
  // Taken after the first paint, so that only the work caused by zooming back is compared.
  const int rebuilds = form.Legend->RebuildCount();

  form.Viewer.SetZoomEx(fullZoom);
  form.Viewer.Painted();
  EXPECT_EQ(form.Legend->RebuildCount(), rebuilds) << "a zoom refreshes the rows in place";
  rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0]->Node()->isHidden());

  form.Viewer.SetZoomEx(fullZoom * 4);
  form.Viewer.Painted();
  EXPECT_TRUE(LegendValueRowsOf(form, 0)[0]->Node()->isHidden());
}

TEST(LegendValueRows, RowsOutsideTheScaleRangeAreHidden)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  layer->Section().Area()->SetShowLegend(true);
  // A lower limit far above the scale the fixture viewer has, so the row is still made but its
  // node is hidden.
  layer->Section().SetMinScale(1e300);
  form.Viewer.Painted();
  ASSERT_EQ(LegendValueRowsOf(form, 0).size(), 1u);
  EXPECT_TRUE(LegendValueRowsOf(form, 0)[0]->Node()->isHidden());
}

TEST(LegendValueRows, AHugeRangeCountStopsAtOneThousandRowsALookWithALogLine)
{
  // Declared before the form, so recording starts before the legend exists and ends after it is
  // gone.
  LegendRecordedEventLog events;
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  TGIS_ParamsSectionVector &section = layer->Section();
  section.Area()->SetShowLegend(true);
  section.Area()->SetColor(GIS_RENDER_COLOR);
  // A rendered area gives one row more than its ranges, so 100000 ranges ask for 100001 rows, the
  // total that the log line names beside the 1000 made.
  RenderRangesForValueRows(section, 100000, 0);
  form.Viewer.Painted();
  EXPECT_EQ(LegendValueRowsOf(form, 0).size(), 1000u);
  ASSERT_FALSE(events->Entries.empty());
  for (const TEventLogEntry &entry : events->Entries)
    EXPECT_TRUE(entry.Message.contains(QStringLiteral("1000 of 100001"))) << entry.Message.toStdString();
}

TEST(LegendValueRows, ASampleThatCannotBeDrawnLeavesAnEmptySampleAndIsLoggedOncePerLayer)
{
  LegendRecordedEventLog events;
  // The section is given only the symbol's address, so the symbol is declared before the form and,
  // being destroyed in reverse order, outlives the layer that refers to it.
  TLegendFailingSymbol symbol;
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  TGIS_ParamsSectionVector &section = layer->Section();
  section.Area()->SetShowLegend(true);
  section.Area()->SetSymbol(&symbol);
  // A second section brings a second row, without which one entry per layer couldn't be told from
  // one per row.
  layer->ParamsList()->Add();
  // Drops whatever was logged during the setup, so the counts below cover only the drawing of
  // samples.
  events->Entries.clear();

  EXPECT_NO_THROW(form.Viewer.Painted());
  const std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 2u) << "the rows are made all the same";
  for (TValueItem *row : rows) {
    ASSERT_NE(row->GISMetafile(), nullptr);
    // A failed sample may have no picture at all or a null one; both count as empty, but the
    // holder itself must exist.
    EXPECT_TRUE(row->GISMetafile()->Metafile() == nullptr || row->GISMetafile()->Metafile()->isNull());
  }
  EXPECT_EQ(events->Entries.size(), 1u) << "once for the layer, not once a row";
  form.Legend->ActualizeControlLegend();
  EXPECT_EQ(events->Entries.size(), 1u) << "and not again at the next rebuild";
}

TEST(LegendValueRows, StylesChangedWhileTheRowsAreMadeLeaveNoRowOnAGoneSection)
{
  LegendFixtureForm form;
  TLegendVectorFixtureLayer *layer = AddLegendVectorLayer(form, QStringLiteral("L"), LegendPolygonShapes);
  layer->Section().Area()->SetShowLegend(true);
  layer->ParamsList()->Add();
  layer->Section(1).SetLegend(QStringLiteral("second"));
  ASSERT_EQ(layer->ParamsList()->Count(), 2);
  bool changed = false;
  form.Legend->OnAfterAddNode = [&](QObject *, QTreeWidgetItem *ANode) {
    auto *node = static_cast<TvoxLegendNode *>(ANode);
    // The handler runs for other nodes too, so it waits for the first value row. The flag is set
    // before the styles are cleared, so the change happens only once.
    if (!changed && dynamic_cast<TValueItem *>(node->Data())) {
      changed = true;
      // Pulls the sections away while the legend is still walking them. The test relies on one
      // section remaining after Clear(): the surviving row must still find one, and the later
      // Add() must bring the count to two for Exchange(0, 1).
      layer->ParamsList()->Clear();
    }
  };
  EXPECT_NO_THROW(form.Viewer.Painted());
  EXPECT_TRUE(changed);
  std::vector<TValueItem *> rows = LegendValueRowsOf(form, 0);
  ASSERT_EQ(rows.size(), 1u) << "the second section was gone before its row was made";
  EXPECT_NE(rows[0]->ParamsSection(), nullptr);

  form.Legend->OnAfterAddNode = nullptr;
  layer->ParamsList()->Add();
  // No paint has followed the Add(), so these are still the rows of the earlier build and the
  // first one belongs to the section at index 0.
  rows = LegendValueRowsOf(form, 0);
  // Puts the added section in the first place. The old row must then answer null instead of
  // passing off the newcomer as its own, until a paint makes new rows.
  layer->ParamsList()->Exchange(0, 1);
  EXPECT_EQ(rows[0]->ParamsSection(), nullptr) << "the row's section moved away";
  EXPECT_EQ(rows[0]->GetIncludeInLegendCellTypeEx(), cteDisabledEmpty);
  form.Viewer.Painted();
  EXPECT_EQ(LegendValueRowsOf(form, 0).size(), 2u) << "the next paint rebuilds the rows";
}
