/*
 * Cuts the rings of a shape to a rectangle and gathers what is left in a copy supplied by the
 * caller. A shape wholly inside is copied point by point. Otherwise each ring is walked edge by
 * edge through the segment clipper into a scratch ring, which is closed and appended as one part.
 * The small helpers pick the 2D or 3D point calls at compile time, so one body serves both. A null
 * result means that no usable ring was left.
 */
#pragma once

#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisRawBytes.h"
#include "gis/vector/GisSegmentClipper.h"
#include "gis/vector/GisShapeChains.h"
#include "gis/vector/GisShapePolygon.h"

#include <type_traits>
#include <vector>

// The clipping of rings to a rectangle, shared by the kinds stored as polygon rings. Included by
// their sources only.

namespace GisPolygonRings {

template <bool With3D>
using RingPoint = std::conditional_t<With3D, TGIS_Point3D, TGIS_Point>;

template <bool With3D>
RingPoint<With3D> readPoint(const TGIS_Shape &shape, std::int32_t part, std::int32_t pos)
{
  if constexpr (With3D)
    return shape.GetPoint3D(part, pos);
  else
    return shape.GetPoint(part, pos);
}

template <bool With3D>
void addPoint(TGIS_Shape &shape, const RingPoint<With3D> &ptg, bool unconditional)
{
  if constexpr (With3D) {
    if (unconditional)
      shape.AddPointUnconditional3D(ptg);
    else
      shape.AddPoint3D(ptg);
  } else {
    if (unconditional)
      shape.AddPointUnconditional(ptg);
    else
      shape.AddPoint(ptg);
  }
}

} // namespace GisPolygonRings

template <bool With3D, class ClipBox, class OnPart>
std::unique_ptr<TGIS_Shape> TGIS_ShapePolygon::clipRingsInto(std::unique_ptr<TGIS_ShapePolygon> copy,
                                                             const ClipBox &extent, bool wholeParts,
                                                             OnPart &&onPart) const
{
  using namespace GisPolygonRings;
  using Point = RingPoint<With3D>;
  const std::int32_t parts = FIsEmpty ? 0 : GetNumParts();
  // A 3D box takes part in the inside test and in the final overlap check with its X and Y only.
  const TGIS_Extent box{extent.XMin, extent.YMin, extent.XMax, extent.YMax};
  if (IsInsideExtent(box, gisInsideTypeFull)) {
    for (std::int32_t part = 0; part < parts; ++part) {
      const std::int32_t size = GetPartSize(part);
      // A ring that leaves out its last point needs two of them, or the copy would get an empty
      // part; whole parts keep even a single point.
      if (size < (wholeParts ? 1 : 2))
        continue;
      copy->AddPart();
      onPart(part);
      // A closed ring leaves out its last point, which Unlock puts back.
      const std::int32_t count = wholeParts ? size : size - 1;
      for (std::int32_t pos = 0; pos < count; ++pos)
        addPoint<With3D>(*copy, readPoint<With3D>(*this, part, pos), wholeParts);
    }
    copy->Unlock();
    return copy;
  }

  // Stored coordinates are read straight from the point buffer when no conversion applies.
  const bool readStored = !With3D && !FShape3D && (lockMode >= gisLockProjection || !FLayer);
  std::vector<Point> ring;
  for (std::int32_t part = 0; part < parts; ++part) {
    const std::int32_t size = GetPartSize(part);
    if (size == 0)
      continue;
    // The part offset counts points, and a stored 2D point is two doubles with Y at byte 8, so
    // offset 5 starts at byte 80.
    const std::uint8_t *stored = readStored ? FPoints + 16 * std::size_t(GetPartOffset(part)) : nullptr;
    const auto pointAt = [&](std::int32_t pos) -> Point {
      if constexpr (!With3D) {
        if (stored)
          return Point{GisRawDouble(stored + 16 * std::size_t(pos)), GisRawDouble(stored + 16 * std::size_t(pos) + 8)};
      }
      return readPoint<With3D>(*this, part, pos);
    };
    const Point first = pointAt(0);
    if (GisIsUnconverted(first.X, first.Y))
      continue;
    ring.clear();
    ring.reserve(2 * std::size_t(size) + 2);
    GisSegmentClipper::ClipSegment(first, first, extent, ring);
    Point previous = first;
    for (std::int32_t pos = 1; pos < size; ++pos) {
      const Point current = pointAt(pos);
      // A vertex without a conversion is passed over, and the next good one is joined to the last
      // good one.
      if (GisIsUnconverted(current.X, current.Y))
        continue;
      GisSegmentClipper::ClipSegment(previous, current, extent, ring);
      previous = current;
    }
    // The clipper must see the closing edge too, when the last usable point is not the first one
    // again.
    if (previous.X != first.X || previous.Y != first.Y)
      GisSegmentClipper::ClipSegment(previous, first, extent, ring);
    if (ring.empty())
      continue;
    copy->AddPart();
    onPart(part);
    const Point &last = ring.back();
    // Clipping can leave the ring open at the box edge, and its points are added as they are, so
    // it is closed here.
    if (ring.size() > 1 && (last.X != ring.front().X || last.Y != ring.front().Y))
      ring.push_back(ring.front());
    if constexpr (With3D) {
      for (const Point &ptg : ring)
        addPoint<With3D>(*copy, ptg, true);
    } else {
      copy->AppendPointsLocked(ring.data(), ring.size());
    }
  }
  if (copy->GetNumPoints() == 0)
    return nullptr;
  copy->Unlock();
  const TGIS_Extent result = copy->Extent();
  // The comparisons are strict, so a result that merely touches the box is dropped: for a box from
  // 0 to 10 in X, a result with XMin 10 fails 10 < 10.
  if (!(result.XMax > box.XMin && result.XMin < box.XMax && result.YMax > box.YMin && result.YMin < box.YMax))
    return nullptr;
  if (With3D && copy->Area() == 0)
    return nullptr;
  return copy;
}
