// The legend over the viewer's group hierarchy, read from project texts by the viewer's own
// reader: one group layer per group, kept in step at every rebuild, and the group rows of the
// groups mode.

#include "tests/ui/legend/LegendTestSupport.h"

#include "gis/viewer/GisHierarchy.h"
#include "gis/viewer/GisLayerGroup.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "ui/legend/voxLegendHierarchy.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

// The sample's countries and disputed borders in a project text with the given hierarchy lines,
// opened through the viewer, under a legend in the given mode.
struct LegendHierarchyScene
{
  explicit LegendHierarchyScene(const QString &AHierarchyLines,
                                TvoxControlLegendMode AMode = clmControlLegendModeGroups,
                                const QString &AExtraSections = QString())
  {
    RegisterBuiltinLayerKinds();
    const QString data = QDir(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth")).absolutePath();
    const QString text = QStringLiteral("[VarovEDE]\r\n"
                                        "[VarovEDE Layer1]\r\nName=countries\r\nPath=%1/countries.shp\r\n"
                                        "Caption=Countries\r\nLegend=Countries\r\nArea.ShowLegend=True\r\n"
                                        "Area.Color=238:232:213\r\n"
                                        "[VarovEDE Layer2]\r\nName=disputed_borders\r\n"
                                        "Path=%1/disputed_borders.shp\r\nCaption=Disputed borders\r\n"
                                        "Legend=Disputed borders\r\nLine.ShowLegend=True\r\nLine.Color=200:40:40\r\n")
                             .arg(data) +
                         AExtraSections + QStringLiteral("[VarovEDE Hierarchy]\r\n") + AHierarchyLines;
    const QString path = Folder.filePath(QStringLiteral("map.dezed"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    Form.Viewer.Open(path);
    Form.Legend->SetMode(AMode);
    Form.Legend->ActualizeControlLegend();
  }

  TvoxGISControlLegend &Legend() const { return *Form.Legend; }
  TGIS_HierarchyManager &Hierarchy() { return *Form.Viewer.Hierarchy(); }
  TGIS_LayerAbstract *Layer(const char *AName) { return Form.Viewer.Get(QString::fromUtf8(AName)); }
  QStringList GroupLayerNames()
  {
    QStringList names;
    for (const auto &layer : Hierarchy().Layers())
      names << layer->Name();
    return names;
  }
  // The rows of the groups and their layers as "caption(children)", top first; the "Legend:" and
  // "Sub layers:" nodes of the layer rows are left out.
  QString RowTree() const
  {
    QStringList rows;
    for (int i = 0; i < Legend().topLevelItemCount(); ++i)
      rows << HierarchyRowText(Form.TopNode(i));
    return rows.join(QLatin1Char(' '));
  }
  QString HierarchyRowText(TvoxLegendNode *ANode) const
  {
    QString text = ANode->text(Legend().DisplayIndexOfBuiltInColumn(bicCaption));
    QStringList children;
    for (int i = 0; i < ANode->childCount(); ++i)
      if (TvoxLegendNode *child = ANode->ChildNode(i); child && dynamic_cast<THierarchyLayerItem *>(child->Data()))
        children << HierarchyRowText(child);
    if (!children.isEmpty())
      text += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    return text;
  }

  QTemporaryDir Folder;
  LegendFixtureForm Form;
};

const QString HierarchyPoliticalAndBorders =
    QStringLiteral("Index1=Political=countries\r\nIndex2=Borders=disputed_borders\r\n");

} // namespace

TEST(LegendHierarchy, GroupsModeShowsTheGroupsWithTheirLayers)
{
  LegendHierarchyScene scene(HierarchyPoliticalAndBorders);
  EXPECT_EQ(scene.RowTree(), QStringLiteral("Political(Countries) Borders(Disputed borders)"));
  ASSERT_EQ(scene.Legend().topLevelItemCount(), 2);
  EXPECT_NE(dynamic_cast<THierarchyGroupLayerItem *>(scene.Form.TopNode(0)->Data()), nullptr);
  EXPECT_NE(dynamic_cast<THierarchySimpleLayerItem *>(scene.Form.TopNode(0)->ChildNode(0)->Data()), nullptr);
  EXPECT_EQ(scene.Legend().GetGroup(QStringLiteral("Political"))->Caption(), QStringLiteral("Political"));
  EXPECT_EQ(scene.Legend().GetGroup(QStringLiteral("political")), nullptr) << "names compare exactly";
  // A group row's layer is its group layer, which the legend reports as the current group.
  scene.Legend().SetGIS_Layer(scene.Legend().GetGroup(QStringLiteral("Borders")));
  EXPECT_EQ(scene.Legend().GIS_Group(), scene.Legend().GetGroup(QStringLiteral("Borders")));
  // A paint with nothing changed keeps the group rows.
  scene.Form.Viewer.Painted();
  scene.Form.Viewer.Painted();
  EXPECT_EQ(scene.RowTree(), QStringLiteral("Political(Countries) Borders(Disputed borders)"));
}

TEST(LegendHierarchy, RebuildsAndProjectWritesMakeNoSecondGroupLayer)
{
  LegendHierarchyScene scene(HierarchyPoliticalAndBorders);
  const TGIS_LayerGroup *political = scene.Legend().GetGroup(QStringLiteral("Political"));
  scene.Legend().ActualizeControlLegend();
  scene.Legend().ActualizeControlLegend();
  scene.Hierarchy().GetGroups();
  EXPECT_EQ(scene.GroupLayerNames(), (QStringList{QStringLiteral("Political"), QStringLiteral("Borders")}));
  EXPECT_EQ(scene.Legend().GetGroup(QStringLiteral("Political")), political);
}

TEST(LegendHierarchy, ARenamedGroupGetsANewGroupLayerAndTheOldOneGoes)
{
  LegendHierarchyScene scene(HierarchyPoliticalAndBorders);
  scene.Hierarchy().DeleteGroup(QStringLiteral("Political"));
  scene.Hierarchy().CreateGroup(QStringLiteral("Politics"))->AddLayer(scene.Layer("countries"));
  scene.Legend().ActualizeControlLegend();
  EXPECT_EQ(scene.GroupLayerNames(), (QStringList{QStringLiteral("Borders"), QStringLiteral("Politics")}));
  EXPECT_EQ(scene.Legend().GetGroup(QStringLiteral("Political")), nullptr);
  EXPECT_EQ(scene.RowTree(), QStringLiteral("Borders(Disputed borders) Politics(Countries)"));
}

// A caption edited on the group's row (its group layer) flows back into the hierarchy; a group
// section of the project names the caption of a new group layer.
TEST(LegendHierarchy, AGroupTakesItsGroupLayersCaption)
{
  LegendHierarchyScene scene(HierarchyPoliticalAndBorders, clmControlLegendModeGroups,
                             QStringLiteral("[VarovEDE Group1]\r\nName=Borders\r\nCaption=Frontiers\r\n"));
  EXPECT_EQ(scene.Legend().GetGroup(QStringLiteral("Borders"))->Caption(), QStringLiteral("Frontiers"));
  scene.Legend().GetGroup(QStringLiteral("Political"))->SetCaption(QStringLiteral("States"));
  scene.Legend().ActualizeControlLegend();
  EXPECT_EQ(scene.Hierarchy().FindGroup(QStringLiteral("Political"))->Caption(), QStringLiteral("States"));
  EXPECT_EQ(scene.RowTree(), QStringLiteral("States(Countries) Frontiers(Disputed borders)"));
}

TEST(LegendHierarchy, LayersModeShowsNoGroupRowsButKeepsTheGroupLayers)
{
  LegendHierarchyScene scene(HierarchyPoliticalAndBorders, clmControlLegendModeLayers);
  EXPECT_EQ(scene.Form.TopCaptions(), (QStringList{QStringLiteral("Disputed borders"), QStringLiteral("Countries")}));
  EXPECT_EQ(scene.GroupLayerNames(), (QStringList{QStringLiteral("Political"), QStringLiteral("Borders")}));
  for (int i = 0; i < scene.Legend().topLevelItemCount(); ++i)
    EXPECT_NE(dynamic_cast<TNormalLayerItem *>(scene.Form.TopNode(i)->Data()), nullptr);
  // The groups mode shows them, and the layers mode drops the group rows again.
  scene.Legend().SetMode(clmControlLegendModeGroups);
  EXPECT_EQ(scene.RowTree(), QStringLiteral("Political(Countries) Borders(Disputed borders)"));
  scene.Legend().SetMode(clmControlLegendModeLayers);
  EXPECT_EQ(scene.Form.TopCaptions(), (QStringList{QStringLiteral("Disputed borders"), QStringLiteral("Countries")}));
  EXPECT_EQ(scene.GroupLayerNames().size(), 2);
}

TEST(LegendHierarchy, AHiddenLayerOfAGroupHasARowOnlyWithHiddenLayersShown)
{
  LegendHierarchyScene scene(HierarchyPoliticalAndBorders);
  scene.Layer("countries")->SetHideFromLegend(true);
  scene.Legend().ActualizeControlLegend();
  EXPECT_EQ(scene.RowTree(), QStringLiteral("Political Borders(Disputed borders)"));
  TvoxTreeListOptionsGISValues options = scene.Legend().OptionsGIS().Values();
  options.ShowHiddenLayers = true;
  scene.Legend().SetOptionsGIS(options);
  scene.Legend().ActualizeControlLegend();
  EXPECT_EQ(scene.RowTree(), QStringLiteral("Political(Countries) Borders(Disputed borders)"));
}

// With several rows selected, the row of a group layer that goes leaves the selection; the others
// stay selected, across the check alone and across a rebuild.
TEST(LegendHierarchy, TheRowOfADroppedGroupLayerIsDeselected)
{
  for (const bool rebuild : {false, true}) {
    LegendHierarchyScene scene(HierarchyPoliticalAndBorders);
    scene.Form.AllowSelectMultipleLayers();
    TGIS_LayerGroup *political = scene.Legend().GetGroup(QStringLiteral("Political"));
    TGIS_LayerGroup *borders = scene.Legend().GetGroup(QStringLiteral("Borders"));
    scene.Legend().SetGIS_Layer(political);
    scene.Legend().SetGIS_Layer(borders);
    scene.Legend().SetGIS_Layer(scene.Layer("countries"));
    ASSERT_EQ(scene.Legend().SelectedLayerCount(), 3);
    scene.Hierarchy().DeleteGroup(QStringLiteral("Borders"));
    if (rebuild)
      scene.Legend().ActualizeControlLegend();
    else
      scene.Legend().HierarchyMapper()->CheckHierarchy();
    EXPECT_EQ(scene.GroupLayerNames(), QStringList{QStringLiteral("Political")}) << rebuild;
    ASSERT_EQ(scene.Legend().SelectedLayerCount(), 2) << rebuild;
    EXPECT_EQ(scene.Legend().GetSelectedLayer(0), political) << rebuild;
    EXPECT_EQ(scene.Legend().GIS_Layer(), scene.Layer("countries")) << rebuild;
  }
}

TEST(LegendHierarchy, ReverseOrderReversesGroupsAndTheirLayers)
{
  LegendHierarchyScene scene(
      QStringLiteral("Index1=Political=countries;disputed_borders\r\nIndex2=Political\\Lines=disputed_borders\r\n"
                     "Index3=Borders=disputed_borders\r\n"));
  EXPECT_EQ(scene.RowTree(),
            QStringLiteral("Political(Countries Disputed borders Lines(Disputed borders)) Borders(Disputed borders)"));
  scene.Legend().SetReverseOrder(true);
  EXPECT_EQ(scene.RowTree(),
            QStringLiteral("Borders(Disputed borders) Political(Lines(Disputed borders) Disputed borders Countries)"));
}

// Hierarchies a hand-written project may hold: shown as they are, without a crash.
TEST(LegendHierarchy, OddHierarchiesAreShownAsTheyAre)
{
  struct OddHierarchyCase
  {
    const char *Lines;
    const char *Rows;
  };
  const OddHierarchyCase cases[] = {
      // Groups without layers; the layers go to the group of the ungrouped ones.
      {"Index1=A=\r\nIndex2=B=\r\n", "A B Other(Countries Disputed borders)"},
      // A layer twice in one group, and a layer in two groups.
      {"Index1=A=countries;countries;disputed_borders\r\nIndex2=B=countries\r\n",
       "A(Countries Countries Disputed borders) B(Countries)"},
      // Names that differ in letter case are different groups.
      {"Index1=Lines=disputed_borders\r\nIndex2=lines=countries\r\n", "Lines(Disputed borders) lines(Countries)"},
      // Layers the viewer does not hold are left out.
      {"Index1=A=rivers;countries\r\nIndex2=B=lakes;disputed_borders\r\n", "A(Countries) B(Disputed borders)"},
  };
  for (const OddHierarchyCase &c : cases) {
    LegendHierarchyScene scene(QString::fromUtf8(c.Lines));
    EXPECT_EQ(scene.RowTree(), QString::fromUtf8(c.Rows)) << c.Lines;
    scene.Legend().ActualizeControlLegend();
    EXPECT_EQ(scene.RowTree(), QString::fromUtf8(c.Rows)) << c.Lines;
  }
}

TEST(LegendHierarchy, AGroupNestedAHundredDeepHasAHundredRowsAbove)
{
  QStringList path;
  for (int i = 1; i <= 100; ++i)
    path << QStringLiteral("G%1").arg(i);
  LegendHierarchyScene scene(QStringLiteral("Index1=") + path.join(QLatin1Char('\\')) +
                             QStringLiteral("=countries;disputed_borders\r\n"));
  EXPECT_EQ(scene.GroupLayerNames().size(), 100);
  int depth = 0;
  TvoxLegendNode *node = scene.Form.TopNode(0);
  while (node && dynamic_cast<THierarchyGroupLayerItem *>(node->Data())) {
    ++depth;
    TvoxLegendNode *next = nullptr;
    for (int i = 0; i < node->childCount(); ++i)
      if (dynamic_cast<THierarchyGroupLayerItem *>(node->ChildNode(i)->Data()))
        next = node->ChildNode(i);
    if (!next)
      break;
    node = next;
  }
  EXPECT_EQ(depth, 100);
  EXPECT_EQ(scene.HierarchyRowText(node), QStringLiteral("G100(Countries Disputed borders)"));
  scene.Legend().ActualizeControlLegend();
  EXPECT_EQ(scene.GroupLayerNames().size(), 100);
}

// The groups-mode legend over the sample, as the reader sees it: written to CARTEVA_SCREENSHOT_DIR
// when that is set, e.g. under a virtual X server: CARTEVA_SCREENSHOT_DIR=build/screenshots
// QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/test_ui_legend --gtest_filter='*GrabbedToAPicture'
TEST(LegendHierarchy, GroupsModeLegendOverTheSampleGrabbedToAPicture)
{
  LegendHierarchyScene scene(HierarchyPoliticalAndBorders);
  scene.Legend().resize(420, 260);
  scene.Legend().show();
  scene.Legend().expandAll();
  RunLegendQueuedSteps();
  const QImage picture = scene.Legend().grab().toImage();
  ASSERT_FALSE(picture.isNull());
  const QString folder = qEnvironmentVariableIsSet("CARTEVA_SCREENSHOT_DIR")
                             ? qEnvironmentVariable("CARTEVA_SCREENSHOT_DIR")
                             : scene.Folder.path();
  QDir().mkpath(folder);
  const QString path = QDir(folder).filePath(QStringLiteral("legend_groups-legend.png"));
  ASSERT_TRUE(picture.save(path));
  const QImage again(path);
  EXPECT_EQ(again.size(), picture.size());
  // The rows are drawn: the picture is not one colour.
  bool varied = false;
  const QRgb first = again.pixel(again.width() / 2, again.height() / 3);
  for (int x = 0; x < again.width() && !varied; ++x)
    for (int y = 0; y < again.height() && !varied; ++y)
      varied = again.pixel(x, y) != first;
  EXPECT_TRUE(varied);
}

// The rows of the groups mode come back after a rebuild as the reader left them: a collapsed group
// row (its group layer keeps the flag) and a selected layer row inside a group.
TEST(LegendHierarchy, GroupRowsKeepTheirStatesAcrossARebuild)
{
  LegendHierarchyScene scene(HierarchyPoliticalAndBorders);
  TvoxTreeListOptionsGISValues options = scene.Legend().OptionsGIS().Values();
  options.AllowCollapseLayer = true;
  scene.Legend().SetOptionsGIS(options);
  TGIS_LayerGroup *borders = scene.Legend().GetGroup(QStringLiteral("Borders"));
  scene.Legend().collapseItem(scene.Legend().FindLayerNode(borders));
  EXPECT_TRUE(borders->Collapsed());
  scene.Legend().SetGIS_Layer(scene.Layer("countries"));
  scene.Layer("countries")->SetActive(false);
  scene.Form.Viewer.Painted();
  EXPECT_FALSE(scene.Legend().FindLayerNode(borders)->isExpanded());
  EXPECT_TRUE(scene.Legend().FindLayerNode(scene.Legend().GetGroup(QStringLiteral("Political")))->isExpanded());
  EXPECT_EQ(scene.Legend().GIS_Layer(), scene.Layer("countries"));
  EXPECT_EQ(scene.Legend().GetGroup(QStringLiteral("Borders")), borders);
}
