/*
 * Covers the TvoxProjectSettingsForm methods that write maps, views, layers and chapters into the
 * TvoxProjectFile, and the cleaning of the stored texts. The first two tests call the cleaning
 * directly; the others open a project through the fixture, call a writer and read the document
 * back. A writer passes three gates in order: the modification lock, which makes it do nothing,
 * the argument checks, which raise an Exception, and the closing rule, which drops unforced
 * writes. What is stored then depends on whether the map or view is focused, and ProjectModified()
 * rises only on a change.
 */
#include "tests/ui/projectwindow/ProjectDocumentWritersTestSupport.h"

#include "app/voxBasicFunctions.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerProject.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemIniFile.h"
#include "services/GisLayerAbstractHelper.h"
#include "services/GisViewerHelper.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <functional>

namespace {

TMemIniFile CleanedTextAsIni(const QString &AText) {
  TMemIniFile ini;
  SetMemIniFileText(ini, AText);
  return ini;
}

// The section's keys as "key=value" lines, in order.
QStringList CleanedSectionLines(const TMemIniFile &AIni, const QString &ASection) {
  // Keys keep the spelling and order of the text, so an expected list also pins that PATH stays
  // PATH and that Active comes last.
  QStringList lines;
  for (const QString &key : AIni.ReadSection(ASection))
    lines << key + QLatin1Char('=') + AIni.ReadString(ASection, key, QString());
  return lines;
}

} // namespace

// --- Cleaning project and configuration texts ---------------------------------------------------------

TEST(ProjectTextCleaning, AStoredProjectKeepsOnlyTheIdentityOfEachLayerAndMarksItInactive) {
  // A number after a space marks a section with further settings of a layer, a number after a dot
  // a sub-layer. Layer3 and Layer1.1 are absent, so the walk over the layers and the walk over the
  // sub-layers both meet a gap.
  const QString project = QStringLiteral(
      "[VarovEDE]\nvoxBasePath=/data\nZoom=3\n"
      "[VarovEDE Layer1]\nname=countries\nPATH=countries.shp\nvoxID=A1\nVOXStyle=kept?\nArea.Color=$FF\nActive=YES\n"
      "[VarovEDE Layer1 1]\nArea.Color=$00\n"
      "[VarovEDE Layer1 2]\nArea.Color=$01\n"
      "[VarovEDE Layer1.0]\nName=part\nLine.Width=3\n"
      "[VarovEDE Layer1.0 1]\nLine.Width=4\n"
      "[VarovEDE Layer1.2]\nName=beyond the gap\nLine.Width=5\n"
      "[VarovEDE Layer2]\nName=rivers\nPath=rivers.shp\nvoxAreaPattern=hatch\nCaption=Rivers\n"
      "[VarovEDE Layer4]\nName=after the gap\nLine.Width=6\n"
      "[VarovEDE Hierarchy]\nIndex1=countries\n");

  const TMemIniFile cleaned = CleanedTextAsIni(TvoxProjectSettingsForm::SimplifyMapOrLayerProject(project));

  // The head section is not a layer and passes through unchanged, as the Hierarchy section does
  // below.
  EXPECT_EQ(CleanedSectionLines(cleaned, QStringLiteral("VarovEDE")),
            QStringList({QStringLiteral("voxBasePath=/data"), QStringLiteral("Zoom=3")}));
  // Name and Path are matched in any letter case, but the vox prefix is not: voxID stays and
  // VOXStyle goes. Active=YES gives way to Active=NO.
  EXPECT_EQ(CleanedSectionLines(cleaned, QStringLiteral("VarovEDE Layer1")),
            QStringList({QStringLiteral("name=countries"), QStringLiteral("PATH=countries.shp"),
                         QStringLiteral("voxID=A1"), QStringLiteral("Active=NO")}));
  // Sub-layers count from 0 while layers count from 1. A section that had no Active key receives
  // one too.
  EXPECT_EQ(CleanedSectionLines(cleaned, QStringLiteral("VarovEDE Layer1.0")),
            QStringList({QStringLiteral("Name=part"), QStringLiteral("Active=NO")}));
  // Caption is dropped from the layers of a project, whereas the configuration test below keeps
  // it.
  EXPECT_EQ(CleanedSectionLines(cleaned, QStringLiteral("VarovEDE Layer2")),
            QStringList({QStringLiteral("Name=rivers"), QStringLiteral("Path=rivers.shp"),
                         QStringLiteral("voxAreaPattern=hatch"), QStringLiteral("Active=NO")}));
  for (const char *gone : {"VarovEDE Layer1 1", "VarovEDE Layer1 2", "VarovEDE Layer1.0 1"})
    EXPECT_FALSE(cleaned.SectionExists(QString::fromLatin1(gone))) << gone;
  // The walks stop at the first missing number: what lies beyond is left as it is.
  EXPECT_EQ(CleanedSectionLines(cleaned, QStringLiteral("VarovEDE Layer1.2")),
            QStringList({QStringLiteral("Name=beyond the gap"), QStringLiteral("Line.Width=5")}));
  EXPECT_EQ(CleanedSectionLines(cleaned, QStringLiteral("VarovEDE Layer4")),
            QStringList({QStringLiteral("Name=after the gap"), QStringLiteral("Line.Width=6")}));
  EXPECT_EQ(CleanedSectionLines(cleaned, QStringLiteral("VarovEDE Hierarchy")),
            QStringList({QStringLiteral("Index1=countries")}));
}

TEST(ProjectTextCleaning, ACleanedConfigurationKeepsTheCaptionAndWritesNoActiveKey) {
  // A configuration describes a single layer, so its main section has no number, and the
  // sub-layers are Layer.0 and Layer.1. SimplifyLayerConfig differs from the project cleaning in
  // two points: Caption survives, and Active is removed with nothing written in its place.
  const QString configuration = QStringLiteral(
      "[VarovEDE Layer]\nName=roads\nPath=roads.shp\nCaption=Roads\nvoxSymbol=pin\nLine.Color=$FF\nActive=YES\n"
      "[VarovEDE Layer 1]\nLine.Color=$00\n"
      "[VarovEDE Layer.0]\ncaption=Main roads\nLine.Width=2\n"
      "[VarovEDE Layer.0 1]\nLine.Width=3\n"
      "[VarovEDE Layer.1]\nLine.Width=4\n");

  const TMemIniFile cleaned = CleanedTextAsIni(TvoxProjectSettingsForm::SimplifyLayerConfig(configuration));

  EXPECT_EQ(CleanedSectionLines(cleaned, QStringLiteral("VarovEDE Layer")),
            QStringList({QStringLiteral("Name=roads"), QStringLiteral("Path=roads.shp"),
                         QStringLiteral("Caption=Roads"), QStringLiteral("voxSymbol=pin")}));
  EXPECT_EQ(CleanedSectionLines(cleaned, QStringLiteral("VarovEDE Layer.0")),
            QStringList({QStringLiteral("caption=Main roads")}));
  // Line.Width was the only key, so the section stays behind empty. The sections numbered after a
  // space are erased as a whole instead.
  EXPECT_TRUE(cleaned.SectionExists(QStringLiteral("VarovEDE Layer.1")));
  EXPECT_TRUE(CleanedSectionLines(cleaned, QStringLiteral("VarovEDE Layer.1")).isEmpty());
  EXPECT_FALSE(cleaned.SectionExists(QStringLiteral("VarovEDE Layer 1")));
  EXPECT_FALSE(cleaned.SectionExists(QStringLiteral("VarovEDE Layer.0 1")));
}

// --- The shared rules ----------------------------------------------------------------------------

TEST_F(DocumentWritersTest, NothingIsWrittenWhileModificationIsLockedEvenWhenForced) {
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  QTreeWidgetItem *world = project->MapOrViewNode(QStringLiteral("World"));
  QTreeWidgetItem *europe = project->MapOrViewNode(QStringLiteral("Europe"));
  TGIS_LayerAbstract *countries = project->gvwMap->Items().front().get();
  const QString before = project->ProjectFile()->Text();

  // Wrong and missing arguments raise nothing either: the lock comes first.
  const std::vector<std::function<void(TvoxProjectSettingsForm &)>> writers = {
      [&](TvoxProjectSettingsForm &f) { f.SaveMap(world, true); },
      [&](TvoxProjectSettingsForm &f) { f.SaveMapProject(nullptr, true); },
      [&](TvoxProjectSettingsForm &f) { f.SaveChapter(nullptr, true); },
      [&](TvoxProjectSettingsForm &f) { f.SaveActiveChapter(true); },
      [&](TvoxProjectSettingsForm &f) { f.SaveMapView(europe, true); },
      [&](TvoxProjectSettingsForm &f) { f.SaveMapLayerConfiguration(world, countries, true); },
      [&](TvoxProjectSettingsForm &f) { f.SaveMapViewLayerConfiguration(world, nullptr, true); },
      [&](TvoxProjectSettingsForm &f) {
        f.SaveDefaultLayersConfiguration(world, countries, true, QStringLiteral("[A]\nB=C"));
      },
      [&](TvoxProjectSettingsForm &f) { f.SaveMapLayerPathWithoutDriver(world, countries, true); },
      [&](TvoxProjectSettingsForm &f) { f.SaveMapLayerProject(world, countries, true, QString()); },
      [&](TvoxProjectSettingsForm &f) { f.DeleteMap(world, true); },
      [&](TvoxProjectSettingsForm &f) { f.DeleteMapView(europe, true); },
      [&](TvoxProjectSettingsForm &f) { f.DeleteActiveMapLayer(countries, true); },
      [&](TvoxProjectSettingsForm &f) { f.DeleteMapViewsLayer(nullptr, countries, true); },
  };
  // These writers report whether they stored something, so under the lock they must answer false
  // even with the force argument set.
  const std::vector<std::function<bool(TvoxProjectSettingsForm &)>> answering = {
      [&](TvoxProjectSettingsForm &f) {
        return f.SaveDefaultLayersConfigurationIfNotExists(world, countries, true, QStringLiteral("[A]\nB=C"));
      },
      [&](TvoxProjectSettingsForm &f) { return f.SaveMapLayerConfigurationIfNotExists(world, countries, true); },
      [&](TvoxProjectSettingsForm &f) { return f.SaveActiveMapViewsLayerConfigurationIfNotExists(nullptr, true); },
      [&](TvoxProjectSettingsForm &f) { return f.SaveActiveMapLayerPathWithoutDriverIfNotExists(countries, true); },
      [&](TvoxProjectSettingsForm &f) {
        return f.SaveMapViewsLayerPathWithoutDriverIfNotExists(world, countries, true);
      },
      [&](TvoxProjectSettingsForm &f) { return f.SaveActiveMapLayerProjectIfNotExists(countries, QString(), true); },
  };
  // The lock wraps just the calls. In the first loop EXPECT_NO_THROW catches what a writer raises,
  // so one failing writer does not keep the others from being tried.
  project->LockProjectModification();
  for (size_t i = 0; i < writers.size(); ++i)
    EXPECT_NO_THROW(writers[i](*project)) << i;
  for (size_t i = 0; i < answering.size(); ++i)
    EXPECT_FALSE(answering[i](*project)) << i;
  project->UnLockProjectModification();

  EXPECT_EQ(project->ProjectFile()->Text(), before);
  EXPECT_FALSE(project->ProjectModified());
  // A locked DeleteMap does not even close the viewer, unlike the deletion in a closing window
  // tested further down.
  EXPECT_TRUE(TGIS_ViewerHelper::voxActive(*project->gvwMap)) << "the focused map stays open";
}

TEST_F(DocumentWritersTest, WrongNodesAndLayersAreRefusedWithTheirMessages) {
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  QTreeWidgetItem *world = project->MapOrViewNode(QStringLiteral("World"));
  QTreeWidgetItem *europe = project->MapOrViewNode(QStringLiteral("Europe"));
  TGIS_LayerAbstract *countries = project->gvwMap->Items().front().get();
  struct Case {
    const char *What;
    std::function<void()> Call;
    const char *Message;
  };
  // Each row breaks one precondition: a null node, a node of the wrong kind (a view where a map is
  // needed, or the reverse), a null layer, or a layer that is not a project layer. The form is not
  // locked, so the checks are reached.
  const std::vector<Case> cases = {
      {"chapter caption without node", [&] { project->SaveChapterCaption(nullptr, false); }, "Missing chapter node!"},
      {"chapter link without node", [&] { project->SaveChapterMapOrViewLink(nullptr, false); },
       "Missing chapter node!"},
      {"map project without node", [&] { project->SaveMapProject(nullptr, false); }, "Missing map node!"},
      {"map project for a view", [&] { project->SaveMapProject(europe, false); }, "Missing map node!"},
      {"map settings for a view", [&] { project->SaveMapSettings(europe, false); }, "Missing map node!"},
      {"view layers for a map", [&] { project->SaveMapViewLayers(world, false); }, "Missing view node!"},
      {"view deletion for a map", [&] { project->DeleteMapView(world, false); }, "Missing view node!"},
      {"configuration without layer", [&] { project->SaveMapLayerConfiguration(world, nullptr, false); },
       "Missing layer!"},
      {"active path without layer", [&] { project->SaveActiveMapLayerPathWithoutDriverIfNotExists(nullptr, false); },
       "Missing layer!"},
      {"active project without layer", [&] { project->SaveActiveMapLayerProject(nullptr, QString(), false); },
       "Missing layer!"},
      {"project of a vector layer", [&] { project->SaveMapLayerProject(world, countries, false, QString()); },
       "Invalid layer type layer!"},
  };
  for (const Case &c : cases) {
    // The message has to be compared too, so the call is wrapped by hand. A call that returns
    // normally runs into ADD_FAILURE and the loop goes on with the next row; an exception of
    // another type is not caught here.
    try {
      c.Call();
      ADD_FAILURE() << c.What << ": nothing raised";
    } catch (const Exception &error) {
      EXPECT_EQ(error.Message(), QString::fromLatin1(c.Message)) << c.What;
    }
  }
  // The checks come before the closing rule.
  project->SetClosed(true);
  // Europe is a view where this method expects a map. With valid arguments an unforced call in a
  // closing window would quietly write nothing, so the exception proves the order of the two
  // rules.
  EXPECT_THROW(project->DeleteMapViewsLayer(europe, countries, false), Exception);
  project->SetClosed(false);
}

TEST_F(DocumentWritersTest, AClosingWindowWritesOnlyWhenForced) {
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  QTreeWidgetItem *world = project->MapOrViewNode(QStringLiteral("World"));
  TGIS_LayerAbstract *countries = project->gvwMap->Items().front().get();
  const QString before = project->ProjectFile()->Text();

  // In this state an unforced call with valid arguments returns without writing and without
  // raising.
  project->SetClosed(true);
  project->SaveMapLayerConfiguration(world, countries, false);
  project->SaveMapLayerPathWithoutDriver(world, countries, false);
  EXPECT_EQ(project->ProjectFile()->Text(), before);

  // Repeating the call with force set writes the path, so it was the closing state alone that held
  // it back.
  project->SaveMapLayerPathWithoutDriver(world, countries, true);
  EXPECT_EQ(project->ProjectFile()->GetMapLayerPathWithoutDriverString(QStringLiteral("World"), {},
                                                                       QStringLiteral("countries"), false, false),
            countries->Path());
  EXPECT_TRUE(project->ProjectModified());
  project->SetClosed(false);
}

TEST_F(DocumentWritersTest, DeletingTheFocusedMapClosesItEvenWhileClosingButWritesNothingThen) {
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  QTreeWidgetItem *world = project->MapOrViewNode(QStringLiteral("World"));
  const QString before = project->ProjectFile()->Text();

  project->SetClosed(true);
  // Two effects part ways here: the viewer closes because World is focused, but removing the map
  // from the document is an unforced write and the closing rule drops it.
  project->DeleteMap(world, false);
  EXPECT_FALSE(TGIS_ViewerHelper::voxActive(*project->gvwMap));
  EXPECT_EQ(project->ProjectFile()->Text(), before);
  // The closing state has to end first, otherwise the unforced deletion of Other would be dropped
  // as well.
  project->SetClosed(false);

  // A map that is not shown is deleted without closing anything.
  project->DeleteMap(project->MapOrViewNode(QStringLiteral("Other")), false);
  EXPECT_EQ(project->ProjectFile()->GetMapValue(QStringLiteral("Other"), false, false), nullptr);
  // World is still stored, since its deletion above only closed the viewer.
  EXPECT_NE(project->ProjectFile()->GetMapValue(QStringLiteral("World"), false, false), nullptr);
  EXPECT_TRUE(project->ProjectModified());
}

TEST_F(DocumentWritersTest, OnlyAChangeRaisesTheModifiedFlag) {
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  QTreeWidgetItem *world = project->MapOrViewNode(QStringLiteral("World"));
  TGIS_LayerAbstract *countries = project->gvwMap->Items().front().get();

  project->SaveMapLayerConfiguration(world, countries, false);
  EXPECT_TRUE(project->ProjectModified());
  const QString stored = project->ProjectFile()->GetMapLayerConfigurationString(
      QStringLiteral("World"), {}, QStringLiteral("countries"), false, false);
  EXPECT_TRUE(stored.contains(QStringLiteral("[VarovEDE Layer]"))) << stored.toStdString();

  // The same configuration again, and the other writers with nothing new, change nothing.
  project->FProjectModified = false;
  const QString before = project->ProjectFile()->Text();
  project->SaveMapLayerConfiguration(world, countries, false);
  // SaveMapLayer accepts a vector layer, for which SaveMapLayerProject would raise, and finds
  // nothing new to store for it here.
  project->SaveMapLayer(world, countries, false);
  project->SaveMapProject(project->MapOrViewNode(QStringLiteral("Other")), false);
  // Asia is not focused and would take the map's configuration if it had none. The unchanged text
  // therefore also shows that the first save, made with World focused, had already given it one.
  project->SaveMapViewLayerConfiguration(project->MapOrViewNode(QStringLiteral("Asia")), countries, false);
  project->SaveMapViewLayerConfiguration(project->MapOrViewNode(QStringLiteral("Asia")), countries, false);
  EXPECT_EQ(project->ProjectFile()->Text(), before);
  EXPECT_FALSE(project->ProjectModified());

  // A configuration is compared as the document keeps it: line breaks and blank lines aside.
  const QString loose = QStringLiteral("[VarovEDE Layer]\r\n\r\nName=loose\r\n\n");
  project->SaveDefaultLayersConfiguration(world, countries, false, loose);
  EXPECT_TRUE(project->ProjectModified());
  // The flag stays up until it is reset, so without this line the last check would still see the
  // first save.
  project->FProjectModified = false;
  project->SaveDefaultLayersConfiguration(world, countries, false, loose);
  EXPECT_FALSE(project->ProjectModified());
}

// --- Maps, views and layers ---------------------------------------------------------------------

TEST_F(DocumentWritersTest, TheShownMapStoresTheViewersCleanedProjectAndOtherMapsKeepTheirs) {
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  TvoxProjectFile &document = *project->ProjectFile();
  const QString other = document.GetMapProjectString(QStringLiteral("Other"), false, false);
  project->gvwMap->Items().front()->Move(-1); // a new layer order: the stored layer list differs

  // World is shown, so its text is taken from the viewer and cleaned. Other is not, so the same
  // call has to leave its stored text alone.
  project->SaveMapProject(project->MapOrViewNode(QStringLiteral("World")), false);
  project->SaveMapProject(project->MapOrViewNode(QStringLiteral("Other")), false);

  const TMemIniFile stored = CleanedTextAsIni(document.GetMapProjectString(QStringLiteral("World"), false, false));
  const QString first = QStringLiteral("VarovEDE Layer1");
  EXPECT_EQ(stored.ReadString(first, QStringLiteral("Name"), QString()), project->gvwMap->Items().front()->Name());
  EXPECT_EQ(stored.ReadString(first, QStringLiteral("Active"), QString()), QStringLiteral("NO"));
  // The loop admits only the keys that the cleaning keeps, plus Active. Styling such as Area.Color
  // carried over from the viewer would fail here.
  for (const QString &key : stored.ReadSection(first))
    EXPECT_TRUE(key == u"Name" || key == u"Path" || key == u"Active" || key.startsWith(u"vox")) << key.toStdString();
  EXPECT_FALSE(stored.SectionExists(QStringLiteral("VarovEDE Layer1 1")));
  EXPECT_EQ(document.GetMapProjectString(QStringLiteral("Other"), false, false), other);
  EXPECT_TRUE(project->ProjectModified());
}

TEST_F(DocumentWritersTest, TheFocusedViewSpreadsItsConfigurationWhereNoneIsStored) {
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project);
  // Focus decides where the text comes from: the focused view stores what the live layer writes.
  // The assertion confirms that the switch took place before the writer runs.
  project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("Europe"));
  ASSERT_EQ(project->FMapsAndViews->currentItem(), project->MapOrViewNode(QStringLiteral("Europe")));
  // The layer is fetched after the switch, from the list shown then. A pointer taken earlier would
  // rely on the switch leaving the loaded layers alive.
  TGIS_LayerAbstract *countries = project->gvwMap->Items().front().get();
  TvoxProjectFile &document = *project->ProjectFile();
  const QString world = QStringLiteral("World");
  const QString name = countries->Name();

  project->SaveMapViewLayerConfiguration(project->MapOrViewNode(QStringLiteral("Europe")), countries, false);

  const QString europe =
      document.GetMapViewLayerConfigurationString(world, QStringLiteral("Europe"), {}, name, false, false);
  // An empty text would also match empty entries elsewhere, so it is ruled out before the map and
  // Asia are compared with Europe.
  EXPECT_FALSE(europe.isEmpty());
  EXPECT_EQ(document.GetMapLayerConfigurationString(world, {}, name, false, false), europe);
  EXPECT_EQ(document.GetMapViewLayerConfigurationString(world, QStringLiteral("Asia"), {}, name, false, false), europe);

  // Not focused: a view without configuration takes the map's.
  bool modified = false;
  // This text differs from Europe's, so the check can tell whether Asia was filled from the map or
  // from the live layer. The document's setters report a change through a reference argument,
  // which the test does not read.
  document.SetMapLayerConfiguration(modified, world, {}, name, QStringLiteral("[VarovEDE Layer]\nName=from the map"));
  // Asia received a copy in the first step and would keep it, so it is removed to reach the case
  // of a view without configuration.
  document.DeleteMapViewLayerConfiguration(modified, world, QStringLiteral("Asia"), {}, name);
  project->SaveMapViewLayerConfiguration(project->MapOrViewNode(QStringLiteral("Asia")), countries, false);
  EXPECT_EQ(document.GetMapViewLayerConfigurationString(world, QStringLiteral("Asia"), {}, name, false, false),
            document.GetMapLayerConfigurationString(world, {}, name, false, false));
  // A view that has one keeps it.
  project->SaveMapViewLayerConfiguration(project->MapOrViewNode(QStringLiteral("Asia")), countries, false);
  EXPECT_EQ(document.GetMapViewLayerConfigurationString(world, QStringLiteral("Asia"), {}, name, false, false),
            document.GetMapLayerConfigurationString(world, {}, name, false, false));
}

TEST_F(DocumentWritersTest, AMapThatIsNotFocusedGetsAnEmptyConfigurationOnlyWhereItHasNone) {
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project);
  // With Europe focused, World itself is not, although countries is loaded in the viewer.
  project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("Europe"));
  TGIS_LayerAbstract *countries = project->gvwMap->Items().front().get();
  TvoxProjectFile &document = *project->ProjectFile();
  const QString world = QStringLiteral("World");

  project->SaveMapLayerConfiguration(project->MapOrViewNode(world), countries, false);
  // The value pointer tells an entry that exists but is empty from one that is missing; the string
  // check alone could not.
  ASSERT_NE(document.GetMapLayerConfigurationValue(world, {}, countries->Name(), false, false), nullptr);
  EXPECT_TRUE(document.GetMapLayerConfigurationString(world, {}, countries->Name(), false, false).isEmpty());

  bool modified = false;
  document.SetMapLayerConfiguration(modified, world, {}, countries->Name(),
                                    QStringLiteral("[VarovEDE Layer]\nName=kept"));
  // The call is the same as before, but an entry with text exists now and must not be replaced by
  // an empty one.
  project->SaveMapLayerConfiguration(project->MapOrViewNode(world), countries, false);
  EXPECT_TRUE(document.GetMapLayerConfigurationString(world, {}, countries->Name(), false, false)
                  .contains(QStringLiteral("Name=kept")));
}

TEST_F(DocumentWritersTest, ASubLayerIsStoredWithTheLayerThatOwnsIt) {
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  TGIS_LayerAbstract *owner = project->gvwMap->Add(std::make_unique<TGIS_LayerVector>());
  owner->SetName(QStringLiteral("roads"));
  owner->SetPath(QStringLiteral("/data/roads.shp"));
  auto members = std::make_unique<TGIS_LayerAbstractList>();
  auto member = std::make_unique<TGIS_LayerVector>();
  member->SetName(QStringLiteral("main"));
  member->SetPath(QStringLiteral("/data/main.shp"));
  member->SetParentLayer(owner);
  // The plain pointer must be taken before the move: push_back leaves member null, and the list,
  // later held by the owner, keeps the layer from there on.
  TGIS_LayerAbstract *sub = member.get();
  members->push_back(std::move(member));
  owner->SetSubLayers(std::move(members));
  QTreeWidgetItem *world = project->MapOrViewNode(QStringLiteral("World"));
  TvoxProjectFile &document = *project->ProjectFile();

  // Both writers are given the sub-layer but climb to its owner through the parent set above and
  // store under "roads".
  project->SaveMapLayerConfiguration(world, sub, false);
  project->SaveMapLayerPathWithoutDriver(world, sub, false);

  QString expected;
  TGIS_LayerAbstractHelper::voxWriteConfigEx(*owner, expected);
  EXPECT_EQ(document.GetMapLayerConfigurationString(QStringLiteral("World"), {}, QStringLiteral("roads"), false, false),
            DocumentWritersStoredForm(expected));
  EXPECT_EQ(
      document.GetMapLayerPathWithoutDriverString(QStringLiteral("World"), {}, QStringLiteral("roads"), false, false),
      QStringLiteral("/data/roads.shp"));
  // The list {"roads"} names the owners leading to the layer, so this looks for "main" below
  // "roads" and must find nothing.
  EXPECT_EQ(document.GetMapLayerValue(QStringLiteral("World"), {QStringLiteral("roads")}, QStringLiteral("main"), false,
                                      false),
            nullptr);

  // Deleting does not climb: the sub-layer's own entry goes, the owner's stays.
  bool modified = false;
  // The writers above left no entry for the sub-layer, so one is put into the document directly to
  // give the deletion something to remove.
  document.SetMapLayerPathWithoutDriver(modified, QStringLiteral("World"), {QStringLiteral("roads")},
                                        QStringLiteral("main"), QStringLiteral("/data/main.shp"));
  project->DeleteMapLayer(world, sub, false);
  EXPECT_EQ(document.GetMapLayerValue(QStringLiteral("World"), {QStringLiteral("roads")}, QStringLiteral("main"), false,
                                      false),
            nullptr);
  EXPECT_NE(document.GetMapLayerValue(QStringLiteral("World"), {}, QStringLiteral("roads"), false, false), nullptr);
}

TEST_F(DocumentWritersTest, AChapterCaptionIsStoredByItsPathAndChildrenFollow) {
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project);
  QTreeWidgetItem *world = project->ChapterNode(QStringLiteral("World"));
  ASSERT_TRUE(world && world->childCount() == 1);
  QTreeWidgetItem *europe = world->child(0);
  // The captions differ from the names, so the lookups below show that an entry is found by
  // chapter name while the caption is only its stored value.
  world->setText(TvoxProjectSettingsForm::tlcChaptersCaption, QStringLiteral("The world"));
  europe->setText(TvoxProjectSettingsForm::tlcChaptersCaption, QStringLiteral("Europe, the continent"));

  // Europe is never passed itself; saving the parent has to reach it.
  project->SaveChapter(world, false);

  TvoxProjectFile &document = *project->ProjectFile();
  EXPECT_EQ(document.GetChapterCaptionString({}, QStringLiteral("World"), false, false), QStringLiteral("The world"));
  EXPECT_EQ(document.GetChapterCaptionString({QStringLiteral("World")}, QStringLiteral("Europe"), false, false),
            QStringLiteral("Europe, the continent"));
  // Europe is stored below World, so a lookup at the top level must come back empty.
  EXPECT_EQ(document.GetChapterCaptionString({}, QStringLiteral("Europe"), false, false), QString());
  EXPECT_TRUE(project->ProjectModified());
}

TEST_F(DocumentWritersTest, AProjectLayerStoresItsCleanedProjectOnceWhereItHasNone)
{
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  // The macro and the literal after it are joined at compile time, and cleanPath resolves the ".."
  // steps. The stored Path is compared with this cleaned form further down.
  const QString data = QDir::cleanPath(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth"));
  const QString file = Folder.filePath(QStringLiteral("inner.dezed"));
  {
    // Leaving the inner block destroys the QFile, which closes it and writes out its buffer before
    // the project layer reads the file.
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The placeholder %1 becomes the data folder. Caption and the section "VarovEDE Layer1 1" are
    // there for the cleaning to remove.
    text.write(QStringLiteral("[VarovEDE]\r\n"
                              "[VarovEDE Layer1]\r\nName=inner countries\r\nPath=%1/countries.shp\r\nCaption=C\r\n"
                              "[VarovEDE Layer1 1]\r\nMinScale=0.5\r\n")
                   .arg(data)
                   .toUtf8());
  }
  auto created = std::make_unique<TGIS_LayerProject>();
  created->SetName(QStringLiteral("inner"));
  created->SetPath(file);
  TGIS_LayerAbstract *inner = project->gvwMap->Add(std::move(created));
  // If the inner project had not loaded its one layer, Items()[0] below would be out of range, so
  // the test stops here.
  ASSERT_EQ(static_cast<TGIS_LayerProject *>(inner)->Items().size(), 1u);
  QTreeWidgetItem *world = project->MapOrViewNode(QStringLiteral("World"));
  TvoxProjectFile &document = *project->ProjectFile();
  const auto storedProject = [&] {
    return document.GetMapLayerProjectString(QStringLiteral("World"), {}, QStringLiteral("inner"), false, false);
  };

  // The text passed in is cleaned before it is stored, hence the Active=NO that shows up below.
  // The second call finds an entry, answers false and leaves "first" in place.
  EXPECT_TRUE(project->SaveActiveMapLayerProjectIfNotExists(inner, QStringLiteral("[VarovEDE Layer1]\nName=first"),
                                                            false));
  EXPECT_FALSE(project->SaveActiveMapLayerProjectIfNotExists(inner, QStringLiteral("[VarovEDE Layer1]\nName=second"),
                                                             false));
  EXPECT_EQ(CleanedSectionLines(CleanedTextAsIni(storedProject()), QStringLiteral("VarovEDE Layer1")),
            QStringList({QStringLiteral("Name=first"), QStringLiteral("Active=NO")}));

  // Unlike the IfNotExists calls, this replaces the stored text with the project the layer itself
  // holds, and it stores the layer's configuration as well.
  project->SaveMapLayer(world, inner, false);

  const TMemIniFile stored = CleanedTextAsIni(storedProject());
  // The expected name is read from the loaded layer. Caption is gone, as in the cleaning of a
  // map's project.
  EXPECT_EQ(CleanedSectionLines(stored, QStringLiteral("VarovEDE Layer1")),
            QStringList({QStringLiteral("Name=") + static_cast<TGIS_LayerProject *>(inner)->Items()[0]->Name(),
                         QStringLiteral("Path=") + data + QStringLiteral("/countries.shp"),
                         QStringLiteral("Active=NO")}));
  EXPECT_FALSE(stored.SectionExists(QStringLiteral("VarovEDE Layer1 1")));
  EXPECT_FALSE(
      document.GetMapLayerConfigurationString(QStringLiteral("World"), {}, QStringLiteral("inner"), false, false)
          .isEmpty());
}
