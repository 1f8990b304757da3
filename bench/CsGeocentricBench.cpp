// Datum conversions over a million geodetic positions: geodetic -> geocentric -> geodetic on WGS 84,
// and a seven-parameter shift (Bessel 1841 to WGS 84, position-vector convention).
//
// Each iteration runs ours and a reference over the same points: the textbook conversion whose
// inverse iterates the latitude to 1e-12 rad, as a caller without the closed form would write it.
// The reported time and items_per_second are ours; "vs_iterative" is our time over the reference's.

#include "gis/core/GisAngles.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsTransform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr std::size_t PointCount = 1000000;
// Radians in one second of arc, so the shift's rotations can be written in arc seconds.
constexpr double ArcSecond = DegToRad / 3600;

// The fixed seed makes each call return the same points, so both benchmarks convert identical
// input. Latitudes stop at 85 degrees, where the cosine is still about 0.087; the reference's
// inverse divides by it.
std::vector<TGIS_Point3D> RandomPositions()
{
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> lon(-180, 180), lat(-85, 85), height(-500, 5000);
  std::vector<TGIS_Point3D> points(PointCount);
  for (TGIS_Point3D &p : points)
    p = {lon(random) * DegToRad, lat(random) * DegToRad, height(random), 0};
  return points;
}

struct TReferenceEllipsoid
{
  double A, E2;

  void ToGeocentric(TGIS_Point3D &p) const
  {
    const double sinLat = std::sin(p.Y), cosLat = std::cos(p.Y);
    const double n = A / std::sqrt(1 - E2 * sinLat * sinLat);
    const double x = (n + p.Z) * cosLat * std::cos(p.X);
    const double y = (n + p.Z) * cosLat * std::sin(p.X);
    // Z is overwritten only now because x and y above still needed it as the height.
    p.Z = (n * (1 - E2) + p.Z) * sinLat;
    p.X = x;
    p.Y = y;
  }

  void ToGeodetic(TGIS_Point3D &p) const
  {
    const double w = std::hypot(p.X, p.Y);
    // The starting latitude is exact for a point on the ellipsoid: with h = 0 the factor n / (n +
    // h) in the loop is 1, leaving w * (1 - E2).
    double lat = std::atan2(p.Z, w * (1 - E2));
    double h = 0;
    for (int i = 0; i < 10; ++i) {
      const double sinLat = std::sin(lat);
      const double n = A / std::sqrt(1 - E2 * sinLat * sinLat);
      h = w / std::cos(lat) - n;
      const double next = std::atan2(p.Z, w * (1 - E2 * n / (n + h)));
      // The change must be measured before lat is replaced. Without convergence the loop ends
      // after ten passes and keeps the last estimate.
      const bool done = std::fabs(next - lat) < 1e-12;
      lat = next;
      if (done)
        break;
    }
    // Longitude comes first, as it reads the Y that the next line replaces with the latitude.
    p.X = std::atan2(p.Y, p.X);
    p.Y = lat;
    p.Z = h;
  }
};

// Times ours and the reference over fresh copies of the points in each iteration.
template <class Ours, class Reference>
void AgainstIterative(benchmark::State &state, Ours ours, Reference reference)
{
  using Clock = std::chrono::steady_clock;
  const std::vector<TGIS_Point3D> source = RandomPositions();
  std::vector<TGIS_Point3D> work(source.size());
  double oursTotal = 0, referenceTotal = 0;
  for (auto _ : state) {
    // Conversions work in place, so the points are restored before each run, outside the timed
    // span.
    work = source;
    const auto start = Clock::now();
    for (TGIS_Point3D &p : work)
      ours(p);
    benchmark::DoNotOptimize(work.data());
    const auto middle = Clock::now();
    work = source;
    // A second reading of the clock keeps the copy above out of the reference's time.
    const auto again = Clock::now();
    for (TGIS_Point3D &p : work)
      reference(p);
    benchmark::DoNotOptimize(work.data());
    const auto end = Clock::now();
    const double oursSeconds = std::chrono::duration<double>(middle - start).count();
    oursTotal += oursSeconds;
    referenceTotal += std::chrono::duration<double>(end - again).count();
    state.SetIterationTime(oursSeconds);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * PointCount));
  // A ratio of totals over all iterations: 30 ms against 60 ms gives 0.5, so below 1 ours is
  // faster.
  state.counters["vs_iterative"] = referenceTotal > 0 ? oursTotal / referenceTotal : 0;
}

void CsGeocentric_RoundTrip(benchmark::State &state)
{
  const TGIS_CSEllipsoid &wgs = *GisCSEllipsoidListInstance()->ByEPSG(7030);
  const TReferenceEllipsoid reference{wgs.SemiMajor(), wgs.EcntrMajor()};
  AgainstIterative(
      state,
      [&wgs](TGIS_Point3D &p) {
        wgs.ToGeocentric_Ref(p);
        wgs.ToGeodetic_Ref(p);
      },
      [&reference](TGIS_Point3D &p) {
        reference.ToGeocentric(p);
        reference.ToGeodetic(p);
      });
}

void CsGeocentric_SevenParameterShift(benchmark::State &state)
{
  // Rotations in radians, scale as a fraction: 6.7e-6 makes m 1.0000067 below.
  const double rx = 0.202 * ArcSecond, ry = 0.045 * ArcSecond, rz = -2.455 * ArcSecond, ds = 6.7e-6;
  // The translations are repeated as literals in the reference lambda, so change both together or
  // the two sides compute different shifts.
  const TGIS_CSTransformPositionVector7Params shift(
      {-1, QStringLiteral("DHDN to WGS 84"), 7004, 1, 0, 598.1, 73.7, 418.2, rx, ry, rz, ds, 0, 0, 0});
  const TGIS_CSEllipsoid &bessel = *GisCSEllipsoidListInstance()->ByEPSG(7004);
  const TGIS_CSEllipsoid &wgs = *GisCSEllipsoidListInstance()->ByEPSG(7030);
  const TReferenceEllipsoid from{bessel.SemiMajor(), bessel.EcntrMajor()};
  const TReferenceEllipsoid to{wgs.SemiMajor(), wgs.EcntrMajor()};
  AgainstIterative(
      state, [&shift](TGIS_Point3D &p) { shift.ToWGS3D_Ref(p); },
      [&](TGIS_Point3D &p) {
        from.ToGeocentric(p);
        const double m = 1 + ds;
        // Small-angle rotation, then scale and translation. With rz about -1.19e-5, a Y of
        // 5,000,000 m adds about 59.5 m to x. Locals are needed because each result reads all
        // three old coordinates.
        const double x = 598.1 + m * (p.X - rz * p.Y + ry * p.Z);
        const double y = 73.7 + m * (rz * p.X + p.Y - rx * p.Z);
        const double z = 418.2 + m * (-ry * p.X + rx * p.Y + p.Z);
        p = {x, y, z, p.M};
        to.ToGeodetic(p);
      });
}

} // namespace

// Manual time makes the library use the value given to SetIterationTime; otherwise the copies and
// the reference's run would count too.
BENCHMARK(CsGeocentric_RoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CsGeocentric_SevenParameterShift)->UseManualTime()->Unit(benchmark::kMillisecond);
