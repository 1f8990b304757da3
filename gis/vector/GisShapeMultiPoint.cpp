/*
 * Implements a shape made of separate points that all live in part 0. Points enter through
 * AddPoint or AddPoint3D, which convert them to stored coordinates and append through the base
 * class; reading, distances and tests then loop over that one part and ignore the part number.
 * Clipping builds a new shape from the points that fall in the box, by way of PrepareClipCopy and
 * the same append methods. Empty shapes are answered early, with a fixed value, in the distance
 * and containment methods.
 */
#include "gis/vector/GisShapeMultiPoint.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisShapeVar.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisLayerVectorRoutines.h"
#include "gis/vector/GisTopology.h"

TGIS_ShapeMultiPoint::TGIS_ShapeMultiPoint() : TGIS_ShapeMultiPoint(gisDimensionXY) {}

TGIS_ShapeMultiPoint::TGIS_ShapeMultiPoint(TGIS_DimensionType dim) : TGIS_Shape(gisShapeTypeMultiPoint, dim)
{
  // Called from a constructor, so an override of Recreate in a class derived from this one would
  // not run here.
  Recreate(nullptr, TGIS_GeometryBlock{}, false, -1, nullptr, dim);
}

TGIS_ShapeMultiPoint::TGIS_ShapeMultiPoint(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped,
                                           std::int32_t uid, TGIS_LayerVector *layer)
  : TGIS_ShapeMultiPoint(source, block, mapped, uid, layer, source ? source->Dimension() : gisDimensionXY)
{
}

TGIS_ShapeMultiPoint::TGIS_ShapeMultiPoint(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped,
                                           std::int32_t uid, TGIS_LayerVector *layer, TGIS_DimensionType dim)
  : TGIS_Shape(gisShapeTypeMultiPoint, dim)
{
  Recreate(source, block, mapped, uid, layer, dim);
}

std::int32_t TGIS_ShapeMultiPoint::GetPartOffset(std::int32_t) const { return 0; }
// Replacing a point in place does nothing for this kind. The append methods therefore name
// TGIS_Shape::PutPoint and PutPoint3D explicitly; an unqualified call would end in these empty
// bodies and lose the point.
void TGIS_ShapeMultiPoint::PutPoint(std::int32_t, std::int32_t, const TGIS_Point &) {}
void TGIS_ShapeMultiPoint::PutPoint3D(std::int32_t, std::int32_t, const TGIS_Point3D &) {}

template <bool With3D, class ClipBox>
std::unique_ptr<TGIS_Shape> TGIS_ShapeMultiPoint::clipped(const ClipBox &extent, bool internal) const
{
  // Points are chosen by X and Y only, in both the 2D and the 3D form.
  const TGIS_Extent box{extent.XMin, extent.YMin, extent.XMax, extent.YMax};
  // When the whole shape is inside, the loop copies each point without testing it again.
  const bool whole = IsInsideExtent(box, gisInsideTypeFull);
  if (!whole && !IsInsideExtent(box, gisInsideTypePartial))
    return nullptr;
  // The 2D form builds an XY copy, so Z and M are dropped; the 3D form keeps the dimension of this
  // shape.
  auto copy = std::make_unique<TGIS_ShapeMultiPoint>(nullptr, TGIS_GeometryBlock{}, false, FUid, FLayer,
                                                     With3D ? FDimension : gisDimensionXY);
  PrepareClipCopy(*copy, internal);
  copy->AddPart();
  const std::int32_t count = GetNumPoints();
  for (std::int32_t i = 0; i < count; ++i) {
    if constexpr (With3D) {
      const TGIS_Point3D ptg = GetPoint3D(0, i);
      if (whole || GisPointInExtent(GisPoint3DTo2D(ptg), box))
        copy->AddPoint3D(ptg);
    } else {
      const TGIS_Point ptg = GetPoint(0, i);
      if (whole || GisPointInExtent(ptg, box))
        copy->AddPoint(ptg);
    }
  }
  // A partial match may still leave no points, and the caller then gets null, as for a shape
  // outside the box.
  if (copy->GetNumPoints() == 0)
    return nullptr;
  // Balances the lock taken in PrepareClipCopy.
  copy->Unlock();
  return copy;
}

std::unique_ptr<TGIS_Shape> TGIS_ShapeMultiPoint::ClipToExtent(const TGIS_Extent &extent, bool internal) const
{
  return clipped<false>(extent, internal);
}

std::unique_ptr<TGIS_Shape> TGIS_ShapeMultiPoint::ClipToExtent3D(const TGIS_Extent3D &extent, bool internal) const
{
  return clipped<true>(extent, internal);
}

std::unique_ptr<TGIS_Shape> TGIS_ShapeMultiPoint::CreateCopy()
{
  auto copy = std::make_unique<TGIS_ShapeMultiPoint>(this, TGIS_GeometryBlock{}, false, FUid, nullptr, FDimension);
  copy->Unmap();
  return copy;
}

void TGIS_ShapeMultiPoint::AddPoint(const TGIS_Point &ptg)
{
  // The two append methods forward to each other on opposite values of FShape3D, so a call is
  // redirected at most once. A 2D point added to a 3D shape gets Z and M of 0; a 3D point added to
  // a 2D shape loses them.
  if (FShape3D) {
    AddPoint3D(TGIS_Point3D{ptg.X, ptg.Y, 0, 0});
    return;
  }
  // The buffers must be unmapped and have room before the base writes into them.
  Unmap();
  GrowBuffers();
  FIsFixed = false;
  TGIS_Point stored = ptg;
  // Callers pass projected coordinates unless a projection lock is held; under such a lock the
  // point is stored as given.
  if (lockMode < gisLockProjection && FLayer)
    FLayer->Unproject_Ref(stored);
  // The base append extends the box (and the layer's) when unlocked and counts the point.
  TGIS_Shape::PutPoint(0, -1, stored);
  FIsEmpty = false;
  SetModified(true);
}

void TGIS_ShapeMultiPoint::AddPoint3D(const TGIS_Point3D &ptg)
{
  if (!FShape3D) {
    AddPoint(GisPoint3DTo2D(ptg));
    return;
  }
  Unmap();
  GrowBuffers();
  FIsFixed = false;
  TGIS_Point3D stored = ptg;
  if (lockMode < gisLockProjection && FLayer)
    FLayer->Unproject3D_Ref(stored);
  TGIS_Shape::PutPoint3D(0, -1, stored);
  FIsEmpty = false;
  SetModified(true);
}

void TGIS_ShapeMultiPoint::AddPointUnconditional(const TGIS_Point &ptg) { AddPoint(ptg); }
void TGIS_ShapeMultiPoint::AddPointUnconditional3D(const TGIS_Point3D &ptg) { AddPoint3D(ptg); }

void TGIS_ShapeMultiPoint::AddPart()
{
  // All points stay in one part: the base prepares the header of an empty shape and, without a
  // part table, adds nothing to one that has points.
  TGIS_Shape::AddPart();
}

TGIS_Point TGIS_ShapeMultiPoint::GetPoint(std::int32_t, std::int32_t pos) const
{
  return TGIS_Shape::GetPoint(0, pos);
}

void TGIS_ShapeMultiPoint::GetPointEx(std::int32_t part, std::int32_t pos, double &x, double &y) const
{
  const TGIS_Point ptg = GetPoint(part, pos);
  x = ptg.X;
  y = ptg.Y;
}

TGIS_Point3D TGIS_ShapeMultiPoint::GetPoint3D(std::int32_t, std::int32_t pos) const
{
  return TGIS_Shape::GetPoint3D(0, pos);
}

void TGIS_ShapeMultiPoint::GetPoint3DEx(std::int32_t part, std::int32_t pos, double &x, double &y, double &z,
                                        double &m) const
{
  const TGIS_Point3D ptg = GetPoint3D(part, pos);
  x = ptg.X;
  y = ptg.Y;
  z = ptg.Z;
  m = ptg.M;
}

std::int32_t TGIS_ShapeMultiPoint::GetNumPoints() const { return TGIS_Shape::GetNumPoints(); }
// Depends on the buffer, not on the count: a shape with a buffer but no points reports one part of
// size 0.
std::int32_t TGIS_ShapeMultiPoint::GetNumParts() const { return FPoints ? 1 : 0; }
std::int32_t TGIS_ShapeMultiPoint::GetPartSize(std::int32_t) const { return FIsEmpty ? 0 : GetNumPoints(); }

double TGIS_ShapeMultiPoint::Distance2Part(const TGIS_Point &ptg, double, std::int32_t, TGIS_Point &proj) const
{
  // With no points, proj stays at the query point and the distance is 1.7e308.
  proj = ptg;
  double best = 1.7e308;
  const std::int32_t count = FIsEmpty ? 0 : GetNumPoints();
  for (std::int32_t i = 0; i < count; ++i) {
    const TGIS_Point vertex = GetPoint(0, i);
    const double distance = GisPointsDistance(ptg, vertex);
    if (distance < best) {
      best = distance;
      proj = vertex;
    }
  }
  return best;
}

double TGIS_ShapeMultiPoint::Distance2PartCS(const TGIS_Point &ptg, double, std::int32_t, TGIS_Point &proj) const
{
  proj = ptg;
  const std::int32_t count = FIsEmpty ? 0 : GetNumPoints();
  if (count == 0)
    return 1.7e308;
  const TGIS_Point query = ToWGS(ptg);
  // A valid index in indexDist2PartCS picks the vertex directly and skips the search. Otherwise
  // the search ranks vertices by the simpler spherical distance, and only the winner is measured
  // with GeodesicDistance.
  std::int32_t vertex = indexDist2PartCS;
  if (vertex < 0 || vertex >= count) {
    double best = 1.7e308;
    for (std::int32_t i = 0; i < count; ++i) {
      const double distance = SphericalDistance(query, ToWGS(GetPoint(0, i)));
      if (distance < best) {
        best = distance;
        vertex = i;
      }
    }
  }
  // The index is still negative if no distance compared below the start value, as happens when
  // they are all NaN.
  if (vertex < 0)
    return 1.7e308;
  proj = GetPoint(0, vertex);
  return GeodesicDistance(query, ToWGS(proj));
}

TGIS_Point TGIS_ShapeMultiPoint::Centroid() const
{
  // This is the centre of the box, not the mean of the points: (0,0), (0,0) and (10,4) give (5,2).
  return FIsEmpty ? TGIS_Point{0, 0} : GisExtentCenter(ProjectedExtent());
}

bool TGIS_ShapeMultiPoint::IsInsideCircle(const TGIS_Point &center, double radius, TGIS_InsideType itype) const
{
  if (FIsEmpty)
    return false;
  const std::int32_t count = GetNumPoints();
  switch (itype) {
  case gisInsideTypeFull:
    for (std::int32_t i = 0; i < count; ++i)
      if (!(GisPointsDistance(center, GetPoint(0, i)) <= radius))
        return false;
    return true;
  case gisInsideTypeCentroid:
    return GisPointsDistance(center, Centroid()) <= radius;
  case gisInsideTypePartial:
    for (std::int32_t i = 0; i < count; ++i)
      if (GisPointsDistance(center, GetPoint(0, i)) <= radius)
        return true;
    return false;
  }
  return false;
}

bool TGIS_ShapeMultiPoint::IsInsidePolygon(const TGIS_Shape *shape, TGIS_InsideType itype) const
{
  return GisShapeInsidePolygon(*this, shape, itype);
}

bool TGIS_ShapeMultiPoint::IsCommonPoint(const TGIS_Shape *shape) const
{
  if (!shape || shape->IsEmpty() || FIsEmpty)
    return false;
  const std::int32_t count = GetNumPoints();
  switch (shape->ShapeType()) {
  case gisShapeTypePoint:
    // The point kind makes this comparison, with the roles swapped.
    return shape->IsCommonPoint(this);
  case gisShapeTypeMultiPoint: {
    // Each point is compared with each point of the other shape until a pair matches, so the cost
    // grows with the product of the two counts.
    const std::int32_t others = shape->GetNumPoints();
    for (std::int32_t i = 0; i < count; ++i) {
      const TGIS_Point ptg = GetPoint(0, i);
      for (std::int32_t j = 0; j < others; ++j)
        if (GisIsSamePoint(ptg, shape->GetPoint(0, j)))
          return true;
    }
    return false;
  }
  case gisShapeTypeArc:
    // A point must lie exactly on the line, at distance 0 with a precision of 0.
    for (std::int32_t i = 0; i < count; ++i)
      if (shape->Distance(GetPoint(0, i), 0) == 0)
        return true;
    return false;
  case gisShapeTypePolygon:
    for (std::int32_t i = 0; i < count; ++i)
      if (GisIsPointInPolygon(GetPoint(0, i), shape))
        return true;
    return false;
  default:
    return false;
  }
}

void TGIS_ShapeMultiPoint::ExportToVAR(QByteArray &bytes) const { GisMultiPointToVAR(*this, bytes); }
