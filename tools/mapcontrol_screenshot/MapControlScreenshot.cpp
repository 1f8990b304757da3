// Shows the map control with a few countries drawn as in-memory polygons, performs a zoom box with
// the mouse and saves the screen with ImageMagick's "import -window root" (run it under xvfb-run):
//
//   xvfb-run -s "-screen 0 800x600x24" build/tools/mapcontrol_screenshot shot.png

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

namespace {

// Rough outlines (longitude, latitude) of a few countries.
const std::vector<std::vector<TGIS_Point>> CountryOutlines = {
    {{-9.5, 42}, {-8.9, 37}, {-7.4, 37.2}, {-7, 39}, {-6.2, 42}},                                // Portugal
    {{-7.4, 37.2}, {-2, 36.7}, {3.3, 42.2}, {-1.8, 43.4}, {-9, 43.8}, {-6.2, 42}, {-7, 39}},     // Spain
    {{-1.8, 43.4}, {3.3, 42.5}, {7.5, 43.8}, {6.8, 47.5}, {8.2, 49}, {2.5, 51}, {-4.7, 48.5}},   // France
    {{6, 51.8}, {6.8, 47.5}, {13, 47.5}, {13.8, 48.7}, {15, 51}, {14.2, 53.9}, {8.6, 54.9}},     // Germany
    {{14.2, 53.9}, {15, 51}, {18.9, 49.5}, {22.6, 49.1}, {24, 50.8}, {23.5, 53.9}, {18, 54.8}},  // Poland
    {{7.5, 43.8}, {13.6, 45.8}, {12.3, 44.2}, {18.5, 40.2}, {15.6, 38}, {12.4, 41.8}},          // Italy
};

void SendMouse(QWidget *_target, QEvent::Type _type, QPoint _pt, Qt::MouseButtons _buttons)
{
  const Qt::MouseButton button = _type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(_type, QPointF(_pt), _target->mapToGlobal(QPointF(_pt)), button, _buttons, Qt::NoModifier);
  QApplication::sendEvent(_target, &event);
  QApplication::processEvents();
}

void Pause(int _ms)
{
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < _ms)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char **argv)
{
  QApplication application(argc, argv);
  const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("mapcontrol.png");

  QWidget window;
  window.setWindowTitle(QStringLiteral("Map control"));
  auto *layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("A zoom box from (120, 80) to (420, 300)")));
  auto *map = new TGIS_ViewerWnd(&window);
  map->setMinimumSize(640, 420);
  layout->addWidget(map);

  auto *countries = static_cast<TGIS_LayerVector *>(map->Add(std::make_unique<TGIS_LayerVector>()));
  countries->SetName(QStringLiteral("countries"));
  countries->Params()->Area()->SetColor(TColor(0x7FC8A0));
  countries->Params()->Area()->SetOutlineColor(TColor(0x404040));
  for (const auto &outline : CountryOutlines) {
    TGIS_Shape *shape = countries->CreateShape(gisShapeTypePolygon);
    shape->AddPart();
    for (const TGIS_Point &point : outline)
      shape->AddPoint(point);
  }
  map->RecalcExtent();
  window.move(40, 40);
  window.show();
  Pause(300);
  map->FullExtent();
  Pause(300);

  map->SetMode(gisZoom);
  SendMouse(map, QEvent::MouseButtonPress, {120, 80}, Qt::LeftButton);
  for (int step = 1; step <= 10; ++step)
    SendMouse(map, QEvent::MouseMove, {120 + 30 * step, 80 + 22 * step}, Qt::LeftButton);
  SendMouse(map, QEvent::MouseButtonRelease, {420, 300}, Qt::NoButton);
  Pause(1000);

  const int result = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), output});
  std::printf("zoom %.4f, saved %s (import exit %d)\n", map->Zoom(), qPrintable(output), result);
  return result == 0 ? 0 : 1;
}
