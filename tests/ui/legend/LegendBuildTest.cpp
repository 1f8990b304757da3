/*
 * Checks how the legend's tree follows its viewer: which changes rebuild the rows, which only
 * refresh them, how the selection survives, and when a delayed map update is written. The tests
 * change layers or viewer settings, call Painted() to notify the legend, and compare captions, the
 * rebuild counter and the current layer. Rows exist only after a paint, so the order of change,
 * paint and check matters. Selection reports arrive through queued steps that have to be run
 * first, and the update timer reads a clock supplied by the test, so nothing waits for real time.
 */
#include "tests/ui/legend/LegendTestSupport.h"

#include "tests/app/RecordingEventLogSink.h"

#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "ui/legend/voxLegendItems.h"

namespace {

// One setting of the reverse option and the captions it should give, listed from the top row down.
struct OrderCase
{
  bool ReverseOrder;
  QStringList Expected;
};

class LegendOrder : public ::testing::TestWithParam<OrderCase>
{
};

} // namespace

// Layers are added as A, B, C and the last one added is drawn on top, so the normal order reads C,
// B, A.
TEST_P(LegendOrder, RowsFollowTheDrawingOrderTopmostFirstUnlessReversed)
{
  LegendFixtureForm form;
  for (const char *name : {"A", "B", "C"})
    form.Viewer.AddFixture(QString::fromLatin1(name));
  form.Legend->SetReverseOrder(GetParam().ReverseOrder);
  form.Viewer.Painted();
  EXPECT_EQ(form.TopCaptions(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Legend, LegendOrder,
                         ::testing::Values(OrderCase{false, {"C", "B", "A"}}, OrderCase{true, {"A", "B", "C"}}));

// A nonzero internal tag, here 7, hides a row just as HideFromLegend does, and ShowHiddenLayers
// brings back either kind.
TEST(Legend, HiddenAndInternalLayersHaveNoRowUnlessHiddenLayersAreShown)
{
  struct Case
  {
    bool HideFromLegend;
    int TagInternal;
    bool ShowHiddenLayers;
    bool Shown;
  };
  const Case cases[] = {
      {false, 0, false, true}, {true, 0, false, false}, {false, 7, false, false},
      {true, 0, true, true},   {false, 7, true, true},
  };
  for (const Case &c : cases) {
    LegendFixtureForm form;
    form.Viewer.AddFixture(QStringLiteral("plain"));
    TLegendFixtureLayer *marked = form.Viewer.AddFixture(QStringLiteral("marked"));
    marked->SetHideFromLegend(c.HideFromLegend);
    marked->SetTagInternal(c.TagInternal);
    TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
    options.ShowHiddenLayers = c.ShowHiddenLayers;
    form.Legend->SetOptionsGIS(options);
    form.Viewer.Painted();
    EXPECT_EQ(form.TopCaptions().contains(QStringLiteral("marked")), c.Shown)
        << c.HideFromLegend << " " << c.TagInternal << " " << c.ShowHiddenLayers;
    // The unmarked layer proves that the tree was filled, so a missing "marked" row cannot come
    // from an empty legend.
    EXPECT_TRUE(form.TopCaptions().contains(QStringLiteral("plain")));
  }
}

TEST(Legend, RowsShowTheLayersActiveStateAsCheckBoxes)
{
  LegendFixtureForm form;
  form.Viewer.AddFixture(QStringLiteral("on"));
  form.Viewer.AddFixture(QStringLiteral("off"))->SetActive(false);
  form.Viewer.Painted();
  ASSERT_EQ(form.Legend->topLevelItemCount(), 2);
  // "off" was added last and therefore sits in row 0, above "on".
  EXPECT_EQ(form.TopNode(0)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(form.TopNode(1)->checkState(0), Qt::Checked);
}

TEST(Legend, WithoutAnOpenProjectEveryPaintRebuildsAndClearsTheSelection)
{
  LegendFixtureForm form;
  form.Viewer.AddFixture(QStringLiteral("A"));
  form.Viewer.SetProjectOpen(false);
  form.Viewer.Painted();
  // Taken after the first paint, so that only the rebuild of the second one is counted.
  const int rebuilds = form.Legend->RebuildCount();
  ASSERT_EQ(form.Legend->topLevelItemCount(), 1);
  form.TopNode(0)->setSelected(true);
  form.Viewer.Painted();
  EXPECT_EQ(form.Legend->RebuildCount(), rebuilds + 1);
  // The rebuild replaced the selected row and, with no project open, did not select the layer
  // again.
  EXPECT_EQ(form.Legend->GIS_Layer(), nullptr);

  // Once the project is open, an unchanged viewer is left alone after the first refresh.
  form.Viewer.SetProjectOpen(true);
  form.Viewer.Painted();
  const int afterOpen = form.Legend->RebuildCount();
  form.Viewer.Painted();
  EXPECT_EQ(form.Legend->RebuildCount(), afterOpen);
}

TEST(Legend, ZoomingRefreshesTheRowsWhileRestylingOrSwitchingRebuilds)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  form.Viewer.AddFixture(QStringLiteral("B"));
  form.Viewer.SetZoom(1.0);
  form.Viewer.Painted();
  const int built = form.Legend->RebuildCount();
  // Kept to compare identity: a rebuilt row could carry the same text but would be another node.
  TvoxLegendNode *firstRow = form.TopNode(0);

  form.Viewer.SetZoom(2.0);
  form.Viewer.Painted();
  EXPECT_EQ(form.Legend->RebuildCount(), built) << "a zoom keeps the rows";
  EXPECT_EQ(form.TopNode(0), firstRow);
  // The refresh still takes over the viewer's new scale, although no row was replaced.
  EXPECT_DOUBLE_EQ(form.Legend->Scale(), form.Viewer.ScaleAsFloat());

  a->Restyle();
  form.Viewer.Painted();
  EXPECT_EQ(form.Legend->RebuildCount(), built + 1) << "a new style rebuilds";

  a->SetActive(false);
  form.Viewer.Painted();
  EXPECT_EQ(form.Legend->RebuildCount(), built + 2) << "switching a layer rebuilds";
  // A was added first, so its row is the second one, below B.
  EXPECT_EQ(form.TopNode(1)->checkState(0), Qt::Unchecked);
}

// The caption is updated in the existing row, so the counter stays the same while the text
// changes.
TEST(Legend, AChangedCaptionIsWrittenIntoItsRowWithoutARebuild)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  form.Viewer.Painted();
  const int built = form.Legend->RebuildCount();
  a->SetCaption(QStringLiteral("Rivers"));
  form.Viewer.Painted();
  EXPECT_EQ(form.Legend->RebuildCount(), built);
  EXPECT_EQ(form.TopCaptions(), QStringList{QStringLiteral("Rivers")});
}

TEST(Legend, SelectionFollowsWritesOfTheCurrentLayer)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  TLegendFixtureLayer *b = form.Viewer.AddFixture(QStringLiteral("B"));
  form.Viewer.Painted();

  form.Legend->SetGIS_Layer(a);
  EXPECT_EQ(form.Legend->GIS_Layer(), a);
  form.Legend->SetGIS_Layer(b);
  EXPECT_EQ(form.Legend->GIS_Layer(), b);
  EXPECT_EQ(form.Legend->SelectedLayerCount(), 1) << "single selection keeps one row";
  // Writing the current layer again must not toggle it off or add a second entry.
  form.Legend->SetGIS_Layer(b);
  EXPECT_EQ(form.Legend->SelectedLayerCount(), 1);

  // A layer without a row clears the selection.
  TLegendFixtureLayer outsider(QStringLiteral("outsider"));
  form.Legend->SetGIS_Layer(&outsider);
  EXPECT_EQ(form.Legend->GIS_Layer(), nullptr);
  EXPECT_EQ(form.Legend->SelectedLayerCount(), 0);

  form.Legend->SetGIS_Layer(a);
  EXPECT_EQ(form.Legend->GetSelectedLayer(0), a);
  // The count itself is one past the last valid index; it gives null, as does a negative index, so
  // callers need no range check.
  EXPECT_EQ(form.Legend->GetSelectedLayer(form.Legend->SelectedLayerCount()), nullptr);
  EXPECT_EQ(form.Legend->GetSelectedLayer(-1), nullptr);
}

// The writes A, B, A leave two selected layers in the order B, A: the repeated one moves and is
// not added twice. The last entry is the current layer.
TEST(Legend, MultipleSelectionMovesTheWrittenLayerToTheEnd)
{
  LegendFixtureForm form;
  form.AllowSelectMultipleLayers();
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  TLegendFixtureLayer *b = form.Viewer.AddFixture(QStringLiteral("B"));
  form.Viewer.Painted();
  form.Legend->SetGIS_Layer(a);
  form.Legend->SetGIS_Layer(b);
  form.Legend->SetGIS_Layer(a);
  EXPECT_EQ(form.Legend->SelectedLayerCount(), 2);
  EXPECT_EQ(form.Legend->GetSelectedLayer(1), a);
  EXPECT_EQ(form.Legend->GIS_Layer(), a);
}

TEST(Legend, WithoutLayerSelectionNothingCanBeSelected)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  TvoxTreeListOptionsGISValues options = form.Legend->OptionsGIS().Values();
  // Turning off layer selection also makes the legend answer that layer properties are disallowed,
  // as checked at the end.
  options.AllowSelectLayer = false;
  form.Legend->SetOptionsGIS(options);
  form.Viewer.Painted();
  form.Legend->SetGIS_Layer(a);
  EXPECT_EQ(form.Legend->GIS_Layer(), nullptr);
  EXPECT_FALSE(form.Legend->CanSelectNode(form.TopNode(0)));
  EXPECT_EQ(form.Legend->AllowToSetLayerProperties(), aslpDisallowed);
}

TEST(Legend, SelectionChangesAreReportedOncePerRealChange)
{
  LegendFixtureForm form;
  form.Legend->SetImmediatelyActualizeSavedSelections(false);
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  form.Viewer.AddFixture(QStringLiteral("B"));
  form.Viewer.Painted();
  // Runs what building the rows has queued before the handler is attached, so those steps cannot
  // count as reports.
  RunLegendQueuedSteps();
  int reports = 0;
  form.Legend->OnSelectionChanged = [&](QObject *) { ++reports; };
  form.Legend->SetGIS_Layer(a);
  // The report is sent from a queued step and not from within SetGIS_Layer, so the queue has to
  // run before counting.
  RunLegendQueuedSteps();
  EXPECT_EQ(reports, 1);
  // A rebuild that selects the same layer again reports nothing.
  a->Restyle();
  form.Viewer.Painted();
  RunLegendQueuedSteps();
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(form.Legend->GIS_Layer(), a);
}

TEST(Legend, ARemovedLayerLeavesNoRowAndNoCurrentLayer)
{
  LegendFixtureForm form;
  TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
  form.Viewer.AddFixture(QStringLiteral("B"));
  form.Viewer.Painted();
  form.Legend->SetGIS_Layer(a);
  // The viewer held this layer, so the pointer is not used again from here on.
  form.Viewer.Delete(QStringLiteral("A"));
  // Until the next paint the row stays, but it no longer reports its layer.
  EXPECT_EQ(form.Legend->GIS_Layer(), nullptr);
  form.Viewer.Painted();
  EXPECT_EQ(form.TopCaptions(), QStringList{QStringLiteral("B")});
  // The legend's own list of layer nodes has to shrink together with the visible rows.
  EXPECT_EQ(form.Legend->LayerItemNodes().size(), 1u);
}

TEST(Legend, TwoEditsAFewHundredMillisecondsApartGiveOneWriteAndOneUpdate)
{
  LegendFixtureForm form;
  form.Viewer.AddFixture(QStringLiteral("A"));
  int64_t now = 0;
  // The clock captures now by reference, so assigning to the variable moves the legend's time.
  form.Legend->SetTickSource([&] { return now; });

  form.Legend->ScheduleMapUpdate();
  now = 300;
  form.Legend->ScheduleMapUpdate();
  // Ticks every 500 ms from the first edit: too early at 500 and 1000 (700 ms after the last).
  for (const int64_t tick : {500, 1000}) {
    now = tick;
    form.Legend->MapUpdateTimerTick();
    EXPECT_EQ(form.Viewer.Updates, 0) << tick;
    EXPECT_TRUE(form.Legend->MapUpdateScheduled());
  }
  // Now 1200 ms have passed since the last edit at 300, which is past the required quiet second.
  now = 1500;
  form.Legend->MapUpdateTimerTick();
  EXPECT_EQ(form.Viewer.Updates, 1);
  EXPECT_FALSE(form.Legend->MapUpdateScheduled()) << "the timer stops after one update";
  // The delay after the last edit lies between the quiet second and that second plus one timer
  // interval of 500 ms; here it is 1200.
  EXPECT_GE(now - 300, 1000);
  EXPECT_LE(now - 300, 1500);
  now = 2000;
  form.Legend->MapUpdateTimerTick();
  EXPECT_EQ(form.Viewer.Updates, 1);
}

TEST(Legend, TheMapUpdateWritesTheProjectsViewerKeys)
{
  LegendFixtureForm form;
  form.Viewer.AddFixture(QStringLiteral("A"));
  form.Viewer.OpenEx(std::make_unique<TGIS_IniProject>(nullptr, QString()), QStringLiteral("written.dezed"));
  form.Viewer.AddFixture(QStringLiteral("B"));
  form.Viewer.SetZoom(3.0);
  int64_t now = 0;
  form.Legend->SetTickSource([&] { return now; });
  form.Legend->ScheduleMapUpdate();
  // With a single edit at 0, exactly 1000 ms have passed, so the limit itself already counts as
  // due.
  now = 1000;
  form.Legend->MapUpdateTimerTick();
  ASSERT_NE(form.Viewer.ProjectFile(), nullptr);
  // With no layer set, the read below goes to the project's own keys and not to those of a layer.
  form.Viewer.ProjectFile()->SetLayer(nullptr);
  // Zero is the default for a key that is not there, so any other value shows that the extent was
  // written.
  EXPECT_NE(form.Viewer.ProjectFile()->ReadFloat(QStringLiteral("VisibleExtent.XMax"), 0), 0.0);
}

TEST(Legend, ARequiresAnOwner)
{
  try {
    TvoxGISControlLegend legend(nullptr);
    FAIL() << "a legend without owner was made";
  } catch (const Exception &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Missing owner!"));
  }
}

// The legend outlives its viewer here: the inner block ends with a row, a current layer and a
// pending update, and the viewer's destruction has to clear them from the legend.
TEST(Legend, AReleasedViewerLeavesAnEmptyTreeAndAnIdleTimer)
{
  QObject owner;
  auto *legend = new TvoxGISControlLegend(&owner);
  legend->CreateWnd();
  {
    TLegendFixtureViewer viewer;
    viewer.SetProjectOpen(true);
    TLegendFixtureLayer *a = viewer.AddFixture(QStringLiteral("A"));
    legend->SetGIS_Viewer(&viewer);
    viewer.Painted();
    legend->SetGIS_Layer(a);
    legend->ScheduleMapUpdate();
    ASSERT_EQ(legend->topLevelItemCount(), 1);
  }
  EXPECT_EQ(legend->GIS_Viewer(), nullptr);
  EXPECT_EQ(legend->topLevelItemCount(), 0);
  EXPECT_EQ(legend->GIS_Layer(), nullptr);
  EXPECT_FALSE(legend->MapUpdateScheduled());
  // A late tick and a refresh must cope with the null viewer and add no rows.
  legend->MapUpdateTimerTick();
  legend->ActualizeFromViewer();
  EXPECT_EQ(legend->topLevelItemCount(), 0);
  delete legend;
}

TEST(Legend, BadLayersAndLargeViewersBuildWithoutFailing)
{
  RecordingEventLogSink &events = LegendEventLog();
  // The log sink is shared between tests, so entries left by earlier ones would make the check
  // below pass without cause.
  events.Entries.clear();
  LegendFixtureForm form;
  form.Viewer.AddFixture(QString());
  form.Viewer.AddFixture(QString(5000, QLatin1Char('x')));
  TLegendFixtureLayer *failing = form.Viewer.AddFixture(QStringLiteral("failing"));
  failing->FailCaption = true;
  failing->FailStyles = true;
  form.Viewer.Painted();
  EXPECT_EQ(form.Legend->topLevelItemCount(), 3);
  // The failing layer was added last, so its row is the top one; it exists although neither
  // caption nor styles could be read.
  EXPECT_EQ(form.TopNode(0)->text(0), QString()) << "the failing row has empty cells";
  EXPECT_FALSE(events.Entries.empty()) << "the failure is logged";

  for (int i = 0; i < 10000; ++i)
    form.Viewer.Add(std::make_unique<TLegendFixtureLayer>(QStringLiteral("L%1").arg(i)));
  // The failures are switched off before the second paint, which is about the number of rows only.
  failing->FailCaption = false;
  failing->FailStyles = false;
  form.Viewer.Painted();
  // The three layers from before plus 10000 new ones; the last added, L9999, comes first.
  EXPECT_EQ(form.Legend->topLevelItemCount(), 10003);
  EXPECT_EQ(form.TopCaptions().first(), QStringLiteral("L9999"));
}

// The handler runs in the middle of a rebuild and paints again, which must return without starting
// another one. Otherwise the handler would call itself without end or rows would appear twice.
TEST(Legend, NotificationsDuringARebuildDoNotRecurse)
{
  LegendFixtureForm form;
  form.Viewer.AddFixture(QStringLiteral("A"));
  // Starts at a value that no row count can have, so the check also proves that the handler ran.
  int nestedRows = -1;
  form.Legend->OnAfterAddLayer = [&](QObject *, TGIS_LayerAbstract *, QTreeWidgetItem *) {
    form.Viewer.Painted();
    nestedRows = form.Legend->topLevelItemCount();
  };
  form.Viewer.Painted();
  EXPECT_EQ(nestedRows, 1);
  EXPECT_EQ(form.Legend->topLevelItemCount(), 1);
}
