// Clipping a polygon of 1,000,000 vertices to a rectangle: the polygon kind's ClipToExtent against
// GEOS's GEOSClipByRect on the same ring in the same run. The ring winds around a centre with a
// ripple, so that the rectangle (the middle third of its box) cuts it in many places.

#include "bench/AgainstReference.h"
#include "gis/vector/GisShapePolygon.h"

#include <geos_c.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int ClipVertexCount = 1000000;

std::vector<TGIS_Point> clipBenchRing()
{
  std::vector<TGIS_Point> ring;
  ring.reserve(ClipVertexCount + 1);
  for (int k = 0; k < ClipVertexCount; ++k) {
    const double angle = 2 * std::numbers::pi * k / ClipVertexCount;
    const double radius = 1000 + 150 * std::sin(200 * angle);
    ring.push_back(TGIS_Point{radius * std::cos(angle), radius * std::sin(angle)});
  }
  ring.push_back(ring.front());
  return ring;
}

void Shape_ClipPolygonToExtent(benchmark::State &state)
{
  const std::vector<TGIS_Point> ring = clipBenchRing();
  TGIS_ShapePolygon polygon;
  polygon.Lock(gisLockInternal);
  polygon.AddPart();
  for (const TGIS_Point &ptg : ring)
    polygon.AddPointUnconditional(ptg);
  polygon.Unlock();

  GEOSContextHandle_t context = GEOS_init_r();
  GEOSCoordSequence *sequence = GEOSCoordSeq_create_r(context, unsigned(ring.size()), 2);
  for (std::size_t i = 0; i < ring.size(); ++i)
    GEOSCoordSeq_setXY_r(context, sequence, unsigned(i), ring[i].X, ring[i].Y);
  GEOSGeometry *reference =
      GEOSGeom_createPolygon_r(context, GEOSGeom_createLinearRing_r(context, sequence), nullptr, 0);

  const TGIS_Extent window{-400, -1150, 400, 1150};
  AgainstReference(
      state, ClipVertexCount,
      [&] {
        const auto copy = polygon.ClipToExtent(window, false);
        return copy ? copy->GetNumPoints() : 0;
      },
      [&] {
        GEOSGeometry *clipped = GEOSClipByRect_r(context, reference, window.XMin, window.YMin, window.XMax, window.YMax);
        const int points = clipped ? GEOSGetNumCoordinates_r(context, clipped) : 0;
        if (clipped)
          GEOSGeom_destroy_r(context, clipped);
        return points;
      });
  GEOSGeom_destroy_r(context, reference);
  GEOS_finish_r(context);
}

} // namespace

BENCHMARK(Shape_ClipPolygonToExtent)->UseManualTime()->Unit(benchmark::kMillisecond);
