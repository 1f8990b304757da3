#include "tests/ui/projectwindow/LayerUpkeepTestSupport.h"

#include "app/voxFailureBoxText.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/rtl/Exception.h"
#include "services/voxCoordinateSystemUtils.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QLabel>
#include <QTreeWidget>

namespace {

QString StoredMapSettingOfUpkeepTest(TvoxProjectSettingsForm &AProject, const QString &AView, const QString &ASection,
                                     const QString &AKey)
{
  QString value;
  const QString missing = QStringLiteral("<missing>");
  if (AView.isEmpty())
    AProject.ProjectFile()->GetMapSettingsSectionParameter<QString>(QStringLiteral("World"), ASection, AKey, value,
                                                                    missing, true, false);
  else
    AProject.ProjectFile()->GetMapViewSettingsSectionParameter<QString>(QStringLiteral("World"), AView, ASection, AKey,
                                                                        value, missing, true, false);
  return value;
}

// A world map without layers yet, in WGS 84.
QString EmptyWorldDocumentOfUpkeepTest()
{
  const QString map = QStringLiteral(R"("World":{"Caption":"World","Project":{"VarovEDE":{"voxBasePath":"%1"}},)"
                                     R"("Views":{},"Layers":{},"Settings":{"Editor":{},"Client":{},)"
                                     R"("Common":{"Map.CoordinateSystem":"4326;","Map.CSWasSet":"True"}}})")
                          .arg(QDir::cleanPath(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth")));
  return ProjectWindowTestDocument(ProjectWindowTestChapter(QStringLiteral("World"), QStringLiteral("World")), map);
}

// The countries of ASample (the sample's folder) in AFolder with the shapes cut to 60%: a layer drawn
// with what can be read.
void CutCountriesOfUpkeepTest(const QString &ASample, const QString &AFolder)
{
  ASSERT_TRUE(QDir().mkpath(AFolder));
  for (const char *extension : {".shp", ".shx", ".dbf", ".prj"})
    ASSERT_TRUE(QFile::copy(QDir(ASample).filePath(QStringLiteral("countries") + QLatin1String(extension)),
                            AFolder + QStringLiteral("countries") + QLatin1String(extension)));
  QFile shapes(AFolder + QStringLiteral("countries.shp"));
  ASSERT_TRUE(shapes.open(QIODevice::ReadWrite));
  ASSERT_TRUE(shapes.resize(shapes.size() * 6 / 10));
}

} // namespace

// --- Adding ---------------------------------------------------------------------------------------

// A cancelled choice changes nothing; a confirmed one without layers adds nothing but stores the
// viewer's system as the map's.
TEST_F(LayerUpkeepTest, ACancelledChoiceChangesNothingAndAnEmptyOneStoresTheSystem)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  const std::vector<TGIS_LayerAbstract *> before = LayersFromBottom(*project);
  const QString document = project->ProjectFile()->Text();

  project->AddLayersFunction = ScriptedFileChoice({SampleDataFile(QStringLiteral("countries.shp"))}, 2);
  EXPECT_EQ(project->AddLayers(false), 7);
  EXPECT_EQ(LayersFromBottom(*project), before);
  EXPECT_EQ(project->ProjectFile()->Text(), document);

  project->AddLayersFunction = ScriptedFileChoice({}, 6);
  EXPECT_EQ(project->AddLayers(false), 7);
  EXPECT_EQ(LayersFromBottom(*project), before);
  EXPECT_EQ(StoredMapSettingOfUpkeepTest(*project, QString(), QStringLiteral("Common"),
                                         QStringLiteral("Map.CoordinateSystem")),
            CoordinateSystemToString(project->gvwMap->CS()));
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
}

// The sources offered: the SQL store only when asked for, files and web addresses always.
TEST_F(LayerUpkeepTest, TheSQLStoreIsOfferedOnlyWhenAsked)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  std::vector<TTargets> offered;
  project->AddLayersFunction = [&](TGIS_Viewer &, TCustomConnection *AConnection, bool &, bool AWarningOnly,
                                   TTargets ATargets, std::vector<TGIS_LayerAbstract *> *, bool AUseConfig, bool AUpdate,
                                   bool ARecalcExtent, const QString &ANamePrefix, bool AGenerateNames) {
    EXPECT_EQ(AConnection, nullptr);
    EXPECT_TRUE(AWarningOnly && ARecalcExtent && AGenerateNames);
    EXPECT_FALSE(AUseConfig || AUpdate);
    EXPECT_EQ(ANamePrefix, QStringLiteral("lay"));
    offered.push_back(ATargets);
    return 2;
  };
  project->AddLayers(true);
  project->AddLayers(false);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0], TTargets(taFile) | taSQLServer | taWebService);
  EXPECT_EQ(offered[1], TTargets(taFile) | taWebService);
}

// New layers A and B go on top with A topmost, or directly under a selected top-level layer S
// (..., B, A, S, ...); the map's project then names them.
TEST_F(LayerUpkeepTest, NewLayersArePlacedByTheLegendsSelection)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  const std::vector<TGIS_LayerAbstract *> sample = LayersFromBottom(*project);
  ASSERT_EQ(sample.size(), 2u);
  TGIS_LayerAbstract *countries = sample[0];
  TGIS_LayerAbstract *borders = sample[1];
  const QStringList files{QStringLiteral("disputed_borders.shp"), QStringLiteral("countries.shp")};

  project->gclControlLegend->ClearAllSelection(false);
  const std::vector<TGIS_LayerAbstract *> first = AddSampleFiles(*project, files);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(LayersFromBottom(*project),
            (std::vector<TGIS_LayerAbstract *>{countries, borders, first[1], first[0]}));
  for (TGIS_LayerAbstract *layer : first) {
    EXPECT_TRUE(layer->Name().startsWith(QStringLiteral("lay"))) << layer->Name().toStdString();
    EXPECT_TRUE(MapProjectText(*project).contains(layer->Name()));
  }

  SelectInLegend(*project, {countries});
  const std::vector<TGIS_LayerAbstract *> second = AddSampleFiles(*project, files);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(LayersFromBottom(*project),
            (std::vector<TGIS_LayerAbstract *>{second[1], second[0], countries, borders, first[1], first[0]}));
  EXPECT_TRUE(project->ProjectModified());
}

// A layer added from a file is captioned with the file's name, in the legend too, not with its
// whole path.
TEST_F(LayerUpkeepTest, LayersAddedFromFilesAreCaptionedWithTheFilesName)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  project->gclControlLegend->ClearAllSelection(false);
  const std::vector<TGIS_LayerAbstract *> added = AddSampleFiles(*project, {QStringLiteral("disputed_borders.shp")});
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0]->Caption(), QStringLiteral("disputed_borders.shp"));
  TvoxLegendNode *row = project->gclControlLegend->FindLayerNode(added[0]);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->text(project->gclControlLegend->DisplayIndexOfBuiltInColumn(0)), QStringLiteral("disputed_borders.shp"));
}

// With a sub-layer selected in the legend the new layers stay where they arrived: on top, in the
// order they came, outside the selected layer's owner.
TEST_F(LayerUpkeepTest, NewLayersStayWhereTheyArrivedWhenASubLayerIsSelected)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  // A layer of the countries with a sub-layer of its own, as a compound source shows its parts.
  auto owner = std::make_unique<TGIS_LayerVector>();
  owner->SetName(QStringLiteral("owner"));
  owner->SetPath(SampleDataFile(QStringLiteral("countries.shp")));
  auto members = std::make_unique<TGIS_LayerAbstractList>();
  auto part = std::make_unique<TGIS_LayerVector>();
  part->SetName(QStringLiteral("part"));
  part->SetPath(SampleDataFile(QStringLiteral("disputed_borders.shp")));
  part->SetParentLayer(owner.get());
  TGIS_LayerAbstract *member = part.get();
  members->push_back(std::move(part));
  owner->SetSubLayers(std::move(members));
  TGIS_LayerAbstract *const ownerLayer = project->gvwMap->Add(std::move(owner));
  Repaint(*project);
  const std::vector<TGIS_LayerAbstract *> before = LayersFromBottom(*project);
  ASSERT_EQ(before.size(), 3u);
  ASSERT_EQ(before[2], ownerLayer);
  SelectInLegend(*project, {member});
  ASSERT_EQ(project->gclControlLegend->GIS_Layer(), member);

  const std::vector<TGIS_LayerAbstract *> added =
      AddSampleFiles(*project, {QStringLiteral("disputed_borders.shp"), QStringLiteral("countries.shp")});
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(LayersFromBottom(*project),
            (std::vector<TGIS_LayerAbstract *>{before[0], before[1], ownerLayer, added[0], added[1]}));
  EXPECT_EQ(ownerLayer->SubLayers()->size(), 1u);
  EXPECT_EQ(member->ParentLayer(), ownerLayer);
  for (TGIS_LayerAbstract *layer : added)
    EXPECT_TRUE(MapProjectText(*project).contains(layer->Name())) << layer->Name().toStdString();
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
}

// The first layers of an empty map show the whole map.
TEST_F(LayerUpkeepTest, TheFirstLayersOfAnEmptyMapZoomToItsExtent)
{
  SetProject(QStringLiteral("Empty"), QStringLiteral("Empty"), EmptyWorldDocumentOfUpkeepTest());
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("Empty"), project), 6);
  ASSERT_TRUE(project);
  ASSERT_TRUE(TGIS_ViewerHelper::voxActive(*project->gvwMap));
  ASSERT_TRUE(project->gvwMap->Items().empty());
  const std::vector<TGIS_LayerAbstract *> added = AddSampleFiles(*project, {QStringLiteral("countries.shp")});
  ASSERT_EQ(added.size(), 1u);
  // What the viewer shows for its full extent.
  const TGIS_Extent shown = project->gvwMap->VisibleExtent();
  project->gvwMap->FullExtent();
  const TGIS_Extent full = project->gvwMap->VisibleExtent();
  EXPECT_NEAR(shown.XMin, full.XMin, 1e-6);
  EXPECT_NEAR(shown.YMin, full.YMin, 1e-6);
  EXPECT_NEAR(shown.XMax, full.XMax, 1e-6);
  EXPECT_NEAR(shown.YMax, full.YMax, 1e-6);
  EXPECT_FALSE(GisIsEmptyExtent(project->gvwMap->Extent()));
}

// Layers of a project in another system bring the map into it: the system is synchronized, the
// marker set and the stored extents of the map converted, once.
TEST_F(LayerUpkeepTest, LayersOfAProjectInAnotherSystemConvertTheStoredExtentsOnce)
{
  const QString map =
      QStringLiteral(R"("World":{"Caption":"World","Project":{"VarovEDE":{"voxBasePath":"%1"},)"
                     R"("VarovEDE Layer1":{"Name":"countries","Path":"countries.shp"}},"Views":{},"Layers":{},)"
                     R"("Settings":{"Editor":{},"Client":{"Map.StartupVisibleExtent":"16;45;18;50"},)"
                     R"("Common":{"Map.CoordinateSystem":"4326;"}}})")
          .arg(SampleDataFile(QString()));
  SetProject(QStringLiteral("P"), QStringLiteral("P"),
             ProjectWindowTestDocument(ProjectWindowTestChapter(QStringLiteral("World"), QStringLiteral("World")), map));
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("P"), project), 6);
  ASSERT_TRUE(project);
  bool unmarked = false;
  project->ProjectFile()->DeleteMapSettingsSectionParameter(unmarked, QStringLiteral("World"), QStringLiteral("Common"),
                                                            QStringLiteral("Map.CSWasSet"));
  const QString startup = StoredMapSettingOfUpkeepTest(*project, QString(), QStringLiteral("Client"),
                                                       QStringLiteral("Map.StartupVisibleExtent"));
  int calls = 0;
  project->AddLayersFromProjectsFilesFunction = [&](TGIS_Viewer &AViewer, bool &, bool AWarningOnly,
                                                    std::vector<TGIS_LayerAbstract *> *AList, bool AUseConfig, bool,
                                                    bool, const QString &ANamePrefix, bool AGenerateNames,
                                                    std::vector<TvoxLayerOpenProblem> *) {
    ++calls;
    // The project file's system comes with its layers.
    AViewer.SetCS(StringToCoordinateSystem(QStringLiteral("32633;")));
    int counter = 0;
    TGIS_ViewerHelper::AddAndProcessLayer(AViewer, nullptr, nullptr, SampleDataFile(QStringLiteral("countries.shp")),
                                          counter, AWarningOnly, AList, AUseConfig, ANamePrefix, AGenerateNames);
    return 6;
  };
  EXPECT_EQ(project->AddLayersFromProjectsFiles(), 1);
  EXPECT_TRUE(project->TemporaryMapOrViewCommonSettingsMapCSWasSet());
  EXPECT_EQ(StoredMapSettingOfUpkeepTest(*project, QString(), QStringLiteral("Common"), QStringLiteral("Map.CSWasSet")),
            QStringLiteral("True"));
  const QString converted = StoredMapSettingOfUpkeepTest(*project, QString(), QStringLiteral("Client"),
                                                         QStringLiteral("Map.StartupVisibleExtent"));
  EXPECT_NE(converted, startup);
  TGIS_Extent extent;
  ASSERT_NO_THROW(StringToExtent(converted, extent));
  EXPECT_GT(extent.XMin, 100000.0) << "metres of the zone, not degrees";

  // A second project in the same system converts nothing again.
  project->AddLayersFromProjectsFilesFunction = [&](TGIS_Viewer &AViewer, bool &, bool AWarningOnly,
                                                    std::vector<TGIS_LayerAbstract *> *AList, bool AUseConfig, bool,
                                                    bool, const QString &ANamePrefix, bool AGenerateNames,
                                                    std::vector<TvoxLayerOpenProblem> *) {
    int counter = 0;
    TGIS_ViewerHelper::AddAndProcessLayer(AViewer, nullptr, nullptr, SampleDataFile(QStringLiteral("countries.shp")),
                                          counter, AWarningOnly, AList, AUseConfig, ANamePrefix, AGenerateNames);
    return 6;
  };
  EXPECT_EQ(project->AddLayersFromProjectsFiles(), 1);
  EXPECT_EQ(StoredMapSettingOfUpkeepTest(*project, QString(), QStringLiteral("Client"),
                                         QStringLiteral("Map.StartupVisibleExtent")),
            converted);
  EXPECT_EQ(calls, 1);
}

// --- Removing -------------------------------------------------------------------------------------

// The legend keeps the layers of the stored project; a layer added in the window goes, and the
// map's project is stored without it.
TEST_F(LayerUpkeepTest, OnlyLayersAddedInTheWindowAreRemoved)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  TGIS_LayerAbstract *countries = project->gvwMap->Get(QStringLiteral("countries"));
  ASSERT_TRUE(countries);
  const std::vector<TGIS_LayerAbstract *> added = AddSampleFiles(*project, {QStringLiteral("countries.shp")});
  ASSERT_EQ(added.size(), 1u);
  const QString addedName = added[0]->Name();

  SelectInLegend(*project, {countries});
  Boxes.Answers = {mrYes};
  const int refused = project->RemoveSelectedLayers();
  EXPECT_TRUE(refused == mrYes || refused == mrNo) << refused;
  EXPECT_EQ(project->gvwMap->Get(QStringLiteral("countries")), countries);
  EXPECT_EQ(project->gvwMap->Items().size(), 3u);

  Repaint(*project);
  SelectInLegend(*project, {project->gvwMap->Get(addedName)});
  const QString addedCaption = project->gvwMap->Get(addedName)->Caption();
  Boxes.Clear();
  Boxes.Answers = {mrYes};
  EXPECT_EQ(project->RemoveSelectedLayers(), mrYes);
  EXPECT_EQ(project->gvwMap->Get(addedName), nullptr);
  EXPECT_EQ(project->gvwMap->Items().size(), 2u);
  EXPECT_FALSE(MapProjectText(*project).contains(addedName));
  EXPECT_TRUE(MapProjectText(*project).contains(QStringLiteral("countries")));
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Are you sure you want to remove layer?\n\n") + addedCaption});
}

// The window's commands run these operations: "Add layers..." adds the chosen file, "Remove
// selected layers" takes it away again after the question, and "Reset selected layers" is offered.
TEST_F(LayerUpkeepTest, TheCommandsAddAndRemoveLayers)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  const auto choice = ScriptedFileChoice({SampleDataFile(QStringLiteral("countries.shp"))});
  std::vector<TGIS_LayerAbstract *> added;
  project->AddLayersFunction = [&](TGIS_Viewer &AViewer, TCustomConnection *AConnection, bool &AChanged,
                                   bool AWarningOnly, TTargets ATargets, std::vector<TGIS_LayerAbstract *> *AList,
                                   bool AUseConfig, bool AUpdate, bool ARecalcExtent, const QString &ANamePrefix,
                                   bool AGenerateNames) {
    const int result = choice(AViewer, AConnection, AChanged, AWarningOnly, ATargets, AList, AUseConfig, AUpdate,
                              ARecalcExtent, ANamePrefix, AGenerateNames);
    added = *AList;
    return result;
  };
  project->UpdateActions();
  ASSERT_TRUE(project->actAddLayers->isEnabled());
  project->actAddLayers->trigger();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(project->gvwMap->Items().size(), 3u);

  Repaint(*project);
  SelectInLegend(*project, added);
  project->UpdateActions();
  EXPECT_TRUE(project->actResetSelectedLayers->isEnabled());
  const QString addedCaption = added.front()->Caption();
  Boxes.Clear();
  Boxes.Answers = {mrYes};
  project->actRemoveSelectedLayers->trigger();
  EXPECT_EQ(project->gvwMap->Items().size(), 2u);
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Are you sure you want to remove layer?\n\n") + addedCaption});
}

// A shapefile cut to 60% that the reader adds is drawn with what could be read, and its damage is
// told as for a stored layer: in the notice above the map and once in the log, also when another
// layer is added after it.
TEST_F(LayerUpkeepTest, DamageInAnAddedLayerIsToldInTheNoticeAndTheLogOnce)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  const QString folder = Folder.filePath(QStringLiteral("cut/"));
  CutCountriesOfUpkeepTest(SampleDataFile(QString()), folder);
  auto *notice = project->findChild<QLabel *>(QStringLiteral("lblLayerOpenNotice"));
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->isVisible());
  ProjectWindowEventLog().Entries.clear();

  for (const QString &path : {folder + QStringLiteral("countries.shp"), SampleDataFile(QStringLiteral("disputed_borders.shp"))}) {
    project->AddLayersFunction = ScriptedFileChoice({path});
    project->UpdateActions();
    project->actAddLayers->trigger();
    Settle();
  }

  EXPECT_TRUE(notice->isVisible());
  // Named as the legend names it (the file's name), not by the generated name, and with its file.
  EXPECT_TRUE(notice->text().contains(QStringLiteral("Layer \"countries.shp\" of map \"World\" is incomplete (") +
                                      folder + QStringLiteral("countries.shp)")))
      << notice->text().toStdString();
  EXPECT_EQ(notice->text().count(QLatin1Char('\n')), 0) << notice->text().toStdString();
  int warnings = 0;
  for (const TEventLogEntry &entry : ProjectWindowEventLog().Entries)
    if (entry.Message.contains(QStringLiteral("is incomplete")) && entry.Message.contains(folder))
      ++warnings;
  EXPECT_EQ(warnings, 1);
}

// A damaged layer the reader added stays one line of the notice through chapter switches: named by
// the caption the legend shows (its file's name), at the view or map where it was met ("view ... of
// map ..."), with the log file; each opening of its map logs it once, a switch between the map and
// its views (the map stays open) not at all.
TEST_F(LayerUpkeepTest, ADamagedAddedLayerKeepsItsCaptionAndOneLineThroughChapterSwitches)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  const QString folder = Folder.filePath(QStringLiteral("switch/"));
  CutCountriesOfUpkeepTest(SampleDataFile(QString()), folder);
  project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("Europe"));
  Settle();
  project->AddLayersFunction = ScriptedFileChoice({folder + QStringLiteral("countries.shp")});
  project->UpdateActions();
  project->actAddLayers->trigger();
  Settle();
  auto *notice = project->findChild<QLabel *>(QStringLiteral("lblLayerOpenNotice"));
  ASSERT_NE(notice, nullptr);
  ProjectWindowEventLog().Entries.clear();

  const struct
  {
    const char *Chapter;
    const char *Place;
    int Logged;
  } steps[] = {
      {"World", "view \"Europe\" of map \"World\"", 0},
      {"Earth", nullptr, 0},
      {"Europe", "view \"Europe\" of map \"World\"", 1},
      {"South America", "view \"Europe\" of map \"World\"", 0},
      {"World", "view \"Europe\" of map \"World\"", 0},
      {"Earth", nullptr, 0},
      {"World", "map \"World\"", 1},
  };
  const QString line = QStringLiteral("Layer \"countries.shp\" of %1 is incomplete (") + folder +
                       QStringLiteral("countries.shp): ");
  for (const auto &step : steps) {
    SCOPED_TRACE(step.Chapter);
    ProjectWindowEventLog().Entries.clear();
    project->SetTemporaryClientSettingsActiveMapOrViewName(QString::fromUtf8(step.Chapter));
    Settle();
    const QStringList lines = notice->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int logged = 0;
    for (const TEventLogEntry &entry : ProjectWindowEventLog().Entries)
      if (entry.Message.contains(folder)) {
        EXPECT_TRUE(entry.Message.startsWith(line.arg(QString::fromUtf8(step.Place)))) << entry.Message.toStdString();
        ++logged;
      }
    EXPECT_EQ(logged, step.Logged);
    if (!step.Place) {
      EXPECT_FALSE(notice->text().contains(folder)) << notice->text().toStdString();
      continue;
    }
    ASSERT_EQ(lines.size(), 1) << notice->text().toStdString();
    EXPECT_TRUE(lines.front().startsWith(line.arg(QString::fromUtf8(step.Place)))) << lines.front().toStdString();
    EXPECT_TRUE(lines.front().endsWith(QStringLiteral(". Please see the log file: ") + voxLogFileName()))
        << lines.front().toStdString();
  }
}

// A record whose content does not match its type is found when the map draws it, not when the
// layer opens: the drawing tells it in the notice and the log once, with the file and the record,
// and the other countries are drawn.
TEST_F(LayerUpkeepTest, ADamagedRecordFoundWhileDrawingIsToldOnce)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  const QString folder = Folder.filePath(QStringLiteral("record/"));
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char *extension : {".shp", ".shx", ".dbf", ".prj"})
    QFile::copy(SampleDataFile(QStringLiteral("countries") + QLatin1String(extension)),
                folder + QStringLiteral("countries") + QLatin1String(extension));
  // Record 10's point count (after its 8-byte header, type code, box and part count) made larger
  // than its content.
  QFile index(folder + QStringLiteral("countries.shx"));
  ASSERT_TRUE(index.open(QIODevice::ReadOnly));
  index.seek(100 + 8 * 9);
  const QByteArray entry = index.read(4);
  const qint64 record = 2 * qint64(qFromBigEndian<std::int32_t>(entry.constData()));
  QFile shapes(folder + QStringLiteral("countries.shp"));
  ASSERT_TRUE(shapes.open(QIODevice::ReadWrite));
  ASSERT_TRUE(shapes.seek(record + 8 + 4 + 32 + 4));
  char huge[4];
  qToLittleEndian(std::int32_t(50000000), huge);
  shapes.write(huge, 4);
  shapes.close();
  auto *notice = project->findChild<QLabel *>(QStringLiteral("lblLayerOpenNotice"));
  ASSERT_NE(notice, nullptr);
  ProjectWindowEventLog().Entries.clear();

  project->AddLayersFunction = ScriptedFileChoice({folder + QStringLiteral("countries.shp")});
  project->UpdateActions();
  project->actAddLayers->trigger();
  Settle();
  Repaint(*project);
  Settle();
  Repaint(*project);
  Settle();

  EXPECT_TRUE(notice->isVisible());
  EXPECT_TRUE(notice->text().contains(QStringLiteral("record 10 of \"countries.shp\" is damaged")))
      << notice->text().toStdString();
  EXPECT_EQ(notice->text().count(QLatin1Char('\n')), 0) << notice->text().toStdString();
  int warnings = 0;
  for (const TEventLogEntry &entry : ProjectWindowEventLog().Entries)
    if (entry.Message.contains(QStringLiteral("record 10 of")) && entry.Message.contains(folder))
      ++warnings;
  EXPECT_EQ(warnings, 1);
}

// Without the stored project nothing is known to be safe: nothing goes.
TEST_F(LayerUpkeepTest, AnUnreadableStoredProjectRemovesNothing)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  const std::vector<TGIS_LayerAbstract *> added = AddSampleFiles(*project, {QStringLiteral("countries.shp")});
  ASSERT_EQ(added.size(), 1u);
  SelectInLegend(*project, added);
  SpoilStoredProject();
  Boxes.Clear();
  Boxes.Answers = {mrYes};
  EXPECT_EQ(project->RemoveSelectedLayers(), 7);
  EXPECT_EQ(project->gvwMap->Items().size(), 3u);
  ASSERT_FALSE(BoxTexts().isEmpty());
  for (const QString &text : BoxTexts())
    EXPECT_FALSE(text.startsWith(QStringLiteral("Are you sure you want to remove layer"))) << text.toStdString();
}

// --- Deleting chapters ----------------------------------------------------------------------------

TEST_F(LayerUpkeepTest, DeletingAChapterNodeDeletesItsChapterFromTheDocument)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  TvoxProjectFile &document = *project->ProjectFile();
  const QStringList world{QStringLiteral("World")};
  QTreeWidgetItem *europe = project->ChapterNode(QStringLiteral("Europe"));
  ASSERT_TRUE(europe);
  project->FProjectModified = false;

  EXPECT_THROW(project->DeleteChapter(nullptr, false), Exception);

  // Locked, or a node of another tree: nothing.
  project->LockProjectModification();
  project->DeleteChapter(europe, true);
  project->UnLockProjectModification();
  QTreeWidget otherTree;
  auto *stranger = new QTreeWidgetItem(&otherTree);
  stranger->setText(TvoxProjectSettingsForm::tlcChaptersName, QStringLiteral("Geoid heights"));
  project->DeleteChapter(stranger, false);
  EXPECT_TRUE(document.GetChapterValue(world, QStringLiteral("Europe"), false, false));
  EXPECT_TRUE(document.GetChapterValue({}, QStringLiteral("Geoid heights"), false, false));
  EXPECT_FALSE(project->ProjectModified());

  // A closing window writes only when forced.
  project->SetClosed(true);
  project->DeleteChapter(europe, false);
  EXPECT_TRUE(document.GetChapterValue(world, QStringLiteral("Europe"), false, false));
  project->SetClosed(false);

  project->trlChaptersDeletion(europe);
  EXPECT_FALSE(document.GetChapterValue(world, QStringLiteral("Europe"), false, false));
  EXPECT_TRUE(document.GetChapterValue(world, QStringLiteral("South America"), false, false));
  EXPECT_TRUE(project->ProjectModified());

  // A chapter already gone changes nothing.
  project->FProjectModified = false;
  project->DeleteChapter(europe, false);
  EXPECT_FALSE(project->ProjectModified());
}

// Web tiles cannot go into a generated database: the reader is told, and the adding goes on.
TEST_F(LayerUpkeepTest, AWebTilesLayerIsAddedWithAWarning)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  const QString tiles = QStringLiteral("[VarovEDE Layer]\\nStorage=WEBTILES\\nUrl1=/srv/tiles/{z}/{x}/{y}.png\\n.ruvuz");
  const auto files = ScriptedFileChoice({SampleDataFile(QStringLiteral("countries.shp"))});
  project->AddLayersFunction = [&](TGIS_Viewer &AViewer, TCustomConnection *AConnection, bool &AChanged,
                                   bool AWarningOnly, TTargets ATargets, std::vector<TGIS_LayerAbstract *> *AList,
                                   bool AUseConfig, bool AUpdate, bool ARecalcExtent, const QString &ANamePrefix,
                                   bool AGenerateNames) {
    const int result = files(AViewer, AConnection, AChanged, AWarningOnly, ATargets, AList, AUseConfig, AUpdate,
                             ARecalcExtent, ANamePrefix, AGenerateNames);
    // The layer stands for one of web tiles: only its path is looked at.
    for (TGIS_LayerAbstract *layer : *AList) {
      layer->SetPath(tiles);
      layer->SetCaption(QStringLiteral("Tiles"));
    }
    return result;
  };
  EXPECT_EQ(project->AddLayers(false), 1);
  EXPECT_EQ(project->gvwMap->Items().size(), 3u);
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("This version of Carteva can't embed this type of layers into the "
                                                   "output project!\r'Tiles' will be left out from the generated "
                                                   "database.")});
}

// A failure on the way is shown and logged, its connector's password masked; the viewer is free
// again and nothing was added.
TEST_F(LayerUpkeepTest, AFailureWhileAddingIsReportedWithoutThePassword)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  project->AddLayersFunction = [](TGIS_Viewer &, TCustomConnection *, bool &, bool, TTargets,
                                  std::vector<TGIS_LayerAbstract *> *, bool, bool, bool, const QString &,
                                  bool) -> int {
    throw Exception(QStringLiteral("Can't open Server=db.example.org;User=reader;Password=s3cret"));
  };
  EXPECT_EQ(project->AddLayers(false), 7);
  EXPECT_FALSE(project->gvwMap->IsLocked());
  EXPECT_EQ(project->gvwMap->Items().size(), 2u);
  ASSERT_EQ(BoxTexts().size(), 1);
  EXPECT_TRUE(BoxTexts().front().startsWith(QStringLiteral("Can't open Server=db.example.org"))) << BoxTexts().front().toStdString();
  EXPECT_FALSE(BoxTexts().front().contains(QStringLiteral("s3cret")));
  EXPECT_TRUE(Logged(QStringLiteral("Can't open Server=db.example.org")));
  EXPECT_FALSE(Logged(QStringLiteral("s3cret")));
}
