/*
 * Computes new points from angles and appends them to the shape itself. Both methods work in
 * radians and add to the last part; the arc starts a part when there is none, while the bearing
 * method then returns false.
 */
#include "gis/vector/GisShapeOperations.h"

#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Points added by construction: along an elliptic arc, and at a bearing from the last point.

namespace {

constexpr double FullTurn = 2 * std::numbers::pi;

// The sweep from start to stop, its sign kept: a multiple of a full turn other than none is a
// whole turn.
double arcSweep(double start, double stop)
{
  // From 0 to 3 pi, fmod of 7 pi by 2 pi leaves pi; from 0 to -pi/2 the result stays -pi/2.
  const double d = stop - start;
  double sweep = d > 0 ? std::fmod(d + 2 * FullTurn, FullTurn) : std::fmod(d - 2 * FullTurn, FullTurn);
  if (sweep == 0 && stop != start)
    sweep = FullTurn;
  return sweep;
}

// Clockwise from +Y, in (-pi, pi].
double segmentBearing(const TGIS_Point &from, const TGIS_Point &to)
{
  const double dx = to.X - from.X;
  const double dy = to.Y - from.Y;
  // Two coincident points also land here and count as heading along +X, where atan2(0, 0) would
  // give 0.
  if (dy == 0)
    return dx >= 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  return std::atan2(dx, dy);
}

} // namespace

void TGIS_Shape::StrokeArc(const TGIS_Point3D &_center, double _radiusA, double _radiusB, double _start, double _stop,
                           double _rotation, std::int32_t _segments)
{
  // A scope is opened only when no lock is held; otherwise the caller's lock stays in charge.
  const bool ownLock = lockMode == gisLockNone;
  std::unique_ptr<TGIS_ShapeEditScope> scope;
  if (ownLock)
    scope = std::make_unique<TGIS_ShapeEditScope>(*this, gisLockExtent);
  if (FIsEmpty || GetNumParts() == 0)
    AddPart();
  const double sweep = arcSweep(_start, _stop);
  // _segments counts for a full turn: 36 over a quarter turn gives 9 steps and 10 points. Short
  // arcs still get 4 steps.
  const std::int64_t n = std::max<std::int64_t>(4, Round(std::fabs(sweep) / FullTurn * _segments));
  const double step = sweep / double(n);
  const double cosR = std::cos(-_rotation);
  const double sinR = std::sin(-_rotation);
  double angle = _start;
  for (std::int64_t k = 0; k <= n; ++k) {
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    // With no rotation, growing angles run clockwise when Y points up: at pi/2 the point lies
    // _radiusB below the centre.
    AddPoint3D(TGIS_Point3D{_center.X + _radiusA * cosA * cosR + _radiusB * sinA * sinR,
                            _center.Y + _radiusA * cosA * sinR - _radiusB * sinA * cosR, _center.Z, 0});
    angle += step;
  }
  if (scope)
    scope->Release();
}

bool TGIS_Shape::AddPointBearing(double _bearing, double _distance, bool _compass)
{
  if (FIsEmpty || GetNumParts() == 0)
    return false;
  const std::int32_t part = GetNumParts() - 1;
  const std::int32_t size = GetPartSize(part);
  const bool closedRing = FShapeType == gisShapeTypePolygon && size > 1 &&
                          GetPoint(part, 0).X == GetPoint(part, size - 1).X &&
                          GetPoint(part, 0).Y == GetPoint(part, size - 1).Y;
  // In a closed ring the last point repeats the first, so the new point is measured from the one
  // before it: index 2 of 4.
  const std::int32_t base = closedRing ? size - 2 : size - 1;
  double direction = _bearing;
  if (_compass) {
    if (size < 1)
      return false;
  } else {
    if (size < (closedRing ? 3 : 2))
      return false;
    // The bearing is relative to the last segment: after a segment along +X, bearing 0 goes
    // straight on. This reads base - 1, hence the size check above.
    direction += segmentBearing(GetPoint(part, base - 1), GetPoint(part, base));
  }
  const TGIS_Point from = GetPoint(part, base);
  AddPoint(TGIS_Point{from.X + _distance * std::sin(direction), from.Y + _distance * std::cos(direction)});
  return true;
}
