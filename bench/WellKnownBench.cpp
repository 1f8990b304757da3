/*
 * Generates a million small polygons as one block of well-known binary, then times reading them
 * into shapes against GEOS and against OGR. Both benchmarks share the set and the reading function
 * on our side; they differ only in the reference they pass to AgainstReference. Each side returns
 * a count taken from what it read, so the reads have a visible result.
 */
#include "bench/AgainstReference.h"
#include "bench/BenchRuns.h"
#include "gis/vector/GisGeosGeometry.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisWKBReader.h"

#include <benchmark/benchmark.h>
#include <ogr_api.h>

#include <cstring>
#include <vector>

// Reading well-known binary into shapes, against the geometry engine's reader and against OGR's
// geometry factory on the same bytes.

namespace {

constexpr int WkbPolygonCount = 1000000;

// A million small polygons: a closed five-vertex ring each, counter-clockwise as most writers
// store them, so that our reader also turns every ring round.
struct WkbPolygonSet
{
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> offsets;
  // The same for every record, so a reader needs only an offset and this length to find one
  // polygon.
  std::size_t polygonSize = 0;

  WkbPolygonSet()
  {
    const double square[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    // Byte order, geometry type, ring count and point count, then five points of two doubles: 1 +
    // 4 + 4 + 4 + 80 = 93 bytes. It must match what the loop below puts, because the buffer is
    // sized from it and put checks no bounds.
    polygonSize = 1 + 4 + 4 + 4 + 5 * 16;
    bytes.resize(polygonSize * WkbPolygonCount);
    std::uint8_t *at = bytes.data();
    // Copies bytes and moves on without padding. Records are 93 bytes long, so their numbers are
    // mostly unaligned and memcpy is needed to store them.
    const auto put = [&at](const void *value, std::size_t size) {
      std::memcpy(at, value, size);
      at += size;
    };
    for (int i = 0; i < WkbPolygonCount; ++i) {
      offsets.push_back(std::size_t(at - bytes.data()));
      // 1 declares little-endian, while put copies numbers as the host holds them, so the records
      // are valid only on a little-endian host.
      const std::uint8_t order = 1;
      const std::uint32_t type = 3;
      const std::uint32_t rings = 1;
      const std::uint32_t points = 5;
      put(&order, 1);
      put(&type, 4);
      put(&rings, 4);
      put(&points, 4);
      // Lays the squares out 1000 to a row at a pitch of 2, so unit squares never touch: i = 1234
      // gives x0 = 468 and y0 = 2.
      const double x0 = (i % 1000) * 2.0;
      const double y0 = (i / 1000) * 2.0;
      for (const auto &corner : square) {
        const double xy[2] = {x0 + corner[0], y0 + corner[1]};
        put(xy, 16);
      }
    }
  }
};

const WkbPolygonSet &wkbPolygonSet()
{
  // Built on the first call and kept until the program ends; the benchmarks fetch it before
  // handing their work over, so neither lambda builds it.
  static const WkbPolygonSet set;
  return set;
}

// Our side of both comparisons: every polygon read into a shape and freed; the points read keep
// the work alive.
std::int64_t ReadWkbPolygonsIntoShapes(const WkbPolygonSet &set)
{
  std::int64_t points = 0;
  for (std::size_t offset : set.offsets) {
    const auto shape = GisShapeFromWKB(std::span<const std::uint8_t>(set.bytes.data() + offset, set.polygonSize));
    points += shape->GetNumPoints();
  }
  return points;
}

void WellKnown_ReadWkbPolygons(benchmark::State &state)
{
  const WkbPolygonSet &set = wkbPolygonSet();
  GEOSContextHandle_t context = GisGeosContext();
  // One reader serves all polygons, so its creation is no part of the per-polygon work; it is
  // destroyed only after AgainstReference returns, since the lambda holds the pointer.
  GEOSWKBReader *reader = GEOSWKBReader_create_r(context);
  AgainstReference(
      state, WkbPolygonCount, [&set] { return ReadWkbPolygonsIntoShapes(set); },
      [&set, context, reader] {
        std::int64_t geometries = 0;
        for (std::size_t offset : set.offsets) {
          GEOSGeometry *geometry = GEOSWKBReader_read_r(context, reader, set.bytes.data() + offset, set.polygonSize);
          // Counts successes only: a polygon GEOS cannot read comes back null and adds 0.
          geometries += geometry != nullptr;
          GEOSGeom_destroy_r(context, geometry);
        }
        return geometries;
      });
  GEOSWKBReader_destroy_r(context, reader);
}

void WellKnown_ReadWkbPolygonsAgainstOgr(benchmark::State &state)
{
  const WkbPolygonSet &set = wkbPolygonSet();
  AgainstReference(
      state, WkbPolygonCount, [&set] { return ReadWkbPolygonsIntoShapes(set); },
      [&set] {
        std::int64_t geometries = 0;
        for (std::size_t offset : set.offsets) {
          // Reset for each polygon, so a failed read cannot leave the previous, already destroyed
          // handle here.
          OGRGeometryH geometry = nullptr;
          geometries +=
              OGR_G_CreateFromWkb(set.bytes.data() + offset, nullptr, &geometry, int(set.polygonSize)) == OGRERR_NONE;
          OGR_G_DestroyGeometry(geometry);
        }
        return geometries;
      });
}

} // namespace

// With manual time the library reports the seconds handed to it for each iteration, not the
// duration of its own loop.
BENCHMARK(WellKnown_ReadWkbPolygons)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<3>);
BENCHMARK(WellKnown_ReadWkbPolygonsAgainstOgr)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<3>);
