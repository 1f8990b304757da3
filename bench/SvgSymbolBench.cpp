// An SVG drawing recorded once and painted 10,000 times (turned, scaled and placed as a symbol is)
// against the same polygons, transformed the same way, drawn straight on the canvas.
//
// The drawing is a north arrow: a ring of 90 points and two triangles, in a view box of 100 x 100,
// painted at 40 pixels on a 1024 by 1024 24-bit image. The counter "vs_reference" is our time
// divided by the reference's.

#include "bench/AgainstReference.h"
#include "bench/BenchApplication.h"
#include "gis/render/GisFileSVG.h"
#include "gis/render/GisGdi32.h"
#include "gis/render/GisGdiState.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/vcl/Bitmap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Times the painting of a parsed SVG drawing against hand-written polygon calls that should give a
// similar picture. Both sides walk the same list of placements, built once on first use, so each
// symbol lands at the same origin with the same turn. One side hands origin, sine, cosine and
// scale to the loaded drawing; the other transforms its own copy of the shapes point by point.
// Each side has its own bitmap, wiped to white at the start of every pass.
constexpr int SvgBenchImageSize = 1024;
constexpr int SvgBenchDraws = 10000;
constexpr double SvgBenchScale = 0.4;

const char SvgBenchNorthArrow[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
  <circle cx="50" cy="50" r="45" fill="none" stroke="black" stroke-width="3"/>
  <polygon points="50,5 65,50 50,40" fill="black"/>
  <polygon points="50,5 35,50 50,40" fill="white" stroke="black"/>
</svg>)";

struct SvgBenchPlacement
{
  TPoint Origin;
  // Kept instead of the angle, so that neither timed side is passed an angle to take the sine and
  // cosine of.
  double Sin, Cos;
};

const std::vector<SvgBenchPlacement> &SvgBenchPlacements()
{
  static const std::vector<SvgBenchPlacement> placements = [] {
    std::vector<SvgBenchPlacement> result;
    std::mt19937_64 random(20261214);
    std::uniform_int_distribution<int> position(0, SvgBenchImageSize);
    std::uniform_real_distribution<double> angle(0, 2 * std::numbers::pi);
    for (int i = 0; i < SvgBenchDraws; ++i) {
      // The angle must be drawn before the two coordinates: braces evaluate left to right, so this
      // order fixes which random number goes where for the seed.
      const double a = angle(random);
      result.push_back({{position(random), position(random)}, std::sin(a), std::cos(a)});
    }
    return result;
  }();
  return placements;
}

// The drawing's polygons in its own units, with their colours, as the reference draws them.
struct SvgBenchShape
{
  std::vector<std::pair<double, double>> Points;
  TColor Brush;
  TBrushStyle BrushStyle;
  TColor Pen;
  int PenWidth;
};

std::vector<SvgBenchShape> SvgBenchShapes()
{
  std::vector<SvgBenchShape> shapes;
  // The pen is in device pixels because the transform scales only points: 3 units x 0.4 = 1.2,
  // taken as 1. With bsClear the white brush paints nothing, like fill="none".
  SvgBenchShape ring{{}, clWhite, bsClear, clBlack, 1};
  for (int i = 0; i <= 89; ++i) {
    // Dividing by 89 makes point 89 a full turn, so it falls back on point 0 and closes the ring.
    const double t = -i * 2 * std::numbers::pi / 89;
    ring.Points.emplace_back(50 + 45 * std::cos(t), 50 + 45 * std::sin(t));
  }
  shapes.push_back(ring);
  shapes.push_back({{{50, 5}, {65, 50}, {50, 40}}, clBlack, bsSolid, clBlack, 1});
  shapes.push_back({{{50, 5}, {35, 50}, {50, 40}}, clWhite, bsSolid, clBlack, 1});
  return shapes;
}

// Moves the view box's centre (50, 50) onto each origin, then turns and scales about it. The tip
// (50, 5) becomes (0, -45): unturned it lands 18 pixels above the origin, and with Sin 1, Cos 0 it
// lands 18 pixels to the right.
int DrawStraight(TGIS_GDI &canvas, const std::vector<SvgBenchShape> &shapes)
{
  std::vector<TPoint> device;
  for (const SvgBenchPlacement &placement : SvgBenchPlacements())
    for (const SvgBenchShape &shape : shapes) {
      canvas.Brush()->SetColor(shape.Brush);
      canvas.Brush()->SetStyle(shape.BrushStyle);
      canvas.Pen()->SetColor(shape.Pen);
      canvas.Pen()->SetWidth(shape.PenWidth);
      device.clear();
      for (const auto &[x, y] : shape.Points) {
        const double cx = x - 50, cy = y - 50;
        device.push_back({static_cast<int>(std::lround((cx * placement.Cos - cy * placement.Sin) * SvgBenchScale)) +
                              placement.Origin.X,
                          static_cast<int>(std::lround((cx * placement.Sin + cy * placement.Cos) * SvgBenchScale)) +
                              placement.Origin.Y});
      }
      canvas.Polygon(device);
    }
  return static_cast<int>(device.size());
}

void SvgSymbol_RecordedAgainstStraight(benchmark::State &state)
{
  EnsureApplication();
  TGIS_FileSVG drawing;
  TMemoryStream stream;
  // The literal's closing zero byte is left out, as it is not part of the XML.
  stream.Write(SvgBenchNorthArrow, static_cast<int32_t>(sizeof(SvgBenchNorthArrow) - 1));
  // Writing leaves the position at the end, so it is rewound before loading.
  stream.Seek(0, soBeginning);
  drawing.Load(QString(), &stream, QStringLiteral("north.svg"));
  const std::vector<SvgBenchShape> shapes = SvgBenchShapes();
  TBitmap ours(SvgBenchImageSize, SvgBenchImageSize, pf24bit);
  TBitmap reference(SvgBenchImageSize, SvgBenchImageSize, pf24bit);
  AgainstReference(
      state, SvgBenchDraws,
      [&] {
        ours.ImageForWriting().fill(Qt::white);
        TGIS_GDI32 canvas(&ours);
        for (const SvgBenchPlacement &placement : SvgBenchPlacements())
          drawing.Draw(&canvas, placement.Origin, {0, 0}, placement.Sin, placement.Cos, 0, SvgBenchScale, clBlack,
                       clBlack);
        return static_cast<int>(ours.Image().pixel(512, 512));
      },
      [&] {
        reference.ImageForWriting().fill(Qt::white);
        TGIS_GDI32 canvas(&reference);
        return DrawStraight(canvas, shapes);
      });
}

} // namespace

BENCHMARK(SvgSymbol_RecordedAgainstStraight)->Unit(benchmark::kMillisecond)->UseManualTime();
