#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "app/voxTreeListHelpers.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "services/GisControlCsSystem.h"
#include "tests/support/CsDialogTestSupport.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/GisControlNorthArrow.h"

#include <QRadioButton>
#include <QTest>

#include <cmath>

namespace {

// PROJ 9.1.1: echo "52.5 13.4" | cs2cs -f %.6f EPSG:4326 EPSG:25833 (Berlin), and "41.9 12.5" (Rome).
constexpr double BerlinEasting = 391390.731339;
constexpr double BerlinNorthing = 5817855.240693;
constexpr double RomeEasting = 292624.875253;
constexpr double RomeNorthing = 4641695.877793;

// The layer drawn from the file of that name.
TGIS_LayerAbstract *ChooserTestLayer(TGIS_Viewer &AViewer, const QString &AFileName)
{
  for (const auto &layer : AViewer.Items())
    if (layer->Path().endsWith(AFileName, Qt::CaseInsensitive))
      return layer.get();
  return nullptr;
}

} // namespace

// The sample collection as the built program database holds it, over the sample's files where the
// build put them (the test program's folder is not the program's).
class MapChooserTest : public ProjectWindowTest
{
protected:
  TvoxProjectSettingsForm *OpenSampleWorld()
  {
    RegisterBuiltinLayerKinds();
    TSQLiteDatabase db;
    db.SetVendorLib(QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"));
    db.Params().Add(QStringLiteral("Database=") + DatabaseFile);
    db.Open();
    QString sample =
        db.ExecSQLScalar(QStringLiteral("SELECT Project FROM voxProject WHERE ExtID = 'World'")).AsString();
    db.Close();
    EXPECT_TRUE(sample.contains(QStringLiteral("\"data/naturalearth\"")));
    sample.replace(QStringLiteral("\"data/naturalearth\""),
                   QStringLiteral("\"" CARTEVA_BIN_DIR "/../data/naturalearth\""));
    SetProject(QStringLiteral("World"), QStringLiteral("World"), sample);
    TvoxProjectSettingsForm *project = nullptr;
    EXPECT_EQ(Open(QStringLiteral("World"), project, QStringLiteral("World")), 6);
    return project;
  }
};

TEST_F(MapChooserTest, ChoosingUtmZone33NInTheChooserReprojectsTheEuropeView)
{
  TvoxProjectSettingsForm *project = OpenSampleWorld();
  ASSERT_NE(project, nullptr);
  QTreeWidgetItem *europe = project->ChapterNode(QStringLiteral("Europe"));
  ASSERT_NE(europe, nullptr);
  QTest::mouseClick(project->trlChapters->viewport(), Qt::LeftButton, {},
                    project->trlChapters->visualItemRect(europe).center());
  Settle();
  TGIS_ViewerWnd &map = *project->gvwMap;
  ASSERT_EQ(map.CS()->EPSG(), 4326);
  TGIS_LayerAbstract *countries = ChooserTestLayer(map, QStringLiteral("countries.shp"));
  ASSERT_NE(countries, nullptr);
  EXPECT_NEAR(TGIS_ControlNorthArrow::NorthAngle(map), 0, 1e-9);

  // The reader types "25833" into the projected list and confirms.
  QString caption;
  CsWhenModal([&caption](QDialog &ADialog) {
    caption = ADialog.windowTitle();
    auto &chooser = dynamic_cast<TGIS_ControlCSSystem &>(ADialog);
    chooser.rdbPROJCS->click();
    QTest::keyClicks(chooser.cmbPROJCS, QStringLiteral("25833"));
    EXPECT_EQ(CsComboText(*chooser.cmbPROJCS), QStringLiteral("ETRS89 UTM zone 33N (epsg:25833)"));
    QTest::keyClick(chooser.cmbPROJCS, Qt::Key_Return);
  });
  EXPECT_EQ(project->ChangeMapCoordinateSystem(), 1);
  Settle();
  EXPECT_EQ(caption, QStringLiteral("Coordinate System"));
  ASSERT_EQ(map.CS()->EPSG(), 25833);

  const TGIS_Point berlin = countries->Project(TGIS_Point{13.4, 52.5});
  const TGIS_Point rome = countries->Project(TGIS_Point{12.5, 41.9});
  // Eastings agree to the millimetre; the northings lie 4 to 5 mm north of PROJ's: the datum step
  // (WGS 84 to ETRS89, a null shift) comes back from geocentric coordinates through the kernel's
  // closed-form, non-iterative solution, which is that far off at height 0 in these latitudes.
  EXPECT_NEAR(berlin.X, BerlinEasting, 1e-3);
  EXPECT_NEAR(berlin.Y, BerlinNorthing, 1e-2);
  EXPECT_NEAR(rome.X, RomeEasting, 1e-3);
  EXPECT_NEAR(rome.Y, RomeNorthing, 1e-2);

  // The map shows metres now: Berlin lies where the viewer puts those map coordinates, the north
  // arrow turns away from the central meridian, and the scale (which the scale bar draws) is
  // one of metres on the ground.
  const TGIS_Point centre = map.ScreenToMap(TPoint{map.width() / 2, map.height() / 2});
  EXPECT_GT(centre.X, 0);
  EXPECT_GT(centre.Y, 3e6);
  EXPECT_GT(std::abs(TGIS_ControlNorthArrow::NorthAngle(map)), 1e-3);
  const TGIS_Extent shown = map.VisibleExtent();
  const double metresPerPixel = (shown.XMax - shown.XMin) / map.width();
  EXPECT_NEAR(map.ScaleAsFloat() * metresPerPixel / (0.0254 / 96), 1, 0.05);
}

// On the way back from a projected system the geographic list offers the system the map came
// from (WGS 84), not the projection's base (ETRS89 for EPSG 3035).
TEST_F(MapChooserTest, TheWayBackOffersTheMapsPreviousSystem)
{
  TvoxProjectSettingsForm *project = OpenSampleWorld();
  ASSERT_NE(project, nullptr);
  TGIS_ViewerWnd &map = *project->gvwMap;
  ASSERT_EQ(map.CS()->EPSG(), 4326);
  CsWhenModal([](QDialog &ADialog) {
    auto &chooser = dynamic_cast<TGIS_ControlCSSystem &>(ADialog);
    chooser.rdbPROJCS->click();
    chooser.hlpPROJCS().ByEPSG(3035);
    chooser.btnOK->click();
  });
  EXPECT_EQ(project->ChangeMapCoordinateSystem(), 1);
  Settle();
  ASSERT_EQ(map.CS()->EPSG(), 3035);

  int offered = 0;
  CsWhenModal([&offered](QDialog &ADialog) {
    auto &chooser = dynamic_cast<TGIS_ControlCSSystem &>(ADialog);
    EXPECT_TRUE(chooser.rdbPROJCS->isChecked());
    offered = chooser.hlpGEOGCS().SelectedEPSG();
    chooser.rdbGEOGCS->click();
    chooser.btnOK->click();
  });
  EXPECT_EQ(project->ChangeMapCoordinateSystem(), 1);
  Settle();
  EXPECT_EQ(offered, 4326);
  EXPECT_EQ(map.CS()->EPSG(), 4326);
}
