// Polygon drawing of the antialiased layer and canvas against plain QPainter drawing the same
// polygons with the same pen and brush.
//
// 200,000 polygons of about 25 vertices (a fixed seed; radii of 2 to 40 pixels, as map polygons
// mostly are at a view's scale) spread over a 1024 by 1024 24-bit image, filled and outlined. Each
// benchmark times ours and the reference over the same polygons in the same iteration; the counter
// "vs_reference" is our time divided by the reference's.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "bench/BenchRuns.h"
#include "gis/render/GisGdiPlus.h"
#include "gis/render/GisGdipGraphics.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int ImageSize = 1024;
// The archipelago benchmark below draws its rings from the first 50 x 400 polygons.
constexpr int IslandRings = 50 * 400;
const int PolygonCount = BenchWorkload(200000, IslandRings);

struct Polygons
{
  std::vector<TPoint> Points;
  std::vector<QPolygon> Qt;
  // Where each polygon's points start in Points.
  std::vector<std::size_t> Starts;
};

const Polygons &MapPolygons()
{
  static const Polygons polygons = [] {
    Polygons result;
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> position(0, ImageSize);
    std::lognormal_distribution<double> radius(2.0, 0.8);
    std::uniform_int_distribution<int> vertices(20, 30);
    std::uniform_real_distribution<double> jitter(0.6, 1.0);
    for (int p = 0; p < PolygonCount; ++p) {
      const double cx = position(random);
      const double cy = position(random);
      const double r = std::clamp(radius(random), 2.0, 40.0);
      const int count = vertices(random);
      result.Starts.push_back(result.Points.size());
      QPolygon polygon;
      for (int v = 0; v < count; ++v) {
        const double angle = 2 * std::numbers::pi * v / count;
        const double d = r * jitter(random);
        const TPoint point = {static_cast<std::int32_t>(std::lround(cx + d * std::cos(angle))),
                              static_cast<std::int32_t>(std::lround(cy + d * std::sin(angle)))};
        result.Points.push_back(point);
        polygon << QPoint(point.X, point.Y);
      }
      result.Qt.push_back(polygon);
    }
    result.Starts.push_back(result.Points.size());
    return result;
  }();
  return polygons;
}

std::span<const TPoint> PolygonAt(const Polygons &polygons, std::size_t index)
{
  return std::span<const TPoint>(polygons.Points).subspan(polygons.Starts[index],
                                                          polygons.Starts[index + 1] - polygons.Starts[index]);
}

// Plain QPainter: antialiased, the pen and brush set once.
int ReferenceDrawing(QImage &image, const Polygons &polygons, double penWidth)
{
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(0, 0, 128), penWidth));
  painter.setBrush(QColor(255, 255, 0));
  for (const QPolygon &polygon : polygons.Qt)
    painter.drawPolygon(polygon);
  return image.pixel(512, 512);
}

void Drawing_GdipGraphicsPolygons(benchmark::State &state)
{
  EnsureApplication();
  const Polygons &polygons = MapPolygons();
  TBitmap ours(ImageSize, ImageSize, pf24bit);
  QImage reference(ImageSize, ImageSize, QImage::Format_BGR888);
  AgainstReference(
      state, PolygonCount,
      [&] {
        ours.ImageForWriting().fill(Qt::white);
        TGIS_GdipGraphics graphics(ours.Canvas()->Handle());
        graphics.SetSmoothingMode(GdiPlus::SmoothingModeAntiAlias);
        TGIS_GdipPen pen(clNavy, 0.5f);
        TGIS_GdipSolidBrush brush(clYellow);
        for (std::size_t i = 0; i < polygons.Qt.size(); ++i) {
          graphics.FillPolygon(&brush, PolygonAt(polygons, i));
          graphics.DrawPolygon(&pen, PolygonAt(polygons, i));
        }
        return static_cast<int>(ours.Image().pixel(512, 512));
      },
      [&] {
        reference.fill(Qt::white);
        return ReferenceDrawing(reference, polygons, 0.5);
      });
}

void Drawing_GdiPlusCanvasPolygons(benchmark::State &state)
{
  EnsureApplication();
  const Polygons &polygons = MapPolygons();
  TBitmap ours(ImageSize, ImageSize, pf24bit);
  QImage reference(ImageSize, ImageSize, QImage::Format_BGR888);
  AgainstReference(
      state, PolygonCount,
      [&] {
        ours.ImageForWriting().fill(Qt::white);
        TGIS_GDIPlus canvas(&ours);
        canvas.AssignCanvas();
        canvas.Pen()->SetColor(clNavy);
        canvas.Pen()->SetWidth(1);
        canvas.Brush()->SetColor(clYellow);
        for (std::size_t i = 0; i < polygons.Qt.size(); ++i)
          canvas.PolygonEx(PolygonAt(polygons, i), 0, static_cast<int>(PolygonAt(polygons, i).size()));
        canvas.ReleaseCanvas(true);
        return static_cast<int>(ours.Image().pixel(512, 512));
      },
      [&] {
        reference.fill(Qt::white);
        return ReferenceDrawing(reference, polygons, 1.0);
      });
}

// A picture fill of shapes of many rings, as an archipelago is drawn: each shape's rings become one
// clip region, exclusive-or'ed ring by ring, and the picture is tiled over it. The reference fills
// the same rings as one parity path with a texture brush. 50 shapes of 400 rings each.
constexpr int IslandShapes = 50;
constexpr int RingsPerIsland = 400;
static_assert(IslandShapes * RingsPerIsland == IslandRings);

QImage HatchPicture()
{
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(QColor(0xee, 0xe8, 0xd5));
  QPainter painter(&picture);
  painter.setPen(QPen(QColor(0x8a, 0x7f, 0x5a), 2));
  painter.drawLine(0, 16, 16, 0);
  return picture;
}

void Drawing_PictureFillOfShapesOfManyRings(benchmark::State &state)
{
  EnsureApplication();
  const Polygons &polygons = MapPolygons();
  const QImage hatch = HatchPicture();
  TBitmap picture;
  picture.Assign(hatch);
  TBitmap ours(ImageSize, ImageSize, pf24bit);
  QImage reference(ImageSize, ImageSize, QImage::Format_BGR888);
  const TRect whole{0, 0, ImageSize, ImageSize};
  AgainstReference(
      state, IslandShapes * RingsPerIsland,
      [&] {
        ours.ImageForWriting().fill(Qt::white);
        TGIS_GDIPlus canvas(&ours);
        canvas.AssignCanvas();
        for (int shape = 0; shape < IslandShapes; ++shape) {
          canvas.DeleteClipRgn();
          for (int ring = 0; ring < RingsPerIsland; ++ring) {
            const std::span<const TPoint> points = PolygonAt(polygons, std::size_t(shape * RingsPerIsland + ring));
            canvas.DrawSelectionPolygonEx(points, 0, static_cast<int>(points.size()), 0, false);
          }
          canvas.SetClipRgn(whole);
          canvas.FillClipRgn(whole, &picture);
          canvas.DeleteClipRgn();
        }
        canvas.ReleaseCanvas(true);
        return static_cast<int>(ours.Image().pixel(512, 512));
      },
      [&] {
        reference.fill(Qt::white);
        QPainter painter(&reference);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(hatch));
        for (int shape = 0; shape < IslandShapes; ++shape) {
          QPainterPath rings;
          rings.setFillRule(Qt::OddEvenFill);
          for (int ring = 0; ring < RingsPerIsland; ++ring)
            rings.addPolygon(polygons.Qt[std::size_t(shape * RingsPerIsland + ring)]);
          painter.drawPath(rings);
        }
        return static_cast<int>(reference.pixel(512, 512));
      });
}

// DESIGN's question for 24-bit images: how much plain QPainter gains on the 32-bit format it draws
// on natively, against the same drawing on 24 bits. On 24 bits Qt blends every span through its
// generic fetch-blend-store path, and hands each batch of spans to its GUI thread pool; the waits
// for those threads make the 24-bit figures slow and sensitive to how loaded the machine is, ours
// and the reference's alike, while on 32 bits an opaque colour is written inline.
void Drawing_QPainterRgb32Against24Bit(benchmark::State &state)
{
  EnsureApplication();
  const Polygons &polygons = MapPolygons();
  QImage rgb32(ImageSize, ImageSize, QImage::Format_RGB32);
  QImage bgr888(ImageSize, ImageSize, QImage::Format_BGR888);
  AgainstReference(
      state, PolygonCount,
      [&] {
        rgb32.fill(Qt::white);
        return ReferenceDrawing(rgb32, polygons, 0.5);
      },
      [&] {
        bgr888.fill(Qt::white);
        return ReferenceDrawing(bgr888, polygons, 0.5);
      });
}

} // namespace

BENCHMARK(Drawing_GdipGraphicsPolygons)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<2>);
BENCHMARK(Drawing_GdiPlusCanvasPolygons)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<2>);
BENCHMARK(Drawing_PictureFillOfShapesOfManyRings)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<2>);
BENCHMARK(Drawing_QPainterRgb32Against24Bit)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<2>);
