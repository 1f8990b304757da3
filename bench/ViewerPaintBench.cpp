// The repaint of an unchanged view: the viewer copies its cached picture of the layers to the
// window, against plain QPainter copying an image of the same size. A 1920 by 1080 32-bit window over
// one layer; the first paint fills the cache, each measured paint only copies it.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "bench/BenchWindowViewer.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdi.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int WindowWidth = 1920;
constexpr int WindowHeight = 1080;

// A layer over the whole window that fills its extent, and counts how often it was drawn.
class TBenchFillLayer : public TGIS_LayerAbstract
{
public:
  TBenchFillLayer() { SetName(QStringLiteral("fill")); }

  void StampAndReadConfig() override
  {
    TGIS_LayerAbstract::StampAndReadConfig();
    SetExtent(GisMakeExtent(0, 0, WindowWidth, WindowHeight));
  }
  void Paint() override
  {
    ++Painted;
    TGIS_GDI *canvas = Viewer()->Canvas();
    canvas->Pen()->SetStyle(psClear);
    canvas->Brush()->SetColor(0x2080C0);
    canvas->Rectangle(100, 100, WindowWidth - 100, WindowHeight - 100);
  }
  bool Draw() override { return true; }
  void RevertAll() override {}

  int Painted = 0;
};

void BM_RepaintOfAnUnchangedView(benchmark::State &state)
{
  EnsureApplication();
  TBenchWindowViewer viewer(WindowWidth, WindowHeight);
  auto *layer = static_cast<TBenchFillLayer *>(viewer.Add(std::make_unique<TBenchFillLayer>()));
  viewer.FullExtent();
  viewer.PaintFull();

  QImage cache = viewer.Window().copy();
  QImage window(WindowWidth, WindowHeight, QImage::Format_RGB32);
  AgainstReference(
      state, 1,
      [&] {
        viewer.PaintFull();
        return viewer.Window().constBits()[0];
      },
      [&] {
        QPainter painter(&window);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, cache);
        painter.end();
        return window.constBits()[0];
      });
  if (layer->Painted != 1)
    state.SkipWithError("a repaint of an unchanged view drew the layer again");
}

} // namespace

BENCHMARK(BM_RepaintOfAnUnchangedView)->UseManualTime()->Unit(benchmark::kMillisecond);
