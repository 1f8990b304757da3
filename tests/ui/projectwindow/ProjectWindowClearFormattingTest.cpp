#include "tests/ui/projectwindow/LayerUpkeepTestSupport.h"

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/vector/GisLayerVector.h"
#include "services/GisControlCsSystem.h"
#include "tests/support/CsDialogTestSupport.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int WorldRobinson = 54030;

// The share of the surface's pixels that differ from the map's background.
double DrawnShareOfClearTest(TvoxProjectSettingsForm &AProject)
{
  const QImage surface = AProject.gvwMap->Surface().convertToFormat(QImage::Format_RGB32);
  const QRgb background = surface.pixel(0, 0);
  qint64 drawn = 0;
  for (int y = 0; y < surface.height(); ++y)
    for (int x = 0; x < surface.width(); ++x)
      drawn += surface.pixel(x, y) != background;
  return double(drawn) / double(qint64(surface.width()) * surface.height());
}

} // namespace

class ClearFormattingTest : public LayerUpkeepTest
{
protected:
  // The reader chooses World Robinson in the map's coordinate-system chooser.
  static void SwitchMapToRobinson(TvoxProjectSettingsForm &AProject)
  {
    CsWhenModal([](QDialog &ADialog) {
      auto &chooser = dynamic_cast<TGIS_ControlCSSystem &>(ADialog);
      chooser.rdbPROJCS->click();
      chooser.hlpPROJCS().ByEPSG(WorldRobinson);
      chooser.btnOK->click();
    });
    EXPECT_EQ(AProject.ChangeMapCoordinateSystem(), 1);
    Repaint(AProject);
  }
};

// On a map in another system than the layer's files, "Clear formatting" takes the looks off the
// countries, not their place: they keep the system of countries.prj, are drawn where they were and
// are still found where the reader points.
TEST_F(ClearFormattingTest, AClearedLayerOnARobinsonMapKeepsItsSystemAndItsPlace)
{
  TvoxProjectSettingsForm *project = OpenSample();
  ASSERT_TRUE(project);
  SwitchMapToRobinson(*project);
  ASSERT_EQ(project->gvwMap->CS()->EPSG(), WorldRobinson);
  auto *countries = dynamic_cast<TGIS_LayerVector *>(project->gvwMap->Get(QStringLiteral("countries")));
  ASSERT_TRUE(countries);
  ASSERT_EQ(countries->CS()->EPSG(), 4326) << "the system of countries.prj";
  const TGIS_Extent placed = countries->ProjectedExtent();
  ASSERT_GT(placed.XMax, 1e7) << "Robinson metres";
  // Paris in the map's metres.
  const TGIS_Point paris = countries->Project(TGIS_Point{2.35, 48.86});
  ASSERT_NE(countries->Locate(paris, 1000), nullptr);
  const double drawnBefore = DrawnShareOfClearTest(*project);
  ASSERT_GT(drawnBefore, 0.1);

  SelectInLegend(*project, {countries});
  Repaint(*project);
  ASSERT_TRUE(project->actClearFormattingOfSelectedLayers->isEnabled());
  project->actClearFormattingOfSelectedLayers->trigger();
  Repaint(*project);

  countries = dynamic_cast<TGIS_LayerVector *>(project->gvwMap->Get(QStringLiteral("countries")));
  ASSERT_TRUE(countries);
  EXPECT_EQ(countries->CS()->EPSG(), 4326);
  const TGIS_Extent cleared = countries->ProjectedExtent();
  EXPECT_NEAR(cleared.XMin, placed.XMin, 1);
  EXPECT_NEAR(cleared.XMax, placed.XMax, 1);
  EXPECT_NEAR(cleared.YMin, placed.YMin, 1);
  EXPECT_NEAR(cleared.YMax, placed.YMax, 1);
  const TGIS_Shape *found = countries->Locate(paris, 1000);
  ASSERT_NE(found, nullptr) << "identified where the reader points";
  // The plain default look still covers the land: degrees taken for metres would shrink the world
  // to a few pixels around the map's centre.
  EXPECT_GT(DrawnShareOfClearTest(*project), 0.5 * drawnBefore);
  // The stored configuration keeps the system, so the map opens the layer in its place again.
  const QString stored = project->ProjectFile()->GetMapLayerConfigurationString(
      QStringLiteral("World"), {}, QStringLiteral("countries"), false, false);
  EXPECT_TRUE(stored.contains(QStringLiteral("4326"))) << stored.toStdString();
  EXPECT_TRUE(project->ProjectModified());
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
}
