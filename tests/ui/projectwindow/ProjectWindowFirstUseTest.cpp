#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "app/voxTreeListHelpers.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/vector/GisShapeDrawing.h"
#include "gis/viewer/GisViewer.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxCollapsibleGroup.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <map>
#include <utility>

// What a reader meets first on the sample collection and on damaged data: the chapters, the
// pointer read-out, the layout of the window and the notice about layers that could not be read.

namespace {

const QString FirstUseDataDir = QStringLiteral(CARTEVA_BIN_DIR "/../data/naturalearth/");

void ClickFirstUseChapter(TvoxProjectSettingsForm *AProject, const QString &AName, Qt::KeyboardModifiers AModifiers)
{
  QTreeWidgetItem *node = AProject->ChapterNode(AName);
  ASSERT_NE(node, nullptr);
  QTest::mouseClick(AProject->trlChapters->viewport(), Qt::LeftButton, AModifiers,
                    AProject->trlChapters->visualItemRect(node).center());
}

QByteArray FirstUseDigest(const QString &APath)
{
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                        : QByteArray();
}

// The world map of the sample over the files of AFolder, with its views and the sample's read-out.
QString FirstUseWorldMap(const QString &AFolder)
{
  const QString view = QStringLiteral(R"("%1":{"Caption":"%1","Layers":{},"Settings":{"Editor":{},)"
                                      R"("Client":{"Map.StartupVisibleExtent":"%2"},"Common":{}}})");
  return QStringLiteral(R"("World":{"Caption":"World","Project":{"VarovEDE":{"voxBasePath":"%1"},)"
                        R"("VarovEDE Layer1":{"Name":"countries","Path":"countries.shp"},)"
                        R"("VarovEDE Layer2":{"Name":"disputed_borders","Path":"disputed_borders.shp"}},)"
                        R"("Views":{%2,%3},"Layers":{},"Settings":{"Editor":{},)"
                        R"("Client":{"Map.CoordinateDisplayType":"mcdtDegreeTenth"},)"
                        R"("Common":{"Map.CoordinateSystem":"4326;","Map.CSWasSet":"True"}}})")
      .arg(AFolder, view.arg(QStringLiteral("Europe"), QStringLiteral("-25;34;45;72")),
           view.arg(QStringLiteral("South America"), QStringLiteral("-82;-56;-34;13")));
}

QString FirstUseChapters()
{
  return ProjectWindowTestChapter(
      QStringLiteral("World"), QStringLiteral("World"),
      ProjectWindowTestChapter(QStringLiteral("Europe"), QStringLiteral("Europe")) + QLatin1Char(',') +
          ProjectWindowTestChapter(QStringLiteral("South America"), QStringLiteral("South America")));
}

} // namespace

class ProjectWindowFirstUse : public ProjectWindowTest
{
protected:
  void SetUp() override
  {
    ProjectWindowTest::SetUp();
    RegisterBuiltinLayerKinds();
  }

  // The sample collection as the built program database holds it, over the sample's files where the
  // build put them (the test program's folder is not the program's).
  TvoxProjectSettingsForm *OpenSample()
  {
    TSQLiteDatabase db;
    db.SetVendorLib(QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"));
    db.Params().Add(QStringLiteral("Database=") + DatabaseFile);
    db.Open();
    const QString sample = db.ExecSQLScalar(QStringLiteral("SELECT Project FROM voxProject WHERE ExtID = 'World'")).AsString();
    db.Close();
    // The sample's world map asks for the read-out in decimal degrees.
    EXPECT_TRUE(sample.contains(QStringLiteral("\"Map.CoordinateDisplayType\": \"mcdtDegreeTenth\"")));
    SetProject(QStringLiteral("World"), QStringLiteral("World"),
               ProjectWindowTestDocument(FirstUseChapters(), FirstUseWorldMap(FirstUseDataDir)));
    TvoxProjectSettingsForm *project = nullptr;
    EXPECT_EQ(Open(QStringLiteral("World"), project, QStringLiteral("World")), 6);
    return project;
  }

  // The main window, whose area the project window fills, at a size of the test's choice.
  void ResizeFrame(int AWidth, int AHeight)
  {
    MainForm->resize(AWidth, AHeight);
    Settle();
  }

  // The widget's rectangle in the window's coordinates.
  static QRect InWindow(const QWidget *AWidget, const TvoxProjectSettingsForm *AProject)
  {
    return QRect(AWidget->mapTo(AProject, QPoint(0, 0)), AWidget->size());
  }
};

// Two chapters can never be chosen at once: Shift+click on a second chapter chooses it alone, and the
// map stays shown with that chapter's view.
TEST_F(ProjectWindowFirstUse, TheChapterTreeChoosesOneChapterAtATime)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_NE(project, nullptr);
  ClickFirstUseChapter(project, QStringLiteral("Europe"), Qt::NoModifier);
  Settle();
  ClickFirstUseChapter(project, QStringLiteral("South America"), Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(project->trlChapters->selectedItems().size(), 1);
  EXPECT_EQ(project->TemporaryClientSettingsActiveChapterName(), QStringLiteral("South America"));
  EXPECT_EQ(project->TemporaryClientSettingsActiveMapOrViewName(), QStringLiteral("South America"));
  EXPECT_TRUE(project->logMapOrViewAllSettings->isVisible());
  EXPECT_FALSE(project->gvwMap->IsEmpty());
}

// Ctrl+click on a chapter other than the chosen one chooses it alone; the Ctrl still held must not
// add its view to the one shown in the multi-selection tree of maps and views, which closed the map.
TEST_F(ProjectWindowFirstUse, CtrlClickOnAnotherChapterChoosesItAlone)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_NE(project, nullptr);
  ClickFirstUseChapter(project, QStringLiteral("Europe"), Qt::NoModifier);
  Settle();
  ClickFirstUseChapter(project, QStringLiteral("South America"), Qt::ControlModifier);
  Settle();
  EXPECT_EQ(project->trlChapters->selectedItems().size(), 1);
  EXPECT_EQ(project->TemporaryClientSettingsActiveChapterName(), QStringLiteral("South America"));
  EXPECT_FALSE(project->gvwMap->IsEmpty());
}

// A click on the empty space under the chapters keeps the chosen chapter and its map.
TEST_F(ProjectWindowFirstUse, AClickBelowTheChaptersKeepsTheChosenOne)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_NE(project, nullptr);
  ClickFirstUseChapter(project, QStringLiteral("Europe"), Qt::NoModifier);
  Settle();
  QWidget *viewport = project->trlChapters->viewport();
  const QPoint below(viewport->width() / 2, viewport->height() - 2);
  ASSERT_EQ(project->trlChapters->itemAt(below), nullptr);
  for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    QTest::mouseClick(viewport, Qt::LeftButton, modifiers, below);
    Settle();
    EXPECT_EQ(project->trlChapters->selectedItems().size(), 1);
    EXPECT_EQ(project->TemporaryClientSettingsActiveChapterName(), QStringLiteral("Europe"));
    EXPECT_FALSE(project->gvwMap->IsEmpty());
  }
}

// The sample's world map shows the pointer's position in decimal degrees in the status bar's two
// read-out panels, and they clear when the pointer leaves the map.
TEST_F(ProjectWindowFirstUse, ThePointerOverParisShowsItsDegreesAndLeavingClearsThem)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_NE(project, nullptr);
  EXPECT_TRUE(MainForm->ReadOutShown);
  const QPoint paris = project->gvwMap->WidgetPoint(project->gvwMap->MapToScreen(TGIS_Point{2.3522, 48.8566}));
  QMouseEvent move(QEvent::MouseMove, QPointF(paris), project->gvwMap->mapToGlobal(QPointF(paris)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(project->gvwMap, &move);
  ASSERT_EQ(MainForm->ReadOut.size(), 2);
  EXPECT_TRUE(MainForm->ReadOut[0].startsWith(QStringLiteral("Lon:"))) << MainForm->ReadOut[0].toStdString();
  EXPECT_TRUE(MainForm->ReadOut[1].startsWith(QStringLiteral("Lat:"))) << MainForm->ReadOut[1].toStdString();
  // One pixel of a world map is about a third of a degree.
  const double lon = MainForm->ReadOut[0].mid(4).chopped(1).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
  const double lat = MainForm->ReadOut[1].mid(4).chopped(1).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
  EXPECT_NEAR(lon, 2.35, 1.0) << MainForm->ReadOut[0].toStdString();
  EXPECT_NEAR(lat, 48.86, 1.0) << MainForm->ReadOut[1].toStdString();

  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(project->gvwMap, &leave);
  EXPECT_EQ(MainForm->ReadOut, (QStringList{QString(), QString()}));
}

// The read-out names the place under the pointer's hot spot within half a pixel, at known places
// of the sample's world map and at several scales: the pointer over the pixel where the map draws
// each place (the pixel that holds it), with the decimals the scale needs; over the map's frame it
// shows nothing.
TEST_F(ProjectWindowFirstUse, TheReadOutIsThePlaceUnderTheHotSpotWithinHalfAPixel)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_NE(project, nullptr);
  TGIS_ViewerWnd *map = project->gvwMap;
  const auto moveTo = [map](QPoint AAt) {
    QMouseEvent move(QEvent::MouseMove, QPointF(AAt), map->mapToGlobal(QPointF(AAt)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(map, &move);
  };
  const auto number = [](const QString &APanel) {
    return APanel.mid(4).chopped(1).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
  };
  const struct { const char *Name; TGIS_Point Place; } places[] = {
      {"Paris", {2.3522, 48.8566}},      {"Cape Town", {18.4241, -33.9249}}, {"Sydney", {151.2093, -33.8688}},
      {"Anchorage", {-149.9003, 61.2181}}, {"Quito", {-78.4678, -0.1807}},
  };
  const double wholeWorld = map->Zoom();
  for (const double magnification : {1.0, 7.3, 61.0}) {
    for (const auto &p : places) {
      SCOPED_TRACE(testing::Message() << p.Name << " at " << magnification);
      if (magnification != 1.0) {
        map->SetZoom(wholeWorld * magnification);
        map->SetCenter(p.Place);
      }
      const double pixel = 1 / map->Zoom();
      const TPoint drawn = TGIS_DrawTransform::FromViewer(*map).ToDevice(p.Place.X, p.Place.Y);
      moveTo(map->WidgetPoint(drawn));
      ASSERT_EQ(MainForm->ReadOut.size(), 2);
      const QString lon = number(MainForm->ReadOut[0]);
      const QString lat = number(MainForm->ReadOut[1]);
      // A pixel of the whole world is about a third of a degree: two decimals, no more.
      if (magnification == 1.0)
        EXPECT_EQ(lon.section(QLatin1Char('.'), 1).size(), 2) << lon.toStdString();
      // The pixel's centre is within half a pixel of the place; the shown number rounds it by at
      // most half its last decimal.
      const double shownStep = std::pow(10.0, -lon.section(QLatin1Char('.'), 1).size()) / 2;
      EXPECT_LE(std::fabs(lon.toDouble() - p.Place.X), pixel / 2 + shownStep) << lon.toStdString();
      EXPECT_LE(std::fabs(lat.toDouble() - p.Place.Y), pixel / 2 + shownStep) << lat.toStdString();
    }
  }
  const QRect client = map->ClientRect();
  ASSERT_GT(client.top(), 0) << "the map has a frame";
  moveTo(QPoint(client.center().x(), 0));
  EXPECT_EQ(MainForm->ReadOut, (QStringList{QString(), QString()})) << "over the frame";
}

// The map takes the width a window gains; at a small size everything stays inside the window; a
// folded panel gives its room to the others.
TEST_F(ProjectWindowFirstUse, TheMapTakesTheRoomAndFoldedPanelsGiveTheirsAway)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_NE(project, nullptr);
  ResizeFrame(1000, 650);
  const int windowBefore = project->width();
  const int mapBefore = project->gvwMap->width();
  const int legendBefore = project->gclControlLegend->width();
  ResizeFrame(1600, 650);
  ASSERT_GT(project->width(), windowBefore + 500);
  EXPECT_GE(project->gvwMap->width() - mapBefore, (project->width() - windowBefore) * 9 / 10)
      << "map " << mapBefore << " -> " << project->gvwMap->width() << ", legend " << legendBefore << " -> "
      << project->gclControlLegend->width();

  ResizeFrame(700, 500);
  const QRect window = project->rect();
  for (const QWidget *widget : std::initializer_list<const QWidget *>{project->trlChapters, project->gvwMap,
                                                                       project->gclControlLegend}) {
    SCOPED_TRACE(widget->objectName().toStdString());
    EXPECT_TRUE(window.contains(InWindow(widget, project))) << "window " << window.width() << "x" << window.height();
  }

  ResizeFrame(1000, 650);
  const int mapUnfolded = project->gvwMap->width();
  project->logChaptersTreeList->SetExpanded(false);
  Settle();
  EXPECT_LE(project->logChaptersTreeList->width(), project->logChaptersTreeList->HeaderButton()->sizeHint().width() + 8);
  EXPECT_GT(project->gvwMap->width(), mapUnfolded + 50);
  project->logMapOrViewLayers->SetExpanded(false);
  Settle();
  EXPECT_LE(project->logMapOrViewLayers->width(), project->logMapOrViewLayers->HeaderButton()->sizeHint().width() + 8);
  project->logChaptersTreeList->SetExpanded(true);
  project->logMapOrViewLayers->SetExpanded(true);
  Settle();
  EXPECT_GT(project->gclControlLegend->width(), 50);
  EXPECT_GT(project->trlChapters->width(), 50);
}

// A folded panel comes back at the width it had, with its caption whole, and the panels beside the
// map keep their widths through folding and unfolding the other.
TEST_F(ProjectWindowFirstUse, UnfoldedPanelsComeBackAtTheirWidths)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_NE(project, nullptr);
  ResizeFrame(1280, 800);
  TvoxCollapsibleGroup *const panels[] = {project->logChaptersTreeList, project->logMapOrViewLayers};
  const auto widths = [&panels] { return std::pair{panels[0]->width(), panels[1]->width()}; };
  const auto before = widths();
  for (TvoxCollapsibleGroup *panel : panels) {
    SCOPED_TRACE(panel->objectName().toStdString());
    panel->SetExpanded(false);
    Settle();
    ASSERT_LT(panel->width(), panel == panels[0] ? before.first : before.second);
    panel->SetExpanded(true);
    Settle();
    EXPECT_EQ(widths(), before);
    const QToolButton *header = panel->HeaderButton();
    EXPECT_GE(header->width(), header->sizeHint().width()) << "the caption is whole";
  }
  // Both folded, then both unfolded in the other order.
  panels[0]->SetExpanded(false);
  panels[1]->SetExpanded(false);
  Settle();
  panels[1]->SetExpanded(true);
  panels[0]->SetExpanded(true);
  Settle();
  EXPECT_EQ(widths(), before);
}

// A layer whose files are damaged or missing is named, with its map and file, in a notice above
// the map; the layers that could be read are drawn; each problem is logged once, without carriage
// returns; nothing is written to the files or the program database.
TEST_F(ProjectWindowFirstUse, DamagedLayersAreNamedAboveTheMapAndLoggedOnce)
{
  struct Case
  {
    const char *name;
    std::function<void(const QString &)> damage;
    const char *notice;
    int layers;
  };
  const auto file = [](const QString &AFolder, const char *AName) { return AFolder + QLatin1String(AName); };
  const auto write = [](const QString &APath, const QByteArray &ABytes) {
    QFile out(APath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(ABytes);
  };
  const Case cases[] = {
      {"countries.shp cut to half",
       [&](const QString &f) {
         QFile in(file(f, "countries.shp"));
         ASSERT_TRUE(in.open(QIODevice::ReadOnly));
         const QByteArray bytes = in.readAll();
         in.close();
         write(file(f, "countries.shp"), bytes.left(bytes.size() / 2));
       },
       "Layer \"countries\" of map \"World\" is incomplete", 2},
      {"countries.dbf of random bytes",
       [&](const QString &f) {
         QByteArray bytes(4096, '\0');
         for (qsizetype i = 0; i < bytes.size(); ++i)
           bytes[i] = char((i * 7919 + 13) % 251);
         write(file(f, "countries.dbf"), bytes);
       },
       "Layer \"countries\" of map \"World\" could not be opened", 1},
      {"countries.dbf missing", [&](const QString &f) { QFile::remove(file(f, "countries.dbf")); },
       "Layer \"countries\" of map \"World\" could not be opened", 1},
  };
  int number = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = Folder.filePath(QStringLiteral("data%1/").arg(++number));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &name : QDir(FirstUseDataDir).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(FirstUseDataDir + name, folder + name));
    c.damage(folder);
    std::map<QString, QByteArray> before;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
      before[name] = FirstUseDigest(folder + name);
    SetProject(QStringLiteral("W"), QStringLiteral("W"),
               ProjectWindowTestDocument(FirstUseChapters(), FirstUseWorldMap(folder)));
    const QByteArray database = FirstUseDigest(DatabaseFile);
    ProjectWindowEventLog().Entries.clear();

    TvoxProjectSettingsForm *project = nullptr;
    ASSERT_EQ(Open(QStringLiteral("W"), project), 6);
    const auto *notice = project->findChild<QLabel *>(QStringLiteral("lblLayerOpenNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains(QString::fromUtf8(c.notice))) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains(folder + QStringLiteral("countries.shp"))) << notice->text().toStdString();
    EXPECT_FALSE(notice->text().contains(QStringLiteral("disputed_borders")));
    EXPECT_EQ(int(project->gvwMap->Items().size()), c.layers);

    // The opening names the layer once; the reconciliation after it reports its own steps: the
    // section it could not match, and the failed second attempt with its reason.
    int mentions = 0;
    int retries = 0;
    for (const TEventLogEntry &entry : ProjectWindowEventLog().Entries) {
      EXPECT_FALSE(entry.Message.contains(QLatin1Char('\r'))) << entry.Message.toStdString();
      if (entry.Message.startsWith(QStringLiteral("Can't open layer: countries. ")))
        ++retries;
      else if (entry.Message.contains(QStringLiteral("countries.")) &&
               !entry.Message.startsWith(QStringLiteral("Can't set layer name: countries.")))
        ++mentions;
    }
    EXPECT_EQ(mentions, 1);
    EXPECT_EQ(retries, c.layers == 2 ? 0 : 1);

    std::map<QString, QByteArray> after;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
      after[name] = FirstUseDigest(folder + name);
    EXPECT_EQ(after, before);
    EXPECT_EQ(FirstUseDigest(DatabaseFile), database);
    project->CloseProject(true);
    Settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The scale unit chosen on a view stays with that view: the unit and the view's five client keys are
// written into its settings, and coming back from another chapter shows the unit again.
TEST_F(ProjectWindowFirstUse, AScaleUnitChosenOnAViewIsStoredWithItAndComesBack)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_NE(project, nullptr);
  ClickFirstUseChapter(project, QStringLiteral("Europe"), Qt::NoModifier);
  Settle();
  ASSERT_EQ(project->TemporaryClientSettingsActiveMapOrViewName(), QStringLiteral("Europe"));
  const int metre = project->beiSetMapScaleUnit->findData(9001);
  ASSERT_GE(metre, 0);
  ASSERT_NE(project->MapOrViewCommonSettingsMapUnitEPSG(), 9001);

  project->beiSetMapScaleUnit->setCurrentIndex(metre);
  Settle();

  TvoxProjectFile &document = *project->ProjectFile();
  const QString world = QStringLiteral("World");
  const QString europe = QStringLiteral("Europe");
  int unit = 0;
  EXPECT_TRUE(document.GetMapViewSettingsSectionParameter<int>(world, europe, QStringLiteral("Common"),
                                                               QStringLiteral("Map.UnitEPSG"), unit, 0, true, false));
  EXPECT_EQ(unit, 9001);
  for (const char *key : {"Map.CoordinateDisplayType", "Map.StartupVisibleExtent", "Map.ShowNorthArrow",
                          "Map.ShowScale", "Map.ShowLegend"})
    EXPECT_NE(document.GetMapViewSettingsSectionParameterValue(world, europe, QStringLiteral("Client"),
                                                               QString::fromLatin1(key), false, false),
              nullptr)
        << key;
  int worldUnit = 0;
  EXPECT_FALSE(document.GetMapSettingsSectionParameter<int>(world, QStringLiteral("Common"),
                                                            QStringLiteral("Map.UnitEPSG"), worldUnit, 0, true, false))
      << "the map keeps its own unit";

  ClickFirstUseChapter(project, QStringLiteral("South America"), Qt::NoModifier);
  Settle();
  EXPECT_NE(project->MapOrViewCommonSettingsMapUnitEPSG(), 9001);
  ClickFirstUseChapter(project, europe, Qt::NoModifier);
  Settle();
  EXPECT_EQ(project->MapOrViewCommonSettingsMapUnitEPSG(), 9001);
}
