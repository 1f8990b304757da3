// Point and extent operations against the obvious code a caller would otherwise write.
//
// Each benchmark times our function and a reference over the same data in the same iteration. The
// reported time is ours; the counter "vs_reference" is our time divided by the reference's (below 1 is
// faster than the reference).

#include "bench/AgainstReference.h"
#include "gis/core/GisPointsAndExtents.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Each timed run handles this many items. Benchmarks over consecutive points make one point more,
// since 4097 points give 4096 pairs.
constexpr std::size_t ItemCount = 4096;

// The same seed gives the same points in every run. Callers pass different seeds, so that vertices
// and probes do not coincide.
std::vector<TGIS_Point> RandomPoints(std::size_t count, unsigned seed)
{
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> coordinate(-1000, 1000);
  std::vector<TGIS_Point> points(count);
  for (TGIS_Point &p : points)
    p = GisMakePoint(coordinate(random), coordinate(random));
  return points;
}

// Ordered extents of assorted sizes, so that a query overlaps some of them and misses others.
std::vector<TGIS_Extent> RandomExtents(std::size_t count, unsigned seed)
{
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> coordinate(-1000, 1000);
  // Sizes are never negative, so adding them to the lower corner keeps the minimum at or below the
  // maximum. Upper corners may reach beyond 1000, up to about 1200.
  std::uniform_real_distribution<double> size(0, 200);
  std::vector<TGIS_Extent> extents(count);
  for (TGIS_Extent &e : extents) {
    const double x = coordinate(random);
    const double y = coordinate(random);
    e = GisMakeExtent(x, y, x + size(random), y + size(random));
  }
  return extents;
}

// Folds an extent into one number that depends on all four sides, so none of their computation can
// be dropped as unused.
double CheckSum(const TGIS_Extent &e) { return e.XMin + e.YMin + e.XMax + e.YMax; }

void PointsExtents_UnionFold(benchmark::State &state)
{
  const std::vector<TGIS_Extent> extents = RandomExtents(ItemCount, 1);
  AgainstReference(
      state, ItemCount,
      [&] {
        // The fold begins with the library's empty extent, so the union has to cope with that
        // state on every call, which is part of what is timed.
        TGIS_Extent total = GisNoExtent();
        for (const TGIS_Extent &e : extents)
          total = GisExtentUnion(total, e);
        return CheckSum(total);
      },
      // The reference has no "nothing yet" state: it starts from the first extent.
      [&] {
        // The loop meets the first extent a second time, which changes nothing. Taking front()
        // needs a list that is not empty.
        TGIS_Extent total = extents.front();
        for (const TGIS_Extent &e : extents) {
          total.XMin = std::min(total.XMin, e.XMin);
          total.YMin = std::min(total.YMin, e.YMin);
          total.XMax = std::max(total.XMax, e.XMax);
          total.YMax = std::max(total.YMax, e.YMax);
        }
        return CheckSum(total);
      });
}

void PointsExtents_Overlap(benchmark::State &state)
{
  const std::vector<TGIS_Extent> extents = RandomExtents(ItemCount, 2);
  // The query is 650 units on each side, near the middle of the 2000-unit field, so both outcomes
  // of the test occur.
  const TGIS_Extent query = GisMakeExtent(-300, -250, 350, 400);
  AgainstReference(
      state, ItemCount,
      [&] {
        int count = 0;
        for (const TGIS_Extent &e : extents)
          count += GisExtentsOverlap(query, e);
        return count;
      },
      // The reference tests whether the intersection is a box.
      [&] {
        // An extent with X from 340 to 400 passes on X, because max(-300, 340) = 340 is not above
        // min(350, 400) = 350. One starting at X 360 fails, since 360 > 350. Extents that only
        // touch the query count as overlapping, because the comparison is "less or equal".
        int count = 0;
        for (const TGIS_Extent &e : extents)
          count += std::max(query.XMin, e.XMin) <= std::min(query.XMax, e.XMax) &&
                   std::max(query.YMin, e.YMin) <= std::min(query.YMax, e.YMax);
        return count;
      });
}

void PointsExtents_Intersection(benchmark::State &state)
{
  const std::vector<TGIS_Extent> extents = RandomExtents(ItemCount, 3);
  const TGIS_Extent query = GisMakeExtent(-300, -250, 350, 400);
  AgainstReference(
      state, ItemCount,
      [&] {
        double sum = 0;
        for (const TGIS_Extent &e : extents)
          sum += CheckSum(GisExtentIntersection(query, e));
        return sum;
      },
      [&] {
        double sum = 0;
        for (const TGIS_Extent &e : extents) {
          // The larger of the minimums and the smaller of the maximums bound the common box. With
          // no common part the sides come out reversed, as in XMin 360 against XMax 350, and the
          // box is replaced by zeros that add nothing to the sum. A shared edge leaves a flat box,
          // which is kept.
          TGIS_Extent r{std::max(query.XMin, e.XMin), std::max(query.YMin, e.YMin),
                        std::min(query.XMax, e.XMax), std::min(query.YMax, e.YMax)};
          if (r.XMin > r.XMax || r.YMin > r.YMax)
            r = TGIS_Extent{0, 0, 0, 0};
          sum += CheckSum(r);
        }
        return sum;
      });
}

void PointsExtents_PointsDistance(benchmark::State &state)
{
  // Each point serves as the end of one pair and the start of the next, hence the extra point for
  // the last i + 1.
  const std::vector<TGIS_Point> points = RandomPoints(ItemCount + 1, 4);
  AgainstReference(
      state, ItemCount,
      [&] {
        double sum = 0;
        for (std::size_t i = 0; i < ItemCount; ++i)
          sum += GisPointsDistance(points[i], points[i + 1]);
        return sum;
      },
      [&] {
        // std::hypot guards against overflow and underflow when squaring, which costs time that a
        // plain square root of the sum does not.
        double sum = 0;
        for (std::size_t i = 0; i < ItemCount; ++i)
          sum += std::hypot(points[i + 1].X - points[i].X, points[i + 1].Y - points[i].Y);
        return sum;
      });
}

// The reference clamps the projection onto the segment and measures to the clamped point.
TGIS_Point ReferenceNearest(TGIS_Point s1, TGIS_Point s2, TGIS_Point p)
{
  const double dx = s2.X - s1.X;
  const double dy = s2.Y - s1.Y;
  // t is the place of the projection along the segment, 0 at s1 and 1 at s2. For (0,0) to (10,0),
  // point (4,3) gives 40 / 100 = 0.4 and so (4,0); point (13,4) gives 1.3, clamped to 1, and so
  // the end (10,0). The divisor is the squared length, so the two ends must differ.
  const double t = std::clamp(((p.X - s1.X) * dx + (p.Y - s1.Y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return {s1.X + dx * t, s1.Y + dy * t};
}

// Continuing that example, (4,3) lies 3 from its nearest point and (13,4) lies 5 from the clamped
// end.
double ReferenceDistance(TGIS_Point s1, TGIS_Point s2, TGIS_Point p)
{
  const TGIS_Point n = ReferenceNearest(s1, s2, p);
  return std::hypot(p.X - n.X, p.Y - n.Y);
}

void PointsExtents_PointToSegmentDistance(benchmark::State &state)
{
  // The segments form one chain of 4096 pieces, and probe i is measured only against piece i, so
  // the work grows linearly with the count.
  const std::vector<TGIS_Point> vertices = RandomPoints(ItemCount + 1, 5);
  const std::vector<TGIS_Point> probes = RandomPoints(ItemCount, 6);
  AgainstReference(
      state, ItemCount,
      [&] {
        double sum = 0;
        for (std::size_t i = 0; i < ItemCount; ++i)
          sum += GisPointToSegmentDistance(vertices[i], vertices[i + 1], probes[i]);
        return sum;
      },
      [&] {
        double sum = 0;
        for (std::size_t i = 0; i < ItemCount; ++i)
          sum += ReferenceDistance(vertices[i], vertices[i + 1], probes[i]);
        return sum;
      });
}

void PointsExtents_SegmentsDistance(benchmark::State &state)
{
  // Segment i of one chain is paired with segment i of the other, not with all of them.
  const std::vector<TGIS_Point> a = RandomPoints(ItemCount + 1, 7);
  const std::vector<TGIS_Point> b = RandomPoints(ItemCount + 1, 8);
  AgainstReference(
      state, ItemCount,
      [&] {
        double sum = 0;
        for (std::size_t i = 0; i < ItemCount; ++i)
          sum += GisSegmentsDistance(a[i], a[i + 1], b[i], b[i + 1]);
        return sum;
      },
      [&] {
        double sum = 0;
        // When two segments do not cross, their shortest gap touches an end point of at least one
        // of them, so the reference measures each of the four ends against the other segment and
        // keeps the smallest.
        for (std::size_t i = 0; i < ItemCount; ++i)
          sum += std::min({ReferenceDistance(a[i], a[i + 1], b[i]), ReferenceDistance(a[i], a[i + 1], b[i + 1]),
                           ReferenceDistance(b[i], b[i + 1], a[i]), ReferenceDistance(b[i], b[i + 1], a[i + 1])});
        return sum;
      });
}

void PointsExtents_NearestPointOnSegment(benchmark::State &state)
{
  const std::vector<TGIS_Point> vertices = RandomPoints(ItemCount + 1, 9);
  const std::vector<TGIS_Point> probes = RandomPoints(ItemCount, 10);
  AgainstReference(
      state, ItemCount,
      [&] {
        double sum = 0;
        for (std::size_t i = 0; i < ItemCount; ++i) {
          const TGIS_Point n = GisNearestPointOnSegment(vertices[i], vertices[i + 1], probes[i]);
          // Adding both coordinates makes the whole point count towards the result. The reference
          // sums the same way, so the two sides differ only in how the point is found.
          sum += n.X + n.Y;
        }
        return sum;
      },
      [&] {
        double sum = 0;
        for (std::size_t i = 0; i < ItemCount; ++i) {
          const TGIS_Point n = ReferenceNearest(vertices[i], vertices[i + 1], probes[i]);
          sum += n.X + n.Y;
        }
        return sum;
      });
}

} // namespace

// With manual time, Google Benchmark reports the time handed to it for an iteration instead of its
// own clock's, which would also include the reference run in the same iteration.
BENCHMARK(PointsExtents_UnionFold)->UseManualTime();
BENCHMARK(PointsExtents_Overlap)->UseManualTime();
BENCHMARK(PointsExtents_Intersection)->UseManualTime();
BENCHMARK(PointsExtents_PointsDistance)->UseManualTime();
BENCHMARK(PointsExtents_PointToSegmentDistance)->UseManualTime();
BENCHMARK(PointsExtents_SegmentsDistance)->UseManualTime();
BENCHMARK(PointsExtents_NearestPointOnSegment)->UseManualTime();
