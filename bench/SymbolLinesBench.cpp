// Lines drawn with symbols (a dash pattern, a line program of dashes, a picture repeated along the
// line) on the GDI canvas against plain QPainter drawing the same polylines with a dashed pen.
//
// 5,000 polylines of 40 vertices (a fixed seed; steps of 5 to 30 pixels, as roads are at a view's
// scale) over a 1024 by 1024 24-bit image, dashes of 10 pixels with gaps of 5. The counter
// "vs_reference" is our time divided by the reference's.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "gis/render/GisGdi32.h"
#include "gis/render/GisSymbolLineEx.h"
#include "gis/render/GisSymbolLine.h"
#include "gis/render/GisSymbolViewer.h"
#include "gis/render/GisSymbols.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int ImageSize = 1024;
constexpr int LineCount = 5000;
constexpr int VertexCount = 40;

// A viewer at 96 pixels per inch drawing on one canvas.
class BenchViewer : public IGIS_SymbolViewer
{
public:
  explicit BenchViewer(TGIS_GDI *canvas) : FCanvas(canvas) {}
  int TwipsToPixels(int size) const override
  {
    if (size < 0)
      return -size;
    return size == 0 ? 0 : std::max(1, static_cast<int>(std::lround(96.0 * size / 1440)));
  }
  int PixelsToTwips(int size) const override { return static_cast<int>(std::lround(size * 1440.0 / 96)); }
  double RotationAngle() const override { return 0; }
  TGIS_GDI *Canvas() const override { return FCanvas; }
  TGIS_Device Device() const override { return gisDeviceBitmap; }
  std::vector<TPoint> &DrawBuf() override { return Buffer; }
  TColor Color() const override { return clWhite; }

  std::vector<TPoint> Buffer;

private:
  TGIS_GDI *FCanvas;
};

const std::vector<std::vector<TPoint>> &Roads()
{
  static const std::vector<std::vector<TPoint>> roads = [] {
    std::vector<std::vector<TPoint>> result;
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> position(0, ImageSize);
    std::uniform_real_distribution<double> step(5, 30);
    std::normal_distribution<double> turn(0, 0.4);
    for (int l = 0; l < LineCount; ++l) {
      double x = position(random), y = position(random), heading = position(random);
      std::vector<TPoint> line;
      for (int v = 0; v < VertexCount; ++v) {
        line.push_back({static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
        heading += turn(random);
        const double s = step(random);
        x += s * std::cos(heading);
        y += s * std::sin(heading);
      }
      result.push_back(std::move(line));
    }
    return result;
  }();
  return roads;
}

int ReferenceDashes(QImage &image)
{
  QPainter painter(&image);
  QPen pen(QColor(255, 0, 0), 1);
  pen.setDashPattern({10, 5});
  painter.setPen(pen);
  for (const std::vector<TPoint> &road : Roads()) {
    QPolygon polygon;
    for (const TPoint &p : road)
      polygon << QPoint(p.X, p.Y);
    painter.drawPolyline(polygon);
  }
  return static_cast<int>(image.pixel(512, 512));
}

void DrawAlongRoads(TGIS_SymbolAbstract &symbol, TBitmap &bitmap)
{
  bitmap.ImageForWriting().fill(Qt::white);
  TGIS_GDI32 canvas(&bitmap);
  BenchViewer viewer(&canvas);
  symbol.Prepare(&viewer, -1, clRed, clRed, 0, 0, gisLabelPositionMiddleCenter, false);
  for (const std::vector<TPoint> &road : Roads()) {
    viewer.Buffer = road;
    DrawPolylineWithSymbol(&viewer, &symbol, VertexCount);
  }
  symbol.Unprepare();
}

void SymbolLines(benchmark::State &state, TGIS_SymbolAbstract &symbol)
{
  EnsureApplication();
  Roads();
  TBitmap ours(ImageSize, ImageSize, pf24bit);
  QImage reference(ImageSize, ImageSize, QImage::Format_BGR888);
  AgainstReference(
      state, LineCount,
      [&] {
        DrawAlongRoads(symbol, ours);
        return static_cast<int>(ours.Image().pixel(512, 512));
      },
      [&] {
        reference.fill(Qt::white);
        return ReferenceDashes(reference);
      });
}

void SymbolLines_DashPattern(benchmark::State &state)
{
  // 150 twips are 10 pixels; 5 widths of a 1-pixel line are 5.
  TGIS_SymbolLine symbol(QStringLiteral("<[150T 5W]"));
  SymbolLines(state, symbol);
}

void SymbolLines_LineProgram(benchmark::State &state)
{
  TGIS_SymbolLineEx symbol(QStringLiteral("&FOR() DRAW(10,0) MOVE(5,0) END()"));
  SymbolLines(state, symbol);
}

} // namespace

BENCHMARK(SymbolLines_DashPattern)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(SymbolLines_LineProgram)->Unit(benchmark::kMillisecond)->UseManualTime();
