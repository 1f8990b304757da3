#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "gis/render/GisGdi.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxWheelZoomPlace.h"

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
    Map->Add(std::make_unique<TWheelTestLayer>(BlockExtent()));
    Map->FullExtent();
    Settle();
    StartView();
    Settle();
    ASSERT_FALSE(Map->IsEmpty());
    ASSERT_TRUE(Map->isVisible());
    // Off the middle, so a zoom about the map's centre would move the point.
    Pointer = QPoint(Map->width() / 4, Map->height() / 3);
  }

  virtual TGIS_Extent BlockExtent() const { return {0, 0, 4000, 3000}; }
  // Into the middle, so the map reaches past the window on every side and a zoom about the
  // pointer is not held back by the map's edges.
  virtual void StartView() { Map->SetVisibleExtent(TGIS_Extent{1500, 1000, 2500, 2000}); }

  // Sends a wheel event of the amount at the pointer (a widget point), as the platform delivers it.
  void Wheel(int AAmount) { WheelAt(Pointer, AAmount); }
  void WheelAt(QPoint AAt, int AAmount)
  {
    QWheelEvent event(QPointF(AAt), Map->mapToGlobal(QPointF(AAt)), QPoint(), QPoint(0, AAmount), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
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

// A world-shaped map (twice as wide as high) from its whole-extent view, where the map is narrower
// than the window on one axis and the view's restriction would centre it.
class ProjectWindowWheelWholeWorld : public ProjectWindowWheel
{
protected:
  TGIS_Extent BlockExtent() const override { return {-180, -90, 180, 90}; }
  void StartView() override {}

  // Where the map shows the place, in client pixels (not rounded).
  TGIS_Point ShownAt(const TGIS_Point &APlace) const { return Map->MapToScreenEx(APlace); }
};

// Twelve notches in and twelve out keep the place under the pointer within a pixel after every
// notch, wherever the pointer is: near each edge and corner of the map's client area, between the
// map and the window's edge, in the middle. The whole-extent view comes back at the end.
TEST_F(ProjectWindowWheelWholeWorld, ThePlaceUnderThePointerStaysAtEveryNotchFromTheWholeWorld)
{
  const QRect client = Map->ClientRect();
  const int w = client.width();
  const int h = client.height();
  const TGIS_Point paris = ShownAt(TGIS_Point{2.35, 48.86});
  const TPoint pixels[] = {
      {2, 2},         {w - 3, 2},     {2, h - 3},          {w - 3, h - 3},          {w / 2, 2},
      {w / 2, h - 3}, {2, h / 2},     {w - 3, h / 2},      {w / 2, h / 2},          {int32_t(paris.X), int32_t(paris.Y)},
  };
  const double full = Map->Zoom();
  const TGIS_Extent wholeView = Map->VisibleExtent();
  for (const TPoint &pixel : pixels) {
    const std::string where = std::to_string(pixel.X) + "," + std::to_string(pixel.Y);
    const TGIS_Point place = Map->ScreenToMap(pixel);
    const auto expectStill = [&](const std::string &AStep) {
      const TGIS_Point now = ShownAt(place);
      EXPECT_LE(std::abs(now.X - pixel.X), 1.0) << where << " " << AStep;
      EXPECT_LE(std::abs(now.Y - pixel.Y), 1.0) << where << " " << AStep;
    };
    for (int notch = 1; notch <= 12; ++notch) {
      WheelAt(Map->WidgetPoint(pixel), 120);
      Settle();
      expectStill("in " + std::to_string(notch));
    }
    EXPECT_NEAR(Map->Zoom(), full * std::pow(1.2, 12), full * 1e-6) << where;
    for (int notch = 1; notch <= 12; ++notch) {
      WheelAt(Map->WidgetPoint(pixel), -120);
      Settle();
      expectStill("out " + std::to_string(notch));
    }
    EXPECT_NEAR(Map->Zoom(), full, full * 1e-6) << where;
    const TGIS_Extent back = Map->VisibleExtent();
    const double pixel1 = 1 / full;
    EXPECT_NEAR(back.XMin, wholeView.XMin, pixel1) << where;
    EXPECT_NEAR(back.YMax, wholeView.YMax, pixel1) << where;
  }
}

// A wheel over the map's frame, or far away from the map, moves nothing and is not taken.
TEST_F(ProjectWindowWheelWholeWorld, AWheelOverTheFrameOrFarAwayMovesNothing)
{
  const QRect client = Map->ClientRect();
  ASSERT_GT(client.left(), 0) << "the map has a frame";
  const TGIS_Extent before = Map->VisibleExtent();
  for (const QPoint at : {QPoint(0, 0), QPoint(client.left() - 1, Map->height() / 2), QPoint(-100000, 50000),
                          QPoint(Map->width() / 2, 1000000)}) {
    QWheelEvent event(QPointF(at), Map->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    bool handled = true;
    Project->aevApplicationEventsMessage(&event, handled);
    EXPECT_FALSE(handled) << at.x() << "," << at.y();
    Settle();
    EXPECT_TRUE(GisIsSameExtent(Map->VisibleExtent(), before)) << at.x() << "," << at.y();
  }
}

// The centre a notch leaves: the place stays at the pixel while the view fits the room; a view
// that would leave the room moves back inside it, and one larger than the room is centred on it.
TEST(WheelZoomCentre, KeepsThePlaceAtThePixelInsideTheRoom)
{
  const TGIS_Extent room{-200, -100, 200, 100};
  const struct
  {
    const char *Case;
    TGIS_Point Place;
    TGIS_Point Pixel;
    double Zoom;
    TGIS_Point Centre;
  } cases[] = {
      // 100 x 50 pixels at 2 pixels a unit: a view of 50 x 25 units.
      {"place kept", {10, 20}, {50, 25}, 2, {10, 20}},
      {"place kept off the middle", {10, 20}, {0, 0}, 2, {35, 7.5}},
      {"held at the room's right and top", {190, 95}, {50, 25}, 2, {175, 87.5}},
      {"held at the room's left and bottom", {-199, -101}, {100, 50}, 2, {-175, -87.5}},
      {"larger than the room: centred", {150, 80}, {0, 0}, 0.2, {0, 0}},
  };
  for (const auto &c : cases) {
    const TGIS_Point centre = voxWheelZoomCentre(c.Place, c.Pixel, c.Zoom, 100, 50, room);
    EXPECT_NEAR(centre.X, c.Centre.X, 1e-9) << c.Case;
    EXPECT_NEAR(centre.Y, c.Centre.Y, 1e-9) << c.Case;
  }
}
