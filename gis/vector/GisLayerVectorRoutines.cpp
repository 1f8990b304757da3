/*
 * Answers planar questions with plain double arithmetic and no tolerance. The whole-polygon test
 * is the part test with part -1, and both segment tests share one solver, so touching end points
 * count as meeting in each.
 */
#include "gis/vector/GisLayerVectorRoutines.h"

#include "gis/vector/GisShape.h"

bool GisPointInExtent(const TGIS_Point &ptg, const TGIS_Extent &extent)
{
  return ptg.X >= extent.XMin && ptg.X <= extent.XMax && ptg.Y >= extent.YMin && ptg.Y <= extent.YMax;
}

bool GisPointInPolygon(const TGIS_Point &ptg, const TGIS_Shape *shape)
{
  return GisPointInPolygonPart(ptg, shape, -1);
}

bool GisPointInPolygonPart(const TGIS_Point &ptg, const TGIS_Shape *shape, std::int32_t part)
{
  if (!shape || shape->ShapeType() != gisShapeTypePolygon || shape->IsEmpty())
    return false;
  const std::int32_t parts = shape->GetNumParts();
  if (part >= parts)
    return false;
  const TGIS_Extent box = shape->Extent();
  // A polygon shrunk to a point has no edge that a ray could cross, so it is compared directly.
  if (box.XMin == box.XMax && box.YMin == box.YMax)
    return ptg.X == box.XMin && ptg.Y == box.YMin;

  const std::int32_t first = part < 0 ? 0 : part;
  const std::int32_t last = part < 0 ? parts - 1 : part;
  bool inside = false;
  for (std::int32_t p = first; p <= last; ++p) {
    const std::int32_t size = shape->GetPartSize(p);
    if (size == 0)
      continue;
    // Parity is kept per part and then combined: a point in a hole is inside both the outer ring
    // and the hole, flips twice and ends outside.
    bool odd = false;
    // Starting from the last point includes the closing edge; if the ring repeats its first point,
    // that edge has no height and is ignored.
    TGIS_Point previous = shape->GetPoint(p, size - 1);
    for (std::int32_t i = 0; i < size; ++i) {
      const TGIS_Point current = shape->GetPoint(p, i);
      // Half-open in Y, so a vertex shared by two edges is not counted twice on a passing ray.
      // Horizontal edges never qualify, which keeps the division below from meeting zero.
      const bool straddles = (current.Y <= ptg.Y && ptg.Y < previous.Y) || (previous.Y <= ptg.Y && ptg.Y < current.Y);
      if (straddles) {
        const double crossX = current.X + (previous.X - current.X) * (ptg.Y - current.Y) / (previous.Y - current.Y);
        if (crossX > ptg.X)
          odd = !odd;
      }
      previous = current;
    }
    if (odd)
      inside = !inside;
  }
  return inside;
}

namespace {

// The parameters of the meeting point along each segment; false for parallel segments.
bool meetingParameters(const TGIS_Point &a1, const TGIS_Point &a2, const TGIS_Point &b1, const TGIS_Point &b2,
                       double &ta, double &tb)
{
  const double dax = a2.X - a1.X;
  const double day = a2.Y - a1.Y;
  const double dbx = b2.X - b1.X;
  const double dby = b2.Y - b1.Y;
  const double denominator = dax * dby - day * dbx;
  if (denominator == 0)
    return false;
  const double ex = b1.X - a1.X;
  const double ey = b1.Y - a1.Y;
  // For (0,0)-(4,4) and (0,4)-(4,0) the denominator is -32 and both parameters are 0.5, the middle
  // of each segment.
  ta = (ex * dby - ey * dbx) / denominator;
  tb = (ex * day - ey * dax) / denominator;
  return true;
}

} // namespace

bool GisSegmentsCross(const TGIS_Point &a1, const TGIS_Point &a2, const TGIS_Point &b1, const TGIS_Point &b2)
{
  double ta = 0;
  double tb = 0;
  return meetingParameters(a1, a2, b1, b2, ta, tb) && ta >= 0 && ta <= 1 && tb >= 0 && tb <= 1;
}

bool GisSegmentsIntersection(const TGIS_Point &a1, const TGIS_Point &a2, const TGIS_Point &b1, const TGIS_Point &b2,
                             TGIS_Point &crossing)
{
  double ta = 0;
  double tb = 0;
  // The crossing argument is left untouched when the segments do not meet.
  if (!meetingParameters(a1, a2, b1, b2, ta, tb) || ta < 0 || ta > 1 || tb < 0 || tb > 1)
    return false;
  crossing = TGIS_Point{a1.X + ta * (a2.X - a1.X), a1.Y + ta * (a2.Y - a1.Y)};
  return true;
}
