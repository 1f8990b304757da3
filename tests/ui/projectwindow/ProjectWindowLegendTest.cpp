/*
 * Checks the project window's legend through a real window opened on a test document, and the
 * window's caption validator by direct call. The first test compares the legend's columns,
 * switches and viewer link with what the window sets up, then runs the resize handler. The last
 * one sends key presses to the legend, waits for its delayed map update and looks at row order,
 * focus and current item. That test needs an active window and a settled event loop before each
 * key press, since focus is part of what it measures.
 */
#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "app/voxActionList.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxTreeListColumn.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

// The legend stands beside the map, follows the window's viewer and shows the window's eight
// columns, of which only "Layers" is visible.
TEST_F(ProjectWindowTest, TheLegendFollowsTheMapWithTheWindowsColumnsAndSwitches)
{
  SetProject(QStringLiteral("P"), QStringLiteral("Project P"),
             ProjectWindowTestDocument(ProjectWindowTestChapter(QStringLiteral("World"), QString()), QString()));
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("P"), project), 6);
  TvoxGISControlLegend *legend = project->gclControlLegend;
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(legend->objectName(), QStringLiteral("gclControlLegend"));
  EXPECT_EQ(legend->GIS_Viewer(), static_cast<TGIS_Viewer *>(project->gvwMap));

  const char *captions[] = {"Layers",        "Name",          "Path",          "Coordinate system",
                            "Include in legend", "Section visible", "Label visible", "Allow to set layer poprties"};
  // Stops the test on a wrong count, because the loop below indexes eight captions and columns.
  ASSERT_EQ(legend->Columns().size(), 8u);
  for (int i = 0; i < 8; ++i) {
    TvoxTreeListColumn *column = legend->BuiltInColumn(i);
    ASSERT_NE(column, nullptr) << i;
    // Object names count from 1 while built-in indexes count from 0, so index 0 pairs with the
    // name ending in 1.
    EXPECT_EQ(column->objectName(), QStringLiteral("gclControlLegendvoxTreeListColumn%1").arg(i + 1));
    EXPECT_EQ(legend->headerItem()->text(legend->DisplayIndexOfBuiltInColumn(i)), QString::fromLatin1(captions[i]));
    EXPECT_EQ(legend->isColumnHidden(legend->DisplayIndexOfBuiltInColumn(i)), i != 0) << i;
  }
  EXPECT_EQ(project->gclControlLegendvoxTreeListColumn1, legend->BuiltInColumn(0));
  EXPECT_TRUE(legend->AllowSelectMultipleLayers());
  EXPECT_EQ(legend->AllowToSetLayerProperties(), aslpPerLayerControlled);
  EXPECT_FALSE(legend->QuickEditCoordinateSystem());
  EXPECT_FALSE(legend->QuickEditIncludeInLegend());
  EXPECT_EQ(legend->GetCoordinateSystemButtonAction()->objectName(), QStringLiteral("Action1"));
  EXPECT_EQ(legend->BuiltInQuickEditCoordinateSystemAction(), nullptr) << "the window's own action is used";

  // The handler is called directly, so the check does not wait for a resize event. The column
  // fills the legend inside its frame: a frame 1 pixel wide would give 300 - 2 = 298.
  legend->resize(300, 200);
  project->gclControlLegendResize();
  EXPECT_EQ(project->gclControlLegendvoxTreeListColumn1->Width(), 300 - 2 * legend->frameWidth());
}

TEST(ProjectWindowLegendCaption, AnEmptyCaptionIsRefused)
{
  struct Case
  {
    QString Value;
    bool Refused;
  };
  // Only a zero-length caption is refused; a single space passes, so the validator does not trim.
  for (const Case &c : {Case{QString(), true}, Case{QStringLiteral("Rivers"), false}, Case{QStringLiteral(" "), false}}) {
    QString errorText;
    bool error = false;
    QVariant value{c.Value};
    TvoxProjectSettingsForm::OnValidateCaption(nullptr, value, errorText, error);
    EXPECT_EQ(error, c.Refused) << c.Value.toStdString();
    EXPECT_EQ(errorText, c.Refused ? QStringLiteral("Caption cannot be empty!") : QString());
  }
}

// After Alt+Up or Alt+Down the focus stays in the legend on the moved layer, so that the next
// arrow key walks the legend rather than changing a list elsewhere in the window.
TEST_F(ProjectWindowWorldTest, AfterALegendMoveTheFocusStaysOnTheMovedLayer)
{
  // Qt reports a focus widget only while one of the application's windows is active.
  MainForm->activateWindow();
  QApplication::setActiveWindow(MainForm.get());
  TvoxProjectSettingsForm *project = OpenWorld(ProjectWindowWorldDocument(true));
  ASSERT_NE(project, nullptr);
  TvoxGISControlLegend *legend = project->gclControlLegend;
  ASSERT_EQ(legend->topLevelItemCount(), 2);
  TGIS_LayerAbstract *countries = project->gvwMap->Items().front().get();
  // Up must come first: with two top-level rows, countries can only move up from index 1 to 0, and
  // Down then takes it back to 1.
  for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
    legend->ClearAllSelection(false);
    // The row is looked up by layer on each pass and again after the move, as a legend rebuild can
    // replace the node while the layer pointer stays good.
    TvoxLegendNode *row = legend->FindLayerNode(countries);
    ASSERT_NE(row, nullptr);
    legend->setFocus();
    legend->setCurrentItem(row);
    row->setSelected(true);
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), legend);
    const int before = legend->indexOfTopLevelItem(row);
    QTest::keyClick(legend, key, Qt::AltModifier);
    // The legend writes its edits to the map a second after the last one; the map redraws.
    QTest::qWait(1800);
    Settle();
    EXPECT_NE(legend->indexOfTopLevelItem(legend->FindLayerNode(countries)), before) << "the layer moved";
    EXPECT_EQ(QApplication::focusWidget(), legend)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    ASSERT_NE(legend->currentItem(), nullptr);
    EXPECT_EQ(legend->currentItem(), legend->FindLayerNode(countries));
  }
}
