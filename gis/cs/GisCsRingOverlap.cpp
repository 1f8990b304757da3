/*
 * Gathers the points by brute force in two passes that append to one list: first the vertices of
 * each ring tested against the other, then every pair of edges, filtered by their boxes before the
 * exact crossing is computed. The passes overlap, so a shared corner is reported several times.
 * All comparisons are exact, with no tolerance.
 */
#include "gis/cs/GisCsRingOverlap.h"

#include <algorithm>

namespace {

// Twice the signed area of the triangle o, a, b: 0 when the three points lie on one line.
double Cross(const TGIS_Point &_o, const TGIS_Point &_a, const TGIS_Point &_b)
{
  return (_a.X - _o.X) * (_b.Y - _o.Y) - (_a.Y - _o.Y) * (_b.X - _o.X);
}

// The box test cuts the endless line down to the segment. For a zero-length segment Cross is 0 for
// any point, and the box alone then lets through just that one point.
bool OnSegment(const TGIS_Point &_p, const TGIS_Point &_a, const TGIS_Point &_b)
{
  return Cross(_a, _b, _p) == 0 && std::min(_a.X, _b.X) <= _p.X && _p.X <= std::max(_a.X, _b.X) &&
         std::min(_a.Y, _b.Y) <= _p.Y && _p.Y <= std::max(_a.Y, _b.Y);
}

bool InsideOrOn(const TGIS_Point &_p, std::span<const TGIS_Point> _ring)
{
  bool inside = false;
  for (std::size_t i = 0, j = _ring.size() - 1; i < _ring.size(); j = i++) {
    const TGIS_Point &a = _ring[j];
    const TGIS_Point &b = _ring[i];
    // Tested first because the parity count below gives no dependable answer for a point on the
    // outline.
    if (OnSegment(_p, a, b))
      return true;
    // A vertex level with the point counts as not above it, so a ray through a vertex is not
    // counted twice: for Y 2, edge (3,0)-(5,2) is skipped and (5,2)-(3,4) counts. Horizontal edges
    // drop out too, which keeps the divisor below from being 0.
    if ((a.Y > _p.Y) != (b.Y > _p.Y)) {
      const double x = a.X + (_p.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
      if (_p.X < x)
        inside = !inside;
    }
  }
  return inside;
}

struct TSegment
{
  TGIS_Point A;
  TGIS_Point B;
  TGIS_Extent Box;
};

std::vector<TSegment> Segments(std::span<const TGIS_Point> _ring)
{
  std::vector<TSegment> segments;
  segments.reserve(_ring.size());
  for (std::size_t i = 0; i < _ring.size(); ++i) {
    const TGIS_Point &a = _ring[i];
    // The modulo adds the closing edge. A repeated first point makes a zero-length edge, which
    // Crossing rejects by its zero denominator.
    const TGIS_Point &b = _ring[(i + 1) % _ring.size()];
    segments.push_back({a, b, {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)}});
  }
  return segments;
}

bool BoxesMeet(const TGIS_Extent &_a, const TGIS_Extent &_b)
{
  // Equality counts as meeting, since a horizontal or vertical edge has a box without thickness
  // and edges may touch only at an end.
  return _a.XMin <= _b.XMax && _b.XMin <= _a.XMax && _a.YMin <= _b.YMax && _b.YMin <= _a.YMax;
}

// The point where two segments meet, their ends included; false for parallel segments, whose
// common stretch (if any) begins and ends at points that lie on the other ring's edges.
bool Crossing(const TSegment &_s, const TSegment &_t, TGIS_Point &_point)
{
  const double sx = _s.B.X - _s.A.X;
  const double sy = _s.B.Y - _s.A.Y;
  const double tx = _t.B.X - _t.A.X;
  const double ty = _t.B.Y - _t.A.Y;
  const double denominator = sx * ty - sy * tx;
  if (denominator == 0)
    return false;
  const double dx = _t.A.X - _s.A.X;
  const double dy = _t.A.Y - _s.A.Y;
  // Fractions of the way along each segment. For (0,0)-(4,4) and (0,4)-(4,0) the denominator is
  // -32 and both fractions are -16 / -32 = 0.5, which gives (2,2).
  const double alongS = (dx * ty - dy * tx) / denominator;
  const double alongT = (dx * sy - dy * sx) / denominator;
  if (!(alongS >= 0 && alongS <= 1 && alongT >= 0 && alongT <= 1))
    return false;
  _point = {_s.A.X + alongS * sx, _s.A.Y + alongS * sy};
  return true;
}

} // namespace

std::vector<TGIS_Point> GisCSRingOverlapPoints(std::span<const TGIS_Point> _ring1, std::span<const TGIS_Point> _ring2)
{
  std::vector<TGIS_Point> points;
  if (_ring1.size() < 3 || _ring2.size() < 3)
    return points;

  // When one ring lies wholly inside the other, this pass alone finds points. It also supplies the
  // ends of stretches where edges run along each other.
  for (const TGIS_Point &p : _ring1)
    if (InsideOrOn(p, _ring2))
      points.push_back(p);
  for (const TGIS_Point &p : _ring2)
    if (InsideOrOn(p, _ring1))
      points.push_back(p);

  const std::vector<TSegment> segments1 = Segments(_ring1);
  const std::vector<TSegment> segments2 = Segments(_ring2);
  TGIS_Point crossing;
  for (const TSegment &s : segments1)
    for (const TSegment &t : segments2)
      if (BoxesMeet(s.Box, t.Box) && Crossing(s, t, crossing))
        points.push_back(crossing);
  return points;
}
