#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "app/voxActionList.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxTreeListColumn.h"
#include "ui/mapcontrol/GisViewerWnd.h"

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
  ASSERT_EQ(legend->Columns().size(), 8u);
  for (int i = 0; i < 8; ++i) {
    TvoxTreeListColumn *column = legend->BuiltInColumn(i);
    ASSERT_NE(column, nullptr) << i;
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
  for (const Case &c : {Case{QString(), true}, Case{QStringLiteral("Rivers"), false}, Case{QStringLiteral(" "), false}}) {
    QString errorText;
    bool error = false;
    QVariant value{c.Value};
    TvoxProjectSettingsForm::OnValidateCaption(nullptr, value, errorText, error);
    EXPECT_EQ(error, c.Refused) << c.Value.toStdString();
    EXPECT_EQ(errorText, c.Refused ? QStringLiteral("Caption cannot be empty!") : QString());
  }
}
