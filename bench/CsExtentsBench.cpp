// Converting 10,000 extents between WGS 84 degrees (EPSG 4326) and projected systems made with the
// constructor: UTM zone 33N (EPSG 32633) and web Mercator (EPSG 3857).
//
// Each iteration runs ours (ExtentToCS / ExtentFromCS, which choose corners, rays or the boundary
// per extent) and a reference over the same extents: the four corners converted one by one with
// ToCS, as a caller without extent conversion would write it. The reported time is ours for all
// 10,000 extents; "vs_corners" is our time over the reference's; "by_rays" and "by_boundary" are the
// shares of the extents that took those methods (the rest took the corners).

#include "gis/core/GisAngles.h"
#include "bench/AgainstReference.h"

#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsValidArea.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr std::size_t ExtentCount = 10000;

TGIS_CSProjParameters NoParameters()
{
  constexpr double n = std::numeric_limits<double>::quiet_NaN();
  return {n, n, n, n, n, n, n, 0, n, n, n, n, n, n, n, n, n, n, n};
}

std::unique_ptr<TGIS_CSProjectedCoordinateSystem> Utm33N()
{
  TGIS_CSProjParameters p = NoParameters();
  p.CentralMeridian = 15 * DegToRad;
  p.LatitudeOfOrigin = 0;
  p.FalseEasting = 500000;
  p.FalseNorthing = 0;
  p.ScaleFactor = 0.9996;
  return std::make_unique<TGIS_CSProjectedCoordinateSystem>(32633, QStringLiteral("WGS_84_UTM_zone_33N"), 4326, 9001,
                                                            9807, p);
}

std::unique_ptr<TGIS_CSProjectedCoordinateSystem> WebMercator()
{
  TGIS_CSProjParameters p = NoParameters();
  p.ScaleFactor = 1;
  return std::make_unique<TGIS_CSProjectedCoordinateSystem>(3857, QStringLiteral("WGS_84_Pseudo_Mercator"), 4326, 9001,
                                                            1024, p);
}

TGIS_CSGeographicCoordinateSystem *Wgs84()
{
  return GisCSGeographicCoordinateSystemListInstance()->ByEPSG(4326);
}

// Extents around random centres with random half sizes.
std::vector<TGIS_Extent> RandomExtents(unsigned _seed, double _xmin, double _xmax, double _ymin, double _ymax,
                                       double _half_min, double _half_max)
{
  std::mt19937_64 random(_seed);
  std::uniform_real_distribution<double> x(_xmin, _xmax), y(_ymin, _ymax), half(_half_min, _half_max);
  std::vector<TGIS_Extent> extents(ExtentCount);
  for (TGIS_Extent &e : extents) {
    const double cx = x(random), cy = y(random), hx = half(random), hy = half(random);
    e = {cx - hx, cy - hy, cx + hx, cy + hy};
  }
  return extents;
}

// Layer extents in the zone: 1 to 300 km across, from the equator to 72 degrees north.
const std::vector<TGIS_Extent> &UtmExtents()
{
  static const std::vector<TGIS_Extent> extents = RandomExtents(33, 250000, 750000, 0, 8000000, 500, 150000);
  return extents;
}

// Degree extents over the zone: 0.02 to 10 degrees across, between 70 south and 70 north.
const std::vector<TGIS_Extent> &ZoneDegreeExtents()
{
  static const std::vector<TGIS_Extent> extents = RandomExtents(34, 10, 20, -70, 70, 0.01, 5);
  return extents;
}

// Degree extents anywhere: 0.2 to 120 degrees across, some around the origin, some past the globe.
const std::vector<TGIS_Extent> &WorldDegreeExtents()
{
  static const std::vector<TGIS_Extent> extents = RandomExtents(35, -180, 180, -80, 80, 0.1, 60);
  return extents;
}

TGIS_Extent Union(const TGIS_Extent &_a, const TGIS_Point &_p)
{
  return {std::min(_a.XMin, _p.X), std::min(_a.YMin, _p.Y), std::max(_a.XMax, _p.X), std::max(_a.YMax, _p.Y)};
}

// The extent of the four corners converted one by one.
TGIS_Extent CornersToCS(TGIS_CSCoordinateSystem &_from, TGIS_CSCoordinateSystem *_to, const TGIS_Extent &_e)
{
  TGIS_Extent result = GIS_CS_GROWING_EXTENT;
  for (const TGIS_Point &corner :
       {TGIS_Point{_e.XMin, _e.YMin}, TGIS_Point{_e.XMin, _e.YMax}, TGIS_Point{_e.XMax, _e.YMax},
        TGIS_Point{_e.XMax, _e.YMin}}) {
    const TGIS_Point p = _from.ToCS(_to, corner);
    if (_from.Error() == 0)
      result = Union(result, p);
  }
  return result;
}

// The shares of the methods the extents take, seen from the projected system's side.
void CountMethods(benchmark::State &state, TGIS_CSProjectedCoordinateSystem &_cs,
                  const std::vector<TGIS_Extent> &_extents, bool _projected)
{
  TGIS_CSValidArea area(_cs, _cs.Projection()->ValidityOriginWGS(), _cs.Projection()->ValidityExtentWGS());
  std::size_t rays = 0, boundary = 0;
  for (TGIS_Extent e : _extents) {
    if (!_projected) {
      e = {e.XMin * DegToRad, e.YMin * DegToRad, e.XMax * DegToRad, e.YMax * DegToRad};
      if (e.XMin < -std::numbers::pi || e.YMin < -std::numbers::pi / 2 || e.XMax > std::numbers::pi ||
          e.YMax > std::numbers::pi / 2)
        e = {-std::numbers::pi, -std::numbers::pi / 2, std::numbers::pi, std::numbers::pi / 2};
    }
    const TGIS_CSExtentMethod method = _projected ? area.MethodToWGS(e) : area.MethodFromWGS(e);
    rays += method == gisCSExtentByRays;
    boundary += method == gisCSExtentByBoundary;
  }
  state.counters["by_rays"] = double(rays) / double(_extents.size());
  state.counters["by_boundary"] = double(boundary) / double(_extents.size());
}

template <class Ours, class Reference>
void OverExtents(benchmark::State &state, const std::vector<TGIS_Extent> &_extents, Ours _ours, Reference _reference)
{
  std::vector<TGIS_Extent> results(_extents.size());
  AgainstReference(
      state, int64_t(_extents.size()),
      [&] {
        for (std::size_t i = 0; i < _extents.size(); ++i)
          results[i] = _ours(_extents[i]);
        return results.data();
      },
      [&] {
        for (std::size_t i = 0; i < _extents.size(); ++i)
          results[i] = _reference(_extents[i]);
        return results.data();
      });
  state.counters["vs_corners"] = state.counters["vs_reference"];
  state.counters.erase("vs_reference");
}

void CsExtents_UtmToWgs84(benchmark::State &state)
{
  const auto utm = Utm33N();
  TGIS_CSGeographicCoordinateSystem *wgs = Wgs84();
  OverExtents(
      state, UtmExtents(), [&](const TGIS_Extent &e) { return utm->ExtentToCS(wgs, e); },
      [&](const TGIS_Extent &e) { return CornersToCS(*utm, wgs, e); });
  CountMethods(state, *utm, UtmExtents(), true);
}

void CsExtents_Wgs84ToUtm(benchmark::State &state)
{
  const auto utm = Utm33N();
  TGIS_CSGeographicCoordinateSystem *wgs = Wgs84();
  OverExtents(
      state, ZoneDegreeExtents(), [&](const TGIS_Extent &e) { return utm->ExtentFromCS(wgs, e); },
      [&](const TGIS_Extent &e) { return CornersToCS(*wgs, utm.get(), e); });
  CountMethods(state, *utm, ZoneDegreeExtents(), false);
}

void CsExtents_Wgs84ToWebMercator(benchmark::State &state)
{
  const auto web = WebMercator();
  TGIS_CSGeographicCoordinateSystem *wgs = Wgs84();
  OverExtents(
      state, WorldDegreeExtents(), [&](const TGIS_Extent &e) { return web->ExtentFromCS(wgs, e); },
      [&](const TGIS_Extent &e) { return CornersToCS(*wgs, web.get(), e); });
  CountMethods(state, *web, WorldDegreeExtents(), false);
}

} // namespace

BENCHMARK(CsExtents_UtmToWgs84)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CsExtents_Wgs84ToUtm)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CsExtents_Wgs84ToWebMercator)->UseManualTime()->Unit(benchmark::kMillisecond);
