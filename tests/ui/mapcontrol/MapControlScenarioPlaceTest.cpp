// Where the map shows a place of the Earth, as a scripted run asks it: the answer is the screen
// point whose map point is that place (brought into the map's system), and nothing for a place out
// of sight.

#include "tests/ui/mapcontrol/MapControlTestSupport.h"

#include "app/voxScenarioLocator.h"
#include "gis/core/GisAngles.h"
#include "gis/cs/GisCsCoordinateSystem.h"

#include <QStringList>

namespace {

// The widget point of a screen place the locator answered ("X Y"), or nothing for "none".
std::optional<QPoint> WidgetPointOfAnswer(const QWidget &_widget, const QString &_answer)
{
  const QStringList parts = _answer.split(QLatin1Char(' '));
  if (parts.size() != 2)
    return std::nullopt;
  return _widget.mapFromGlobal(QPoint(parts[0].toInt(), parts[1].toInt()));
}

} // namespace

TEST_F(MapControlTest, AScriptedRunFindsAPlaceOfTheEarthOnTheMap)
{
  struct Case
  {
    int32_t Epsg;  // 0: a map without a system, in degrees
    TGIS_Extent Shown;
    double Longitude, Latitude;
    bool InSight;
  };
  const Case cases[] = {
      {0, {-180, -90, 180, 90}, 2.5, 46.5, true},
      {0, {-180, -90, 180, 90}, -51, -10, true},
      {4326, {-180, -90, 180, 90}, 2.5, 46.5, true},
      {0, {-20, 30, 40, 70}, -51, -10, false},
      {3035, {2500000, 1300000, 7500000, 5500000}, 2.5, 46.5, true},
      {3035, {2500000, 1300000, 7500000, 5500000}, -51, -10, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "EPSG " << c.Epsg << " at " << c.Longitude << " " << c.Latitude);
    Wnd->Close();
    AddMapLayer("world", c.Shown, clGreen);
    Wnd->SetCSByEPSG(c.Epsg);
    TGIS_CSCoordinateSystem *system = c.Epsg ? Wnd->CS() : nullptr;
    Wnd->FullExtent();
    Settle();
    const QString answer = voxAnswerScenarioQuestion(QStringLiteral("map %1 %2").arg(c.Longitude).arg(c.Latitude));
    const std::optional<QPoint> point = WidgetPointOfAnswer(*Wnd, answer);
    if (!c.InSight) {
      EXPECT_EQ(answer, QStringLiteral("none"));
      continue;
    }
    ASSERT_TRUE(point) << answer.toStdString();
    TGIS_Point wanted{c.Longitude, c.Latitude};
    if (system)
      wanted = system->FromWGS({c.Longitude * DegToRad, c.Latitude * DegToRad});
    const TGIS_Point shown = Wnd->ScreenToMap(TPoint{point->x(), point->y()});
    // Within a pixel of the place.
    const double pixel = 1 / Wnd->Zoom();
    EXPECT_NEAR(shown.X, wanted.X, 1.5 * pixel);
    EXPECT_NEAR(shown.Y, wanted.Y, 1.5 * pixel);
  }
  EXPECT_EQ(voxAnswerScenarioQuestion(QStringLiteral("map France")), QStringLiteral("none"));
}
