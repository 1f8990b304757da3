// Reading shapefile records into shapes: 1,000,000 record bodies are mapped from memory into one
// reused shape, whose vertices are summed through GetPoint. The reference copies each body into a
// std::vector<double> first (what a reader that owns its geometry does) and sums the same vertices
// from the copy.
//
// A second run sums the mapped point array directly, which shows what mapping itself costs.
//
// The bodies lie as in a .shp file (8-byte record header and 4-byte type word before each body),
// so their doubles are unaligned: 100,000 records of one or two parts and 2 to 17 points, read ten
// times over per iteration.

#include "bench/AgainstReference.h"
#include "gis/core/GisRawBytes.h"
#include "gis/vector/GisShape.h"

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int ShapeMappingRecordCount = 100000;
constexpr int Passes = 10;

// An arc that only reads: mapping needs nothing of a kind beyond its type.
class MappedArc : public TGIS_Shape
{
public:
  MappedArc() : TGIS_Shape(gisShapeTypeArc, gisDimensionXY)
  {
    Recreate(nullptr, TGIS_GeometryBlock{}, false, -1, nullptr, gisDimensionXY);
  }
};

struct RecordFile
{
  std::vector<std::uint8_t> bytes;
  // Offset and length of each body.
  std::vector<std::pair<std::size_t, std::size_t>> bodies;
};

const RecordFile &Records()
{
  static const RecordFile file = [] {
    RecordFile made;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-1000, 1000);
    for (int record = 0; record < ShapeMappingRecordCount; ++record) {
      const std::int32_t parts = 1 + std::int32_t(random() % 2);
      const std::int32_t points = parts + 1 + std::int32_t(random() % 16);
      const std::size_t body = 40 + 4 * std::size_t(parts) + 16 * std::size_t(points);
      const std::size_t start = made.bytes.size() + 12;
      made.bytes.resize(start + body);
      std::uint8_t *at = made.bytes.data() + start;
      for (int i = 0; i < 4; ++i)
        GisSetRawDouble(at + 8 * i, coordinate(random));
      GisSetRawInt32(at + 32, parts);
      GisSetRawInt32(at + 36, points);
      for (std::int32_t part = 0; part < parts; ++part)
        GisSetRawInt32(at + 40 + 4 * part, part * (points / parts));
      for (std::int32_t i = 0; i < 2 * points; ++i)
        GisSetRawDouble(at + 40 + 4 * parts + 8 * i, coordinate(random));
      made.bodies.emplace_back(start, body);
    }
    return made;
  }();
  return file;
}

double SumMapped(MappedArc &shape)
{
  const RecordFile &file = Records();
  double sum = 0;
  for (int pass = 0; pass < Passes; ++pass)
    for (std::size_t record = 0; record < file.bodies.size(); ++record) {
      const auto [start, length] = file.bodies[record];
      shape.Recreate(nullptr, TGIS_GeometryBlock{{file.bytes.data() + start, length}, {}}, true,
                     std::int32_t(record) + 1, nullptr, gisDimensionXY);
      const std::int32_t parts = shape.GetNumParts();
      double local = 0;
      for (std::int32_t part = 0; part < parts; ++part) {
        const std::int32_t size = shape.GetPartSize(part);
        for (std::int32_t pos = 0; pos < size; ++pos) {
          const TGIS_Point ptg = shape.GetPoint(part, pos);
          local += ptg.X + ptg.Y;
        }
      }
      sum += local;
    }
  return sum;
}

// The same walk over the mapped point array itself, as drawing reads a part: what mapping costs
// without the per-vertex checks of GetPoint.
double SumMappedArray(MappedArc &shape)
{
  const RecordFile &file = Records();
  double sum = 0;
  for (int pass = 0; pass < Passes; ++pass)
    for (std::size_t record = 0; record < file.bodies.size(); ++record) {
      const auto [start, length] = file.bodies[record];
      shape.Recreate(nullptr, TGIS_GeometryBlock{{file.bytes.data() + start, length}, {}}, true,
                     std::int32_t(record) + 1, nullptr, gisDimensionXY);
      const std::uint8_t *xy = shape.Points();
      const std::int32_t points = shape.GetNumPoints();
      double local = 0;
      for (std::int32_t i = 0; i < points; ++i)
        local += GisRawDouble(xy + 16 * i) + GisRawDouble(xy + 16 * i + 8);
      sum += local;
    }
  return sum;
}

double SumCopied()
{
  const RecordFile &file = Records();
  double sum = 0;
  for (int pass = 0; pass < Passes; ++pass)
    for (const auto &[start, length] : file.bodies) {
      std::vector<double> copy((length + 7) / 8);
      std::memcpy(copy.data(), file.bytes.data() + start, length);
      const auto *bytes = reinterpret_cast<const std::uint8_t *>(copy.data());
      const std::int32_t parts = GisRawInt32(bytes + 32);
      const std::int32_t points = GisRawInt32(bytes + 36);
      const std::uint8_t *xy = bytes + 40 + 4 * parts;
      double local = 0;
      for (std::int32_t i = 0; i < points; ++i)
        local += GisRawDouble(xy + 16 * i) + GisRawDouble(xy + 16 * i + 8);
      sum += local;
    }
  return sum;
}

void Shape_MapRecordBodies(benchmark::State &state)
{
  Records();
  MappedArc shape;
  AgainstReference(state, std::int64_t(ShapeMappingRecordCount) * Passes, [&] { return SumMapped(shape); }, [] { return SumCopied(); });
}

void Shape_MapRecordBodiesArray(benchmark::State &state)
{
  Records();
  MappedArc shape;
  AgainstReference(state, std::int64_t(ShapeMappingRecordCount) * Passes, [&] { return SumMappedArray(shape); },
                   [] { return SumCopied(); });
}

} // namespace

BENCHMARK(Shape_MapRecordBodiesArray)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Shape_MapRecordBodies)->UseManualTime()->Unit(benchmark::kMillisecond);
