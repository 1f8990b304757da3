// A vector layer of many small polygons drawn through the viewer against plain QPainter drawing of
// the same polygons.
//
// 200,000 single-ring polygons (a fixed seed; 6 to 12 vertices, radii of 1.5 to 8 map units) over
// a 1920 by 1080 map, in an in-memory layer, painted by the viewer at full extent on a 1920 by 1080
// 24-bit bitmap (no cache, no antialiasing). The reference converts the same rings with the same
// truncating transform and draws them with QPainter::drawPolygon, the same pen and brush, on an
// image of the same size. The two pictures are compared once and must match; the counter
// "vs_reference" is our time divided by the reference's.
//
// The second benchmark paints the same layer as the map window does, through the viewer's cache:
// the layers are drawn into the cache bitmap and the cache is copied to a 32-bit window surface.
// Its reference draws the same polygons on a 32-bit image and copies that to the window.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "bench/BenchRuns.h"
#include "bench/BenchWindowViewer.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeDrawing.h"
#include "gis/viewer/GisViewer.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int MapWidth = 1920;
constexpr int MapHeight = 1080;
constexpr int LayerPolygonCount = 200000;
constexpr TColor BenchFill = 0x00FFFF;    // yellow
constexpr TColor BenchOutline = 0x800000; // navy

// The rings in map units, each closed.
std::vector<std::vector<TGIS_Point>> MapRings()
{
  std::vector<std::vector<TGIS_Point>> rings;
  rings.reserve(LayerPolygonCount);
  std::mt19937_64 random(20261214);
  std::uniform_real_distribution<double> x(0, MapWidth);
  std::uniform_real_distribution<double> y(0, MapHeight);
  std::uniform_real_distribution<double> radius(1.5, 8);
  std::uniform_int_distribution<int> vertices(6, 12);
  std::uniform_real_distribution<double> jitter(0.6, 1.0);
  for (int p = 0; p < LayerPolygonCount; ++p) {
    const double cx = x(random);
    const double cy = y(random);
    const double r = radius(random);
    const int count = vertices(random);
    std::vector<TGIS_Point> ring;
    for (int v = 0; v < count; ++v) {
      const double angle = 2 * std::numbers::pi * v / count;
      const double d = r * jitter(random);
      ring.push_back(TGIS_Point{cx + d * std::cos(angle), cy + d * std::sin(angle)});
    }
    ring.push_back(ring.front());
    rings.push_back(std::move(ring));
  }
  return rings;
}

// A viewer whose window is a bitmap.
class TBitmapWindowViewerForBench : public TGIS_Viewer
{
public:
  explicit TBitmapWindowViewerForBench(TBitmap &bitmap) : surface(bitmap) {}
  int32_t ControlClientWidth() const override { return surface.Width(); }
  int32_t ControlClientHeight() const override { return surface.Height(); }
  TCanvas *ControlCanvas() const override { return surface.Canvas(); }

private:
  TBitmap &surface;
};

// The map's rings as one polygon layer of the bench's fill and hairline outline, added to AViewer.
TGIS_LayerVector *AddMapRingsLayer(TGIS_Viewer &AViewer)
{
  auto owned = std::make_unique<TGIS_LayerVector>();
  auto *layer = static_cast<TGIS_LayerVector *>(AViewer.Add(std::move(owned)));
  TGIS_ParamsArea &area = *layer->Params()->Area();
  area.SetColor(BenchFill);
  area.SetOutlineColor(BenchOutline);
  area.SetOutlineWidth(-1);
  layer->Lock();
  for (const auto &ring : MapRings()) {
    TGIS_Shape *shape = layer->CreateShape(gisShapeTypePolygon);
    shape->Lock(gisLockExtent);
    shape->AddPart();
    for (const TGIS_Point &p : ring)
      shape->AddPoint(p);
    shape->Unlock();
  }
  layer->Unlock();
  layer->RecalcExtent();
  return layer;
}

struct TLayerScene
{
  TLayerScene() : bitmap(MapWidth, MapHeight, pf24bit), viewer(bitmap)
  {
    layer = AddMapRingsLayer(viewer);
    viewer.RecalcExtent();
    viewer.SetCachedPaint(false);
    viewer.FullExtent();
  }

  int Paint()
  {
    viewer.PaintFull();
    return static_cast<int>(bitmap.Image().pixel(MapWidth / 2, MapHeight / 2));
  }

  TBitmap bitmap;
  TBitmapWindowViewerForBench viewer;
  TGIS_LayerVector *layer = nullptr;
};

// The rings through the viewer's truncating transform, drawn as the canvas draws them: winding
// fill, a one-pixel cosmetic pen, no antialiasing.
struct TReference
{
  TReference(const TGIS_DrawTransform &tr, TColor background) : image(MapWidth, MapHeight, QImage::Format_BGR888)
  {
    this->background = QColor(int(background & 0xFF), int((background >> 8) & 0xFF), int((background >> 16) & 0xFF));
    for (const auto &ring : MapRings()) {
      QPolygon polygon;
      for (const TGIS_Point &p : ring) {
        const TPoint pt = tr.ToDevice(p.X, p.Y);
        polygon << QPoint(pt.X, pt.Y);
      }
      polygons.push_back(std::move(polygon));
    }
  }
  int Paint()
  {
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor(0, 0, 128), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(QColor(255, 255, 0));
    for (const QPolygon &polygon : polygons)
      painter.drawPolygon(polygon, Qt::WindingFill);
    return static_cast<int>(image.pixel(MapWidth / 2, MapHeight / 2));
  }
  QImage image;
  QColor background;
  std::vector<QPolygon> polygons;
};

void Drawing_VectorLayerPolygonsThroughViewer(benchmark::State &state)
{
  EnsureApplication();
  // Kept to the end of the process: a viewer destroyed among the static objects at exit would close
  // after the kernel's own statics it uses are gone.
  static TLayerScene &scene = *new TLayerScene;
  scene.Paint();
  TReference reference(TGIS_DrawTransform::FromViewer(scene.viewer), scene.viewer.Color());
  reference.Paint();
  const QImage ours = scene.bitmap.Image().convertToFormat(QImage::Format_RGB32);
  const QImage theirs = reference.image.convertToFormat(QImage::Format_RGB32);
  qsizetype differing = 0;
  for (int y = 0; y < MapHeight; ++y)
    for (int x = 0; x < MapWidth; ++x)
      differing += ours.pixel(x, y) != theirs.pixel(x, y);
  state.counters["differing_pixels"] = double(differing);
  if (differing != 0)
    state.SkipWithError("the viewer's picture differs from the reference's");
  AgainstReference(
      state, LayerPolygonCount, [&] { return scene.Paint(); }, [&] { return reference.Paint(); });
}

// The layer painted as the map window paints it: into the cache, then the cache onto the window.
struct TCachedLayerScene
{
  TCachedLayerScene()
  {
    layer = AddMapRingsLayer(viewer);
    viewer.RecalcExtent();
    viewer.SetCachedPaint(true);
    viewer.FullExtent();
  }

  int Paint()
  {
    // Without this the paint would only copy the cache it filled before.
    viewer.InvalidateCache();
    viewer.PaintFull();
    return static_cast<int>(viewer.Window().pixel(MapWidth / 2, MapHeight / 2));
  }

  TBenchWindowViewer viewer{MapWidth, MapHeight};
  TGIS_LayerVector *layer = nullptr;
};

void Drawing_VectorLayerPolygonsThroughCache(benchmark::State &state)
{
  EnsureApplication();
  // Kept to the end of the process: a viewer destroyed among the static objects at exit would close
  // after the kernel's own statics it uses are gone.
  static TCachedLayerScene &scene = *new TCachedLayerScene;
  scene.Paint();
  TReference reference(TGIS_DrawTransform::FromViewer(scene.viewer), scene.viewer.Color());
  reference.image = QImage(MapWidth, MapHeight, QImage::Format_RGB32);
  QImage window(MapWidth, MapHeight, QImage::Format_RGB32);
  const auto referencePaint = [&] {
    reference.Paint();
    QPainter copy(&window);
    copy.drawImage(0, 0, reference.image);
    copy.end();
    return static_cast<int>(window.pixel(MapWidth / 2, MapHeight / 2));
  };
  referencePaint();
  const QImage &ours = scene.viewer.Window();
  qsizetype differing = 0;
  for (int y = 0; y < MapHeight; ++y)
    for (int x = 0; x < MapWidth; ++x)
      differing += ours.pixel(x, y) != window.pixel(x, y);
  state.counters["differing_pixels"] = double(differing);
  if (differing != 0)
    state.SkipWithError("the viewer's picture differs from the reference's");
  AgainstReference(state, LayerPolygonCount, [&] { return scene.Paint(); }, referencePaint);
}

} // namespace

BENCHMARK(Drawing_VectorLayerPolygonsThroughCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<3>);
BENCHMARK(Drawing_VectorLayerPolygonsThroughViewer)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<3>);
