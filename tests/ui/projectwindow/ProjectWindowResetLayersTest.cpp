/*
 * Checks that resetting the selected layers brings their captions, fills and hatches back from the
 * stored project, on a map as well as on a view. The usual path opens the sample project, edits a
 * layer through ChangeLook, selects it in the legend, calls ResetSelectedLayers and then examines
 * the live layer, the stored configurations, painted pixels and message boxes. Two states are kept
 * apart: the document the window has loaded, which ChangeLook writes to, and the program database,
 * which some tests alter after loading. A reset may put a new object in a layer's place, so the
 * checks look layers up again by name or position.
 */
#include "tests/ui/projectwindow/LayerUpkeepTestSupport.h"

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/sqlite/SQLiteQuery.h"
#include "services/voxCoordinateSystemUtils.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// The countries' fill as the program database stores it (238:232:213).
constexpr TColor StoredCountryFill = TColor(213 << 16 | 232 << 8 | 238);
// Red 10, green 200, blue 10: far enough from the stored fill for a single pixel to tell which of
// the two was painted.
constexpr TColor ChangedCountryFill = TColor(10 << 16 | 200 << 8 | 10);

// Gives null both for a layer that is not a vector layer and for a first style that is not a
// vector section, so tests assert the result before they use it.
TGIS_ParamsSectionVector *FirstStyleOfResetTest(TGIS_LayerAbstract *ALayer)
{
  auto *vector = dynamic_cast<TGIS_LayerVector *>(ALayer);
  return vector ? dynamic_cast<TGIS_ParamsSectionVector *>(vector->ParamsList()->GetItem(0)) : nullptr;
}

// TColor keeps red in its lowest byte and blue in its third, while QRgb has them the other way
// round. StoredCountryFill becomes qRgb(238, 232, 213), that is 0xFFEEE8D5; qRgb sets the alpha to
// 255.
QRgb RgbOfResetTest(TColor AColor)
{
  return qRgb(AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF);
}

// One busy report of the window: position, end and text.
struct TBusyReportOfResetTest
{
  int Pos;
  int End;
  QString Text;
  // The defaulted comparison covers position, end and text, and lets whole vectors of reports be
  // compared in one expectation.
  bool operator==(const TBusyReportOfResetTest &) const = default;
};

} // namespace

class ResetLayersTest : public LayerUpkeepTest
{
protected:
  // The reader changes the layer's caption and fill in the legend's dialog, which stores the
  // layer's configuration for the shown map or view.
  static void ChangeLook(TvoxProjectSettingsForm &AProject, TGIS_LayerAbstract *ALayer, const QString &ACaption,
                         TColor AFill)
  {
    ALayer->SetCaption(ACaption);
    // A layer without a vector style gets only the new caption; its configuration is still stored
    // below.
    if (TGIS_ParamsSectionVector *style = FirstStyleOfResetTest(ALayer))
      style->Area()->SetColor(AFill);
    // The active view decides where the edit is stored. With a view shown it goes to that view's
    // configuration and the map's stays as it was; without one it goes to the map's.
    if (QTreeWidgetItem *view = AProject.ActiveViewNode())
      AProject.SaveMapViewLayerConfiguration(view, ALayer, false);
    else
      AProject.SaveMapLayerConfiguration(AProject.ActiveMapNode(), ALayer, false);
  }

  // Forces the alpha byte to 255, so that the result can equal an RgbOfResetTest value whatever
  // alpha the surface holds.
  static QRgb MapPixel(TvoxProjectSettingsForm &AProject, const QPoint &AAt)
  {
    return AProject.gvwMap->Surface().pixel(AAt) | 0xFF000000;
  }

  // The stored project loses the map's own layer nodes, as a project stored before they existed.
  void DropStoredMapLayers()
  {
    // Works on the database file directly. The document an open window has already loaded is not
    // touched, so a test can call this after opening and have only later reads of the database see
    // the change.
    TSQLiteDatabase db;
    db.SetVendorLib(QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"));
    db.Params().Add(QStringLiteral("Database=") + DatabaseFile);
    db.Open();
    TSQLiteQuery query(db);
    query.SetSQL(QStringLiteral("SELECT Project FROM voxProject"));
    query.Open();
    const QString text = query.FieldByName(QStringLiteral("Project")).AsString();
    query.Close();
    db.Close();
    // Qt's JSON objects are values: toObject() returns a copy. Each changed level must therefore
    // be inserted into its parent again, "Layers" into "World", "World" into "Maps" and "Maps"
    // into the root, or the edit would be lost.
    QJsonObject root = QJsonDocument::fromJson(text.toUtf8()).object();
    QJsonObject maps = root.value(QStringLiteral("Maps")).toObject();
    QJsonObject world = maps.value(QStringLiteral("World")).toObject();
    world.insert(QStringLiteral("Layers"), QJsonObject());
    maps.insert(QStringLiteral("World"), world);
    root.insert(QStringLiteral("Maps"), maps);
    // The statement names no row, so it relies on the table holding a single project, the one
    // whose text was read above.
    ExecOnDatabase(QStringLiteral("UPDATE voxProject SET Project = ?"),
                   {Variant(QString::fromUtf8(QJsonDocument(root).toJson()))});
  }
};

// The reader changed the countries' caption and fill; "Reset" brings back the stored ones, on the
// map too, and leaves the layer in its place and selected.
TEST_F(ResetLayersTest, TheStoredCaptionAndLookReturn)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  TGIS_LayerAbstract *countries = project->gvwMap->Get(QStringLiteral("countries"));
  ASSERT_TRUE(countries);
  // Selected first: the attribute grid it opens takes its room from the map.
  SelectInLegend(*project, {countries});
  Repaint(*project);
  // The whole map is brought into view and painted before the surface is copied, so the search
  // below works on a picture of the current extent.
  project->gvwMap->FullExtent();
  Repaint(*project);
  // A pixel of a country in its stored fill, away from its borders: the place is found again by a
  // map point, which may round to a pixel's neighbour.
  const QImage surface = project->gvwMap->Surface().convertToFormat(QImage::Format_RGB32);
  // Accepts a pixel only if the 5 x 5 block around it lies on the surface and has the stored fill
  // throughout. The point may then shift by up to two pixels and still hit the fill; the first
  // pixel that can pass at all is (2, 2).
  const auto filledAround = [&surface](int AX, int AY) {
    for (int y = AY - 2; y <= AY + 2; ++y)
      for (int x = AX - 2; x <= AX + 2; ++x)
        if (!surface.valid(x, y) || surface.pixel(x, y) != RgbOfResetTest(StoredCountryFill))
          return false;
    return true;
  };
  // A negative x means "not found yet". Both loops test it, so the search ends at the first match,
  // and the assertion after them fails if there was none.
  QPoint inside(-1, -1);
  for (int y = 0; y < surface.height() && inside.x() < 0; ++y)
    for (int x = 0; x < surface.width() && inside.x() < 0; ++x)
      if (filledAround(x, y))
        inside = QPoint(x, y);
  ASSERT_GE(inside.x(), 0) << "the countries are drawn in their stored fill";
  // The reset shows the kept extent cut to the map's: the place is found again by its map point.
  const TGIS_Point place = project->gvwMap->ScreenToMap(TPoint{inside.x(), inside.y()});

  ChangeLook(*project, countries, QStringLiteral("Nations"), ChangedCountryFill);
  // The style was changed directly on the layer, so the map is told to draw itself anew before the
  // pixel is read.
  project->gvwMap->InvalidateWholeMap();
  Repaint(*project);
  // Proves that the edit was visible at this pixel. Without it the final pixel check could pass
  // although the fill had never changed on the map.
  ASSERT_EQ(MapPixel(*project, inside), RgbOfResetTest(ChangedCountryFill));
  // Cleared by hand, so that the modified state expected at the end comes from the reset and not
  // from the edit before it.
  project->FProjectModified = false;

  project->ResetSelectedLayers();
  Repaint(*project);

  // Looked up again by name, because the old pointer may be dangling if the reset replaced the
  // layer object.
  countries = project->gvwMap->Get(QStringLiteral("countries"));
  ASSERT_TRUE(countries);
  EXPECT_EQ(countries->Caption(), QStringLiteral("countries"));
  ASSERT_TRUE(FirstStyleOfResetTest(countries));
  EXPECT_EQ(FirstStyleOfResetTest(countries)->Area()->Color(), StoredCountryFill);
  EXPECT_EQ(FirstStyleOfResetTest(countries)->Labels()->Field(), QStringLiteral("NAME")) << "named again";
  const TPoint again = project->gvwMap->MapToScreen(place);
  EXPECT_EQ(MapPixel(*project, QPoint(again.X, again.Y)), RgbOfResetTest(StoredCountryFill));
  EXPECT_EQ(LayersFromBottom(*project).front(), countries);
  ASSERT_EQ(project->gclControlLegend->SelectedLayerCount(), 1);
  EXPECT_EQ(project->gclControlLegend->GetSelectedLayer(0), countries);
  EXPECT_EQ(project->gclControlLegend->currentItem(), nullptr);
  EXPECT_TRUE(project->ProjectModified());
  // The live layer is not enough: the configuration kept in the project must lose the edited
  // caption too, or it would still carry "Nations".
  EXPECT_FALSE(project->ProjectFile()
                   ->GetMapLayerConfigurationString(QStringLiteral("World"), {}, QStringLiteral("countries"), false, false)
                   .contains(QStringLiteral("Nations")));
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
}

// A layer the stored project lacks is removed and added again from its file, at its old place,
// and its views keep their configurations of it.
TEST_F(ResetLayersTest, ALayerAddedInTheWindowComesBackFromItsSourceAtItsPlace)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  TGIS_LayerAbstract *countries = project->gvwMap->Get(QStringLiteral("countries"));
  SelectInLegend(*project, {countries});
  const std::vector<TGIS_LayerAbstract *> added = AddSampleFiles(*project, {QStringLiteral("countries.shp")});
  ASSERT_EQ(added.size(), 1u);
  // Pins the starting place: the added layer lies at the bottom. After the reset the new layer is
  // read from the same front position.
  ASSERT_EQ(LayersFromBottom(*project).front(), added[0]);
  // Copied now, since the reset removes this layer and added[0] must not be used afterwards.
  const QString oldName = added[0]->Name();
  bool modified = false;
  // Plants a recognisable configuration for the view "Europe" under the layer's old name. The
  // reset gives the layer a new name, so this text must be found under that name later.
  project->ProjectFile()->SetMapViewLayerConfiguration(modified, QStringLiteral("World"), QStringLiteral("Europe"), {},
                                                       oldName, QStringLiteral("[VarovEDE Layer]\nArea.Color=1:2:3\n"));
  ASSERT_TRUE(modified);

  SelectInLegend(*project, {added[0]});
  project->ResetSelectedLayers();
  Repaint(*project);

  EXPECT_EQ(project->gvwMap->Get(oldName), nullptr);
  // The sample's two layers and the one added again; a fourth would mean that the old layer had
  // stayed.
  ASSERT_EQ(project->gvwMap->Items().size(), 3u);
  TGIS_LayerAbstract *again = LayersFromBottom(*project).front();
  // The name is generated anew, so the layer can be recognised only by its place, its source and
  // its configurations.
  EXPECT_NE(again->Name(), oldName);
  EXPECT_TRUE(again->Name().startsWith(QStringLiteral("lay")));
  // No stored caption exists for this layer, so it shows its file's path. cleanPath removes
  // redundant separators and dots before the comparison.
  EXPECT_EQ(QDir::cleanPath(again->Caption()), SampleDataFile(QStringLiteral("countries.shp")));
  EXPECT_TRUE(project->ProjectFile()
                  ->GetMapViewLayerConfigurationString(QStringLiteral("World"), QStringLiteral("Europe"), {},
                                                       again->Name(), false, false)
                  .contains(QStringLiteral("Area.Color=1:2:3")));
  // The map's project text has to follow the renaming as well: it names the new layer and no
  // longer the old one.
  EXPECT_TRUE(MapProjectText(*project).contains(again->Name()));
  EXPECT_FALSE(MapProjectText(*project).contains(oldName));
}

// On a view the layer takes the view's stored configuration (the hatch of "South America"), or
// the map's when the stored map lacks the layer.
TEST_F(ResetLayersTest, OnAViewTheViewsStoredConfigurationReturns)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("South America"));
  Settle();
  TGIS_LayerAbstract *countries = project->gvwMap->Get(QStringLiteral("countries"));
  ASSERT_TRUE(FirstStyleOfResetTest(countries));
  // The hatch must be there at the start, or its return after the reset would prove nothing.
  ASSERT_NE(FirstStyleOfResetTest(countries)->Area()->Bitmap(), nullptr);
  ChangeLook(*project, countries, QStringLiteral("Nations"), ChangedCountryFill);
  // ChangeLook has already stored the layer with its hatch still set. The hatch is removed
  // afterwards, so the view's configuration is saved a second time to have the loaded document
  // lack it too.
  FirstStyleOfResetTest(countries)->Area()->SetBitmap(nullptr);
  project->SaveMapViewLayerConfiguration(project->ActiveViewNode(), countries, false);

  Repaint(*project);
  SelectInLegend(*project, {countries});
  project->ResetSelectedLayers();
  countries = project->gvwMap->Get(QStringLiteral("countries"));
  ASSERT_TRUE(FirstStyleOfResetTest(countries));
  EXPECT_NE(FirstStyleOfResetTest(countries)->Area()->Bitmap(), nullptr) << "hatched again";
  EXPECT_EQ(countries->Caption(), QStringLiteral("countries"));
  EXPECT_EQ(FirstStyleOfResetTest(countries)->Labels()->Field(), QStringLiteral("NAME"));
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
}

TEST_F(ResetLayersTest, OnAViewTheMapsConfigurationServesWhenTheStoredMapLacksTheLayer)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  // Done after opening: the window keeps the map layers it has loaded, and only the stored project
  // lacks them when the reset reads it.
  DropStoredMapLayers();
  project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("Europe"));
  Settle();
  TGIS_LayerAbstract *countries = project->gvwMap->Get(QStringLiteral("countries"));
  ASSERT_TRUE(FirstStyleOfResetTest(countries));
  bool modified = false;
  // Gives the map's configuration in the loaded document a caption and fill that differ from both
  // the sample's and the edited ones, so the checks can tell which source the reset used.
  project->ProjectFile()->SetMapLayerConfiguration(modified, QStringLiteral("World"), {}, QStringLiteral("countries"),
                                                   QStringLiteral("[VarovEDE Layer]\nName=countries\n"
                                                                  "Caption=Map countries\nArea.Color=1:2:3\n"));
  // A view is active, so this edit is stored for "Europe" and leaves the map's configuration above
  // intact.
  ChangeLook(*project, countries, QStringLiteral("Nations"), ChangedCountryFill);

  Repaint(*project);
  SelectInLegend(*project, {countries});
  project->ResetSelectedLayers();
  countries = project->gvwMap->Get(QStringLiteral("countries"));
  ASSERT_TRUE(FirstStyleOfResetTest(countries));
  EXPECT_EQ(countries->Caption(), QStringLiteral("Map countries"));
  // The configuration text lists red, green and blue, so 1:2:3 has red 1 in the lowest byte and
  // blue 3 in the third: 0x030201.
  EXPECT_EQ(FirstStyleOfResetTest(countries)->Area()->Color(), TColor(3 << 16 | 2 << 8 | 1));
  // The view's own configuration must take over the map's values too, replacing the "Nations" that
  // ChangeLook stored there.
  EXPECT_TRUE(project->ProjectFile()
                  ->GetMapViewLayerConfigurationString(QStringLiteral("World"), QStringLiteral("Europe"), {},
                                                       QStringLiteral("countries"), false, false)
                  .contains(QStringLiteral("Map countries")));
}

// Two layers show "Resetting..." with positions 1 and 2; an abort after the first keeps it reset
// and leaves the second as it was; a layer another action removed meanwhile is simply not found.
TEST_F(ResetLayersTest, SeveralLayersReportProgressAndMayBeAborted)
{
  enum TAtSecond { Nothing, Abort, RemoveIt };
  struct Case
  {
    const char *Name;
    TAtSecond AtSecond;
    const char *SecondCaption; // nullptr: the layer is gone
  };
  const QString resetting = QStringLiteral("Resetting...");
  // The run opens with position 0 and no end, counts 1 and 2 of 2, and closes with -1, -1 and an
  // empty text. The same four reports are expected in each case: the abort is raised inside the
  // report for position 2, and the closing report still follows it.
  const std::vector<TBusyReportOfResetTest> reports{
      {0, -1, resetting}, {1, 2, resetting}, {2, 2, resetting}, {-1, -1, QString()}};
  const Case cases[] = {
      {"whole run", Nothing, "disputed_borders"},
      {"abort before the second", Abort, "Lines"},
      {"the second removed meanwhile", RemoveIt, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    TvoxProjectSettingsForm *project = OpenSample();
    ASSERT_TRUE(project);
    TGIS_LayerAbstract *countries = project->gvwMap->Get(QStringLiteral("countries"));
    TGIS_LayerAbstract *borders = project->gvwMap->Get(QStringLiteral("disputed_borders"));
    ChangeLook(*project, countries, QStringLiteral("Nations"), ChangedCountryFill);
    ChangeLook(*project, borders, QStringLiteral("Lines"), ChangedCountryFill);
    Repaint(*project);
    std::vector<TBusyReportOfResetTest> seen;
    // Position 2 is reported before the second layer is reset, so the handler can still abort or
    // remove that layer in time. It captures locals by reference and must be detached before they
    // go out of scope.
    project->OnBusy = [&](QObject *, int APos, int AEnd, const QString &AText, bool &AAbort) {
      seen.push_back({APos, AEnd, AText});
      if (APos != 2)
        return;
      if (c.AtSecond == Abort)
        AAbort = true;
      else if (c.AtSecond == RemoveIt)
        project->gvwMap->Delete(QStringLiteral("disputed_borders"));
    };
    SelectInLegend(*project, {countries, borders});
    project->ResetSelectedLayers();
    EXPECT_EQ(seen, reports);
    EXPECT_EQ(project->gvwMap->Get(QStringLiteral("countries"))->Caption(), QStringLiteral("countries"));
    TGIS_LayerAbstract *second = project->gvwMap->Get(QStringLiteral("disputed_borders"));
    if (c.SecondCaption) {
      ASSERT_TRUE(second);
      EXPECT_EQ(second->Caption(), QString::fromLatin1(c.SecondCaption));
    } else {
      EXPECT_EQ(second, nullptr);
    }
    // The map must be unlocked after a full run, an abort and a vanished layer alike.
    EXPECT_FALSE(project->gvwMap->IsLocked());
    // The handler refers to this turn's list of reports, so it is detached before closing the
    // project can report anything more.
    project->OnBusy = nullptr;
    // Each case starts from a newly opened window; the pending events of the closing are run
    // before the next one opens.
    project->CloseProject(true);
    Settle();
  }
}

// A stored project that cannot be read leaves the layers as they are; the reset still finishes.
TEST_F(ResetLayersTest, AnUnreadableStoredProjectLeavesTheLayers)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  TGIS_LayerAbstract *countries = project->gvwMap->Get(QStringLiteral("countries"));
  ChangeLook(*project, countries, QStringLiteral("Nations"), ChangedCountryFill);
  Repaint(*project);
  // Spoiled only after the window has loaded and changed the project, so the failure meets the
  // reset and not the opening.
  SpoilStoredProject();
  SelectInLegend(*project, {countries});
  project->ResetSelectedLayers();
  // The same object must still be in the map: the layer may not be removed before the stored
  // project has proved readable. This also makes the old pointer valid for the checks below.
  EXPECT_EQ(project->gvwMap->Get(QStringLiteral("countries")), countries);
  EXPECT_EQ(countries->Caption(), QStringLiteral("Nations"));
  EXPECT_EQ(FirstStyleOfResetTest(countries)->Area()->Color(), ChangedCountryFill);
  EXPECT_FALSE(BoxTexts().isEmpty());
  EXPECT_FALSE(project->gvwMap->IsLocked());
}

// A layer whose file is gone is removed, reported by the adding, and the reset finishes.
TEST_F(ResetLayersTest, ALayerWhoseFileIsGoneIsReportedAndTheResetFinishes)
{
  QTemporaryDir copies;
  ASSERT_TRUE(copies.isValid());
  // A shapefile is a set of files sharing one base name, so its parts are copied together. Working
  // on copies keeps the sample data intact when they are deleted later.
  for (const char *suffix : {".shp", ".shx", ".dbf", ".prj"})
    ASSERT_TRUE(QFile::copy(SampleDataFile(QStringLiteral("disputed_borders") + QLatin1String(suffix)),
                            copies.filePath(QStringLiteral("gone") + QLatin1String(suffix))));
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  QStringList paths{copies.filePath(QStringLiteral("gone.shp"))};
  project->AddLayersFunction = ScriptedFileChoice(paths);
  ASSERT_EQ(project->AddLayers(false), 1);
  Repaint(*project);
  ASSERT_EQ(project->gvwMap->Items().size(), 3u);
  TGIS_LayerAbstract *gone = LayersFromBottom(*project).back();
  const QString goneName = gone->Name();
  TGIS_LayerAbstract *countries = project->gvwMap->Get(QStringLiteral("countries"));
  ChangeLook(*project, countries, QStringLiteral("Nations"), ChangedCountryFill);
  Repaint(*project);
  // Removed only after the layer was loaded and painted, so that the adding during the reset is
  // the step that fails.
  for (const char *suffix : {".shp", ".shx", ".dbf", ".prj"})
    QFile::remove(copies.filePath(QStringLiteral("gone") + QLatin1String(suffix)));

  // The broken layer is reset together with a sound one: the failure of the first must not keep
  // the countries from getting their stored caption back.
  SelectInLegend(*project, {gone, countries});
  project->ResetSelectedLayers();
  EXPECT_EQ(project->gvwMap->Get(goneName), nullptr);
  EXPECT_EQ(project->gvwMap->Items().size(), 2u);
  EXPECT_EQ(project->gvwMap->Get(QStringLiteral("countries"))->Caption(), QStringLiteral("countries"));
  EXPECT_FALSE(BoxTexts().isEmpty()) << "the adding reports the missing file";
  EXPECT_FALSE(project->gvwMap->IsLocked());
}

// The visible extent is the kept one cut to the map's new extent; a fixed start-up extent outside
// the map is cleared with its warning. The map's world-wide layer was added in the window from a
// file that is gone by the reset, so that only the disputed borders stay.
TEST_F(ResetLayersTest, TheKeptExtentIsCutToTheMapAndAStartupExtentOutsideItIsCleared)
{
  QTemporaryDir copies;
  ASSERT_TRUE(copies.isValid());
  const QStringList suffixes{QStringLiteral(".shp"), QStringLiteral(".shx"), QStringLiteral(".dbf"),
                             QStringLiteral(".prj")};
  for (const QString &suffix : suffixes)
    ASSERT_TRUE(QFile::copy(SampleDataFile(QStringLiteral("countries") + suffix),
                            copies.filePath(QStringLiteral("world") + suffix)));
  // The stored map holds the disputed borders alone. A world layer added later is thus unknown to
  // the stored project and can come back only from its file.
  const QString map = QStringLiteral(R"("World":{"Caption":"World","Project":{"VarovEDE":{"voxBasePath":"%1"},)"
                                     R"("VarovEDE Layer1":{"Name":"disputed_borders","Path":"disputed_borders.shp"}},)"
                                     R"("Views":{},"Layers":{},"Settings":{"Editor":{},"Client":{},)"
                                     R"("Common":{"Map.CoordinateSystem":"4326;","Map.CSWasSet":"True"}}})")
                          .arg(SampleDataFile(QString()));
  SetProject(QStringLiteral("World"), QStringLiteral("World"),
             ProjectWindowTestDocument(ProjectWindowTestChapter(QStringLiteral("World"), QStringLiteral("World")), map));
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("World"), project), 6);
  ASSERT_TRUE(project);
  // Taken before the world layer widens the map, this is the extent the map must return to once
  // that layer is gone.
  const TGIS_Extent borders = project->gvwMap->Extent();
  project->AddLayersFunction = ScriptedFileChoice({copies.filePath(QStringLiteral("world.shp"))});
  ASSERT_EQ(project->AddLayers(false), 1);
  Repaint(*project);
  TGIS_LayerAbstract *world = LayersFromBottom(*project).back();

  // South of every disputed border, inside the world.
  const QString startup = ExtentToString(TGIS_Extent{borders.XMin, -80, borders.XMax, borders.YMin - 5});
  project->SetMapOrViewClientSettingsMapStartupVisibleExtent(startup);
  // Confirms that the extent was accepted while the world layer still covers it, so its clearing
  // later is due to the reset.
  ASSERT_EQ(project->MapOrViewClientSettingsMapStartupVisibleExtent(), startup);
  // Reaches 40 units west and 10 south of the borders' extent, so that the cut has something to
  // remove. If shown exactly as set, with borders wider than 20 units, the cut runs from XMin to
  // XMin + 20 and from YMin to YMax.
  project->gvwMap->SetVisibleExtent(TGIS_Extent{borders.XMin - 40, borders.YMin - 10, borders.XMin + 20, borders.YMax});
  Repaint(*project);
  // Read back from the viewer, so the expected cut starts from the extent really shown and not
  // from the one requested.
  const TGIS_Extent kept = project->gvwMap->VisibleExtent();
  for (const QString &suffix : suffixes)
    QFile::remove(copies.filePath(QStringLiteral("world") + suffix));
  // Drops the messages recorded so far, so the warning found below must come from the reset.
  Boxes.Clear();

  SelectInLegend(*project, {world});
  project->ResetSelectedLayers();
  ASSERT_EQ(project->gvwMap->Items().size(), 1u);
  EXPECT_TRUE(GisIsSameExtent(project->gvwMap->Extent(), borders));
  const TGIS_Extent cut = GisExtentIntersection(kept, borders);
  ASSERT_FALSE(GisIsEmptyExtent(cut));
  // Compares the zoom with the cut within a small tolerance, since the extent passes through
  // floating-point arithmetic.
  EXPECT_TRUE(TGIS_ViewerHelper::IsZoomedToExtent(*project->gvwMap, cut, 1e-6));
  EXPECT_EQ(project->MapOrViewClientSettingsMapStartupVisibleExtent(), QStringLiteral("0;0;0;0"));
  // The list is searched for an entry equal to the whole text; other messages, such as one about
  // the missing file, do not disturb the check.
  EXPECT_TRUE(BoxTexts().contains(QStringLiteral("Fixed startup visible extent was cleared!")))
      << BoxTexts().join(u'|').toStdString();
}
