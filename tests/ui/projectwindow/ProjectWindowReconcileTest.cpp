#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "app/voxFailureBoxText.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisIniFile.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisLayerProject.h"
#include "services/GisLayerProjectHelper.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QDir>
#include <QFile>

namespace {

QStringList ReconcileShapefileParts()
{
  return {QStringLiteral("shp"), QStringLiteral("shx"), QStringLiteral("dbf"), QStringLiteral("prj"),
          QStringLiteral("cpg")};
}

// The shapefiles of the sample copied into AFolder, so that a test may delete them.
void CopySampleShapefiles(const QString &AFolder, const QStringList &ALayers)
{
  const QDir source(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth"));
  for (const QString &layer : ALayers)
    for (const QString &ext : ReconcileShapefileParts())
      ASSERT_TRUE(QFile::copy(source.filePath(layer + QLatin1Char('.') + ext),
                              QDir(AFolder).filePath(layer + QLatin1Char('.') + ext)));
}

// A project text over the shapefiles of AFolder: each entry "name=path" is one layer section.
QString ReconcileProjectText(const QString &AFolder, const QStringList &ASections)
{
  QString text = QStringLiteral("[VarovEDE]\nvoxBasePath=%1\n").arg(AFolder);
  for (int i = 0; i < ASections.size(); ++i) {
    const QString name = ASections[i].section(QLatin1Char('='), 0, 0);
    const QString path = ASections[i].section(QLatin1Char('='), 1);
    text += QStringLiteral("[VarovEDE Layer%1]\n").arg(i + 1);
    if (!name.isEmpty())
      text += QStringLiteral("Name=%1\nCaption=%1 caption\n").arg(name);
    if (!path.isEmpty())
      text += QStringLiteral("Path=%1\n").arg(path);
  }
  return text;
}

// A world map over the two shapefiles of AFolder, as document JSON.
QString ReconcileDocument(const QString &AFolder)
{
  const QString map = QStringLiteral(
      R"("World":{"Caption":"World","Project":{"VarovEDE":{"voxBasePath":"%1"},)"
      R"("VarovEDE Layer1":{"Name":"countries","Path":"countries.shp"},)"
      R"("VarovEDE Layer2":{"Name":"disputed_borders","Path":"disputed_borders.shp"}},)"
      R"("Views":{},"Layers":{},"Settings":{"Editor":{},"Client":{},"Common":{"Map.CoordinateSystem":"4326;"}}})")
                          .arg(AFolder);
  return ProjectWindowTestDocument(ProjectWindowTestChapter(QStringLiteral("World"), QStringLiteral("World")), map);
}

QStringList LayerNames(const TGIS_Viewer &AViewer)
{
  QStringList names;
  for (const auto &layer : AViewer.Items())
    names << layer->Name();
  return names;
}

// A vector layer that says it is not open, whatever its file.
class TReconcileClosedLayer : public TGIS_LayerVector
{
public:
  bool IsOpened() const override { return false; }
};

} // namespace

class ProjectWindowReconcile : public ProjectWindowTest
{
protected:
  void SetUp() override
  {
    ProjectWindowTest::SetUp();
    RegisterBuiltinLayerKinds();
    Data = Folder.filePath(QStringLiteral("shapes"));
    ASSERT_TRUE(QDir().mkpath(Data));
    CopySampleShapefiles(Data, {QStringLiteral("countries"), QStringLiteral("disputed_borders")});
  }

  TvoxProjectSettingsForm *OpenWorld()
  {
    SetProject(QStringLiteral("P"), QStringLiteral("P"), ReconcileDocument(Data));
    TvoxProjectSettingsForm *project = nullptr;
    EXPECT_EQ(Open(QStringLiteral("P"), project), 6);
    if (project) {
      EXPECT_EQ(LayerNames(*project->gvwMap), (QStringList{"countries", "disputed_borders"}));
    }
    Boxes.Clear();
    ProjectWindowEventLog().Entries.clear();
    return project;
  }

  QString Data;
};

// The map opens as its text says: nothing to rename, create or remove, and nothing reported.
TEST_F(ProjectWindowReconcile, AMapThatOpenedAsItsTextSaysIsLeftAlone)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_TRUE(project);
  const QString text = ReconcileProjectText(Data, {"countries=countries.shp", "disputed_borders=disputed_borders.shp"});
  TvoxLayerListOwners list;
  EXPECT_FALSE(project->RenameLayers(nullptr, text, list, {}));
  EXPECT_FALSE(project->CreateMissingLayers(nullptr, text, list, {}));
  EXPECT_FALSE(project->RemoveMissingLayers(nullptr, list));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
  EXPECT_EQ(LayerNames(*project->gvwMap), (QStringList{"countries", "disputed_borders"}));
}

// Sections named unlike the layers but with their paths (relative to the base folder, or whole)
// rename every layer; a section whose path is not the layer's at its place is reported with its
// caption and consumed, and the next section meets the same layer.
TEST_F(ProjectWindowReconcile, RenamingWalksSectionsAndLayersSideBySide)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_TRUE(project);
  TvoxLayerListOwners list;
  EXPECT_TRUE(project->RenameLayers(
      nullptr,
      ReconcileProjectText(Data, {"land=countries.shp", "lines=" + QDir(Data).filePath("disputed_borders.shp")}), list,
      {}));
  EXPECT_EQ(LayerNames(*project->gvwMap), (QStringList{"land", "lines"}));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();

  EXPECT_TRUE(project->RenameLayers(
      nullptr, ReconcileProjectText(Data, {"stray=nowhere.shp", "countries=countries.shp", "=", "x=disputed_borders.shp"}),
      list, {}));
  EXPECT_EQ(BoxTexts(), QStringList{"Can't set layer name: stray caption"});
  EXPECT_TRUE(Logged(QStringLiteral("Can't set layer name: stray caption. Layer not found!")));
  // The section without name and path consumed the second layer as well: "x" renames nothing.
  EXPECT_EQ(LayerNames(*project->gvwMap), (QStringList{"countries", "lines"}));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front(), TvoxLayerListOwner(static_cast<TGIS_Viewer *>(project->gvwMap)));
}

// A section without Path whose layer is missing is reported and nothing is created; one whose file
// is gone is tried, logged with the reason and reported; one whose file is there comes back.
TEST_F(ProjectWindowReconcile, MissingLayersAreOpenedOrReported)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_TRUE(project);
  project->gvwMap->Delete(QStringLiteral("disputed_borders"));
  Boxes.Clear();
  TvoxLayerListOwners list;
  EXPECT_TRUE(project->CreateMissingLayers(
      nullptr,
      ReconcileProjectText(Data, {"countries=countries.shp", "ghost=", "gone=gone.shp",
                                  "disputed_borders=disputed_borders.shp"}),
      list, {}));
  EXPECT_EQ(BoxTexts(), (QStringList{"Can't open layer: ghost caption",
                                     voxFailureBoxText(QStringLiteral("Can't open layer: gone caption. Please see the log file!"), QString())}));
  EXPECT_TRUE(Logged(QStringLiteral("Can't open layer: ghost caption")));
  EXPECT_TRUE(Logged(QStringLiteral("Can't open layer: gone. ")));
  EXPECT_EQ(LayerNames(*project->gvwMap), (QStringList{"countries", "disputed_borders"}));
  EXPECT_TRUE(project->gvwMap->Items().back()->IsOpened());
}

// A layer whose file was deleted is removed and reported with its display path, the viewer then in
// the list; a layer that is not open goes although its file exists.
TEST_F(ProjectWindowReconcile, LayersWhoseDataIsGoneAreRemoved)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_TRUE(project);
  const QString countries = project->gvwMap->Items().front()->Path();
  for (const QString &ext : ReconcileShapefileParts())
    ASSERT_TRUE(QFile::remove(QDir(Data).filePath(QStringLiteral("countries.") + ext)));
  TvoxLayerListOwners list;
  EXPECT_TRUE(project->RemoveMissingLayers(nullptr, list));
  EXPECT_EQ(LayerNames(*project->gvwMap), QStringList{"disputed_borders"});
  EXPECT_EQ(BoxTexts(), QStringList{"Missing layer: " + GisPathForDisplay(countries)});
  EXPECT_TRUE(Logged("Missing layer: " + GisPathForDisplay(countries)));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front(), TvoxLayerListOwner(static_cast<TGIS_Viewer *>(project->gvwMap)));

  Boxes.Clear();
  auto closed = std::make_unique<TReconcileClosedLayer>();
  closed->SetName(QStringLiteral("closed"));
  closed->SetPath(QDir(Data).filePath(QStringLiteral("disputed_borders.shp")));
  project->gvwMap->Add(std::move(closed));
  ASSERT_EQ(LayerNames(*project->gvwMap), (QStringList{"disputed_borders", "closed"}));
  EXPECT_TRUE(project->RemoveMissingLayers(nullptr, list));
  EXPECT_EQ(LayerNames(*project->gvwMap), QStringList{"disputed_borders"});
  EXPECT_EQ(BoxTexts().size(), 1);
}

// A map whose layer cannot be opened shows the others, after the report naming the layer.
TEST_F(ProjectWindowReconcile, AMapWithALayerGoneOpensWithTheOthers)
{
  for (const QString &ext : ReconcileShapefileParts())
    ASSERT_TRUE(QFile::remove(QDir(Data).filePath(QStringLiteral("disputed_borders.") + ext)));
  SetProject(QStringLiteral("P"), QStringLiteral("P"), ReconcileDocument(Data));
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("P"), project), 6);
  ASSERT_TRUE(project);
  EXPECT_EQ(LayerNames(*project->gvwMap), QStringList{"countries"});
  EXPECT_TRUE(BoxTexts().contains(voxFailureBoxText(QStringLiteral("Can't open layer: disputed_borders. Please see the log file!"), QString())))
      << BoxTexts().join(u'|').toStdString();
  EXPECT_TRUE(Logged(QStringLiteral("Can't open layer: disputed_borders. ")));
}

// Only the top level and project layers have levels to reconcile.
TEST_F(ProjectWindowReconcile, AnOrdinaryLayerHasNoLevel)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_TRUE(project);
  TGIS_LayerAbstract *countries = project->gvwMap->Items().front().get();
  TvoxLayerListOwners list;
  EXPECT_FALSE(project->RenameLayers(countries, QStringLiteral("[VarovEDE Layer1]\nName=a\nPath=b\n"), list, {}));
  EXPECT_FALSE(project->CreateMissingLayers(countries, QStringLiteral("[VarovEDE Layer1]\nName=a\n"), list, {}));
  EXPECT_FALSE(project->RemoveMissingLayers(countries, list));
  EXPECT_TRUE(BoxTexts().isEmpty());
}

// The "vox" keys of a project layer's stored text reach its own project file: absent ones written,
// different ones replaced, equal ones left; its layer sections' keys go to the section of that name.
TEST_F(ProjectWindowReconcile, AProjectLayersSystemKeysReachItsOwnFile)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_TRUE(project);
  const QString file = Folder.filePath(QStringLiteral("inner.dezed"));
  {
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QStringLiteral("[VarovEDE]\r\nvoxB=old\r\nvoxE=same\r\n[VarovEDE Layer1]\r\nName=countries\r\n"
                              "Path=%1\r\nvoxC=old\r\n")
                   .arg(QDir(Data).filePath(QStringLiteral("countries.shp")))
                   .toUtf8());
  }
  auto made = std::make_unique<TGIS_LayerProject>();
  made->SetName(QStringLiteral("inner"));
  made->SetPath(file);
  auto *inner = static_cast<TGIS_LayerProject *>(project->gvwMap->Add(std::move(made)));
  ASSERT_TRUE(inner);
  ASSERT_EQ(inner->Items().size(), 1u);
  // Sections are matched by the name the member carries.
  TGIS_LayerProjectHelper::voxProjectFile(*inner)->IniObj()->WriteString(
      QStringLiteral("VarovEDE Layer1"), QStringLiteral("Name"), inner->Items().front()->Name());
  Boxes.Clear();
  TvoxLayerListOwners list;
  EXPECT_FALSE(project->CreateMissingLayers(
      inner,
      QStringLiteral("[VarovEDE]\nvoxA=1\nvoxB=new\nvoxE=same\nOther=x\n[VarovEDE Layer1]\nName=%1\nPath=%2\nvoxC=new\n")
          .arg(inner->Items().front()->Name(), QDir(Data).filePath(QStringLiteral("countries.shp"))),
      list, {QStringLiteral("inner")}));
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
  TGIS_IniFile *own = TGIS_LayerProjectHelper::voxProjectFile(*inner)->IniObj();
  EXPECT_EQ(own->ReadString(QStringLiteral("VarovEDE"), QStringLiteral("voxA"), QString()), QStringLiteral("1"));
  EXPECT_EQ(own->ReadString(QStringLiteral("VarovEDE"), QStringLiteral("voxB"), QString()), QStringLiteral("new"));
  EXPECT_EQ(own->ReadString(QStringLiteral("VarovEDE"), QStringLiteral("voxE"), QString()), QStringLiteral("same"));
  EXPECT_EQ(own->ReadString(QStringLiteral("VarovEDE"), QStringLiteral("Other"), QString()), QString());
  EXPECT_EQ(own->ReadString(QStringLiteral("VarovEDE Layer1"), QStringLiteral("voxC"), QString()),
            QStringLiteral("new"));
}

// A project layer whose file is missing stays when its own project says it is virtual, and its
// members are tested in turn (the layer then in the list); without the mark it goes as a whole.
TEST_F(ProjectWindowReconcile, AVirtualProjectLayerStaysAndItsMembersAreTested)
{
  for (const bool isVirtual : {true, false}) {
    SCOPED_TRACE(isVirtual);
    TvoxProjectSettingsForm *project = OpenWorld();
    ASSERT_TRUE(project);
    auto made = std::make_unique<TGIS_LayerProject>();
    made->SetName(QStringLiteral("virtual"));
    made->SetPath(Folder.filePath(QStringLiteral("nowhere.dezed")));
    made->MakeInMemory();
    auto *layer = static_cast<TGIS_LayerProject *>(project->gvwMap->Add(std::move(made)));
    ASSERT_TRUE(layer);
    ASSERT_TRUE(TGIS_LayerProjectHelper::voxHasProjectFile(*layer));
    if (isVirtual)
      TGIS_LayerProjectHelper::voxProjectFile(*layer)->IniObj()->WriteString(
          QStringLiteral("VarovEDE"), QStringLiteral("voxVirtualProjectLayer"), QStringLiteral("True"));
    layer->Add(CreateLayerForPath(QStringLiteral("member"), QDir(Data).filePath(QStringLiteral("countries.shp"))));
    ASSERT_EQ(layer->Items().size(), 1u);
    project->gvwMap->Delete(QStringLiteral("countries"));
    for (const QString &ext : ReconcileShapefileParts())
      QFile::remove(QDir(Data).filePath(QStringLiteral("countries.") + ext));
    Boxes.Clear();
    TvoxLayerListOwners list;
    EXPECT_TRUE(project->RemoveMissingLayers(nullptr, list));
    if (isVirtual) {
      EXPECT_EQ(LayerNames(*project->gvwMap), (QStringList{"disputed_borders", "virtual"}));
      EXPECT_TRUE(layer->Items().empty());
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list.front(), TvoxLayerListOwner(static_cast<TGIS_LayerAbstract *>(layer)));
    } else {
      EXPECT_EQ(LayerNames(*project->gvwMap), QStringList{"disputed_borders"});
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list.front(), TvoxLayerListOwner(static_cast<TGIS_Viewer *>(project->gvwMap)));
    }
    EXPECT_EQ(BoxTexts().size(), 1);
    project->CloseProject(true);
    Settle();
    CopySampleShapefiles(Data, {QStringLiteral("countries")});
  }
}
