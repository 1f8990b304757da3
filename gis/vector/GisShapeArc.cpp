/*
 * Builds, edits, clips, measures and hit-tests a line made of one or more parts. The constructors
 * that do the work hand over to Recreate, and the four add-point methods end in addPointRule,
 * which turns incoming coordinates into stored ones. Clipping in 2D and 3D shares one template.
 * The lock mode is the state to watch: it decides whether points are unprojected on the way in,
 * and Centroid raises it to measure in stored coordinates. Lengths, distances and area tests lean
 * on shared chain helpers, while the answers for empty, layerless or out-of-range input are mostly
 * decided here.
 */
#include "gis/vector/GisShapeArc.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisShapeVar.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisLayerVectorRoutines.h"
#include "gis/vector/GisSegmentClipper.h"
#include "gis/vector/GisShapeChains.h"
#include "gis/vector/GisTopology.h"

#include <cmath>
#include <vector>

TGIS_ShapeArc::TGIS_ShapeArc() : TGIS_ShapeArc(gisDimensionXY) {}

TGIS_ShapeArc::TGIS_ShapeArc(TGIS_DimensionType dim) : TGIS_Shape(gisShapeTypeArc, dim)
{
  Recreate(nullptr, TGIS_GeometryBlock{}, false, -1, nullptr, dim);
}

// The new arc takes its dimension from the source; without a source it is plain XY.
TGIS_ShapeArc::TGIS_ShapeArc(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                             TGIS_LayerVector *layer)
  : TGIS_ShapeArc(source, block, mapped, uid, layer, source ? source->Dimension() : gisDimensionXY)
{
}

TGIS_ShapeArc::TGIS_ShapeArc(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                             TGIS_LayerVector *layer, TGIS_DimensionType dim)
  : TGIS_Shape(gisShapeTypeArc, dim)
{
  Recreate(source, block, mapped, uid, layer, dim);
}

namespace {

template <bool With3D>
using ChainPoint = std::conditional_t<With3D, TGIS_Point3D, TGIS_Point>;

// The branch has to be resolved at compile time, because the two calls return different types.
template <bool With3D>
ChainPoint<With3D> readPoint(const TGIS_Shape &shape, std::int32_t part, std::int32_t pos)
{
  if constexpr (With3D)
    return shape.GetPoint3D(part, pos);
  else
    return shape.GetPoint(part, pos);
}

template <bool With3D>
void addPoint(TGIS_Shape &shape, const ChainPoint<With3D> &ptg)
{
  if constexpr (With3D)
    shape.AddPoint3D(ptg);
  else
    shape.AddPoint(ptg);
}

// Whether a clipped pair runs along an edge of the rectangle: its midpoint lies on one.
template <class Point, class Extent>
bool runsAlongEdge(const Point &a, const Point &b, const Extent &extent)
{
  // The midpoint stands for the whole pair. With an extent of 0 to 10, (10,2)-(10,6) has mx = 10
  // and counts as an edge run, while (4,2)-(10,6) has mx = 7 and my = 4 and does not. The
  // tolerance amounts to plain equality except for values next to zero.
  const double mx = (a.X + b.X) / 2;
  const double my = (a.Y + b.Y) / 2;
  return std::fabs(mx - extent.XMin) <= 1e-30 || std::fabs(mx - extent.XMax) <= 1e-30 ||
         std::fabs(my - extent.YMin) <= 1e-30 || std::fabs(my - extent.YMax) <= 1e-30;
}

} // namespace

// Copies the line whole when it lies inside the box; otherwise clips it part by part and splits
// the result where it follows the box's edge. The caller owns the result and must expect null when
// clipping leaves no points.
template <bool With3D, class ClipBox>
std::unique_ptr<TGIS_Shape> TGIS_ShapeArc::clipped(const ClipBox &extent, bool internal) const
{
  using Point = ChainPoint<With3D>;
  auto copy = std::make_unique<TGIS_ShapeArc>(nullptr, TGIS_GeometryBlock{}, false, FUid, FLayer,
                                              With3D ? FDimension : gisDimensionXY);
  PrepareClipCopy(*copy, internal);
  const std::int32_t parts = FIsEmpty ? 0 : GetNumParts();
  // The shortcut for a line wholly inside is decided on X and Y alone, in the 3D form too.
  const TGIS_Extent box{extent.XMin, extent.YMin, extent.XMax, extent.YMax};
  if (IsInsideExtent(box, gisInsideTypeFull)) {
    for (std::int32_t part = 0; part < parts; ++part) {
      copy->AddPart();
      const std::int32_t size = GetPartSize(part);
      for (std::int32_t pos = 0; pos < size; ++pos)
        addPoint<With3D>(*copy, readPoint<With3D>(*this, part, pos));
    }
    copy->Unlock();
    return copy;
  }

  std::vector<Point> clippedPoints;
  for (std::int32_t part = 0; part < parts; ++part) {
    const std::int32_t size = GetPartSize(part);
    clippedPoints.clear();
    clippedPoints.reserve(2 * std::size_t(size) + 2);
    bool started = false;
    Point p0{};
    for (std::int32_t pos = 0; pos < size; ++pos) {
      const Point p1 = readPoint<With3D>(*this, part, pos);
      // p0 keeps the last usable vertex, so the segment after a skipped one joins its two usable
      // neighbours directly.
      if (GisIsUnconverted(p1.X, p1.Y))
        continue;
      // The first usable vertex has no predecessor and goes in as a segment of zero length, from
      // itself to itself.
      GisSegmentClipper::ClipSegment(started ? p0 : p1, p1, extent, clippedPoints);
      p0 = p1;
      started = true;
    }
    bool open = false;
    for (std::size_t i = 1; i < clippedPoints.size(); ++i) {
      const Point &a = clippedPoints[i - 1];
      const Point &b = clippedPoints[i];
      // A pair along the edge closes the current part, and the next inner pair opens another. If
      // the clipped chain holds (10,2) followed by (10,6) in a box of 0 to 10, the line has two
      // parts there instead of one joined along x = 10.
      if (runsAlongEdge(a, b, extent)) {
        open = false;
        continue;
      }
      if (!open) {
        copy->AddPart();
        // Adding a to the new part stores it twice, and adding b drops the copy, so the piece
        // starts with a and b once each.
        addPoint<With3D>(*copy, a);
        open = true;
      }
      addPoint<With3D>(*copy, b);
    }
  }
  if (copy->GetNumPoints() == 0)
    return nullptr;
  copy->Unlock();
  return copy;
}

std::unique_ptr<TGIS_Shape> TGIS_ShapeArc::ClipToExtent(const TGIS_Extent &extent, bool internal) const
{
  return clipped<false>(extent, internal);
}

std::unique_ptr<TGIS_Shape> TGIS_ShapeArc::ClipToExtent3D(const TGIS_Extent3D &extent, bool internal) const
{
  return clipped<true>(extent, internal);
}

std::unique_ptr<TGIS_Shape> TGIS_ShapeArc::CreateCopy()
{
  auto copy = std::make_unique<TGIS_ShapeArc>(this, TGIS_GeometryBlock{}, false, FUid, nullptr, FDimension);
  copy->Unmap();
  return copy;
}

// Stores one point at the end of the last part, creating a part if there is none. With3D follows
// the shape's own dimension, not the method the caller used.
template <bool With3D>
void TGIS_ShapeArc::addPointRule(const TGIS_Point3D &ptg, bool unconditional)
{
  Unmap();
  FIsFixed = false;
  TGIS_Point3D stored = ptg;
  // Below the projection lock level the caller's point is in the layer's projected coordinates and
  // has to be turned back into stored ones; from that level up it is taken as stored already.
  if (lockMode < gisLockProjection && FLayer) {
    if constexpr (With3D) {
      FLayer->Unproject3D_Ref(stored);
    } else {
      TGIS_Point flat = GisPoint3DTo2D(stored);
      FLayer->Unproject_Ref(flat);
      stored = GisPointTo3D(flat);
    }
  }
  try {
    if (GetNumParts() == 0)
      AddPart();
    const std::int32_t part = GetNumParts() - 1;
    const std::int32_t size = GetPartSize(part);
    const auto append = [&] {
      if constexpr (With3D)
        PutPoint3D(part, -1, stored);
      else
        PutPoint(part, -1, GisPoint3DTo2D(stored));
    };
    // Under a lock the unconditional form stores the point as given: the readers fill locked
    // shapes vertex by vertex, repeats included, and Unlock pads a part left with one point. The
    // doubling and dropping below serve the editor, whose line always shows a segment.
    const bool asGiven = unconditional && lockMode != gisLockNone;
    // Adding A, B and C to an empty part shows the rule: A is appended here and again below,
    // giving A,A; B finds two equal points, removes the second and gives A,B; C finds two
    // different points and gives A,B,C.
    if (!asGiven && size == 0) {
      append();
    } else if (!asGiven && size == 2) {
      // Raising the lock makes GetPoint give the stored coordinates, so the comparison does not
      // depend on a projection.
      TGIS_ShapeLockLevel storedCoordinates(*this, gisLockProjection);
      if (GisIsSamePoint(GetPoint(part, 0), GetPoint(part, 1)))
        DeletePoint(part, 1);
    }
    append();
  } catch (...) {
    // An earlier step may already have changed the points when a later one throws, so the shape is
    // marked as modified on this way out too.
    SetModified(true);
    throw;
  }
  SetModified(true);
}

// The shape's dimension picks the form: a 3D shape given a flat point stores zeros for the other
// coordinates, and a 2D shape given a 3D point keeps only X and Y.
void TGIS_ShapeArc::addPointIn3DOr2D(const TGIS_Point3D &ptg, bool unconditional)
{
  if (FShape3D)
    addPointRule<true>(ptg, unconditional);
  else
    addPointRule<false>(ptg, unconditional);
}

void TGIS_ShapeArc::AddPoint(const TGIS_Point &ptg) { addPointIn3DOr2D(TGIS_Point3D{ptg.X, ptg.Y, 0, 0}, false); }
void TGIS_ShapeArc::AddPoint3D(const TGIS_Point3D &ptg) { addPointIn3DOr2D(ptg, false); }
void TGIS_ShapeArc::AddPointUnconditional(const TGIS_Point &ptg)
{
  addPointIn3DOr2D(TGIS_Point3D{ptg.X, ptg.Y, 0, 0}, true);
}
void TGIS_ShapeArc::AddPointUnconditional3D(const TGIS_Point3D &ptg) { addPointIn3DOr2D(ptg, true); }

// The precision argument is left unnamed because it has no influence on the result for a line.
double TGIS_ShapeArc::Distance2Part(const TGIS_Point &ptg, double, std::int32_t part, TGIS_Point &proj) const
{
  return GisChainDistance(*this, ptg, part, proj);
}

double TGIS_ShapeArc::Distance2PartCS(const TGIS_Point &ptg, double, std::int32_t part, TGIS_Point &proj) const
{
  return GisChainDistanceCS(*this, ptg, part, proj, false);
}

// Walks the parts as one line, with the gaps between them adding no length. On (0,0)-(4,0)-(4,6) a
// distance of 5 passes the first segment with 4 walked and reads the second at (5 - 4) / 6, giving
// (4,1). A distance of zero or less gives the first vertex, one beyond the end the last vertex,
// and a line without points gives (0,0).
TGIS_Point TGIS_ShapeArc::pointAlongLine(double distance) const
{
  const std::int32_t parts = GetNumParts();
  TGIS_Point last{0, 0};
  bool any = false;
  double walked = 0;
  for (std::int32_t part = 0; part < parts; ++part) {
    const std::int32_t size = GetPartSize(part);
    if (size == 0)
      continue;
    TGIS_Point previous = GetPoint(part, 0);
    if (!any && distance <= 0)
      return previous;
    any = true;
    for (std::int32_t i = 1; i < size; ++i) {
      const TGIS_Point current = GetPoint(part, i);
      const double step = GisPointsDistance(previous, current);
      // The test for a positive step keeps repeated vertices out of the division.
      if (step > 0 && walked + step >= distance)
        return GisPointLerp(previous, current, (distance - walked) / step);
      walked += step;
      previous = current;
    }
    last = previous;
  }
  return last;
}

TGIS_Point TGIS_ShapeArc::Centroid() const
{
  if (FIsEmpty)
    return TGIS_Point{0, 0};
  // The caller's lock mode is read before the block raises it, since it decides whether the result
  // is to be projected.
  const TGIS_Lock entry = lockMode;
  TGIS_Point middle{0, 0};
  {
    // The length and the walk must use the same coordinates, or half the length would not fall in
    // the middle of the line.
    TGIS_ShapeLockLevel storedCoordinates(*this, gisLockInternal);
    middle = pointAlongLine(Length() / 2);
  }
  if (entry < gisLockProjection && FLayer)
    FLayer->Project_Ref(middle);
  return middle;
}

double TGIS_ShapeArc::Area() const { return 0; }
double TGIS_ShapeArc::AreaCS() const { return TGIS_Shape::AreaCS(); }
double TGIS_ShapeArc::Length() const { return GisChainLength(*this, -1, true); }

// Without a layer the answer is -1, which cannot be mistaken for a real length.
double TGIS_ShapeArc::LengthCS() const
{
  return FLayer ? GisChainLengthCS(*this, -1, true) : -1;
}

double TGIS_ShapeArc::PartLength(std::int32_t part) const
{
  if (part < 0 || part >= GetNumParts())
    return 0;
  return GisChainLength(*this, part, true);
}

// Unlike PartLength, which answers 0 for a part number out of range, a negative one gives -1 here,
// as does a missing layer.
double TGIS_ShapeArc::PartLengthCS(std::int32_t part) const
{
  if (!FLayer || part < 0)
    return -1;
  return GisChainLengthCS(*this, part, false);
}

bool TGIS_ShapeArc::IsInsideCircle(const TGIS_Point &center, double radius, TGIS_InsideType itype) const
{
  if (FIsEmpty || !GisCircleBoxMeetsShape(*this, center, radius))
    return false;
  switch (itype) {
  case gisInsideTypeFull:
    // Testing the vertices is enough: a circle is convex, so a segment with both ends inside
    // cannot leave it.
    return GisEveryVertexWithin(*this, center, radius);
  case gisInsideTypeCentroid:
    return GisPointsDistance(center, Centroid()) <= radius;
  case gisInsideTypePartial:
    // The segment test catches a line that crosses the circle with its vertices outside, such as
    // (-5,0)-(5,0) against radius 1 at the origin.
    return GisAnyVertexWithin(*this, center, radius) || GisAnySegmentWithin(*this, center, radius);
  }
  return false;
}

bool TGIS_ShapeArc::IsInsidePolygon(const TGIS_Shape *shape, TGIS_InsideType itype) const
{
  return GisShapeInsidePolygon(*this, shape, itype);
}

namespace {

// Whether p lies on the segment a-b: its projection falls within the segment and its
// perpendicular offset is exactly zero.
bool liesOnSegment(const TGIS_Point &a, const TGIS_Point &b, const TGIS_Point &p)
{
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  const double lengthSq = dx * dx + dy * dy;
  // A part holding its single point twice has such a segment; dividing by its length would give no
  // usable number.
  if (lengthSq == 0)
    return GisIsSamePoint(a, p);
  // For a = (0,0), b = (4,0) and p = (1,0), r is 4 / 16 = 0.25 and s is 0, so p is on the segment;
  // p = (1,1) has the same r but s = -0.25.
  const double r = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / lengthSq;
  const double s = ((a.Y - p.Y) * dx - (a.X - p.X) * dy) / lengthSq;
  return r >= 0 && r <= 1 && s == 0;
}

} // namespace

bool TGIS_ShapeArc::IsCommonPoint(const TGIS_Shape *shape) const
{
  if (!shape || shape->IsEmpty() || FIsEmpty)
    return false;
  const std::int32_t parts = GetNumParts();
  // Runs a test over this line's segments and stops at the first hit; parts with fewer than two
  // points add none.
  const auto anySegment = [&](auto test) {
    for (std::int32_t part = 0; part < parts; ++part) {
      const std::int32_t size = GetPartSize(part);
      for (std::int32_t i = 1; i < size; ++i)
        if (test(GetPoint(part, i - 1), GetPoint(part, i)))
          return true;
    }
    return false;
  };
  switch (shape->ShapeType()) {
  case gisShapeTypePoint:
  case gisShapeTypeMultiPoint: {
    const std::int32_t others = shape->GetPartSize(0);
    for (std::int32_t j = 0; j < others; ++j) {
      const TGIS_Point ptg = shape->GetPoint(0, j);
      if (anySegment([&](const TGIS_Point &a, const TGIS_Point &b) { return liesOnSegment(a, b, ptg); }))
        return true;
    }
    return false;
  }
  case gisShapeTypeArc: {
    const std::int32_t others = shape->GetPartSize(0);
    for (std::int32_t j = 1; j < others; ++j) {
      const TGIS_Point c = shape->GetPoint(0, j - 1);
      const TGIS_Point d = shape->GetPoint(0, j);
      if (anySegment([&](const TGIS_Point &a, const TGIS_Point &b) { return GisSegmentsIntersect(a, b, c, d); }))
        return true;
    }
    return false;
  }
  case gisShapeTypePolygon:
    return IsInsidePolygon(shape, gisInsideTypePartial);
  default:
    return false;
  }
}

void TGIS_ShapeArc::ExportToVAR(QByteArray &bytes) const { GisArcToVAR(*this, bytes); }
