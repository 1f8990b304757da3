// Shows the map control with the sample countries read from their shapefile, performs a zoom box
// with the mouse and saves the screen with ImageMagick's "import -window root" (run it under
// xvfb-run). A shapefile path may follow the picture's name:
//
//   xvfb-run -s "-screen 0 800x600x24" build/tools/mapcontrol_screenshot shot.png [countries.shp]

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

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

  RegisterBuiltinLayerKinds();
  const QString shapefile =
      argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(CARTEVA_SOURCE_DIR "/data/naturalearth/countries.shp");
  std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(QStringLiteral("countries"), shapefile);
  auto *countries = dynamic_cast<TGIS_LayerVector *>(made.get());
  if (!countries) {
    std::fprintf(stderr, "not a vector layer: %s\n", qPrintable(shapefile));
    return 1;
  }
  countries->Params()->Area()->SetColor(TColor(0x7FC8A0));
  countries->Params()->Area()->SetOutlineColor(TColor(0x404040));
  map->Add(std::move(made));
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
