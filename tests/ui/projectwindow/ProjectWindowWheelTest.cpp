#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "gis/render/GisGdi.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QApplication>
#include <QWheelEvent>

#include <cmath>

namespace {

// A rectangle of one colour over its extent: enough map for the wheel to zoom.
class TWheelTestLayer : public TGIS_LayerAbstract
{
public:
  explicit TWheelTestLayer(const TGIS_Extent &_extent) : FSource(_extent) { SetName(QStringLiteral("block")); }
  void StampAndReadConfig() override
  {
    TGIS_LayerAbstract::StampAndReadConfig();
    SetExtent(FSource);
  }
  void RevertAll() override {}
  bool Draw() override { return false; }
  void Paint() override
  {
    TGIS_GDI *canvas = Viewer()->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clGreen);
    canvas->FillBackground(Viewer()->MapToScreenRect(FSource));
  }

private:
  TGIS_Extent FSource;
};

} // namespace

class ProjectWindowWheel : public ProjectWindowTest
{
protected:
  void SetUp() override
  {
    ProjectWindowTest::SetUp();
    SetProject(QStringLiteral("P"), QStringLiteral("P"), ProjectWindowTestDocument(QString(), QString()));
    ASSERT_EQ(Open(QStringLiteral("P"), Project), 6);
    // The map part as an active map leaves it: shown and enabled.
    Project->logMapOrViewAllSettings->show();
    Project->logMapOrViewAllSettings->setEnabled(true);
    Map = Project->gvwMap;
    Map->Add(std::make_unique<TWheelTestLayer>(TGIS_Extent{0, 0, 4000, 3000}));
    Map->FullExtent();
    Settle();
    // Into the middle, so the map reaches past the window on every side and a zoom about the
    // pointer is not held back by the map's edges.
    Map->SetVisibleExtent(TGIS_Extent{1500, 1000, 2500, 2000});
    Settle();
    ASSERT_FALSE(Map->IsEmpty());
    ASSERT_TRUE(Map->isVisible());
    // Off the middle, so a zoom about the map's centre would move the point.
    Pointer = QPoint(Map->width() / 4, Map->height() / 3);
  }

  // Sends a wheel event of the amount at the pointer, as the platform delivers it.
  void Wheel(int AAmount)
  {
    QWheelEvent event(QPointF(Pointer), Map->mapToGlobal(QPointF(Pointer)), QPoint(), QPoint(0, AAmount),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Map, &event);
  }

  TvoxProjectSettingsForm *Project = nullptr;
  TGIS_ViewerWnd *Map = nullptr;
  QPoint Pointer;
};

// One notch zooms by 1.2 about the pointer: the map point under it stays within a pixel.
TEST_F(ProjectWindowWheel, ANotchZoomsAboutThePointUnderThePointer)
{
  const double zoom = Map->Zoom();
  const TGIS_Point under = Map->ScreenToMap(TPoint{Pointer.x(), Pointer.y()});
  Wheel(120);
  EXPECT_NEAR(Map->Zoom(), zoom * 1.2, zoom * 1e-9);
  const TPoint now = Map->MapToScreen(under);
  EXPECT_LE(std::abs(now.X - Pointer.x()), 1);
  EXPECT_LE(std::abs(now.Y - Pointer.y()), 1);
  Settle();
  Wheel(-120);
  EXPECT_NEAR(Map->Zoom(), zoom, zoom * 1e-9);
}

// A burst of notches gives one step until the window has handled the end of the zoom.
TEST_F(ProjectWindowWheel, ABurstGivesOneStepUntilTheZoomEndIsHandled)
{
  const double zoom = Map->Zoom();
  Wheel(120);
  Wheel(120);
  Wheel(240);
  EXPECT_TRUE(Project->MapMouseWheelRotatedInProgress());
  EXPECT_NEAR(Map->Zoom(), zoom * 1.2, zoom * 1e-9);
  Settle();
  EXPECT_FALSE(Project->MapMouseWheelRotatedInProgress());
  Wheel(120);
  EXPECT_NEAR(Map->Zoom(), zoom * 1.44, zoom * 1e-9);
}

// Touchpad fractions add up to whole notches, in their own direction; nothing zooms by zero.
TEST_F(ProjectWindowWheel, FractionsOfANotchAddUpAndZeroDoesNothing)
{
  const double zoom = Map->Zoom();
  const struct { int Amount; double Factor; } steps[] = {
      {0, 1.0}, {30, 1.0}, {30, 1.0}, {30, 1.0}, {30, 1.2}, {45, 1.2}, {-45, 1.2}, {-120, 1.0},
  };
  for (const auto &s : steps) {
    Wheel(s.Amount);
    Settle();
    EXPECT_NEAR(Map->Zoom(), zoom * s.Factor, zoom * 1e-9) << s.Amount;
  }
  // Zooming out of a map that is wholly in view does nothing more.
  Map->FullExtent();
  Settle();
  const double full = Map->Zoom();
  Wheel(-120);
  Settle();
  EXPECT_NEAR(Map->Zoom(), full, full * 1e-9);
}

// Outside the map, or over an empty map, the wheel is left to whoever is under the pointer.
TEST_F(ProjectWindowWheel, TheWheelOutsideTheMapOrOverAnEmptyMapIsNotTaken)
{
  const double zoom = Map->Zoom();
  const auto offered = [this](QPoint AAt) {
    QWheelEvent event(QPointF(AAt), Map->mapToGlobal(QPointF(AAt)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    bool handled = true;
    Project->aevApplicationEventsMessage(&event, handled);
    return handled;
  };
  EXPECT_FALSE(offered(QPoint(-5, -5)));
  EXPECT_FALSE(offered(QPoint(Map->width() + 3, 2)));
  EXPECT_NEAR(Map->Zoom(), zoom, zoom * 1e-9);
  Map->Close();
  Settle();
  EXPECT_FALSE(offered(Pointer));
  EXPECT_FALSE(Project->MapMouseWheelRotatedInProgress());
}
