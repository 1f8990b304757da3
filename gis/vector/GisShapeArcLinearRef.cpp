#include "gis/vector/GisShapeArc.h"

#include "gis/core/GisPointsAndExtents.h"

#include <cmath>

// Linear referencing: where along the line a point lies, which point lies at a distance along
// it, and the stretch between two distances. Parts are walked in order as one line whose length
// carries on from part to part.

namespace {


// The parts a walk visits: every part for a negative number, else the one given (none when it
// does not exist).
struct PartRange
{
  std::int32_t first;
  std::int32_t end;
};

PartRange partsToWalk(const TGIS_Shape &shape, std::int32_t part)
{
  const std::int32_t parts = shape.IsEmpty() ? 0 : shape.GetNumParts();
  if (part < 0)
    return {0, parts};
  if (part >= parts)
    return {0, 0};
  return {part, part + 1};
}

// Where a point lies against one segment.
struct SegmentPlace
{
  double distance;  // from the point to the segment
  double along;     // from the segment's start to the point's nearest point on it
  std::int32_t location;
  std::int32_t side;
};

SegmentPlace placeOnSegment(const TGIS_Point &p, const TGIS_Point &a, const TGIS_Point &b)
{
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  if (dx == 0 && dy == 0) {
    const bool onIt = p.X == a.X && p.Y == a.Y;
    return {GisPointsDistance(p, a), 0, onIt ? 0 : 2, onIt ? 0 : 2};
  }
  const double lengthSquared = dx * dx + dy * dy;
  const double length = std::sqrt(lengthSquared);
  const double r = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / lengthSquared;
  const double s = ((a.Y - p.Y) * dx - (a.X - p.X) * dy) / lengthSquared;
  const double sideValue = dy * p.X - dx * p.Y + (b.X * a.Y - a.X * b.Y);
  const std::int32_t side = sideValue > 0 ? 1 : (sideValue < 0 ? -1 : 0);
  if (r < 0)
    return {GisPointsDistance(p, a), 0, -1, side};
  if (r > 1)
    return {GisPointsDistance(p, b), length, 1, side};
  return {std::fabs(s) * length, r * length, 0, side};
}

// The point moved sideways from a segment a-b by offset, to the right of a->b when positive.
TGIS_Point movedSideways(const TGIS_Point &ptg, const TGIS_Point &a, const TGIS_Point &b, double offset)
{
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  const double length = std::hypot(dx, dy);
  if (dy == 0 || length == 0)
    return TGIS_Point{ptg.X, dx >= 0 ? ptg.Y - offset : ptg.Y + offset};
  return TGIS_Point{ptg.X + dy / length * offset, ptg.Y - dx / length * offset};
}

} // namespace

double TGIS_ShapeArc::GetDistanceOnLine(const TGIS_Point &ptg, std::int32_t &side, std::int32_t &location,
                                        double &distance) const
{
  return GetDistanceOnLine(ptg, side, location, distance, -1);
}

double TGIS_ShapeArc::GetDistanceOnLine(const TGIS_Point &ptg, std::int32_t &side, std::int32_t &location,
                                        double &distance, std::int32_t part) const
{
  double answer = 0;
  distance = GIS_FAR_AWAY;
  side = 2;
  location = 2;
  double walked = 0;
  const PartRange range = partsToWalk(*this, part);
  for (std::int32_t p = range.first; p < range.end; ++p) {
    const std::int32_t size = GetPartSize(p);
    TGIS_Point a = size > 0 ? GetPoint(p, 0) : TGIS_Point{0, 0};
    for (std::int32_t i = 1; i < size; ++i) {
      const TGIS_Point b = GetPoint(p, i);
      const SegmentPlace place = placeOnSegment(ptg, a, b);
      if (place.distance < distance) {
        distance = place.distance;
        answer = walked + place.along;
        side = place.side;
        // Only the ends of a part say before or beyond; a middle segment's end is the next one's start.
        location = i == 1 || i == size - 1 ? place.location : 0;
      }
      walked += GisPointsDistance(a, b);
      a = b;
    }
  }
  return answer;
}

TGIS_Point TGIS_ShapeArc::GetPointOnLine(double distance, double offset) const
{
  return GetPointOnLine(-1, distance, offset);
}

TGIS_Point TGIS_ShapeArc::GetPointOnLine(std::int32_t part, double distance, double offset) const
{
  const PartRange range = partsToWalk(*this, part);
  bool haveSegment = false;
  bool found = false;
  TGIS_Point a{0, 0};
  TGIS_Point b{0, 0};
  double before = 0;  // the length walked before segment a-b
  double walked = 0;
  for (std::int32_t p = range.first; p < range.end && !found; ++p) {
    const std::int32_t size = GetPartSize(p);
    if (size > 0 && !haveSegment)
      a = b = GetPoint(p, 0);
    for (std::int32_t i = 1; i < size && !found; ++i) {
      a = GetPoint(p, i - 1);
      b = GetPoint(p, i);
      haveSegment = true;
      before = walked;
      walked += GisPointsDistance(a, b);
      found = walked >= distance;
    }
    found = found || distance < walked;
  }
  const double length = GisPointsDistance(a, b);
  // Found or not, the position is read along the last segment walked, which extends the line
  // beyond its end (and, for a negative distance, before its start).
  TGIS_Point answer = length > 0 ? GisPointLerp(a, b, (distance - before) / length) : a;
  if (offset != 0 && haveSegment)
    answer = movedSideways(answer, a, b, offset);
  return answer;
}

std::unique_ptr<TGIS_ShapeArc> TGIS_ShapeArc::GetSegment() const { return GetSegment(-1, 0, GIS_FAR_AWAY); }

std::unique_ptr<TGIS_ShapeArc> TGIS_ShapeArc::GetSegment(double from, double to) const
{
  return GetSegment(-1, from, to);
}

std::unique_ptr<TGIS_ShapeArc> TGIS_ShapeArc::GetSegment(std::int32_t part, double from, double to) const
{
  if (to < from)
    return nullptr;
  auto stretch = std::make_unique<TGIS_ShapeArc>(nullptr, TGIS_GeometryBlock{}, false, -1, nullptr, gisDimensionXY);
  stretch->Lock(gisLockExtent);
  const PartRange range = partsToWalk(*this, part);
  const auto pointAt = [](const TGIS_Point &a, const TGIS_Point &b, double length, double offsetAlong) {
    return length > 0 ? GisPointLerp(a, b, offsetAlong / length) : a;
  };
  bool collecting = false;
  bool done = false;
  double walked = 0;
  for (std::int32_t p = range.first; p < range.end && !done; ++p) {
    const std::int32_t size = GetPartSize(p);
    if (size == 0)
      continue;
    TGIS_Point a = GetPoint(p, 0);
    if (collecting) {
      stretch->AddPart();
      stretch->AddPoint(a);
    }
    for (std::int32_t i = 1; i < size && !done; ++i) {
      const TGIS_Point b = GetPoint(p, i);
      const double length = GisPointsDistance(a, b);
      if (!collecting && walked + length >= from) {
        stretch->AddPart();
        stretch->AddPoint(pointAt(a, b, length, from - walked));
        collecting = true;
      }
      if (collecting) {
        if (walked + length >= to) {
          stretch->AddPoint(pointAt(a, b, length, to - walked));
          done = true;
        } else {
          stretch->AddPoint(b);
        }
      }
      walked += length;
      a = b;
    }
  }
  stretch->Unlock();
  if (stretch->IsEmpty() || stretch->GetNumPoints() == 0)
    return nullptr;
  return stretch;
}
