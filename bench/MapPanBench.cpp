// One step of a pan: the map control moves the drawn picture by a pixel under the pointer and
// shows the strip it uncovered, against copying a surface of the window's size once (what any
// step that redraws or copies the whole picture costs at the least). A 1920 by 1080 control over
// one layer; no layer may be drawn while the pointer moves.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdi.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int PanWindowWidth = 1920;
constexpr int PanWindowHeight = 1080;

// A layer over the whole map that fills its extent, and counts how often it was drawn.
class TPanBenchLayer : public TGIS_LayerAbstract
{
public:
  TPanBenchLayer() { SetName(QStringLiteral("fill")); }

  void StampAndReadConfig() override
  {
    TGIS_LayerAbstract::StampAndReadConfig();
    SetExtent(GisMakeExtent(0, 0, 4 * PanWindowWidth, 4 * PanWindowHeight));
  }
  void Paint() override
  {
    ++Painted;
    TGIS_GDI *canvas = Viewer()->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(0x2080C0);
    canvas->FillBackground(Viewer()->MapToScreenRect(Extent()));
  }
  bool Draw() override { return true; }
  void RevertAll() override {}

  int Painted = 0;
};

void SendPanMouse(QWidget &AWidget, QEvent::Type AType, QPoint APoint, Qt::MouseButton AButton,
                  Qt::MouseButtons AButtons)
{
  QMouseEvent event(AType, QPointF(APoint), AWidget.mapToGlobal(QPointF(APoint)), AButton, AButtons, Qt::NoModifier);
  QCoreApplication::sendEvent(&AWidget, &event);
}

void BM_PanStepOfTheMapControl(benchmark::State &state)
{
  EnsureApplication();
  TGIS_ViewerWnd wnd;
  wnd.SetBorderStyle(gisBorderNone);
  wnd.resize(PanWindowWidth, PanWindowHeight);
  wnd.show();
  auto *layer = static_cast<TPanBenchLayer *>(wnd.Add(std::make_unique<TPanBenchLayer>()));
  wnd.SetVisibleExtent(GisMakeExtent(PanWindowWidth, PanWindowHeight, 2 * PanWindowWidth, 2 * PanWindowHeight));
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
  wnd.SetMode(gisDrag);
  QPoint pointer(PanWindowWidth / 2, PanWindowHeight / 2);
  SendPanMouse(wnd, QEvent::MouseButtonPress, pointer, Qt::LeftButton, Qt::LeftButton);
  const int paintedAtPress = layer->Painted;

  QImage surface(PanWindowWidth, PanWindowHeight, QImage::Format_RGB32);
  surface.fill(Qt::white);
  QImage window(PanWindowWidth, PanWindowHeight, QImage::Format_RGB32);
  int step = 1;
  AgainstReference(
      state, 1,
      [&] {
        // To and fro, so that the picture stays over the map.
        pointer.rx() += step;
        step = -step;
        SendPanMouse(wnd, QEvent::MouseMove, pointer, Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        return pointer.x();
      },
      [&] {
        QPainter painter(&window);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, surface);
        painter.end();
        return window.constBits()[0];
      });
  const bool drawnWhileMoving = layer->Painted != paintedAtPress;
  SendPanMouse(wnd, QEvent::MouseButtonRelease, pointer, Qt::LeftButton, Qt::NoButton);
  if (drawnWhileMoving)
    state.SkipWithError("a pan step drew the layers again");
}

} // namespace

BENCHMARK(BM_PanStepOfTheMapControl)->UseManualTime()->Unit(benchmark::kMicrosecond);
