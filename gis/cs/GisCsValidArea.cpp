#include "gis/cs/GisCsValidArea.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <numbers>

namespace {

constexpr double FirstStep = 0.17453292519943295;  // 10 degrees, also the first radius
constexpr double SmallestStep = 1e-7;
constexpr double LargestRadius = 2 * std::numbers::pi;
constexpr double RayAngle = 0.08726646259971647;  // 5 degrees
constexpr int RayCount = 72;

// A densified edge is cut into this many steps.
constexpr int EdgeSteps = 18;
// The inner rectangle leaves this part of the width and of the height free on each side.
constexpr double InnerMargin = 0.1;

// An extent this much narrower than the valid area counts as a line.
constexpr double RelativeTolerance = 1e-7;
// An edge this close to the origin (radians) runs through it.
constexpr double OriginTolerance = 1e-7;
// A ray's last sample this close to the valid extent's outline (radians) reached it: the search
// stops within two of its smallest steps of where the samples fail.
constexpr double ReachTolerance = 1e-6;
// A projected extent this narrow counts as a line.
constexpr double ProjectedTolerance = 1e-10;

bool PointInExtent(const TGIS_Point &_ptg, const TGIS_Extent &_extent)
{
  return _extent.XMin <= _ptg.X && _ptg.X <= _extent.XMax && _extent.YMin <= _ptg.Y && _ptg.Y <= _extent.YMax;
}

// Inline, so that an extent grown over a run stays in registers instead of each point's minimum
// waiting on the store of the one before.
inline void Grow(TGIS_Extent &_extent, const TGIS_Point &_ptg)
{
  _extent.XMin = std::min(_extent.XMin, _ptg.X);
  _extent.YMin = std::min(_extent.YMin, _ptg.Y);
  _extent.XMax = std::max(_extent.XMax, _ptg.X);
  _extent.YMax = std::max(_extent.YMax, _ptg.Y);
}

// |_size / _whole| < 1e-7 without dividing: also false for a NaN, true for an infinite whole.
bool Negligible(double _size, double _whole)
{
  return std::fabs(_size) < RelativeTolerance * std::fabs(_whole);
}

TGIS_Extent Inner(const TGIS_Extent &_extent)
{
  const double dx = (_extent.XMax - _extent.XMin) * InnerMargin;
  const double dy = (_extent.YMax - _extent.YMin) * InnerMargin;
  return {_extent.XMin + dx, _extent.YMin + dy, _extent.XMax - dx, _extent.YMax - dy};
}

std::array<TGIS_Point, 4> Corners(const TGIS_Extent &_extent)
{
  return {{{_extent.XMin, _extent.YMin},
           {_extent.XMin, _extent.YMax},
           {_extent.XMax, _extent.YMax},
           {_extent.XMax, _extent.YMin}}};
}

// The outline of an extent as a ring of 72 points: each corner followed by 17 points along the
// edge to the next corner, up the left edge first, then along the top, down the right edge and
// back along the bottom.
std::array<TGIS_Point, 4 * EdgeSteps> Densified(const TGIS_Extent &_extent)
{
  const std::array<TGIS_Point, 4> corners = Corners(_extent);
  std::array<TGIS_Point, 4 * EdgeSteps> ring;
  for (std::size_t c = 0; c < corners.size(); ++c) {
    const TGIS_Point &from = corners[c];
    const TGIS_Point &to = corners[(c + 1) % corners.size()];
    const double dx = (to.X - from.X) / EdgeSteps;
    const double dy = (to.Y - from.Y) / EdgeSteps;
    for (int i = 0; i < EdgeSteps; ++i)
      ring[c * EdgeSteps + i] = {from.X + i * dx, from.Y + i * dy};
  }
  return ring;
}

// The points of Densified row by row, each row sharing one Y: the bottom edge with its two corners,
// then each pair of left and right edge points (the right one takes the left one's Y, which it
// equals up to the rounding of the steps), then the top edge with its two corners. A conversion
// whose formulas split into a part of Y and a part of X works the first part out once per row.
std::vector<TGIS_Point> DensifiedByRows(const TGIS_Extent &_extent)
{
  const std::array<TGIS_Point, 4 * EdgeSteps> ring = Densified(_extent);
  const auto at = [&](int _side, int _step) -> const TGIS_Point & { return ring[_side * EdgeSteps + _step]; };
  enum { Left, Top, Right, Bottom };
  std::vector<TGIS_Point> rows;
  rows.reserve(ring.size());
  rows.push_back(at(Left, 0));
  for (int i = 0; i < EdgeSteps; ++i)
    rows.push_back(at(Bottom, i));
  for (int i = 1; i < EdgeSteps; ++i) {
    rows.push_back(at(Left, i));
    rows.push_back({at(Right, EdgeSteps - i).X, at(Left, i).Y});
  }
  for (int i = 0; i < EdgeSteps; ++i)
    rows.push_back(at(Top, i));
  rows.push_back(at(Right, 0));
  return rows;
}

// A closed ring as the engine's polygon; nil when it has fewer than three points.
TGIS_GeosGeometry RingPolygon(std::vector<TGIS_Point> _ring)
{
  if (_ring.size() < 3)
    return nullptr;
  _ring.push_back(_ring.front());
  GEOSContextHandle_t context = GisGeosContext();
  GEOSCoordSequence *sequence = GEOSCoordSeq_create_r(context, unsigned(_ring.size()), 2);
  if (!sequence)
    return nullptr;
  for (std::size_t i = 0; i < _ring.size(); ++i)
    GEOSCoordSeq_setXY_r(context, sequence, unsigned(i), _ring[i].X, _ring[i].Y);
  GEOSGeometry *shell = GEOSGeom_createLinearRing_r(context, sequence);
  if (!shell)
    return nullptr;
  GEOSGeometry *polygon = GEOSGeom_createPolygon_r(context, shell, nullptr, 0);
  if (!polygon)
    GEOSGeom_destroy_r(context, shell);
  return TGIS_GeosGeometry(polygon);
}

// Every vertex of every part of a geometry.
void AddVertices(const GEOSGeometry *_geometry, std::vector<TGIS_Point> &_points)
{
  GEOSContextHandle_t context = GisGeosContext();
  const int type = GEOSGeomTypeId_r(context, _geometry);
  if (type == GEOS_POLYGON) {
    AddVertices(GEOSGetExteriorRing_r(context, _geometry), _points);
    for (int i = 0; i < GEOSGetNumInteriorRings_r(context, _geometry); ++i)
      AddVertices(GEOSGetInteriorRingN_r(context, _geometry, i), _points);
    return;
  }
  if (type == GEOS_POINT || type == GEOS_LINESTRING || type == GEOS_LINEARRING) {
    const GEOSCoordSequence *sequence = GEOSGeom_getCoordSeq_r(context, _geometry);
    unsigned size = 0;
    if (!sequence || !GEOSCoordSeq_getSize_r(context, sequence, &size))
      return;
    for (unsigned i = 0; i < size; ++i) {
      TGIS_Point ptg{0, 0};
      GEOSCoordSeq_getXY_r(context, sequence, i, &ptg.X, &ptg.Y);
      _points.push_back(ptg);
    }
    return;
  }
  for (int i = 0; i < GEOSGetNumGeometries_r(context, _geometry); ++i)
    AddVertices(GEOSGetGeometryN_r(context, _geometry, i), _points);
}

// Steps out from the origin along the ray at _angle while _good holds: 10 degrees at a time, a
// failed sample taking the step back and halving it, down to 1e-7 radians, no radius reaching 2 pi.
// _good sees each sample in turn and keeps what it needs of the last good one.
template <class Good>
void SearchAlongRay(const TGIS_Point &_origin, double _angle, Good _good)
{
  const double dx = std::sin(_angle);
  const double dy = -std::cos(_angle);
  double radius = FirstStep;
  double step = FirstStep;
  while (radius < LargestRadius && step >= SmallestStep) {
    if (_good(TGIS_Point{_origin.X + dx * radius, _origin.Y + dy * radius})) {
      radius += step;
    } else {
      radius -= step;
      step /= 2;
      radius += step;
    }
  }
}

// The directions of the rays at 0, 5, ..., 355 degrees, as SearchAlongRay steps along them.
struct TRayDirection
{
  double X, Y;
};

const std::array<TRayDirection, RayCount> &RayDirections()
{
  static const std::array<TRayDirection, RayCount> directions = [] {
    std::array<TRayDirection, RayCount> table{};
    for (int i = 0; i < RayCount; ++i)
      table[i] = {std::sin(i * RayAngle), -std::cos(i * RayAngle)};
    return table;
  }();
  return directions;
}

// The last sample SearchAlongRay finds good along ray _ray when good means lying in the limit
// (borders included): the same steps, written without branches on the test, whose outcome no
// predictor guesses.
std::optional<TGIS_Point> LastInLimit(const TGIS_Point &_origin, int _ray, const TGIS_Extent &_limit)
{
  const TRayDirection &direction = RayDirections()[_ray];
  double radius = FirstStep;
  double step = FirstStep;
  bool found = false;
  TGIS_Point last{0, 0};
  while (radius < LargestRadius && step >= SmallestStep) {
    const double x = _origin.X + direction.X * radius;
    const double y = _origin.Y + direction.Y * radius;
    const bool good = (_limit.XMin <= x) & (x <= _limit.XMax) & (_limit.YMin <= y) & (y <= _limit.YMax);
    const double back = radius - step;
    const double half = step / 2;
    found |= good;
    last.X = good ? x : last.X;
    last.Y = good ? y : last.Y;
    radius = good ? radius + step : back + half;
    step = good ? step : half;
  }
  return found ? std::optional<TGIS_Point>(last) : std::nullopt;
}

// Whether the segment meets the closed extent (the segment clipped to it keeps something).
bool SegmentMeetsExtent(const TGIS_Point &_a, const TGIS_Point &_b, const TGIS_Extent &_extent)
{
  // Most segments of a boundary lie wholly to one side of an extent: no clipping for them.
  if ((_a.X < _extent.XMin && _b.X < _extent.XMin) || (_a.X > _extent.XMax && _b.X > _extent.XMax) ||
      (_a.Y < _extent.YMin && _b.Y < _extent.YMin) || (_a.Y > _extent.YMax && _b.Y > _extent.YMax))
    return false;
  double enter = 0, leave = 1;
  const double d[2] = {_b.X - _a.X, _b.Y - _a.Y};
  const double from[2] = {_a.X, _a.Y};
  const double low[2] = {_extent.XMin, _extent.YMin};
  const double high[2] = {_extent.XMax, _extent.YMax};
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0) {
      if (from[axis] < low[axis] || from[axis] > high[axis])
        return false;
      continue;
    }
    double t0 = (low[axis] - from[axis]) / d[axis];
    double t1 = (high[axis] - from[axis]) / d[axis];
    if (t0 > t1)
      std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (!(enter <= leave))
      return false;
  }
  return true;
}

// Whether the point lies inside the ring (crossings of a ray towards +X).
bool PointInRing(const TGIS_Point &_ptg, const std::vector<TGIS_Point> &_ring)
{
  bool inside = false;
  for (std::size_t i = 0, j = _ring.size() - 1; i < _ring.size(); j = i++) {
    const TGIS_Point &a = _ring[i], &b = _ring[j];
    if ((a.Y > _ptg.Y) != (b.Y > _ptg.Y) && _ptg.X < a.X + (_ptg.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y))
      inside = !inside;
  }
  return inside;
}

// The same four numbers (a NaN matches nothing).
bool SameExtent(const TGIS_Extent &_a, const TGIS_Extent &_b)
{
  return _a.XMin == _b.XMin && _a.YMin == _b.YMin && _a.XMax == _b.XMax && _a.YMax == _b.YMax;
}

std::optional<TGIS_Extent> Grown(const TGIS_Extent &_extent, bool _any)
{
  return _any ? std::optional<TGIS_Extent>(_extent) : std::nullopt;
}

} // namespace

TGIS_CSValidArea::TGIS_CSValidArea(TGIS_CSCoordinateSystem &_cs, const TGIS_Point &_origin_wgs,
                                   const TGIS_Extent &_extent_wgs)
    : FCS(_cs), FOriginWGS(_origin_wgs), FExtentWGS(_extent_wgs)
{
}

bool TGIS_CSValidArea::FromWGS(const TGIS_Point &_wgs, TGIS_Point &_projected)
{
  try {
    _projected = FCS.FromWGS(_wgs);
    return FCS.Error() <= 0;
  } catch (const std::exception &) {
    return false;
  }
}

bool TGIS_CSValidArea::ToWGS(const TGIS_Point &_projected, TGIS_Point &_wgs)
{
  try {
    _wgs = FCS.ToWGS(_projected);
    return FCS.Error() <= 0;
  } catch (const std::exception &) {
    return false;
  }
}

const TGIS_Point &TGIS_CSValidArea::OriginProjected()
{
  if (!FOriginProjected) {
    TGIS_Point projected{GIS_CS_GROWING_EXTENT.XMin, GIS_CS_GROWING_EXTENT.YMin};
    FromWGS(FOriginWGS, projected);
    FOriginProjected = projected;
  }
  return *FOriginProjected;
}

std::optional<TGIS_CSAreaSample> TGIS_CSValidArea::Ray(double _angle, const TGIS_Extent &_limit,
                                                      const TGIS_Extent *_projected_limit)
{
  std::optional<TGIS_CSAreaSample> last;
  SearchAlongRay(FOriginWGS, _angle, [&](const TGIS_Point &_wgs) {
    TGIS_CSAreaSample sample{_wgs, {}};
    TGIS_Point back;
    const bool good = PointInExtent(sample.WGS, _limit) && FromWGS(sample.WGS, sample.Projected) &&
                      ToWGS(sample.Projected, back) &&
                      (!_projected_limit || PointInExtent(sample.Projected, *_projected_limit));
    if (good)
      last = sample;
    return good;
  });
  return last;
}

std::optional<TGIS_Extent> TGIS_CSValidArea::RaysWithinConvertingLimit(const TGIS_Extent &_limit)
{
  std::vector<TGIS_Point> ends;
  std::vector<double> angles;
  ends.reserve(RayCount);
  angles.reserve(RayCount);
  for (int i = 0; i < RayCount; ++i)
    if (const std::optional<TGIS_Point> end = LastInLimit(FOriginWGS, i, _limit)) {
      ends.push_back(*end);
      angles.push_back(i * RayAngle);
    }
  if (const std::optional<TGIS_Extent> extent = ExtentOfExtremes(ends))
    return extent;
  std::vector<TGIS_CSRunPoint> run(ends.size());
  for (std::size_t i = 0; i < ends.size(); ++i)
    run[i].Point = ends[i];
  FCS.FromWGSRun(run);
  TGIS_Extent result = GIS_CS_GROWING_EXTENT;
  bool any = false;
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (run[i].Converted) {
      Grow(result, run[i].Point);
      any = true;
    } else if (const std::optional<TGIS_CSAreaSample> sample = Ray(angles[i], _limit, nullptr)) {
      // The rays were wrong about this part of the area: search it sample by sample.
      Grow(result, sample->Projected);
      any = true;
    }
  }
  return Grown(result, any);
}

std::optional<TGIS_Extent> TGIS_CSValidArea::ExtentOfExtremes(const std::vector<TGIS_Point> &_points)
{
  if (_points.size() <= 4 || !FCS.ConvertsAxesApart())
    return std::nullopt;
  std::size_t extremes[4] = {0, 0, 0, 0}; // least X, least Y, greatest X, greatest Y
  for (std::size_t i = 1; i < _points.size(); ++i) {
    const TGIS_Point &p = _points[i];
    if (p.X < _points[extremes[0]].X)
      extremes[0] = i;
    if (p.Y < _points[extremes[1]].Y)
      extremes[1] = i;
    if (p.X > _points[extremes[2]].X)
      extremes[2] = i;
    if (p.Y > _points[extremes[3]].Y)
      extremes[3] = i;
  }
  const TGIS_Extent span{_points[extremes[0]].X, _points[extremes[1]].Y, _points[extremes[2]].X,
                         _points[extremes[3]].Y};
  if (!PointInExtent({span.XMin, span.YMin}, FExtentWGS) || !PointInExtent({span.XMax, span.YMax}, FExtentWGS))
    return std::nullopt;
  std::array<TGIS_CSRunPoint, 4> run;
  for (std::size_t k = 0; k < run.size(); ++k)
    run[k].Point = _points[extremes[k]];
  FCS.FromWGSRun(run);
  // Another point that fails leaves the extent as it is; an extreme one does not.
  if (!std::all_of(run.begin(), run.end(), [](const TGIS_CSRunPoint &_point) { return _point.Converted; }))
    return std::nullopt;
  return TGIS_Extent{run[0].Point.X, run[1].Point.Y, run[2].Point.X, run[3].Point.Y};
}

const std::vector<TGIS_CSAreaSample> &TGIS_CSValidArea::Boundary()
{
  if (!FBoundary) {
    std::vector<TGIS_CSAreaSample> boundary;
    boundary.reserve(RayCount);
    for (int i = 0; i < RayCount; ++i)
      if (const std::optional<TGIS_CSAreaSample> sample = Ray(i * RayAngle, FExtentWGS, nullptr))
        boundary.push_back(*sample);
    FBoundary = std::move(boundary);
  }
  return *FBoundary;
}

const TGIS_Extent &TGIS_CSValidArea::ExtentProjected()
{
  if (!FExtentProjected)
    FExtentProjected = ExtentFromWGS(FExtentWGS).value_or(GIS_CS_GROWING_EXTENT);
  return *FExtentProjected;
}

const GEOSGeometry *TGIS_CSValidArea::BoundaryGeometry(bool _projected)
{
  std::optional<TGIS_GeosGeometry> &cached = FBoundaryGeometry[_projected ? 1 : 0];
  if (!cached) {
    std::vector<TGIS_Point> ring;
    for (const TGIS_CSAreaSample &sample : Boundary())
      ring.push_back(_projected ? sample.Projected : sample.WGS);
    TGIS_GeosGeometry geometry = RingPolygon(ring);
    GEOSContextHandle_t context = GisGeosContext();
    const bool simple = geometry && GEOSisValid_r(context, geometry.get()) == 1;
    if (geometry && !simple)
      geometry.reset(GEOSMakeValid_r(context, geometry.get()));
    cached = std::move(geometry);
    if (simple)
      FSimpleRing[_projected ? 1 : 0] = std::move(ring);
  }
  return cached->get();
}

bool TGIS_CSValidArea::BoundaryHoldsWholly(const TGIS_Extent &_extent, bool _projected)
{
  BoundaryGeometry(_projected);
  const std::vector<TGIS_Point> &ring = FSimpleRing[_projected ? 1 : 0];
  if (ring.size() < 3 || !(_extent.XMin <= _extent.XMax && _extent.YMin <= _extent.YMax))
    return false;
  // A simple ring that nowhere meets the extent has it wholly inside or wholly outside.
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    if (SegmentMeetsExtent(ring[j], ring[i], _extent))
      return false;
  return PointInRing({(_extent.XMin + _extent.XMax) / 2, (_extent.YMin + _extent.YMax) / 2}, ring);
}

bool TGIS_CSValidArea::ConvertsThroughout(const TGIS_Extent &_limit)
{
  if (!FRaysReachValidExtent) {
    const std::vector<TGIS_CSAreaSample> &boundary = Boundary();
    const TGIS_Extent &v = FExtentWGS;
    FRaysReachValidExtent =
        boundary.size() == std::size_t(RayCount) &&
        std::all_of(boundary.begin(), boundary.end(), [&](const TGIS_CSAreaSample &_sample) {
          const TGIS_Point &p = _sample.WGS;
          return std::min({p.X - v.XMin, v.XMax - p.X, p.Y - v.YMin, v.YMax - p.Y}) < ReachTolerance;
        });
  }
  if (*FRaysReachValidExtent)
    return PointInExtent({_limit.XMin, _limit.YMin}, FExtentWGS) && PointInExtent({_limit.XMax, _limit.YMax}, FExtentWGS);
  return BoundaryHoldsWholly(_limit, false);
}

std::vector<TGIS_Point> TGIS_CSValidArea::BoundaryOverlap(const TGIS_Extent &_extent, bool _projected)
{
  // An outline wholly inside is its own overlap.
  if (BoundaryHoldsWholly(_extent, _projected))
    return DensifiedByRows(_extent);
  std::vector<TGIS_Point> points;
  const GEOSGeometry *boundary = BoundaryGeometry(_projected);
  const std::array<TGIS_Point, 4 * EdgeSteps> ring = Densified(_extent);
  const TGIS_GeosGeometry outline = RingPolygon({ring.begin(), ring.end()});
  if (!boundary || !outline)
    return points;
  GEOSContextHandle_t context = GisGeosContext();
  auto &prepared = FBoundaryPrepared[_projected ? 1 : 0];
  if (!prepared)
    prepared = {GEOSPrepare_r(context, boundary), [](const GEOSPreparedGeometry *_prepared) {
                  GEOSPreparedGeom_destroy_r(GisGeosContext(), _prepared);
                }};
  // An outline wholly inside is its own overlap.
  if (prepared && GEOSPreparedContains_r(context, prepared.get(), outline.get()) == 1)
    return DensifiedByRows(_extent);
  // An engine failure (its message stays with the engine) is taken as no overlap.
  const TGIS_GeosGeometry overlap(GEOSIntersection_r(context, outline.get(), boundary));
  if (overlap)
    AddVertices(overlap.get(), points);
  return points;
}

std::optional<TGIS_Extent> TGIS_CSValidArea::ExtentOfRun(const std::vector<TGIS_Point> &_points, bool _to_wgs)
{
  if (!_to_wgs)
    if (const std::optional<TGIS_Extent> extent = ExtentOfExtremes(_points))
      return extent;
  std::vector<TGIS_CSRunPoint> run(_points.size());
  for (std::size_t i = 0; i < _points.size(); ++i)
    run[i].Point = _points[i];
  if (_to_wgs)
    FCS.ToWGSRun(run);
  else
    FCS.FromWGSRun(run);
  TGIS_Extent result = GIS_CS_GROWING_EXTENT;
  bool any = false;
  for (const TGIS_CSRunPoint &point : run)
    if (point.Converted) {
      Grow(result, point.Point);
      any = true;
    }
  return Grown(result, any);
}

TGIS_CSExtentMethod TGIS_CSValidArea::MethodFromWGS(const TGIS_Extent &_extent) const
{
  const TGIS_Extent &v = FExtentWGS;
  const TGIS_Point &o = FOriginWGS;
  if (Negligible(_extent.XMin - _extent.XMax, v.XMin - v.XMax) ||
      Negligible(_extent.YMin - _extent.YMax, v.YMin - v.YMax) || std::fabs(_extent.XMin - o.X) < OriginTolerance ||
      std::fabs(_extent.YMin - o.Y) < OriginTolerance || std::fabs(_extent.XMax - o.X) < OriginTolerance ||
      std::fabs(_extent.YMax - o.Y) < OriginTolerance)
    return gisCSExtentByCorners;
  return PointInExtent(o, Inner(_extent)) ? gisCSExtentByRays : gisCSExtentByBoundary;
}

TGIS_CSExtentMethod TGIS_CSValidArea::MethodToWGS(const TGIS_Extent &_extent)
{
  if (std::fabs(_extent.XMin - _extent.XMax) < ProjectedTolerance ||
      std::fabs(_extent.YMin - _extent.YMax) < ProjectedTolerance)
    return gisCSExtentByCorners;
  const TGIS_Extent &v = ExtentProjected();
  if (Negligible(_extent.XMin - _extent.XMax, v.XMin - v.XMax) ||
      Negligible(_extent.YMin - _extent.YMax, v.YMin - v.YMax))
    return gisCSExtentByCorners;
  return PointInExtent(OriginProjected(), Inner(_extent)) ? gisCSExtentByRays : gisCSExtentByBoundary;
}

std::optional<TGIS_Extent> TGIS_CSValidArea::ExtentFromWGS(const TGIS_Extent &_extent)
{
  TGIS_Extent result = GIS_CS_GROWING_EXTENT;
  bool any = false;
  TGIS_Point projected;
  switch (MethodFromWGS(_extent)) {
  case gisCSExtentByCorners:
    for (const TGIS_Point &corner : Corners(_extent))
      if (PointInExtent(corner, FExtentWGS) && FromWGS(corner, projected)) {
        Grow(result, projected);
        any = true;
      }
    break;
  case gisCSExtentByRays: {
    const TGIS_Extent limit = GisExtentIntersection(FExtentWGS, _extent);
    // Every extent around the origin reaching past the valid area (the whole world above all)
    // searches the same limit: its rays' extent is kept.
    if (!FLastRays || !SameExtent(FLastRays->Limit, limit))
      FLastRays = TRaysResult{limit, RaysFromWGS(limit)};
    return FLastRays->Result;
  }
  case gisCSExtentByBoundary:
    return ExtentOfRun(BoundaryOverlap(_extent, false), false);
  }
  return Grown(result, any);
}

std::optional<TGIS_Extent> TGIS_CSValidArea::RaysFromWGS(const TGIS_Extent &_limit)
{
  // Where every sample converts, the search needs only the limit; the samples found are the same.
  if (ConvertsThroughout(_limit))
    return RaysWithinConvertingLimit(_limit);
  TGIS_Extent result = GIS_CS_GROWING_EXTENT;
  bool any = false;
  for (int i = 0; i < RayCount; ++i)
    if (const std::optional<TGIS_CSAreaSample> sample = Ray(i * RayAngle, _limit, nullptr)) {
      Grow(result, sample->Projected);
      any = true;
    }
  return Grown(result, any);
}

std::optional<TGIS_Extent> TGIS_CSValidArea::ExtentToWGS(const TGIS_Extent &_extent)
{
  TGIS_Extent result = GIS_CS_GROWING_EXTENT;
  bool any = false;
  TGIS_Point wgs;
  switch (MethodToWGS(_extent)) {
  case gisCSExtentByCorners:
    for (const TGIS_Point &corner : Corners(_extent))
      if (ToWGS(corner, wgs) && PointInExtent(wgs, FExtentWGS)) {
        Grow(result, wgs);
        any = true;
      }
    break;
  case gisCSExtentByRays:
    for (int i = 0; i < RayCount; ++i)
      if (const std::optional<TGIS_CSAreaSample> sample = Ray(i * RayAngle, FExtentWGS, &_extent)) {
        Grow(result, sample->WGS);
        any = true;
      }
    break;
  case gisCSExtentByBoundary:
    return ExtentOfRun(BoundaryOverlap(_extent, true), true);
  }
  return Grown(result, any);
}
