#include "tests/ui/projectwindow/ProjectDocumentWritersTestSupport.h"

#include "app/voxHintStyleController.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "services/GisViewerHelper.h"
#include "services/voxCoordinateSystemUtils.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QToolButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSplitterHandle>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>

#include <cmath>

namespace {

// The names of the window's commands that are enabled now.
QSet<QString> EnabledCommandsOf(TvoxProjectSettingsForm &AProject)
{
  QSet<QString> enabled;
  for (QAction *action : AProject.findChildren<QAction *>())
    if (action->objectName().startsWith(QStringLiteral("act")) && action->isEnabled())
      enabled.insert(action->objectName());
  return enabled;
}

// The bar's items by name, "|" for a separator.
QStringList ItemNamesOf(const QWidget &ABar)
{
  QStringList names;
  for (const QAction *action : ABar.actions())
    names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
  return names;
}

TGIS_LayerAbstract *CommandsTestLayer(TvoxProjectSettingsForm &AProject, const QString &AName)
{
  return AProject.gvwMap->Get(AName);
}

// Selects exactly the named layers' rows of the legend, as clicks with Ctrl do.
void SelectLegendRows(TvoxProjectSettingsForm &AProject, const QStringList &ANames)
{
  TvoxGISControlLegend *legend = AProject.gclControlLegend;
  legend->clearSelection();
  for (const QString &name : ANames) {
    TvoxLegendNode *row = legend->FindLayerNode(CommandsTestLayer(AProject, name));
    ASSERT_NE(row, nullptr) << name.toStdString();
    legend->scrollToItem(row);
    QTest::mouseClick(legend->viewport(), Qt::LeftButton, name == ANames.first() ? Qt::NoModifier : Qt::ControlModifier,
                      legend->visualItemRect(row).center());
  }
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
}

QString CommandsTestStoredConfiguration(TvoxProjectSettingsForm &AProject, const QString &AView, const QString &ALayer)
{
  TvoxProjectFile &document = *AProject.ProjectFile();
  return AView.isEmpty()
             ? document.GetMapLayerConfigurationString(QStringLiteral("World"), {}, ALayer, false, false)
             : document.GetMapViewLayerConfigurationString(QStringLiteral("World"), AView, {}, ALayer, false, false);
}

} // namespace

// Every command with its caption, hint halves and shortcut (keypad keys with the keypad modifier),
// and the "Map tools" bar in its order, a separator before each group.
TEST_F(ProjectWindowTest, TheCommandsCarryTheirTextsKeysAndPlaces)
{
  SetProject(QStringLiteral("P"), QStringLiteral("P"),
             ProjectWindowTestDocument(ProjectWindowTestChapter(QStringLiteral("World"), QString()), QString()));
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("P"), project), 6);
  const struct
  {
    const char *Name;
    const char *Caption;
    const char *ShortHint;
    const char *LongHint;
    QKeySequence Shortcut;
  } commands[] = {
      {"actCloseProject", "&Close", "Close", "Close current project", QKeySequence(Qt::CTRL | Qt::Key_F4)},
      {"actChangeMapCoordinateSystem", "Coordinate system...", "Coordinate system...", "Change map coordinate system",
       {}},
      {"actSetMapScaleUnit", "Unit:", "Scale unit...", "Set map scale unit", {}},
      {"actAddLayers", "Add layers...", "Add layers...", "Add layers to the map",
       QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
      {"actAddLayersFromProjectsFiles", "Add layers of projects...", "Add layers of projects...",
       "Add layers of projects to the map", {}},
      {"actRemoveSelectedLayers", "Remove selected layers", "Remove selected layers", "Remove selected layers",
       QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
      {"actSetLayerProperties", "Layer properties...", "Layer properties...", "Set layer properties...",
       QKeySequence(Qt::ALT | Qt::Key_Return)},
      {"actZoomToExtent", "Zoom to extent", "Zoom to extent", "Zoom to map extent",
       QKeySequence(Qt::KeypadModifier | Qt::Key_Asterisk)},
      {"actZoomIn", "Zoom in", "Zoom in", "Magnify the map", QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)},
      {"actZoomOut", "Zoom out", "Zoom out", "Scale down the map", QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)},
      {"actZoomToLayer", "Zoom to layer", "Zoom to layer", "Zoom to selected layer", {}},
      {"actZoomMode", "Zoom mode", "Zoom mode", "Switch to map zoom mode", {}},
      {"actPanMode", "Pan mode", "Pan mode", "Switch to map move mode", {}},
      {"actSelectMode", "Select/Info Mode", "Select/info mode", "Switch to map select/info mode", {}},
      {"actZoomToFixedClientStartupVisibleExtend", "Zoom to startup extent", "Zoom to startup extent",
       "Zoom to startup extent", {}},
      {"actResetSelectedLayers", "Reset selected layers", "Reset selected layers", "Reset selected layers", {}},
      {"actClearFormattingOfSelectedLayers", "Clear formatting", "Clear formatting",
       "Clear formatting of selected layers", {}},
      {"actMapShowNorthArrow", "Show north arrow", "Show north arrow",
       "North arrow is visible only if a coordinate system is selected", {}},
      {"actMapShowScale", "Show scale", "Show scale", "Scale is visible only if a coordinate system is selected", {}},
      {"actMapShowLegend", "Show legend", "Show legend", "Show legend control", {}},
      {"actShowOrHideToC", "Table of contents", "Table of contents", "Show or hide table of contents", {}},
      {"actShowData", "Show data", "Show data", "Show or hide vector layer's data", {}},
  };
  for (const auto &command : commands) {
    SCOPED_TRACE(command.Name);
    auto *action = project->findChild<QAction *>(QString::fromLatin1(command.Name));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QString::fromUtf8(command.Caption));
    EXPECT_EQ(action->toolTip(), QString::fromUtf8(command.ShortHint));
    EXPECT_EQ(action->statusTip(), QString::fromUtf8(command.LongHint));
    EXPECT_EQ(action->shortcut(), command.Shortcut);
  }
  EXPECT_TRUE(project->actSetLayerProperties->shortcuts().contains(QKeySequence(QKeyCombination(Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Enter))));
  EXPECT_TRUE(project->actShowOrHideToC->isCheckable());
  EXPECT_TRUE(project->actShowOrHideToC->isChecked());

  EXPECT_EQ(ItemNamesOf(*project->barMapTools()),
            (QStringList{"actShowOrHideToC", "|", "actChangeMapCoordinateSystem", "beiSetMapScaleUnit", "|",
                         "actAddLayers", "actAddLayersFromProjectsFiles", "actRemoveSelectedLayers", "|",
                         "actSetLayerProperties", "actResetSelectedLayers", "actClearFormattingOfSelectedLayers", "|",
                         "actZoomToExtent", "actZoomIn", "actZoomOut", "actZoomToLayer", "|", "actZoomMode",
                         "actPanMode", "actSelectMode", "actZoomToFixedClientStartupVisibleExtend", "actShowData"}));
  EXPECT_EQ(ItemNamesOf(*project->bpmControlLegendPopup),
            (QStringList{"actAddLayers", "actAddLayersFromProjectsFiles", "actRemoveSelectedLayers", "|",
                         "actSetLayerProperties", "actResetSelectedLayers", "actClearFormattingOfSelectedLayers", "|",
                         "actZoomToLayer"}));
  EXPECT_EQ(ItemNamesOf(*project->bpmMapPopup),
            (QStringList{"actAddLayers", "actAddLayersFromProjectsFiles", "actRemoveSelectedLayers", "|",
                         "actSetLayerProperties", "actResetSelectedLayers", "actClearFormattingOfSelectedLayers", "|",
                         "actZoomToExtent", "actZoomIn", "actZoomOut", "actZoomToLayer", "|", "actZoomMode",
                         "actPanMode", "|", "actZoomToFixedClientStartupVisibleExtend"}));
  EXPECT_EQ(ItemNamesOf(*project->bsiFile), QStringList{"actCloseProject"});
  EXPECT_EQ(ItemNamesOf(*project->dxBarSubItem1),
            (QStringList{"actShowOrHideToC", "actMapShowNorthArrow", "actMapShowScale", "actMapShowLegend"}));
  EXPECT_EQ(project->bsiFile->title(), QStringLiteral("&File"));
  EXPECT_EQ(project->dxBarSubItem1->title(), QStringLiteral("&View"));
  EXPECT_FALSE(project->barMenu->isVisible());

  // The screen tips: the short hint (or their own header) over the repository's text.
  const struct
  {
    QAction *Action;
    const char *Header;
    const char *Description;
  } tips[] = {
      {project->actZoomIn, "Zoom in", "Magnify the map"},
      {project->actMapShowNorthArrow, "Show North Arrow", "North arrow is visible only if a coordinate system is selected"},
      {project->actResetSelectedLayers, "Reset selected layers", "Reset selected layers\n"},
  };
  for (const auto &tip : tips) {
    const TvoxScreenTip *screenTip = project->hscHintStyleController->ScreenTipLinks().ScreenTipByAction(tip.Action);
    ASSERT_NE(screenTip, nullptr) << tip.Header;
    EXPECT_EQ(screenTip->Header(), QString::fromUtf8(tip.Header));
    EXPECT_EQ(screenTip->Description(), QString::fromUtf8(tip.Description));
  }
  EXPECT_EQ(project->hscHintStyleController->ScreenTipLinks().ScreenTipByAction(project->actShowOrHideToC), nullptr);
}

// Without an open map only "&Close" and "Table of contents" are enabled; a closing window keeps
// only "Table of contents", and its commands do nothing when triggered.
TEST_F(ProjectWindowTest, WithoutAMapOnlyCloseAndTheTableOfContentsAreEnabled)
{
  SetProject(QStringLiteral("P"), QStringLiteral("P"),
             ProjectWindowTestDocument(ProjectWindowTestChapter(QStringLiteral("World"), QString()), QString()));
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("P"), project), 6);
  project->UpdateStatusVariables();
  EXPECT_EQ(EnabledCommandsOf(*project), (QSet<QString>{"actCloseProject", "actShowOrHideToC"}));
  EXPECT_FALSE(project->MapActive());
  project->actZoomIn->trigger();
  project->actZoomToLayer->trigger();

  project->SetClosed(true);
  project->UpdateActions();
  EXPECT_EQ(EnabledCommandsOf(*project), QSet<QString>{"actShowOrHideToC"});
  project->SetClosed(false);
}

class ProjectWindowCommandsTest : public ProjectWindowWorldTest
{
protected:
  TvoxProjectSettingsForm *OpenWorld(const QString &ADocument = ProjectWindowWorldDocument(true))
  {
    TvoxProjectSettingsForm *project = ProjectWindowWorldTest::OpenWorld(ADocument);
    if (project)
      project->UpdateActions();
    return project;
  }
};

// With the sample's world open the map commands are enabled; the layer commands wait for a
// selected layer, and "Show north arrow" needs layers and a known coordinate system.
TEST_F(ProjectWindowCommandsTest, TheMapCommandsFollowTheMapItsSystemAndTheLegendsSelection)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  ASSERT_TRUE(project->MapNodeFocused());
  const QSet<QString> enabled = EnabledCommandsOf(*project);
  for (const char *name : {"actChangeMapCoordinateSystem", "actAddLayers", "actAddLayersFromProjectsFiles",
                           "actZoomToExtent", "actZoomIn", "actZoomOut", "actZoomMode", "actPanMode", "actSelectMode",
                           "actMapShowNorthArrow", "actMapShowScale", "actMapShowLegend", "actSetMapScaleUnit"})
    EXPECT_TRUE(enabled.contains(QString::fromLatin1(name))) << name;
  for (const char *name : {"actRemoveSelectedLayers", "actSetLayerProperties", "actZoomToLayer",
                           "actResetSelectedLayers", "actClearFormattingOfSelectedLayers",
                           "actZoomToFixedClientStartupVisibleExtend"})
    EXPECT_FALSE(enabled.contains(QString::fromLatin1(name))) << name;

  SelectLegendRows(*project, {QStringLiteral("countries")});
  for (QAction *action : {project->actRemoveSelectedLayers, project->actSetLayerProperties, project->actZoomToLayer,
                          project->actResetSelectedLayers, project->actClearFormattingOfSelectedLayers})
    EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString() << " follows the selection at once";

  // The rule of a selected map or view, which no command uses.
  QAction stray;
  project->OnMapOrViewSelected(&stray);
  EXPECT_TRUE(stray.isEnabled());
  project->FMapsAndViews->clearSelection();
  project->OnMapOrViewSelected(&stray);
  EXPECT_FALSE(stray.isEnabled());

  const struct
  {
    const char *Name;
    QString Document;
  } withoutAddOns[] = {
      {"the unknown system", ProjectWindowWorldDocument(true).replace(QStringLiteral("4326;"), QStringLiteral("0;"))},
      {"no layer", ProjectWindowWorldDocument(false).replace(
                       QStringLiteral(R"("VarovEDE Layer1":{"Name":"countries","Path":"countries.shp"})"),
                       QStringLiteral(R"("VarovEDE Layer1":{"Name":"gone","Path":"gone.shp"})"))},
  };
  for (const auto &c : withoutAddOns) {
    SCOPED_TRACE(c.Name);
    project->CloseProject(true);
    Settle();
    Boxes.Clear();
    project = OpenWorld(c.Document);
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->MapActive());
    EXPECT_FALSE(project->actMapShowNorthArrow->isEnabled());
    EXPECT_FALSE(project->actMapShowScale->isEnabled());
    EXPECT_TRUE(project->actMapShowLegend->isEnabled());
  }
}

// "Layer properties..." needs exactly one selected row and the layer's stored permission, in the
// map or in the view that is focused; a stored value other than "True" forbids.
TEST_F(DocumentWritersTest, LayerPropertiesFollowsTheSelectionAndTheStoredPermission)
{
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_NE(project, nullptr);
  project->UpdateActions();
  SelectLegendRows(*project, {QStringLiteral("countries")});
  EXPECT_TRUE(project->actSetLayerProperties->isEnabled()) << "nothing stored: allowed";
  SelectLegendRows(*project, {QStringLiteral("countries"), QStringLiteral("disputed_borders")});
  EXPECT_FALSE(project->actSetLayerProperties->isEnabled()) << "two rows";
  EXPECT_TRUE(project->actZoomToLayer->isEnabled());

  for (const QString &view : {QString(), QStringLiteral("Europe")}) {
    SCOPED_TRACE(view.toStdString());
    if (!view.isEmpty())
      project->SetTemporaryClientSettingsActiveMapOrViewName(view);
    SelectLegendRows(*project, {QStringLiteral("countries")});
    for (const auto &[stored, allowed] : {std::pair{"False", false}, std::pair{"maybe", false}, std::pair{"True", true}}) {
      bool modified = false;
      if (view.isEmpty())
        project->ProjectFile()->SetMapLayerSettingsSectionParameter<QString>(
            modified, QStringLiteral("World"), {}, QStringLiteral("countries"), QStringLiteral("Client"),
            QStringLiteral("AllowToSetLayerProperties"), QString::fromLatin1(stored));
      else
        project->ProjectFile()->SetMapViewLayerSettingsSectionParameter<QString>(
            modified, QStringLiteral("World"), view, {}, QStringLiteral("countries"), QStringLiteral("Client"),
            QStringLiteral("AllowToSetLayerProperties"), QString::fromLatin1(stored));
      project->UpdateActions();
      EXPECT_EQ(project->actSetLayerProperties->isEnabled(), allowed) << stored;
      EXPECT_EQ(project->gclControlLegend->DoGetAllowToSetLayerPropertiesForLayer(CommandsTestLayer(*project, "countries"),
                                                                                true),
                allowed)
          << stored;
    }
  }
}

// "Zoom to startup extent" waits for a fixed extent the map does not show yet, goes there clipped
// to the map, and is disabled once there.
TEST_F(ProjectWindowCommandsTest, ZoomToStartupExtentGoesToTheFixedExtentOnce)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->MapOrViewClientSettingsMapStartupVisibleExtent(), QStringLiteral("0;0;0;0"));
  EXPECT_FALSE(project->actZoomToFixedClientStartupVisibleExtend->isEnabled()) << "no fixed extent";

  project->SetMapOrViewClientSettingsMapStartupVisibleExtent(QStringLiteral("-20;30;40;70"));
  project->UpdateActions();
  EXPECT_FALSE(project->actZoomToFixedClientStartupVisibleExtend->isEnabled()) << "exactly there";

  project->gvwMap->FullExtent();
  project->UpdateActions();
  ASSERT_TRUE(project->actZoomToFixedClientStartupVisibleExtend->isEnabled());
  project->actZoomToFixedClientStartupVisibleExtend->trigger();
  EXPECT_TRUE(TGIS_ViewerHelper::IsZoomedToExtent(*project->gvwMap, TGIS_Extent{-20, 30, 40, 70}, 1e-9));
  project->UpdateActions();
  EXPECT_FALSE(project->actZoomToFixedClientStartupVisibleExtend->isEnabled());
  const TGIS_Extent there = project->gvwMap->VisibleExtent();
  project->ZoomToFixedVisibleExtend();
  EXPECT_TRUE(GisIsSameExtent(project->gvwMap->VisibleExtent(), there)) << "already there: nothing";

  // A fixed extent reaching past the map (north of its last country) is clipped to it.
  TGIS_Extent target;
  project->SetMapOrViewClientSettingsMapStartupVisibleExtent(QStringLiteral("-20;30;40;89"));
  const TGIS_Extent map = project->gvwMap->Extent();
  ASSERT_LT(map.YMax, 89);
  ASSERT_TRUE(project->FixedStartupVisibleExtent(target));
  EXPECT_TRUE(GisIsSameExtent(target, TGIS_Extent{-20, 30, 40, map.YMax}));
}

// Zooming in from beyond the full extent goes to the full extent first, then by 1.5; zooming out
// divides by 1.5 and stops below a millionth of the full extent's zoom (a held key).
TEST_F(ProjectWindowCommandsTest, ZoomingInAndOutGoesBySteps)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  TGIS_ViewerWnd *map = project->gvwMap;
  // The map lets the reader zoom out past its extent (with the restriction the viewer would stop
  // at the full extent itself).
  map->SetRestrictedDrag(false);
  const double full = map->FullExtentZoom();
  map->SetZoom(full / 4);
  project->ZoomIn();
  EXPECT_NEAR(map->Zoom(), full * 1.5, full * 1e-9);
  project->ZoomIn();
  EXPECT_NEAR(map->Zoom(), full * 1.5 * 1.5, full * 1e-9);
  project->ZoomOut();
  EXPECT_NEAR(map->Zoom(), full * 1.5, full * 1e-9);

  for (int i = 0; i < 5000; ++i)
    project->ZoomOut();
  EXPECT_TRUE(std::isfinite(map->Zoom()));
  EXPECT_GT(map->Zoom(), 0);
  EXPECT_GE(map->Zoom(), full * 1e-6);
  EXPECT_LT(map->Zoom(), full * 1e-6 * 1.5);
  const TGIS_Extent visible = map->VisibleExtent();
  EXPECT_TRUE(std::isfinite(visible.XMin) && std::isfinite(visible.XMax));

  project->ZoomToFullExtent();
  EXPECT_NEAR(map->Zoom(), full, full * 1e-9);
}

// Zoom to layer: the selected layers' extent inside the map, the overlap with a warning when they
// reach beyond it, and warnings for an empty extent or an empty map.
TEST_F(ProjectWindowCommandsTest, ZoomToLayerKeepsToTheMapAndWarnsOfWhatItCannotShow)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  TGIS_LayerAbstract *borders = CommandsTestLayer(*project, QStringLiteral("disputed_borders"));
  ASSERT_NE(borders, nullptr);
  const TGIS_Extent bordersExtent = borders->ProjectedExtent();
  const TGIS_Extent mapExtent = project->gvwMap->Extent();
  QList<TGIS_LayerAbstract *> selected{borders};
  project->OnSelectedLegendLayers = [&selected] { return selected; };

  project->ZoomToLayers();
  EXPECT_TRUE(BoxTexts().isEmpty());
  EXPECT_TRUE(TGIS_ViewerHelper::IsZoomedToExtent(*project->gvwMap, bordersExtent, 1e-9));

  const struct
  {
    const char *Name;
    TGIS_Extent LayerExtent;
    QString Warning;
    bool Moves;
  } cases[] = {
      {"partly outside", {mapExtent.XMin - 50, mapExtent.YMin + 10, mapExtent.XMin + 30, mapExtent.YMin + 40},
       QStringLiteral("Extent is partially greater as map extent!"), true},
      {"a single point", {10, 10, 10, 10}, QStringLiteral("Extent is zero sized!"), false},
      {"wholly outside", {mapExtent.XMax + 10, 0, mapExtent.XMax + 20, 10}, QStringLiteral("Extent is zero sized!"),
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    Boxes.Clear();
    project->gvwMap->FullExtent();
    const TGIS_Extent before = project->gvwMap->VisibleExtent();
    borders->SetProjectedExtent(c.LayerExtent);
    project->ZoomToLayers();
    EXPECT_EQ(BoxTexts(), QStringList{c.Warning});
    if (c.Moves)
      EXPECT_TRUE(TGIS_ViewerHelper::IsZoomedToExtent(
          *project->gvwMap, GisExtentIntersection(c.LayerExtent, mapExtent), 1e-9));
    else
      EXPECT_TRUE(GisIsSameExtent(project->gvwMap->VisibleExtent(), before));
  }
  borders->SetProjectedExtent(bordersExtent);

  selected.clear();
  Boxes.Clear();
  project->ZoomToLayers();
  EXPECT_TRUE(BoxTexts().isEmpty()) << "nothing selected: nothing";
  project->OnSelectedLegendLayers = nullptr;
}

// The legend's events store what the reader changed in the focused map or view: switching a layer,
// editing its caption and collapsing its row each store the layer's configuration; moving or
// sizing a column stores the client settings. Nothing reaches the document without a focused
// map or view.
TEST_F(DocumentWritersTest, TheLegendsEventsStoreTheLayerInTheFocusedMapOrView)
{
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_NE(project, nullptr);
  TvoxGISControlLegend *legend = project->gclControlLegend;
  TGIS_LayerAbstract *countries = CommandsTestLayer(*project, QStringLiteral("countries"));
  ASSERT_NE(countries, nullptr);

  // The map with the countries, the view with the borders (the map's first store spreads the
  // countries' configuration to the views that have none).
  for (const QString &view : {QString(), QStringLiteral("Europe")}) {
    SCOPED_TRACE(view.toStdString());
    if (!view.isEmpty()) {
      project->SetTemporaryClientSettingsActiveMapOrViewName(view);
      countries = CommandsTestLayer(*project, QStringLiteral("disputed_borders"));
      ASSERT_NE(countries, nullptr);
    }
    const QString name = countries->Name();
    const struct
    {
      const char *What;
      std::function<void()> Edit;
      QString Stored;
    } edits[] = {
        {"switched off", [&] { legend->FindLayerNode(countries)->setCheckState(0, Qt::Unchecked); },
         QStringLiteral("Active=NO")},
        {"captioned",
         [&] {
           TvoxLegendNode *row = legend->FindLayerNode(countries);
           row->setText(legend->DisplayIndexOfBuiltInColumn(0), QStringLiteral("Nations") + view.left(1));
         },
         QStringLiteral("Caption=Nations") + view.left(1) + QStringLiteral("\r\n")},
        {"collapsed", [&] { legend->FindLayerNode(countries)->setExpanded(false); }, QStringLiteral("Collapsed=")},
    };
    for (const auto &edit : edits) {
      SCOPED_TRACE(edit.What);
      project->FProjectModified = false;
      const QString before = CommandsTestStoredConfiguration(*project, view, name);
      EXPECT_FALSE(before.contains(edit.Stored));
      edit.Edit();
      EXPECT_TRUE(CommandsTestStoredConfiguration(*project, view, name).contains(edit.Stored))
          << CommandsTestStoredConfiguration(*project, view, name).toStdString();
      EXPECT_TRUE(project->ProjectModified());
    }
    EXPECT_TRUE(countries->Collapsed());
    legend->FindLayerNode(countries)->setExpanded(true);
    legend->FindLayerNode(countries)->setCheckState(0, Qt::Checked);
  }

  // The client settings follow a column's move or size.
  project->FProjectModified = false;
  project->ProjectFile()->DeleteMapViewSettingsSectionParameter(project->FProjectModified, QStringLiteral("World"),
                                                                QStringLiteral("Europe"), QStringLiteral("Client"),
                                                                QStringLiteral("Map.ShowLegend"));
  project->FProjectModified = false;
  legend->header()->resizeSection(0, legend->header()->sectionSize(0) + 7);
  project->gclControlLegendResize();
  EXPECT_FALSE(project->ProjectModified()) << "the window's own fitting of the column";
  project->OnControlLegendColumnPosOrSizeChanged(legend);
  EXPECT_TRUE(project->ProjectModified());
  QString shown;
  EXPECT_TRUE(project->ProjectFile()->GetMapViewSettingsSectionParameter<QString>(
      QStringLiteral("World"), QStringLiteral("Europe"), QStringLiteral("Client"), QStringLiteral("Map.ShowLegend"),
      shown, QString(), false, false));

  // No focused map or view: the document stays as it is.
  project->FMapsAndViews->setCurrentItem(nullptr);
  const QString before = project->ProjectFile()->Text();
  legend->FindLayerNode(countries)->setCheckState(0, Qt::Unchecked);
  project->gclControlLegendLayerParamsChanged(legend, countries);
  project->OnControlLegendColumnPosOrSizeChanged(legend);
  EXPECT_EQ(project->ProjectFile()->Text(), before);
  bool allowed = true;
  project->gclControlLegendGetAllowToSetLayerPropertiesForLayer(legend, countries, true, allowed);
  EXPECT_FALSE(allowed);
}

// The navigator's hidden buttons 16 to 19 toggle the four switches of hidden rows; other indexes
// are not theirs.
TEST_F(ProjectWindowTest, TheLegendNavigatorsHiddenButtonsToggleTheHiddenRowSwitches)
{
  SetProject(QStringLiteral("P"), QStringLiteral("P"),
             ProjectWindowTestDocument(ProjectWindowTestChapter(QStringLiteral("World"), QString()), QString()));
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("P"), project), 6);
  TvoxGISControlLegend *legend = project->gclControlLegend;
  const struct
  {
    int Index;
    bool (TvoxGISControlLegend::*Switch)() const;
    const char *Hint;
  } buttons[] = {
      {16, &TvoxGISControlLegend::ShowHiddenLayers, "Show or Hide Hidden Layers"},
      {17, &TvoxGISControlLegend::ShowHiddenLegendItems, "Show or Hide Hidden Legend Items"},
      {18, &TvoxGISControlLegend::ShowHiddenSections, "Show or Hide Hidden Sections"},
      {19, &TvoxGISControlLegend::ShowHiddenLabels, "Show or Hide Hidden Labels"},
  };
  for (const auto &b : buttons) {
    SCOPED_TRACE(b.Index);
    auto *button =
        project->gclControlLegendNavigator->findChild<QToolButton *>(QStringLiteral("gclControlLegendNavigatorButton%1").arg(b.Index));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(button->toolTip(), QString::fromLatin1(b.Hint));
    const bool before = (legend->*b.Switch)();
    button->click();
    EXPECT_EQ((legend->*b.Switch)(), !before);
    bool done = false;
    project->gclControlLegendNavigatorButtonsButtonClick(nullptr, b.Index, done);
    EXPECT_TRUE(done);
    EXPECT_EQ((legend->*b.Switch)(), before);
  }
  bool done = true;
  project->gclControlLegendNavigatorButtonsButtonClick(nullptr, 15, done);
  EXPECT_FALSE(done);
}

// "Table of contents" hides and shows the chapters; "Show legend" the legend area, whose splitter
// shows only with the layers group expanded.
TEST_F(ProjectWindowCommandsTest, TheTableOfContentsAndTheLegendAreaComeAndGo)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  ASSERT_TRUE(project->logChaptersTreeList->isVisible());
  project->actShowOrHideToC->trigger();
  EXPECT_FALSE(project->logChaptersTreeList->isVisible());
  EXPECT_FALSE(project->lsiChaptersAndMap->isVisible());
  EXPECT_FALSE(project->actShowOrHideToC->isChecked());
  project->actShowOrHideToC->trigger();
  EXPECT_TRUE(project->logChaptersTreeList->isVisible());
  EXPECT_TRUE(project->lsiChaptersAndMap->isVisible());
  EXPECT_TRUE(project->actShowOrHideToC->isChecked());

  project->actMapShowLegend->trigger();
  EXPECT_FALSE(project->MapOrViewClientSettingsMapShowLegend());
  EXPECT_FALSE(project->logMapOrViewLayers->isVisible());
  EXPECT_FALSE(project->gclControlLegend->isVisible());
  EXPECT_FALSE(project->lsiMapOrViewMapAndLayers->isVisible());
  project->logMapOrViewLayers->SetExpanded(false);
  project->actMapShowLegend->trigger();
  EXPECT_TRUE(project->logMapOrViewLayers->isVisible());
  EXPECT_FALSE(project->lsiMapOrViewMapAndLayers->isVisible()) << "the layers group is collapsed";
  project->logMapOrViewLayers->SetExpanded(true);
  project->ShowOrHideMapLegend();
  EXPECT_TRUE(project->lsiMapOrViewMapAndLayers->isVisible());
}

// The double click on the system label runs "Coordinate system..." only while it is enabled; a
// guarded command's failure is logged, not shown, and goes no further.
TEST_F(ProjectWindowCommandsTest, TheSystemLabelsDoubleClickAndGuardedFailures)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  // The chooser stays shut: the count shows that the command ran.
  QObject::disconnect(project->actChangeMapCoordinateSystem, &QAction::triggered, project, nullptr);
  QObject counter;
  int runs = 0;
  QObject::connect(project->actChangeMapCoordinateSystem, &QAction::triggered, &counter, [&runs] { ++runs; });
  QTest::mouseDClick(project->lblCoordinateSystem, Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  project->MapCloseWithoutActualizingProjectFile();
  QTest::mouseDClick(project->lblCoordinateSystem, Qt::LeftButton);
  EXPECT_EQ(runs, 1) << "no map: disabled";

  ProjectWindowEventLog().Entries.clear();
  project->RunGuarded([] { throw Exception(QStringLiteral("The layer went away.")); });
  EXPECT_TRUE(Logged(QStringLiteral("Command failed: The layer went away.")));
  EXPECT_TRUE(BoxTexts().isEmpty());
}

// CallEventWithAfterChange fires the after-change notification once after its event, none
// without one; the map's extent handler goes through it.
TEST_F(ProjectWindowCommandsTest, TheExtentHandlerFiresTheAfterChangeOnce)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  int changes = 0;
  project->SetOnAfterChange([&changes](QObject *) { ++changes; });
  project->CallEventWithAfterChange(project, nullptr);
  EXPECT_EQ(changes, 0);
  bool lockedInside = false;
  project->CallEventWithAfterChange(project, [&](QObject *) { lockedInside = project->AfterChangeEventLocked(); });
  EXPECT_TRUE(lockedInside);
  EXPECT_FALSE(project->AfterChangeEventLocked());
  EXPECT_EQ(changes, 1);
  EXPECT_THROW(project->CallEventWithAfterChange(project, [](QObject *) { throw Exception(QStringLiteral("x")); }),
               Exception);
  EXPECT_FALSE(project->AfterChangeEventLocked()) << "released on failure";

  // The handler's own notification comes once at its end; a setting it writes on the way (the
  // startup extent cut to the map) marks the project modified, which notifies on its own.
  changes = 0;
  const bool wasModified = project->ProjectModified();
  project->gvwMapExtentChange();
  EXPECT_EQ(changes, project->ProjectModified() && !wasModified ? 2 : 1);
  // The counter does not outlive the test; the window does, until the main window goes.
  project->SetOnAfterChange(nullptr);
}

// The pause of the two counters comes off again; the file name goes to the document.
TEST_F(ProjectWindowCommandsTest, PausedCountersResumeAndTheFileNameReachesTheDocument)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  project->LockProjectModification();
  project->LockAfterChangeEvent();
  project->PauseLockProjectModification();
  project->PauseLockAfterChangeEvent();
  EXPECT_FALSE(project->ProjectModificationLocked());
  EXPECT_FALSE(project->AfterChangeEventLocked());
  project->UnPauseLockProjectModification();
  project->UnPauseAfterChangeEvent();
  EXPECT_TRUE(project->ProjectModificationLocked());
  EXPECT_TRUE(project->AfterChangeEventLocked());
  project->UnLockProjectModification();
  project->UnLockAfterChangeEvent();

  const QString file = Folder.filePath(QStringLiteral("world.json"));
  project->SetProjectFileName(file);
  EXPECT_EQ(project->ProjectFileName(), file);
}

// The keypad's plus zooms in while the focus is in the window; the main keyboard's plus is left to
// the trees, and under a modal dialog the keypad's keys do not reach the window.
TEST_F(ProjectWindowCommandsTest, TheKeypadKeysReachTheWindowOnlyWhileItHasTheFocus)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  QApplication::setActiveWindow(MainForm.get());
  project->pnlMap->setFocus();
  TGIS_ViewerWnd *map = project->gvwMap;
  map->FullExtent();
  const double full = map->Zoom();
  QTest::keyClick(project->pnlMap, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_NEAR(map->Zoom(), full * 1.5, full * 1e-9);
  QTest::keyClick(project->pnlMap, Qt::Key_Plus, Qt::NoModifier);
  EXPECT_NEAR(map->Zoom(), full * 1.5, full * 1e-9) << "the main keyboard's plus";
  QTest::keyClick(project->pnlMap, Qt::Key_Asterisk, Qt::KeypadModifier);
  EXPECT_NEAR(map->Zoom(), full, full * 1e-9);

  QDialog dialog(MainForm.get());
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  dialog.setFocus();
  QTest::keyClick(&dialog, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_NEAR(map->Zoom(), full, full * 1e-9) << "a modal dialog keeps the key";
}
