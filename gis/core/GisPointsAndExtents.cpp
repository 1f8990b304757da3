/*
 * Combines 3D extents and measures points against segments, keeping no state between calls. Union
 * and intersection work axis by axis on X, Y and Z, and pass M through helpers in which NaN wins.
 * The functions taking 3D points drop Z and M and delegate to the inline 2D functions; the
 * segment-to-segment distance is the least of four such 2D results.
 */
#include "gis/core/GisPointsAndExtents.h"

#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

constexpr double Smaller(double a, double b) { return a < b ? a : b; }
constexpr double Larger(double a, double b) { return a > b ? a : b; }

// Where a field of either operand is NaN ("no measure"), the result keeps NaN rather than taking the
// other operand's value.
double SmallerKeepingNaN(double a, double b)
{
  // Comparisons with NaN are false, so without this test Smaller(NaN, 5) would give 5 but
  // Smaller(5, NaN) would give NaN.
  if (std::isnan(a) || std::isnan(b))
    return NaN;
  return Smaller(a, b);
}

double LargerKeepingNaN(double a, double b)
{
  if (std::isnan(a) || std::isnan(b))
    return NaN;
  return Larger(a, b);
}

// The cap the segment-to-segment distance starts from; a NaN distance never replaces it.
constexpr double SegmentsDistanceCap = 1.7e308;

} // namespace

TGIS_Extent3D GisExtent3DUnion(const TGIS_Extent3D &a, const TGIS_Extent3D &b)
{
  if (GisIsNoExtent3D(a))
    return b;
  if (GisIsNoExtent3D(b))
    return a;
  // The no-extent tests above ignore M, so an operand whose M range is NaN still reaches this
  // point.
  return {Smaller(a.XMin, b.XMin), Smaller(a.YMin, b.YMin), Smaller(a.ZMin, b.ZMin),
          SmallerKeepingNaN(a.MMin, b.MMin),
          Larger(a.XMax, b.XMax),  Larger(a.YMax, b.YMax),  Larger(a.ZMax, b.ZMax),
          LargerKeepingNaN(a.MMax, b.MMax)};
}

TGIS_Extent3D GisExtent3DIntersection(const TGIS_Extent3D &a, const TGIS_Extent3D &b)
{
  // This runs before the no-extent tests, so a no extent (1 to -1) survives only against a box
  // spanning -1 to 1 on each axis; against 0 to 10 the result is all zero.
  if (!GisExtents3DOverlap(a, b))
    return {0, 0, 0, 0, 0, 0, 0, 0};
  if (GisIsNoExtent3D(a))
    return b;
  if (GisIsNoExtent3D(b))
    return a;
  return {Larger(a.XMin, b.XMin),  Larger(a.YMin, b.YMin),  Larger(a.ZMin, b.ZMin),
          LargerKeepingNaN(a.MMin, b.MMin),
          Smaller(a.XMax, b.XMax), Smaller(a.YMax, b.YMax), Smaller(a.ZMax, b.ZMax),
          SmallerKeepingNaN(a.MMax, b.MMax)};
}

double GisPoint3DToSegmentDistanceWeighted(const TGIS_Point3D &s1, const TGIS_Point3D &s2,
                                           const TGIS_Point3D &p)
{
  return GisPointToSegmentDistanceWeighted(GisPoint3DTo2D(s1), GisPoint3DTo2D(s2), GisPoint3DTo2D(p));
}

double GisSegmentsDistance(TGIS_Point a1, TGIS_Point a2, TGIS_Point b1, TGIS_Point b2)
{
  const double distances[] = {
      GisPointToSegmentDistance(a1, a2, b1),
      GisPointToSegmentDistance(a1, a2, b2),
      GisPointToSegmentDistance(b1, b2, a1),
      GisPointToSegmentDistance(b1, b2, a2),
  };
  // When all four distances are NaN, this cap is what the caller gets.
  double result = SegmentsDistanceCap;
  for (double d : distances)
    if (d < result)
      result = d;
  return result;
}

TGIS_Point3D GisNearestPointOnSegment3D(const TGIS_Point3D &s1, const TGIS_Point3D &s2, const TGIS_Point3D &p)
{
  return GisPointTo3D(GisNearestPointOnSegment(GisPoint3DTo2D(s1), GisPoint3DTo2D(s2), GisPoint3DTo2D(p)));
}
