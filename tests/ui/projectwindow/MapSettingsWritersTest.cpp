/*
 * Drives the project window's writers of map and view settings and checks what they leave in the
 * project document, in the file bound to it, in message boxes and in the modified flag. Each test
 * opens a generated project with the maps "World" and "Other", brings the viewer or the stored
 * texts into a chosen state, calls a writer or setter and reads the settings back. Fixture helpers
 * change the viewer while modification is locked, so the document still holds the old state when
 * the tested call begins. Tests of write-through must bind the document to a file first.
 */
#include "tests/ui/projectwindow/ProjectDocumentWritersTestSupport.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "platform/rtl/Exception.h"
#include "services/GisViewerHelper.h"
#include "services/voxCoordinateSystemUtils.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QProcess>

#include <cmath>
#include <functional>
#include <utility>

namespace {

const QString SettingsTestClient = QStringLiteral("Client");
const QString SettingsTestCommon = QStringLiteral("Common");
// Stands for "no fixed extent" and is also what a failed conversion leaves behind.
const QString SettingsTestDefaultExtent = QStringLiteral("0;0;0;0");

// A stored text of a map (AView empty) or a view; "<missing>" when the key is not there.
QString StoredMapOrViewSetting(TvoxProjectSettingsForm &AProject, const QString &AMap, const QString &AView,
                      const QString &ASection, const QString &AKey)
{
  QString value;
  // No test stores this text, so getting it back means that the key is absent.
  const QString missing = QStringLiteral("<missing>");
  if (AView.isEmpty())
    AProject.ProjectFile()->GetMapSettingsSectionParameter<QString>(AMap, ASection, AKey, value, missing, true, false);
  else
    AProject.ProjectFile()->GetMapViewSettingsSectionParameter<QString>(AMap, AView, ASection, AKey, value, missing,
                                                                        true, false);
  return value;
}

// The map "World" (countries in WGS 84) with the views "Europe" and "Asia", and the map "Other";
// AWorldCommon, AEuropeSettings... are the members of their settings sections.
QString SettingsTestDocument(const QString &AWorldClient, const QString &AWorldCommon,
                             const QString &AEuropeClient = QString(), const QString &AEuropeCommon = QString(),
                             const QString &AAsiaClient = QString(), const QString &AAsiaCommon = QString())
{
  // The client and common arguments are bare JSON members without braces, so an empty string gives
  // an empty section. Passing all values to one arg() call replaces the placeholders in a single
  // pass; a percent sign inside a value is not taken for another placeholder.
  const auto view = [](const QString &name, const QString &client, const QString &common) {
    return QStringLiteral(R"("%1":{"Caption":"%1","Layers":{},"Settings":{"Editor":{},"Client":{%2},"Common":{%3}}})")
        .arg(name, client, common);
  };
  const QString world =
      QStringLiteral(R"("World":{"Caption":"World","Project":{%1},"Views":{%2,%3},"Layers":{},)"
                     R"("Settings":{"Editor":{},"Client":{%4},"Common":{%5}}})")
          .arg(DocumentWritersMapProject({QStringLiteral("countries"), QStringLiteral("disputed_borders")}),
               view(QStringLiteral("Europe"), AEuropeClient, AEuropeCommon),
               view(QStringLiteral("Asia"), AAsiaClient, AAsiaCommon), AWorldClient, AWorldCommon);
  // "Other" stores a system but neither extents nor a marker, which lets a test add just the keys
  // it needs to a map that is not shown.
  const QString other = QStringLiteral(R"("Other":{"Caption":"Other","Project":{%1},"Views":{},"Layers":{},)"
                                       R"("Settings":{"Editor":{},"Client":{},"Common":{"Map.CoordinateSystem":"4326;"}}})")
                            .arg(DocumentWritersMapProject({QStringLiteral("rivers")}));
  const QString chapters =
      ProjectWindowTestChapter(QStringLiteral("World"), QStringLiteral("World")) + QLatin1Char(',') +
      ProjectWindowTestChapter(QStringLiteral("Other"), QStringLiteral("Other"));
  return ProjectWindowTestDocument(chapters, world + QLatin1Char(',') + other);
}

// The extent 16..18 E, 45..50 N as PROJ puts it into UTM zone 33 North (the fixture's corners).
TGIS_Extent Utm33ExtentOfFixture()
{
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/projectwindow/utm33n_extent_corners.txt"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<std::pair<double, double>> corners;
  for (const QByteArray &line : file.readAll().split('\n')) {
    // The piece after the last line break and blank lines have fewer than two parts and are
    // skipped; the count below then makes sure that four corners were read.
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() >= 2)
      corners.emplace_back(parts[0].toDouble(), parts[1].toDouble());
  }
  EXPECT_EQ(corners.size(), 4u);
  // Starts inside out, so the first corner replaces all four bounds. Corners are enough for this
  // box: 16..18 E lies wholly east of the central meridian at 15 E, so no edge bulges past its end
  // points.
  TGIS_Extent extent{1e300, 1e300, -1e300, -1e300};
  for (const auto &[x, y] : corners) {
    extent.XMin = std::min(extent.XMin, x);
    extent.YMin = std::min(extent.YMin, y);
    extent.XMax = std::max(extent.XMax, x);
    extent.YMax = std::max(extent.YMax, y);
  }
  return extent;
}

// A failed ASSERT leaves only this helper; the calling test goes on with its next check.
void ExpectStoredExtentNear(const QString &AText, const TGIS_Extent &AExpected, const char *AWhat)
{
  TGIS_Extent actual;
  ASSERT_NO_THROW(StringToExtent(AText, actual)) << AWhat << ": " << AText.toStdString();
  constexpr double tolerance = 0.01; // metres
  EXPECT_NEAR(actual.XMin, AExpected.XMin, tolerance) << AWhat;
  EXPECT_NEAR(actual.YMin, AExpected.YMin, tolerance) << AWhat;
  EXPECT_NEAR(actual.XMax, AExpected.XMax, tolerance) << AWhat;
  EXPECT_NEAR(actual.YMax, AExpected.YMax, tolerance) << AWhat;
}

// What jq reads from the file at the JSON path.
QString JqRead(const QString &AFile, const QString &AFilter)
{
  QProcess jq;
  // With -r jq prints strings without their quotes, so the result compares directly with a stored
  // text. Reading through a separate program also shows mistakes that the document class would
  // make alike in writing and reading.
  jq.start(QStringLiteral("jq"), {QStringLiteral("-r"), AFilter, AFile});
  EXPECT_TRUE(jq.waitForFinished(10000)) << "jq must be installed (scripts/deps.sh)";
  EXPECT_EQ(jq.exitCode(), 0) << jq.readAllStandardError().toStdString();
  return QString::fromUtf8(jq.readAllStandardOutput()).trimmed();
}

QByteArray SettingsTestFileBytes(const QString &AFile)
{
  QFile file(AFile);
  // A file that cannot be opened gives the same empty bytes as an empty file, so a test that cares
  // about a missing file has to ask for its existence.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class MapSettingsWritersTest : public DocumentWritersTest
{
protected:
  TvoxProjectSettingsForm *OpenSettingsProject(const QString &ADocument)
  {
    TvoxProjectSettingsForm *project = OpenWritersProject(ADocument);
    // The expectation does not stop the test, so callers still assert the returned pointer before
    // they use it.
    EXPECT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
    return project;
  }

  // Gives the window's document a file of its own (its present text) in the test's folder.
  QString BindDocumentToFile(TvoxProjectSettingsForm &AProject)
  {
    const QString path = Folder.filePath(QStringLiteral("project.json"));
    // Renaming gives the document its path and the update writes the present text there. Both are
    // needed before a setter can write through to the file.
    AProject.ProjectFile()->Rename(path, false);
    AProject.ProjectFile()->UpdateFile();
    return path;
  }

  // The viewer put into a system without going through the window's setter; what the window's
  // handlers would write meanwhile stays out of the document.
  static void SetViewerSystem(TvoxProjectSettingsForm &AProject, const QString &ASystem)
  {
    // The setter of the window would convert the stored extents at once. Setting the viewer
    // directly leaves them in the old system, which is the state the conversion calls need to
    // start from.
    AProject.LockProjectModification();
    AProject.gvwMap->SetCS(StringToCoordinateSystem(ASystem));
    AProject.UnLockProjectModification();
  }

  // The map loses a layer behind the window's back: its extent shrinks, the fixed start-up extent
  // stays as it was.
  static void DropLayerSilently(TvoxProjectSettingsForm &AProject, const QString &ALayer)
  {
    AProject.LockProjectModification();
    // Takes the handler out and leaves none in its place, so neither the deletion nor the new
    // extent reaches the window. It has to be put back before returning, or the window would stay
    // deaf to later changes.
    auto extentChange = std::exchange(AProject.gvwMap->OnExtentChange, nullptr);
    AProject.gvwMap->Delete(ALayer);
    AProject.gvwMap->RecalcExtent();
    AProject.gvwMap->OnExtentChange = extentChange;
    AProject.UnLockProjectModification();
  }
};

// --- Client settings ---------------------------------------------------------------------------

TEST_F(MapSettingsWritersTest, AnUnfocusedMapGetsOnlyMissingKeysWithTheDefaultsAndTheFocusedOneItsValues)
{
  TvoxProjectSettingsForm *project =
      OpenSettingsProject(SettingsTestDocument(QString(), QStringLiteral(R"("Map.CoordinateSystem":"4326;")")));
  ASSERT_TRUE(project);
  const QString other = QStringLiteral("Other");
  bool modified = false;
  // One key is stored beforehand with a value of its own, to show that the writer fills gaps and
  // does not replace what is there.
  project->ProjectFile()->SetMapSettingsSectionParameter<QString>(modified, other, SettingsTestClient,
                                                                  QStringLiteral("Map.ShowScale"), QStringLiteral("True"));
  // The set-up may have touched the flag; resetting it makes the check further down speak for the
  // writer alone.
  project->FProjectModified = false;

  project->SaveMapSettingsClient(project->MapOrViewNode(other), false);
  const auto expectStored = [&](const QString &AMap, std::initializer_list<std::pair<const char *, const char *>> AKeys) {
    for (const auto &[key, value] : AKeys)
      EXPECT_EQ(StoredMapOrViewSetting(*project, AMap, QString(), SettingsTestClient, QString::fromLatin1(key)),
                QString::fromLatin1(value))
          << AMap.toStdString() << " " << key;
  };
  // Map.ShowScale was stored before the call and keeps its "True"; the other four keys were
  // missing and have been added.
  expectStored(other, {{"Map.CoordinateDisplayType", "mcdtNone"}, {"Map.StartupVisibleExtent", "0;0;0;0"},
                       {"Map.ShowNorthArrow", "False"}, {"Map.ShowScale", "True"}, {"Map.ShowLegend", "True"}});
  EXPECT_TRUE(project->ProjectModified());

  // The focused map takes the window's current values, replacing what it had.
  const QString world = QStringLiteral("World");
  // Under the lock the setters change only the window's current values. Without it they would
  // store them right away and the writer under test would have nothing left to do.
  project->LockProjectModification();
  project->SetMapOrViewClientSettingsMapShowNorthArrow(true);
  project->SetMapOrViewClientSettingsMapShowLegend(false);
  project->SetMapOrViewClientSettingsMapStartupVisibleExtent(QStringLiteral("10;40;20;50"));
  project->SetMapOrViewClientSettingsMapCoordinateDisplayType(mcdtDegreeTenth);
  project->UnLockProjectModification();
  // The document now says "True" while the window's value is false; finding "False" afterwards
  // proves that the stored value was replaced.
  project->ProjectFile()->SetMapSettingsSectionParameter<QString>(modified, world, SettingsTestClient,
                                                                  QStringLiteral("Map.ShowScale"), QStringLiteral("True"));
  project->SaveMapSettingsClient(project->MapOrViewNode(world), false);
  expectStored(world, {{"Map.CoordinateDisplayType", "mcdtDegreeTenth"}, {"Map.StartupVisibleExtent", "10;40;20;50"},
                       {"Map.ShowNorthArrow", "True"}, {"Map.ShowScale", "False"}, {"Map.ShowLegend", "False"}});
}

TEST_F(MapSettingsWritersTest, WrongNodesRaiseTheirMessagesAndAMissingMapNodeIsPassedOver)
{
  TvoxProjectSettingsForm *project =
      OpenSettingsProject(SettingsTestDocument(QString(), QStringLiteral(R"("Map.CoordinateSystem":"4326;")")));
  ASSERT_TRUE(project);
  QTreeWidgetItem *world = project->MapOrViewNode(QStringLiteral("World"));
  QTreeWidgetItem *europe = project->MapOrViewNode(QStringLiteral("Europe"));
  // Taken once before all cases, so one comparison at the end covers every call, those that raise
  // as well as those that return quietly.
  const QString before = project->ProjectFile()->Text();
  struct Case {
    const char *What;
    std::function<void()> Call;
    const char *Message; // nullptr: nothing raised, nothing written
  };
  // A missing node is not treated alike everywhere: the map's client writer and the view's marker
  // writer return quietly, while the view's client writer raises its message. A node of the wrong
  // kind raises in each case listed.
  const std::vector<Case> cases = {
      {"map form without node", [&] { project->SaveMapSettingsClient(nullptr, false); }, nullptr},
      {"view form without node", [&] { project->SaveMapViewSettingsClient(nullptr, false); }, "Invalid view node!"},
      {"map form on a view", [&] { project->SaveMapSettingsClient(europe, false); }, "Invalid map node!"},
      {"view form on a map", [&] { project->SaveMapViewSettingsClient(world, false); }, "Invalid view node!"},
      {"marker on a view", [&] { project->SaveMapSettingsCommonMapCSWasSet(europe, false); }, "Invalid map node!"},
      {"conversion on a map", [&] { project->ConvertAndSaveMapViewSettingsClientStartupVisibleExtentStr(world, false); },
       "Invalid view node!"},
      {"marker without node", [&] { project->SaveMapViewSettingsCommonMapCSWasSet(nullptr, false); }, nullptr},
      {"change of system on a view", [&] { project->SaveMapCSIfWasNotSet(nullptr, europe, false); },
       "Invalid map node!"},
  };
  for (const Case &c : cases) {
    try {
      c.Call();
      // Compares the pointer and not a text: reaching this line is right only for a case that
      // expects no message.
      EXPECT_EQ(c.Message, nullptr) << c.What << ": nothing raised";
    } catch (const Exception &error) {
      // An exception in a case that expects none ends the test here, before the null message could
      // be used as a text.
      ASSERT_NE(c.Message, nullptr) << c.What << ": " << error.Message().toStdString();
      EXPECT_EQ(error.Message(), QString::fromLatin1(c.Message)) << c.What;
    }
  }
  EXPECT_EQ(project->ProjectFile()->Text(), before);

  // Marks the window as closing; the argument false below means that the writing is not forced.
  project->SetClosed(true);
  project->SaveAllSettingsClient(false);
  EXPECT_EQ(project->ProjectFile()->Text(), before) << "a closing window writes only when forced";
  project->SetClosed(false);
}

// --- After a change of the map's system --------------------------------------------------------

TEST_F(MapSettingsWritersTest, OnlyNodesWithoutTheMarkerGetTheirExtentsConvertedAndTheMarker)
{
  const QString degrees = QStringLiteral(R"("Map.LastVisibleExtent":"16;45;18;50","Map.StartupVisibleExtent":"16;45;18;50")");
  // "World" and "Asia" have extents in degrees and no marker. "Europe" has the same extents but a
  // marker that says "False", which tells the presence of the key apart from its value.
  TvoxProjectSettingsForm *project = OpenSettingsProject(SettingsTestDocument(
      degrees, QStringLiteral(R"("Map.CoordinateSystem":"4326;")"), degrees,
      QStringLiteral(R"("Map.CSWasSet":"False")"), degrees, QString()));
  ASSERT_TRUE(project);
  QTreeWidgetItem *world = project->MapOrViewNode(QStringLiteral("World"));
  // The viewer has to be in the new system before the call, because it supplies the target, while
  // the stored 4326 still names the system the extents come from.
  SetViewerSystem(*project, QStringLiteral("32633;"));
  project->LockProjectModification();
  // This is the value the writer puts into each unmarked node. It is set under the lock so that
  // the document has no marker yet when the call begins.
  project->SetTemporaryMapOrViewCommonSettingsMapCSWasSet(true);
  project->UnLockProjectModification();
  project->FProjectModified = false;

  // Only the map's node is handed in; the views below it are reached from there.
  project->SaveMapCSIfWasNotSet(nullptr, world, false);

  const TGIS_Extent expected = Utm33ExtentOfFixture();
  const QString worldName = QStringLiteral("World");
  // The empty name stands for the map itself, so the map and its unmarked view go through the same
  // checks.
  for (const QString &view : {QString(), QStringLiteral("Asia")}) {
    const std::string what = view.isEmpty() ? "map" : view.toStdString();
    ExpectStoredExtentNear(StoredMapOrViewSetting(*project, worldName, view, SettingsTestClient, QStringLiteral("Map.LastVisibleExtent")),
                     expected, what.c_str());
    ExpectStoredExtentNear(
        StoredMapOrViewSetting(*project, worldName, view, SettingsTestClient, QStringLiteral("Map.StartupVisibleExtent")),
        expected, what.c_str());
    EXPECT_EQ(StoredMapOrViewSetting(*project, worldName, view, SettingsTestCommon, QStringLiteral("Map.CSWasSet")),
              QStringLiteral("True"))
        << what;
  }
  // A marker of any value keeps its node as it was.
  EXPECT_EQ(StoredMapOrViewSetting(*project, worldName, QStringLiteral("Europe"), SettingsTestClient,
                          QStringLiteral("Map.LastVisibleExtent")),
            QStringLiteral("16;45;18;50"));
  EXPECT_EQ(StoredMapOrViewSetting(*project, worldName, QStringLiteral("Europe"), SettingsTestCommon,
                          QStringLiteral("Map.CSWasSet")),
            QStringLiteral("False"));
  EXPECT_TRUE(project->ProjectModified());

  // Once written, the marker stops a second conversion.
  const QString after = project->ProjectFile()->Text();
  // Converting again would take numbers that are already metres through the transformation once
  // more; the unchanged text shows that nothing was touched.
  project->SaveMapCSIfWasNotSet(nullptr, world, false);
  EXPECT_EQ(project->ProjectFile()->Text(), after);
}

// The setter both stores the new system and converts the extents. The old system is needed to read
// the stored 16;45;18;50, and a second conversion of the result would land far from the fixture's
// corners.
TEST_F(MapSettingsWritersTest, OneChangeOfTheSystemThroughTheSetterConvertsEachStoredExtentOnce)
{
  TvoxProjectSettingsForm *project = OpenSettingsProject(
      SettingsTestDocument(QStringLiteral(R"("Map.StartupVisibleExtent":"16;45;18;50")"),
                           QStringLiteral(R"("Map.CoordinateSystem":"4326;")")));
  ASSERT_TRUE(project);

  project->SetMapOrViewCommonSettingsMapCoordinateSystem(QStringLiteral("32633;"));

  ExpectStoredExtentNear(StoredMapOrViewSetting(*project, QStringLiteral("World"), QString(), SettingsTestClient,
                                 QStringLiteral("Map.StartupVisibleExtent")),
                   Utm33ExtentOfFixture(), "startup extent");
  EXPECT_EQ(StoredMapOrViewSetting(*project, QStringLiteral("World"), QString(), SettingsTestCommon,
                          QStringLiteral("Map.CoordinateSystem")),
            QStringLiteral("32633;"));
}

TEST_F(MapSettingsWritersTest, StoredExtentsOrSystemsThatCannotBeReadBecomeTheDefaultExtentWithTheirReports)
{
  TvoxProjectSettingsForm *project =
      OpenSettingsProject(SettingsTestDocument(QString(), QStringLiteral(R"("Map.CoordinateSystem":"4326;")")));
  ASSERT_TRUE(project);
  // "Other" is not the map on display. Its own stored system is the source of the conversion, and
  // the viewer's present system is the target.
  QTreeWidgetItem *other = project->MapOrViewNode(QStringLiteral("Other"));
  SetViewerSystem(*project, QStringLiteral("32633;"));
  const QString exceptionBox =
      QStringLiteral("Can't create coordinate system, because an exception occurred. Please see the event log!");
  struct Case {
    const char *Extent;
    const char *System;
  };
  // The first three spoil the extent: no numbers, too few numbers, and minima greater than the
  // maxima. The last two keep a good extent but name a system that cannot be read or made.
  const std::vector<Case> cases = {
      {"a;b", "4326;"},       {"1;2;3", "4326;"},        {"18;50;16;45", "4326;"},
      {"16;45;18;50", "abc"}, {"16;45;18;50", "1;"},
  };
  for (const Case &c : cases) {
    bool modified = false;
    TvoxProjectFile &document = *project->ProjectFile();
    // Both keys are written anew for each case, because the case before left the default extent
    // behind.
    document.SetMapSettingsSectionParameter<QString>(modified, QStringLiteral("Other"), SettingsTestClient,
                                                     QStringLiteral("Map.StartupVisibleExtent"),
                                                     QString::fromLatin1(c.Extent));
    document.SetMapSettingsSectionParameter<QString>(modified, QStringLiteral("Other"), SettingsTestCommon,
                                                     QStringLiteral("Map.CoordinateSystem"),
                                                     QString::fromLatin1(c.System));
    // Boxes and log are emptied in each round, so the single box and the log entry found below
    // belong to this case.
    Boxes.Clear();
    ProjectWindowEventLog().Entries.clear();
    project->ConvertAndSaveMapSettingsClientStartupVisibleExtentStr(other, false);
    EXPECT_EQ(StoredMapOrViewSetting(*project, QStringLiteral("Other"), QString(), SettingsTestClient,
                            QStringLiteral("Map.StartupVisibleExtent")),
              SettingsTestDefaultExtent)
        << c.Extent << " in " << c.System;
    // Exactly one box is wanted, and its text is the same whether the extent or the system was at
    // fault; the log entry carries the exception's own words after the colon.
    EXPECT_EQ(BoxTexts(), QStringList{exceptionBox}) << c.Extent << " in " << c.System;
    EXPECT_TRUE(Logged(QStringLiteral("Can't create coordinate system, because an exception occurred: ")))
        << c.Extent << " in " << c.System;
  }

  // A system the viewer cannot share, or a viewer without system, gives the default silently.
  Boxes.Clear();
  bool modified = false;
  project->ProjectFile()->SetMapSettingsSectionParameter<QString>(
      modified, QStringLiteral("Other"), SettingsTestClient, QStringLiteral("Map.LastVisibleExtent"),
      QStringLiteral("16;45;18;50"));
  project->ProjectFile()->SetMapSettingsSectionParameter<QString>(
      modified, QStringLiteral("Other"), SettingsTestCommon, QStringLiteral("Map.CoordinateSystem"),
      QStringLiteral("4326;"));
  // With the viewer out of any system there is no target, although the stored extent and its 4326
  // are both readable. That is no error, so no box may appear.
  SetViewerSystem(*project, QStringLiteral("0;"));
  project->ConvertAndSaveMapSettingsClientMapLastClientVisibleExtent(other, false);
  EXPECT_EQ(StoredMapOrViewSetting(*project, QStringLiteral("Other"), QString(), SettingsTestClient,
                          QStringLiteral("Map.LastVisibleExtent")),
            SettingsTestDefaultExtent);
  EXPECT_TRUE(Boxes.Records().empty());
}

TEST_F(MapSettingsWritersTest, AConversionToPointsTheSystemCannotReachIsStoredAsTheDefaultExtent)
{
  TvoxProjectSettingsForm *project =
      OpenSettingsProject(SettingsTestDocument(QString(), QStringLiteral(R"("Map.CoordinateSystem":"4326;")")));
  ASSERT_TRUE(project);
  bool modified = false;
  // The poles lie at infinity on the Mercator map.
  project->ProjectFile()->SetMapSettingsSectionParameter<QString>(
      modified, QStringLiteral("Other"), SettingsTestClient, QStringLiteral("Map.LastVisibleExtent"),
      QStringLiteral("-10;-90;10;90"));
  // The target is the ellipsoidal World Mercator, in which the latitudes -90 and 90 of the stored
  // extent have no finite northing.
  SetViewerSystem(*project, QStringLiteral("3395;"));
  project->ConvertAndSaveMapSettingsClientMapLastClientVisibleExtent(project->MapOrViewNode(QStringLiteral("Other")),
                                                                     false);
  const QString stored = StoredMapOrViewSetting(*project, QStringLiteral("Other"), QString(), SettingsTestClient,
                                       QStringLiteral("Map.LastVisibleExtent"));
  TGIS_Extent readBack;
  // Checks that the stored text can be read back as four finite numbers of sensible size; an
  // infinity or NaN in the document would spoil later reading.
  ASSERT_NO_THROW(StringToExtent(stored, readBack)) << stored.toStdString();
  for (const double value : {readBack.XMin, readBack.YMin, readBack.XMax, readBack.YMax})
    EXPECT_TRUE(std::isfinite(value) && std::abs(value) < 1e30) << stored.toStdString();
}

// --- Writing to the selection, through to the file ------------------------------------------------

TEST_F(MapSettingsWritersTest, AClientParameterForTwoSelectedMapsReachesDocumentAndFileUnderOneBusyLevel)
{
  TvoxProjectSettingsForm *project =
      OpenSettingsProject(SettingsTestDocument(QString(), QStringLiteral(R"("Map.CoordinateSystem":"4326;")")));
  ASSERT_TRUE(project);
  // Write-through needs a file that exists and loads, so the document is bound before the setter
  // is called.
  const QString file = BindDocumentToFile(*project);
  // With both maps selected, one call of the setter has to reach the two of them.
  project->MapOrViewNode(QStringLiteral("World"))->setSelected(true);
  project->MapOrViewNode(QStringLiteral("Other"))->setSelected(true);
  std::vector<std::pair<int, int>> progress;
  QStringList texts;
  project->OnBusy = [&](QObject *, int APos, int AEnd, const QString &AText, bool &) {
    progress.emplace_back(APos, AEnd);
    texts << AText;
  };
  project->FProjectModified = false;

  project->SetMapOrViewClientSettingsMapShowScale(true);

  // The pair 0, -1 opens the busy level and -1, -1 closes it. Between them lie two rounds over the
  // two maps, each reporting 1 of 2 and 2 of 2, without a second opening or closing.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, -1}, {1, 2}, {2, 2}, {1, 2}, {2, 2}, {-1, -1}}));
  // value(0) gives an empty text for an empty list, so a missing report fails the comparison
  // instead of reading past the end.
  EXPECT_EQ(texts.value(0), QStringLiteral("Changing..."));
  for (const char *map : {"World", "Other"})
    EXPECT_EQ(StoredMapOrViewSetting(*project, QString::fromLatin1(map), QString(), SettingsTestClient,
                            QStringLiteral("Map.ShowScale")),
              QStringLiteral("True"))
        << map;
  // Reads both maps from the file in one query; the joined text shows at once which of them was
  // missed.
  EXPECT_EQ(JqRead(file, QStringLiteral(R"([.Maps.World.Settings.Client."Map.ShowScale", )"
                                        R"(.Maps.Other.Settings.Client."Map.ShowScale"] | join(","))")),
            QStringLiteral("True,True"));
  EXPECT_TRUE(project->ProjectModified());

  // An "Editor" parameter reaches the document only: neither the modified flag nor the file.
  project->FProjectModified = false;
  // Taken after the first write-through, so the comparison below concerns the "Editor" parameter
  // alone.
  const QByteArray bytes = SettingsTestFileBytes(file);
  project->SetSelectedMapsAndViewsSettingsParameter<QString>(QStringLiteral("Editor"), QStringLiteral("Map.Note"),
                                                             QStringLiteral("draft"));
  EXPECT_EQ(StoredMapOrViewSetting(*project, QStringLiteral("Other"), QString(), QStringLiteral("Editor"),
                          QStringLiteral("Map.Note")),
            QStringLiteral("draft"));
  EXPECT_FALSE(project->ProjectModified());
  EXPECT_EQ(SettingsTestFileBytes(file), bytes);
}

// The file is loaded before anything is changed. When that fails, the document in memory stays as
// it was too, so the window and the file cannot come apart unnoticed.
TEST_F(MapSettingsWritersTest, AFileThatDoesNotLoadIsReportedAndNothingIsWrittenAnywhere)
{
  TvoxProjectSettingsForm *project =
      OpenSettingsProject(SettingsTestDocument(QString(), QStringLiteral(R"("Map.CoordinateSystem":"4326;")")));
  ASSERT_TRUE(project);
  const QString file = BindDocumentToFile(*project);
  project->MapOrViewNode(QStringLiteral("World"))->setSelected(true);
  project->MapOrViewNode(QStringLiteral("Other"))->setSelected(true);
  std::vector<std::pair<int, int>> progress;
  project->OnBusy = [&](QObject *, int APos, int AEnd, const QString &, bool &) { progress.emplace_back(APos, AEnd); };
  const QByteArray full = SettingsTestFileBytes(file);
  // Three ways not to load: an empty file, text that is not JSON, and the first half of a good
  // document, which breaks off in the middle. The good bytes are kept from before the loop because
  // each round overwrites the file.
  for (const QByteArray &content : {QByteArray(), QByteArray("not json"), full.left(full.size() / 2)}) {
    {
      // The inner block closes the file, so the content is on disk before the setter tries to load
      // it.
      QFile broken(file);
      ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
      broken.write(content);
    }
    const QString before = project->ProjectFile()->Text();
    progress.clear();
    Boxes.Clear();
    // Asking for the opposite of the present value makes every round a real change, whether or not
    // the round before altered the window's value.
    project->SetMapOrViewClientSettingsMapShowNorthArrow(!project->MapOrViewClientSettingsMapShowNorthArrow());
    EXPECT_EQ(project->ProjectFile()->Text(), before) << content.size();
    // The unreadable file is left as it is and not replaced by the document's text, so whatever it
    // holds can still be recovered.
    EXPECT_EQ(SettingsTestFileBytes(file), content);
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts().first().contains(QStringLiteral("Can't load project file: "))) << BoxTexts().first().toStdString();
    // Guards the call of back(), which must not be made on an empty vector.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), (std::pair<int, int>{-1, -1})) << "the busy level closes";
  }

  // A file deleted after loading: no write-through, the document still gets the value.
  QFile::remove(file);
  Boxes.Clear();
  project->SetMapOrViewClientSettingsMapShowScale(true);
  EXPECT_EQ(StoredMapOrViewSetting(*project, QStringLiteral("Other"), QString(), SettingsTestClient,
                          QStringLiteral("Map.ShowScale")),
            QStringLiteral("True"));
  // The setter must not bring the file back. A missing file counts as no file to write to, so
  // unlike a broken one it causes neither a report nor a refusal.
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(Boxes.Records().empty());
}

// The file and the window's document may differ in the maps they hold. A map that the file lacks
// is not added to it by writing a setting.
TEST_F(MapSettingsWritersTest, AFileLackingTheMapKeepsItsBytesAndOnlyTheDocumentGetsTheValue)
{
  TvoxProjectSettingsForm *project =
      OpenSettingsProject(SettingsTestDocument(QString(), QStringLiteral(R"("Map.CoordinateSystem":"4326;")")));
  ASSERT_TRUE(project);
  const QString file = BindDocumentToFile(*project);
  {
    // A second document on the same path removes "Other" on disk only; the window's own document
    // still has it. The file is written by UpdateFile, not by the deletion.
    TvoxProjectFile onDisk(file);
    bool modified = false;
    onDisk.DeleteMap(modified, QStringLiteral("Other"));
    onDisk.UpdateFile();
  }
  const QByteArray bytes = SettingsTestFileBytes(file);
  // Anything else left selected would be written as well, and "World" is in the file, so its bytes
  // would change.
  project->FMapsAndViews->clearSelection();
  project->MapOrViewNode(QStringLiteral("Other"))->setSelected(true);
  project->SetMapOrViewClientSettingsMapShowScale(true);
  EXPECT_EQ(StoredMapOrViewSetting(*project, QStringLiteral("Other"), QString(), SettingsTestClient,
                          QStringLiteral("Map.ShowScale")),
            QStringLiteral("True"));
  EXPECT_EQ(SettingsTestFileBytes(file), bytes);

  // The active map's start-up extent goes through to the file where the map is.
  project->SetMapOrViewClientSettingsMapStartupVisibleExtent(QStringLiteral("10;40;20;50"));
  // Only "Other" is selected here, yet the value arrives at "World": this setter writes to the
  // active map and not to the selection.
  EXPECT_EQ(JqRead(file, QStringLiteral(R"(.Maps.World.Settings.Client."Map.StartupVisibleExtent")")),
            QStringLiteral("10;40;20;50"));
}

// --- The fixed start-up extent --------------------------------------------------------------------

TEST_F(MapSettingsWritersTest, AFixedStartupExtentIsCutToTheMapOrClearedWhenNothingOfItIsLeft)
{
  TvoxProjectSettingsForm *project =
      OpenSettingsProject(SettingsTestDocument(QString(), QStringLiteral(R"("Map.CoordinateSystem":"4326;")")));
  ASSERT_TRUE(project);
  const QString aligned = QStringLiteral("Startup visible extent was aligned to the extent of the map!");
  const QString cleared = QStringLiteral("Fixed startup visible extent was cleared!");

  // Set while the countries were shown; then only the disputed borders (up to 48.7 N) are left.
  project->SetMapOrViewClientSettingsMapStartupVisibleExtent(QStringLiteral("100;30;120;60"));
  // The order matters: the extent is set while the map is still large enough to hold it, and the
  // silent removal then leaves it reaching beyond the map.
  DropLayerSilently(*project, QStringLiteral("countries"));
  const TGIS_Extent map = project->gvwMap->Extent();
  // Makes sure there is something to cut. With a map reaching 60 N or more, the top of the box
  // 100;30;120;60 would stay where it is and the test would prove nothing.
  ASSERT_LT(map.YMax, 60.0);
  Boxes.Clear();
  project->AlignStartupVisibleExtentToMap();
  EXPECT_EQ(BoxTexts(), QStringList{aligned});
  // The expected text is computed from the map's actual extent: the top falls from 60 to the map's
  // own upper edge, and a side that already lies inside stays.
  const QString cut = ExtentToString(GisExtentIntersection(TGIS_Extent{100, 30, 120, 60}, map));
  // The window's current value and the stored one are both checked, since the cut has to reach the
  // two of them.
  EXPECT_EQ(project->MapOrViewClientSettingsMapStartupVisibleExtent(), cut);
  EXPECT_EQ(StoredMapOrViewSetting(*project, QStringLiteral("World"), QString(), SettingsTestClient,
                          QStringLiteral("Map.StartupVisibleExtent")),
            cut);
  // Already inside: nothing to say.
  Boxes.Clear();
  // The extent now equals its own intersection with the map, so a repeated call settles and does
  // not report again.
  project->AlignStartupVisibleExtentToMap();
  EXPECT_TRUE(Boxes.Records().empty());
}

// Covers the two cases in which no part of a fixed extent can be kept: it shares nothing with the
// map, or the viewer has no system in which to read it.
TEST_F(MapSettingsWritersTest, AFixedStartupExtentOutsideTheMapOrWithoutASystemIsCleared)
{
  TvoxProjectSettingsForm *project =
      OpenSettingsProject(SettingsTestDocument(QString(), QStringLiteral(R"("Map.CoordinateSystem":"4326;")")));
  ASSERT_TRUE(project);
  const QString cleared = QStringLiteral("Fixed startup visible extent was cleared!");

  // North of every disputed border (48.7 N), inside the countries.
  project->SetMapOrViewClientSettingsMapStartupVisibleExtent(QStringLiteral("-170;60;-160;80"));
  // The box starts at 60 N and the remaining layer ends near 48.7 N, so the intersection is empty
  // and there is nothing to cut down to.
  DropLayerSilently(*project, QStringLiteral("countries"));
  Boxes.Clear();
  project->AlignStartupVisibleExtentToMap();
  EXPECT_EQ(BoxTexts(), QStringList{cleared});
  // Clearing means storing "0;0;0;0" in both the window and the document; the key itself is not
  // removed.
  EXPECT_EQ(project->MapOrViewClientSettingsMapStartupVisibleExtent(), SettingsTestDefaultExtent);
  EXPECT_EQ(StoredMapOrViewSetting(*project, QStringLiteral("World"), QString(), SettingsTestClient,
                          QStringLiteral("Map.StartupVisibleExtent")),
            SettingsTestDefaultExtent);

  // The default extent is no fixed extent: left alone without a box.
  Boxes.Clear();
  project->AlignStartupVisibleExtentToMap();
  // Clearing directly is just as quiet when there is nothing fixed to clear.
  project->ClearStartupVisibleExtent();
  EXPECT_TRUE(Boxes.Records().empty());

  // Without a system on the viewer a fixed extent means nothing: cleared.
  SetViewerSystem(*project, QStringLiteral("0;"));
  project->SetMapOrViewClientSettingsMapStartupVisibleExtent(QStringLiteral("10;10;20;20"));
  // The setter accepts an extent even without a system, so the clearing seen below is the work of
  // the alignment alone.
  ASSERT_EQ(project->MapOrViewClientSettingsMapStartupVisibleExtent(), QStringLiteral("10;10;20;20"));
  Boxes.Clear();
  project->AlignStartupVisibleExtentToMap();
  EXPECT_EQ(BoxTexts(), QStringList{cleared});
  EXPECT_EQ(project->MapOrViewClientSettingsMapStartupVisibleExtent(), SettingsTestDefaultExtent);
}
