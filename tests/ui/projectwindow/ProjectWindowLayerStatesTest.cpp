#include "tests/ui/projectwindow/LayerUpkeepTestSupport.h"

#include "gis/viewer/GisViewer.h"

#include <QTreeWidget>

// A layer switched on or off in the legend of the sample's world map or of its views, followed
// through chapter switches: each map and view keeps the states it showed when the reader first
// chose it, switching on and switching off alike.

namespace {

// One step of the reader: choose a chapter (a map or view), maybe tick or untick the countries,
// then see whether the countries are shown.
struct TLayerStateStep
{
  const char *Chapter;
  enum { Leave, Untick, Tick } Change;
  bool Shown;
};

struct TLayerStateCase
{
  const char *Name;
  std::vector<TLayerStateStep> Steps;
};

const TLayerStateCase LayerStateCases[] = {
    // The view first chosen after the map's untick shows it unticked and keeps that.
    {"untick on the map, visit the view, tick on the map, visit the view",
     {{"World", TLayerStateStep::Untick, false},
      {"Europe", TLayerStateStep::Leave, false},
      {"World", TLayerStateStep::Tick, true},
      {"Europe", TLayerStateStep::Leave, false}}},
    // The view first chosen while the map showed the countries keeps them shown.
    {"visit the view, untick on the map, visit the view, tick on the map, visit the view",
     {{"Europe", TLayerStateStep::Leave, true},
      {"World", TLayerStateStep::Untick, false},
      {"Europe", TLayerStateStep::Leave, true},
      {"World", TLayerStateStep::Tick, true},
      {"Europe", TLayerStateStep::Leave, true}}},
    // The same from the view's side: the map keeps its own states.
    {"untick in the view, visit the map, tick in the view, visit the map",
     {{"Europe", TLayerStateStep::Untick, false},
      {"World", TLayerStateStep::Leave, true},
      {"Europe", TLayerStateStep::Leave, false},
      {"Europe", TLayerStateStep::Tick, true},
      {"World", TLayerStateStep::Leave, true},
      {"Europe", TLayerStateStep::Leave, true}}},
    {"untick on the map, tick in the view, untick in the view, visit the map",
     {{"World", TLayerStateStep::Untick, false},
      {"Europe", TLayerStateStep::Tick, true},
      {"World", TLayerStateStep::Leave, false},
      {"Europe", TLayerStateStep::Untick, false},
      {"World", TLayerStateStep::Tick, true},
      {"Europe", TLayerStateStep::Leave, false}}},
    // Through another map: the states come back from the document.
    {"untick in the view, go to another map, come back to the view and to the map",
     {{"Europe", TLayerStateStep::Untick, false},
      {"Earth", TLayerStateStep::Leave, false},
      {"Europe", TLayerStateStep::Leave, false},
      {"World", TLayerStateStep::Leave, true}}},
};

TGIS_LayerAbstract *Countries(const TvoxProjectSettingsForm &AProject)
{
  return AProject.gvwMap->Get(QStringLiteral("countries"));
}

} // namespace

class ProjectWindowLayerStates : public LayerUpkeepTest
{
};

TEST_F(ProjectWindowLayerStates, OnAndOffFollowOneRuleThroughChapterSwitches)
{
  for (const TLayerStateCase &c : LayerStateCases) {
    SCOPED_TRACE(c.Name);
    TvoxProjectSettingsForm *project = OpenSample();
    ASSERT_TRUE(project);
    int number = 0;
    for (const TLayerStateStep &step : c.Steps) {
      SCOPED_TRACE(testing::Message() << "step " << ++number << " " << step.Chapter);
      project->SetTemporaryClientSettingsActiveMapOrViewName(QString::fromUtf8(step.Chapter));
      Repaint(*project);
      TGIS_LayerAbstract *countries = Countries(*project);
      if (QString::fromUtf8(step.Chapter) == QStringLiteral("Earth")) {
        EXPECT_EQ(countries, nullptr);
        continue;
      }
      ASSERT_NE(countries, nullptr);
      TvoxLegendNode *row = project->gclControlLegend->FindLayerNode(countries);
      ASSERT_NE(row, nullptr);
      if (step.Change != TLayerStateStep::Leave)
        row->setCheckState(0, step.Change == TLayerStateStep::Tick ? Qt::Checked : Qt::Unchecked);
      EXPECT_EQ(countries->Active(), step.Shown);
      EXPECT_EQ(row->checkState(0), step.Shown ? Qt::Checked : Qt::Unchecked);
    }
    project->CloseProject(true);
    Settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
