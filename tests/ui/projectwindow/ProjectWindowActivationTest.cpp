/*
 * Drives a project window through opening a project and switching between its maps and views, then
 * checks the map viewer, the controls and the recorded message boxes. Helper functions assemble
 * the project document as JSON text: maps whose numbered layer sections point at sample
 * shapefiles, views with settings of their own, and chapters that link to them by name. The
 * fixture stores that text, opens the project and returns its form; tests then select a map or
 * view by name or call the form's setters. AfterChanges and the recorded boxes accumulate, so
 * tests reset them where a count must start afresh.
 */
#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "app/voxFailureBoxText.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "services/GisViewerHelper.h"
#include "services/voxCoordinateSystemUtils.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QAction>
#include <QComboBox>
#include <QDir>

namespace {

// The path is pasted unescaped into JSON text, so it has to be free of backslashes; cleanPath
// yields forward slashes and also resolves the ".." parts.
QString ActivationDataFolder()
{
  return QDir::cleanPath(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth"));
}

// A map member whose GIS project holds the given layers (shapefile names in the sample data
// folder), with its own settings and views ("name": {client settings}).
QString ActivationMap(const QString &AName, const QStringList &ALayers, const QString &ACommon,
                      const QString &AClient, const QStringList &AViews = {})
{
  // Layer sections are numbered from 1 in list order: {"countries", "disputed_borders"} gives
  // "VarovEDE Layer1" and "VarovEDE Layer2", each with the path "<name>.shp" beside the base path
  // of the first section.
  QStringList sections;
  sections << QStringLiteral(R"("VarovEDE":{"voxBasePath":"%1"})").arg(ActivationDataFolder());
  for (int i = 0; i < ALayers.size(); ++i)
    sections << QStringLiteral(R"("VarovEDE Layer%1":{"Name":"%2","Path":"%2.shp"})").arg(i + 1).arg(ALayers[i]);
  // One arg call with all five strings substitutes in a single pass, so a percent sign inside
  // inserted text is not taken for a placeholder. ACommon precedes AClient in the parameters, but
  // the client settings fill %4 and the common ones %5.
  return QStringLiteral(R"("%1":{"Caption":"%1","Project":{%2},"Views":{%3},"Layers":{},)"
                        R"("Settings":{"Editor":{},"Client":%4,"Common":%5}})")
      .arg(AName, sections.join(QLatin1Char(',')), AViews.join(QLatin1Char(',')), AClient, ACommon);
}

// The settings come in the opposite order to ActivationMap: client first, then common. Both must
// be complete JSON objects, braces included, because they are inserted as they stand.
QString ActivationView(const QString &AName, const QString &AClient, const QString &ACommon = QStringLiteral("{}"))
{
  return QStringLiteral(R"("%1":{"Caption":"%1","Layers":{},"Settings":{"Editor":{},"Client":%2,"Common":%3}})")
      .arg(AName, AClient, ACommon);
}

// The world map with two views, a map whose project opens nothing, and chapters for each.
QString ActivationDocument(const QString &AWorldCommon = QStringLiteral(R"({"Map.CoordinateSystem":"4326;","Map.CSWasSet":"True"})"),
                           const QString &AWorldClient = QStringLiteral(R"({"Map.ShowScale":"True","Map.CoordinateDisplayType":"mcdtNative"})"))
{
  // "Europe" overrides the startup extent and the scale bar of "World" but says nothing about the
  // coordinate display, so a test can tell overridden settings from inherited ones. "Missing" asks
  // for a scale bar although its only layer has no file.
  const QString maps =
      ActivationMap(QStringLiteral("World"), {QStringLiteral("countries"), QStringLiteral("disputed_borders")},
                    AWorldCommon, AWorldClient,
                    {ActivationView(QStringLiteral("Europe"),
                                    QStringLiteral(R"({"Map.StartupVisibleExtent":"-25;34,5;45;72","Map.ShowScale":"False"})"))}) +
      QLatin1Char(',') +
      ProjectWindowTestMap(QStringLiteral("Empty")) + QLatin1Char(',') +
      ActivationMap(QStringLiteral("Missing"), {QStringLiteral("no_such_layer")},
                    QStringLiteral(R"({"Map.CoordinateSystem":"4326;"})"), QStringLiteral(R"({"Map.ShowScale":"True"})"));
  // "World" comes first because the tests expect its map to be shown on opening. "Nothing" links
  // to no map, and "Missing" has no chapter, so tests reach that map by setting the active name
  // directly.
  const QString chapters =
      ProjectWindowTestChapter(QStringLiteral("World"), QStringLiteral("World"),
                               ProjectWindowTestChapter(QStringLiteral("Europe"), QStringLiteral("Europe"))) +
      QLatin1Char(',') + ProjectWindowTestChapter(QStringLiteral("Nothing"), QString()) + QLatin1Char(',') +
      ProjectWindowTestChapter(QStringLiteral("EmptyMap"), QStringLiteral("Empty"));
  return ProjectWindowTestDocument(chapters, maps);
}

// Fixture for tests that open a real project window on a generated document. Tests that open
// several projects in a loop close each one before the next round.
class ProjectWindowActivation : public ProjectWindowTest
{
protected:
  void SetUp() override
  {
    ProjectWindowTest::SetUp();
    // Has to happen before a project is opened, as the layers of its maps are created from the
    // registered kinds.
    RegisterBuiltinLayerKinds();
  }

  // Stores the document as project "P" and opens it. The check on the result of Open is an EXPECT
  // because gtest's ASSERT macros need a function returning void; the form may therefore be null,
  // and callers assert on it before use.
  TvoxProjectSettingsForm *OpenActivationProject(const QString &ADocument = ActivationDocument())
  {
    SetProject(QStringLiteral("P"), QStringLiteral("P"), ADocument);
    TvoxProjectSettingsForm *project = nullptr;
    EXPECT_EQ(Open(QStringLiteral("P"), project), 6);
    return project;
  }

  // The state of the controls while no map is shown. The legend is the one display option that
  // stays on; the extent of four zeros stands for "no startup extent".
  static void ExpectDefaultMapControls(TvoxProjectSettingsForm &AForm)
  {
    EXPECT_EQ(AForm.MapOrViewCommonSettingsMapUnitEPSG(), 9036);
    EXPECT_EQ(AForm.MapOrViewCommonSettingsMapMode(), gisZoom);
    EXPECT_TRUE(AForm.actZoomMode->isChecked());
    EXPECT_EQ(AForm.MapOrViewClientSettingsMapCoordinateDisplayType(), mcdtNone);
    EXPECT_FALSE(AForm.MapOrViewClientSettingsMapShowNorthArrow());
    EXPECT_FALSE(AForm.MapOrViewClientSettingsMapShowScale());
    EXPECT_TRUE(AForm.MapOrViewClientSettingsMapShowLegend());
    EXPECT_EQ(AForm.MapOrViewClientSettingsMapStartupVisibleExtent(), QStringLiteral("0;0;0;0"));
  }
};

} // namespace

TEST_F(ProjectWindowActivation, TheFirstChapterShowsItsMapWithItsSettings)
{
  TvoxProjectSettingsForm *project = OpenActivationProject();
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->TemporaryClientSettingsActiveMapOrViewName(), QStringLiteral("World"));
  ASSERT_TRUE(TGIS_ViewerHelper::voxActive(*project->gvwMap));
  EXPECT_EQ(project->gvwMap->Items().size(), 2u);
  EXPECT_EQ(project->MapOrViewCommonSettingsMapCoordinateSystem(), QStringLiteral("4326;"));
  EXPECT_TRUE(project->MapOrViewClientSettingsMapShowScale());
  EXPECT_EQ(project->ControlScaleViewer(), project->gvwMap);  // layers and a known system
  EXPECT_EQ(project->NorthArrowViewer(), nullptr);            // not asked for
  EXPECT_EQ(project->MapOrViewClientSettingsMapCoordinateDisplayType(), mcdtNative);
  EXPECT_FALSE(project->ProjectModified());
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
}

TEST_F(ProjectWindowActivation, AViewOfTheShownMapKeepsItsLayersAndTakesItsOwnSettings)
{
  TvoxProjectSettingsForm *project = OpenActivationProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  // Kept to compare identity later: finding the same object at the front after a switch shows that
  // the layers were not loaded again.
  const TGIS_LayerAbstract *countries = project->gvwMap->Items().front().get();
  const QString documentBefore = project->ProjectFile()->Text();
  AfterChanges = 0;

  project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("Europe"));

  EXPECT_EQ(project->gvwMap->Items().front().get(), countries);
  EXPECT_FALSE(project->MapOrViewClientSettingsMapShowScale());                  // the view's own
  EXPECT_EQ(project->MapOrViewClientSettingsMapCoordinateDisplayType(), mcdtNative);  // the map's
  EXPECT_EQ(project->MapOrViewClientSettingsMapStartupVisibleExtent(), QStringLiteral("-25;34,5;45;72"));
  // The view's startup extent instead of the whole map.
  const TGIS_Extent visible = project->gvwMap->VisibleExtent();
  // The stored text "34,5" has a decimal comma and must arrive as 34.5. The viewer is compared
  // through the helper, since a window whose proportions differ from the extent shows more than
  // was asked for.
  EXPECT_TRUE(TGIS_ViewerHelper::IsZoomedToExtent(*project->gvwMap, TGIS_Extent{-25, 34.5, 45, 72}, 1e-6))
      << visible.XMin << " " << visible.YMin << " " << visible.XMax << " " << visible.YMax;
  // The requested extent is 70 degrees wide (-25 to 45) and the whole world 360, so a limit of 200
  // leaves room for the window's proportions yet fails if the whole map is shown.
  EXPECT_LT(visible.XMax - visible.XMin, 200.0);
  EXPECT_EQ(project->ProjectFile()->Text(), documentBefore);
  EXPECT_EQ(AfterChanges, 1);

  AfterChanges = 0;
  // Selecting the view that is already active may notify once or not at all, but must not replace
  // the layers.
  project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("Europe"));
  EXPECT_EQ(project->gvwMap->Items().front().get(), countries);
  EXPECT_LE(AfterChanges, 1);

  project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("World"));
  EXPECT_EQ(project->gvwMap->Items().front().get(), countries);
  EXPECT_TRUE(project->MapOrViewClientSettingsMapShowScale());
}

TEST_F(ProjectWindowActivation, NoMapClosesTheShownOneAndResetsTheControls)
{
  // Two ways to end up without a map: an empty name and a name the document does not contain.
  for (const QString &link : {QString(), QStringLiteral("Nowhere")}) {
    SCOPED_TRACE(link.toStdString());
    TvoxProjectSettingsForm *project = OpenActivationProject();
    ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
    // Moves the mode away from zoom first; otherwise the later check for gisZoom would pass even
    // if nothing had been reset.
    project->SetMapOrViewCommonSettingsMapMode(gisDrag);
    project->SetTemporaryClientSettingsActiveMapOrViewName(link);
    EXPECT_FALSE(TGIS_ViewerHelper::voxActive(*project->gvwMap));
    ExpectDefaultMapControls(*project);
    EXPECT_EQ(project->ControlScaleViewer(), nullptr);
    // The next round opens the same project again, so this one is closed and pending work is run
    // first.
    project->CloseProject(true);
    Settle();
  }
}

TEST_F(ProjectWindowActivation, AMapWithoutLayersShowsAnEmptyMap)
{
  TvoxProjectSettingsForm *project = OpenActivationProject();
  ASSERT_NE(project, nullptr);
  for (const QString &map : {QStringLiteral("Missing"), QStringLiteral("Empty")}) {
    SCOPED_TRACE(map.toStdString());
    // Returning to "World" gives both rounds a starting point with a visible scale bar, so its
    // disappearance is caused by the switch.
    project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("World"));
    ASSERT_EQ(project->ControlScaleViewer(), project->gvwMap);
    project->SetTemporaryClientSettingsActiveMapOrViewName(map);
    EXPECT_EQ(project->TemporaryClientSettingsActiveMapOrViewName(), map);
    EXPECT_TRUE(project->gvwMap->Items().empty());
    EXPECT_EQ(project->ControlScaleViewer(), nullptr);  // nothing to measure, whatever is asked
    EXPECT_FALSE(project->actMapShowScale->isEnabled());
  }
  // The layer whose file is not there is tried once more after the map opened, and reported.
  // The box names the log by its file, as the notice above the map does.
  EXPECT_EQ(BoxTexts(), QStringList{voxFailureBoxText(QStringLiteral("Can't open layer: no_such_layer. Please see the log file!"),
                                                      QString())});
  // The expected text above comes from the same helper as the box itself, so the ending is also
  // checked against a literal.
  EXPECT_TRUE(BoxTexts().value(0).endsWith(QStringLiteral("Log file: ") + voxLogFileName()));
}

// A missing layer of the map the window opens with is reported once the window is complete: its
// legend holds the layers that opened and its title names the project when the box shows.
TEST_F(ProjectWindowActivation, AMissingLayerOfTheFirstMapIsReportedOverTheFinishedWindow)
{
  // One layer that opens and one that does not: the legend then has something to show while the
  // failure is still reported.
  const QString maps =
      ActivationMap(QStringLiteral("World"), {QStringLiteral("countries"), QStringLiteral("no_such_layer")},
                    QStringLiteral(R"({"Map.CoordinateSystem":"4326;","Map.CSWasSet":"True"})"),
                    QStringLiteral(R"({"Map.ShowScale":"True"})"));
  const QString document =
      ProjectWindowTestDocument(ProjectWindowTestChapter(QStringLiteral("World"), QStringLiteral("World")), maps);
  struct TWindowAtTheBox
  {
    // Stays distinct from an empty legend: -1 is recorded when no project form exists at the time
    // of the box.
    int LegendRows = -1;
    QString Title;
  };
  std::vector<TWindowAtTheBox> seen;
  // Runs at the moment a box is recorded. The form is looked up under MainForm because the box may
  // appear before OpenActivationProject has returned and the local pointer is set.
  Boxes.OnRecord = [&](const TvoxRecordedDialog &) {
    auto *project = MainForm->findChild<TvoxProjectSettingsForm *>();
    seen.push_back({project ? project->gclControlLegend->topLevelItemCount() : -1, project ? project->windowTitle() : QString()});
  };
  TvoxProjectSettingsForm *project = OpenActivationProject(document);
  ASSERT_NE(project, nullptr);
  Settle();
  // The callback refers to the local vector, so it is detached before that goes out of scope.
  Boxes.OnRecord = nullptr;
  ASSERT_EQ(BoxTexts().size(), 1) << BoxTexts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(BoxTexts()[0].startsWith(QStringLiteral("Can't open layer: no_such_layer. Please see the log file!")));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_GE(seen[0].LegendRows, 1);
  EXPECT_EQ(seen[0].Title, project->windowTitle());
  // Without this the comparison above would also pass if both titles were empty.
  EXPECT_FALSE(seen[0].Title.isEmpty());
}

TEST_F(ProjectWindowActivation, UnreadableSettingsAreReported)
{
  struct Case
  {
    QString Common;
    QString Client;
    QString Box;
  };
  // An unreadable coordinate system and a malformed extent each produce their own box; an unknown
  // mode name is passed over silently, and the mode stays at zoom.
  const Case cases[] = {
      {QStringLiteral(R"({"Map.CoordinateSystem":"garbage"})"), QStringLiteral("{}"),
       QStringLiteral("Can't change coordinate system, because an exception occurred. Please see the event log!")},
      {QStringLiteral(R"({"Map.CoordinateSystem":"4326;"})"), QStringLiteral(R"({"Map.StartupVisibleExtent":"a;b"})"),
       QStringLiteral("An exception occurred. Please see the event log!")},
      {QStringLiteral(R"({"Map.CoordinateSystem":"4326;","Map.Mode":"gisSomethingElse"})"), QStringLiteral("{}"),
       QString()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Box.toStdString());
    // Boxes from the previous case would otherwise be counted in this one.
    Boxes.Clear();
    TvoxProjectSettingsForm *project = OpenActivationProject(ActivationDocument(c.Common, c.Client));
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(BoxTexts(), c.Box.isEmpty() ? QStringList() : QStringList{c.Box});
    EXPECT_EQ(project->MapOrViewCommonSettingsMapMode(), gisZoom);
    project->CloseProject(true);
    Settle();
  }
}

TEST_F(ProjectWindowActivation, SettingsAppliedByTheReader)
{
  TvoxProjectSettingsForm *project = OpenActivationProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));

  // The unit the scale bar has already: 2, nothing changes.
  EXPECT_EQ(project->ChangeMapScaleUnit(), 2);
  // The list entries carry EPSG unit codes as data, 9001 being the metre. findData returns -1 for
  // a missing entry, hence the assertion before the index is used.
  const int metre = project->beiSetMapScaleUnit->findData(9001);
  ASSERT_GE(metre, 0);
  project->beiSetMapScaleUnit->setCurrentIndex(metre);
  EXPECT_EQ(project->MapOrViewCommonSettingsMapUnitEPSG(), 9001);

  // Select mode leaves neither zoom nor pan checked; the map's own drag mode checks pan.
  project->actSelectMode->trigger();
  EXPECT_EQ(project->MapOrViewCommonSettingsMapMode(), gisSelect);
  EXPECT_FALSE(project->actZoomMode->isChecked());
  EXPECT_FALSE(project->actPanMode->isChecked());
  // Sets the mode on the viewer instead of through the form, which shows that the actions follow
  // the viewer too.
  project->gvwMap->SetMode(gisDrag);
  EXPECT_TRUE(project->actPanMode->isChecked());

  // The empty startup extent shows the whole map.
  project->SetMapOrViewClientSettingsMapStartupVisibleExtent(QStringLiteral("-25;34;45;72"));
  const TGIS_Extent part = project->gvwMap->VisibleExtent();
  project->SetMapOrViewClientSettingsMapStartupVisibleExtent(QStringLiteral("0;0;0;0"));
  const TGIS_Extent whole = project->gvwMap->VisibleExtent();
  EXPECT_GT(whole.XMax - whole.XMin, part.XMax - part.XMin);
  EXPECT_EQ(project->MapOrViewClientSettingsMapStartupVisibleExtent(), QStringLiteral("0;0;0;0"));

  // North arrow and scale bar stay hidden under the unknown system, whatever the actions say.
  project->SetMapOrViewClientSettingsMapShowNorthArrow(true);
  EXPECT_EQ(project->NorthArrowViewer(), project->gvwMap);
  project->SetMapOrViewCommonSettingsMapCoordinateSystem(QStringLiteral("0;"));
  // The action keeps what was asked for, while the viewer pointer tells whether the arrow is
  // really drawn; only the latter depends on the coordinate system.
  EXPECT_TRUE(project->actMapShowNorthArrow->isChecked());
  EXPECT_EQ(project->NorthArrowViewer(), nullptr);
  EXPECT_EQ(project->ControlScaleViewer(), nullptr);
}

TEST_F(ProjectWindowActivation, ClearingFormattingReportsProgressForSeveralLayers)
{
  TvoxProjectSettingsForm *project = OpenActivationProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  std::vector<std::pair<int, int>> progress;
  QStringList texts;
  project->OnBusy = [&](QObject *, int APos, int AEnd, const QString &AText, bool &) {
    progress.emplace_back(APos, AEnd);
    texts << AText;
  };
  QList<TGIS_LayerAbstract *> layers;
  // Captures the list by reference, so assigning to layers below changes the selection the form
  // sees.
  project->OnSelectedLegendLayers = [&] { return layers; };

  layers = {project->gvwMap->Items()[0].get()};
  project->ClearSelectedLayersFormatting();
  EXPECT_TRUE(progress.empty());

  // The first layer is listed twice on purpose: progress counts entries, not distinct layers.
  // Three entries give a start of (0, -1), then (1, 3), (2, 3), (3, 3), and (-1, -1) to finish,
  // whereas the single layer above reports nothing.
  layers = {project->gvwMap->Items()[0].get(), project->gvwMap->Items()[1].get(), project->gvwMap->Items()[0].get()};
  project->ClearSelectedLayersFormatting();
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, -1}, {1, 3}, {2, 3}, {3, 3}, {-1, -1}}));
  EXPECT_EQ(texts.first(), QStringLiteral("Clearing..."));

  // A variant holding an empty string, not an invalid variant. The validator returns its verdict
  // through the last two arguments, so failed starts as false.
  QVariant empty{QString()};
  QString error;
  bool failed = false;
  project->OnValidateCaption(nullptr, empty, error, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(error, QStringLiteral("Caption cannot be empty!"));

  EXPECT_THROW(project->ApplyStoredLayerConfiguration(nullptr), Exception);
}
