/*
 * Recovers which rings of a polygon shape are holes of which and measures ring orientation.
 * GisGroupRings walks the parts once and asks GisRingInsideRing about each later ring, always
 * against the outer ring of the group opened last, so the result depends on stored order. The
 * orientation functions are separate from this and sum cross products over stored vertices,
 * shifted to an origin near the data to keep the products small.
 */
#include "gis/vector/GisRingGrouping.h"

#include "gis/vector/GisShape.h"

bool GisRingInsideRing(const TGIS_Shape &shape, std::int32_t outer, std::int32_t ring)
{
  if (shape.GetPartSize(ring) < 1)
    return false;
  const TGIS_Point first = shape.GetPoint(ring, 0);
  const double x = first.X;
  const double y = first.Y;
  const TGIS_Extent extent = shape.Extent();
  // When the whole extent is one point no edge can be crossed, so equality decides here, before
  // the outer ring is read.
  if (extent.XMin == extent.XMax && extent.YMin == extent.YMax)
    return x == extent.XMin && y == extent.YMin;

  const std::int32_t count = shape.GetPartSize(outer);
  if (count < 1)
    return false;
  bool inside = false;
  TGIS_Point previous = shape.GetPoint(outer, count - 1);
  for (std::int32_t i = 0; i < count; ++i) {
    const TGIS_Point current = shape.GetPoint(outer, i);
    // Each edge includes its lower end and excludes its upper one, so a vertex level with the
    // point counts once: at y = 5, of edges 0..5 and 5..10 only the second passes. Horizontal
    // edges fail both tests, which also keeps the division below from a zero divisor.
    if ((current.Y <= y && y < previous.Y) || (previous.Y <= y && y < current.Y)) {
      const double crossing = current.X + (previous.X - current.X) * (y - current.Y) / (previous.Y - current.Y);
      if (crossing > x)
        inside = !inside;
    }
    previous = current;
  }
  return inside;
}

std::vector<TGIS_RingGroup> GisGroupRings(const TGIS_Shape &shape)
{
  std::vector<TGIS_RingGroup> groups;
  const std::int32_t parts = shape.GetNumParts();
  if (parts == 0)
    return groups;
  groups.push_back(TGIS_RingGroup{0, 0});
  for (std::int32_t part = 1; part < parts; ++part) {
    // Fetched anew each round, because push_back may move the groups and leave the reference
    // dangling.
    TGIS_RingGroup &current = groups.back();
    if (GisRingInsideRing(shape, current.FirstRing, part))
      ++current.HoleCount;
    else
      groups.push_back(TGIS_RingGroup{part, 0});
  }
  return groups;
}

namespace {

template <class Point>
double ringSignedSum(std::span<const Point> ring, double originX, double originY)
{
  double sum = 0;
  // Written as i + 1 < size so that an empty span does not wrap the unsigned size.
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    const double x0 = ring[i].X - originX;
    const double y0 = ring[i].Y - originY;
    const double x1 = ring[i + 1].X - originX;
    const double y1 = ring[i + 1].Y - originY;
    sum += x0 * y1 - x1 * y0;
  }
  return sum;
}

} // namespace

double GisRingSignedSum(std::span<const TGIS_Point3D> ring, double originX, double originY)
{
  return ringSignedSum(ring, originX, originY);
}

double GisRingSignedSum(std::span<const TGIS_Point> ring, double originX, double originY)
{
  return ringSignedSum(ring, originX, originY);
}

bool GisRingIsClockwise(const TGIS_Shape &shape, std::int32_t ring)
{
  const TGIS_Extent origin = shape.ProjectedExtent();
  const std::int32_t count = shape.GetPartSize(ring);
  if (count < 2)
    return false;
  double sum = 0;
  TGIS_Point previous = shape.GetPoint(ring, 0);
  for (std::int32_t i = 1; i < count; ++i) {
    const TGIS_Point current = shape.GetPoint(ring, i);
    sum += (previous.X - origin.XMin) * (current.Y - origin.YMin) - (current.X - origin.XMin) * (previous.Y - origin.YMin);
    previous = current;
  }
  // With Y upwards, the ring (0,0) (0,1) (1,1) (1,0) (0,0) sums to -2 and is clockwise.
  return sum < 0;
}
