/*
 * Builds a reduced copy of a line or polygon, one part at a time. Each part's points are copied
 * into a working list and thinned by distance, then the two ends are marked and the spans between
 * marked points are split until nothing stands out. The marked points alone go into the result, in
 * their old order. Distances stay squared throughout, so they are compared with the squared
 * tolerance.
 */
#include "gis/vector/GisShapeOperations.h"

#include <vector>

// Fewer points for the same line: points nearer than the tolerance to the last kept one go first,
// then Douglas-Peucker keeps the points farther than the tolerance from the chord of their span.

namespace {

struct SimplifyPoint
{
  // A copy of the source point, so marking never touches the shape being simplified.
  TGIS_Point3D ptg;
  bool marked = false;
};

double squaredDistance(const TGIS_Point3D &a, const TGIS_Point3D &b, bool with3D)
{
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  const double dz = with3D ? b.Z - a.Z : 0;
  return dx * dx + dy * dy + dz * dz;
}

// Squared distance of p from the segment a-b, the foot clamped to the segment's ends.
double squaredSegmentDistance(const TGIS_Point3D &p, const TGIS_Point3D &a, const TGIS_Point3D &b, bool with3D)
{
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  const double dz = with3D ? b.Z - a.Z : 0;
  const double length = dx * dx + dy * dy + dz * dz;
  // Both ends coincide, as in a ring whose last point repeats its first: there is no direction to
  // project on and the division below would be by zero.
  if (length == 0)
    return squaredDistance(p, a, with3D);
  double t = ((p.X - a.X) * dx + (p.Y - a.Y) * dy + (with3D ? (p.Z - a.Z) * dz : 0)) / length;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const TGIS_Point3D foot{a.X + t * dx, a.Y + t * dy, a.Z + t * dz, 0};
  return squaredDistance(p, foot, with3D);
}

std::vector<SimplifyPoint> prefiltered(const TGIS_Shape &shape, std::int32_t part, double squaredTolerance,
                                       bool with3D)
{
  std::vector<SimplifyPoint> kept;
  const std::int32_t size = shape.GetPartSize(part);
  for (std::int32_t pos = 0; pos < size; ++pos) {
    const TGIS_Point3D ptg = shape.GetPoint3D(part, pos);
    // With tolerance 1 and X values 0, 0.5, 1, 1.5 this keeps 0 and 1, and the branch below adds
    // 1.5: the last point stays however near it is, so the part keeps its end.
    if (kept.empty() || squaredDistance(kept.back().ptg, ptg, with3D) >= squaredTolerance)
      kept.push_back({ptg, false});
    else if (pos == size - 1)
      kept.push_back({ptg, false});
  }
  return kept;
}

// An explicit stack replaces recursion, so long parts can't exhaust the call stack. The list must
// not be empty, or size() - 1 wraps around; one or two points have no interior and pass unchanged.
void markSpans(std::vector<SimplifyPoint> &points, double squaredTolerance, bool with3D)
{
  std::vector<std::pair<std::size_t, std::size_t>> spans{{0, points.size() - 1}};
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    // Below any real distance, so the first interior point is taken even when it lies on the
    // chord.
    double farthest = -1;
    std::size_t at = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      const double distance = squaredSegmentDistance(points[i].ptg, points[first].ptg, points[last].ptg, with3D);
      if (distance > farthest) {
        farthest = distance;
        at = i;
      }
    }
    if (at != first && farthest > squaredTolerance) {
      points[at].marked = true;
      // The marked point ends one span and starts the next; the order of the two pushes doesn't
      // affect what gets marked.
      spans.push_back({at, last});
      spans.push_back({first, at});
    }
  }
}

} // namespace

std::unique_ptr<TGIS_Shape> TGIS_Shape::Simplify(double _tolerance)
{
  if (FShapeType != gisShapeTypeArc && FShapeType != gisShapeTypePolygon)
    return nullptr;
  std::unique_ptr<TGIS_Shape> result = GisNewShapeOfKind(FShapeType, FDimension, FLayer);
  const bool with3D = FShape3D;
  const double squaredTolerance = _tolerance * _tolerance;
  TGIS_ShapeEditScope scope(*result, lockMode >= gisLockProjection ? gisLockProjection : gisLockExtent);
  const std::int32_t parts = FIsEmpty ? 0 : GetNumParts();
  for (std::int32_t part = 0; part < parts; ++part) {
    result->AddPart();
    std::vector<SimplifyPoint> points = prefiltered(*this, part, squaredTolerance, with3D);
    // The part was already added, so part numbers match the source; front() and back() below need
    // at least one point.
    if (points.empty())
      continue;
    points.front().marked = true;
    points.back().marked = true;
    markSpans(points, squaredTolerance, with3D);
    for (const SimplifyPoint &point : points)
      if (point.marked) {
        if (with3D)
          result->AddPoint3D(point.ptg);
        else
          result->AddPoint(TGIS_Point{point.ptg.X, point.ptg.Y});
      }
  }
  scope.Release();
  return result;
}

TGIS_ShapeResult TGIS_Shape::Simplify(double _tolerance, bool _returnnewobj)
{
  // An in-place call on another kind gives back this same object, before the null from the other
  // overload can reach the hand-over.
  if (!_returnnewobj && FShapeType != gisShapeTypeArc && FShapeType != gisShapeTypePolygon)
    return TGIS_ShapeResult(this, TGIS_ShapeHandOver{false});
  return GisShapeHandOverResult(*this, Simplify(_tolerance), _returnnewobj);
}
