/*
 * Holds a single location as one raw record of doubles and answers the shape queries from it.
 * Points come in through AddPoint or AddPoint3D, which hand over to each other by FShape3D and
 * convert the coordinates to the layer's stored ones; GetPoint and GetPoint3D convert back. Both
 * conversions are skipped from gisLockProjection upwards, so the lock mode decides which
 * coordinates a caller sees. An unlocked add widens the layer's extent and updates the index at
 * once, while under a lock this waits for Unlock.
 */
#include "gis/vector/GisShapePoint.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisRawBytes.h"
#include "gis/vector/GisShapeVar.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisLayerVectorRoutines.h"
#include "gis/vector/GisShapeMultiPoint.h"

#include <cmath>

TGIS_ShapePoint::TGIS_ShapePoint() : TGIS_ShapePoint(gisDimensionXY) {}

TGIS_ShapePoint::TGIS_ShapePoint(TGIS_DimensionType dim) : TGIS_Shape(gisShapeTypePoint, dim)
{
  Recreate(nullptr, TGIS_GeometryBlock{}, false, -1, nullptr, dim);
}

TGIS_ShapePoint::TGIS_ShapePoint(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                                 TGIS_LayerVector *layer)
  : TGIS_ShapePoint(source, block, mapped, uid, layer, source ? source->Dimension() : gisDimensionXY)
{
}

TGIS_ShapePoint::TGIS_ShapePoint(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                                 TGIS_LayerVector *layer, TGIS_DimensionType dim)
  : TGIS_Shape(gisShapeTypePoint, dim)
{
  Recreate(source, block, mapped, uid, layer, dim);
}

// Reads the record without any projection. M follows the last stored coordinate: at byte 24 when
// there is a Z, at byte 16 when there is none. A dimension the shape lacks reads as 0, and a shape
// with no buffer raises an error.
TGIS_Point3D TGIS_ShapePoint::storedRecord() const
{
  if (!FPoints)
    RaiseBadCall("GetPoint");
  const bool hasZ = GisDimensionHasZ(FDimension);
  return TGIS_Point3D{GisRawDouble(FPoints), GisRawDouble(FPoints + 8), hasZ ? GisRawDouble(FPoints + 16) : 0.0,
                      GisDimensionHasM(FDimension) ? GisRawDouble(FPoints + (hasZ ? 24 : 16)) : 0.0};
}

// Uses the same layout as storedRecord but does not test the buffer, so FPoints must exist before
// the call; the add methods run GrowBuffers for that.
void TGIS_ShapePoint::writeRecord(const TGIS_Point3D &ptg)
{
  GisSetRawDouble(FPoints, ptg.X);
  GisSetRawDouble(FPoints + 8, ptg.Y);
  const bool hasZ = GisDimensionHasZ(FDimension);
  if (hasZ)
    GisSetRawDouble(FPoints + 16, ptg.Z);
  if (GisDimensionHasM(FDimension))
    GisSetRawDouble(FPoints + (hasZ ? 24 : 16), ptg.M);
}

// Taken from the record itself; with one point the minimum and the maximum are the same value.
double TGIS_ShapePoint::GetPointsZMin() const
{
  return !FIsEmpty && FPoints && GisDimensionHasZ(FDimension) ? storedRecord().Z : 0.0;
}

double TGIS_ShapePoint::GetPointsZMax() const { return GetPointsZMin(); }

double TGIS_ShapePoint::GetPointsMMin() const
{
  if (FIsEmpty || !FPoints || !GisDimensionHasM(FDimension))
    return 0.0;
  const double m = storedRecord().M;
  // NaN marks a missing measure and is reported as 0, so it does not spread into range arithmetic.
  return std::isnan(m) ? 0.0 : m;
}

double TGIS_ShapePoint::GetPointsMMax() const { return GetPointsMMin(); }

// A box of zero width and height in stored coordinates, not projected ones. An empty shape gives
// GisNoExtent rather than a box at 0,0.
TGIS_Extent TGIS_ShapePoint::GetExtent() const
{
  if (FIsEmpty || !FPoints)
    return GisNoExtent();
  const TGIS_Point3D ptg = storedRecord();
  return TGIS_Extent{ptg.X, ptg.Y, ptg.X, ptg.Y};
}

// The record is changed by the add methods alone: writes by part and position are ignored, and
// ExtendExtent has nothing to keep because GetExtent reads the record each time.
std::int32_t TGIS_ShapePoint::GetPartOffset(std::int32_t) const { return 0; }
void TGIS_ShapePoint::PutPoint(std::int32_t, std::int32_t, const TGIS_Point &) {}
void TGIS_ShapePoint::PutPoint3D(std::int32_t, std::int32_t, const TGIS_Point3D &) {}
void TGIS_ShapePoint::ExtendExtent(const TGIS_Point &) {}

// A point cannot be cut, so clipping comes down to an inside test: null when outside, else a copy
// with the same uid and layer. The copy is XY even when this shape has Z or M.
std::unique_ptr<TGIS_Shape> TGIS_ShapePoint::ClipToExtent(const TGIS_Extent &extent, bool internal) const
{
  if (!IsInsideExtent(extent, gisInsideTypeFull))
    return nullptr;
  auto copy = std::make_unique<TGIS_ShapePoint>(nullptr, TGIS_GeometryBlock{}, false, FUid, FLayer, gisDimensionXY);
  PrepareClipCopy(*copy, internal);
  copy->AddPart();
  copy->AddPoint(GetPoint(0, 0));
  copy->Unlock();
  return copy;
}

// Keeps the shape's own dimension, so Z and M survive the clip. Only the X and Y sides of the box
// decide whether the point stays.
std::unique_ptr<TGIS_Shape> TGIS_ShapePoint::ClipToExtent3D(const TGIS_Extent3D &extent, bool internal) const
{
  if (!IsInsideExtent(TGIS_Extent{extent.XMin, extent.YMin, extent.XMax, extent.YMax}, gisInsideTypeFull))
    return nullptr;
  auto copy = std::make_unique<TGIS_ShapePoint>(nullptr, TGIS_GeometryBlock{}, false, FUid, FLayer, FDimension);
  PrepareClipCopy(*copy, internal);
  copy->AddPart();
  copy->AddPoint3D(GetPoint3D(0, 0));
  copy->Unlock();
  return copy;
}

std::unique_ptr<TGIS_Shape> TGIS_ShapePoint::CreateCopy()
{
  auto copy = std::make_unique<TGIS_ShapePoint>(this, TGIS_GeometryBlock{}, false, FUid, nullptr, FDimension);
  copy->Unmap();
  return copy;
}

// Publishes what was changed under the lock: the layer's extent first, then the index. A shape
// that is unmodified, mapped, empty or without a layer has nothing to publish and just leaves the
// lock.
void TGIS_ShapePoint::Unlock()
{
  if (lockMode == gisLockNone)
    return;
  try {
    // gisLockInternal2 survives this call: nothing is published, the mode stays, and only
    // lockModified is cleared.
    if (lockMode != gisLockInternal2) {
      if (lockModified && !FIsMapped && !FIsEmpty && FLayer) {
        // From gisLockInternal upwards the layer's extent is left alone, but the index is still
        // updated.
        if (lockMode < gisLockInternal)
          FLayer->SetExtent3D(GisExtent3DUnion(FLayer->Extent3D(), GetExtent3D()));
        UpdateIndex();
      }
      lockMode = gisLockNone;
    }
  } catch (...) {
    // A failed update must not leave the shape locked, so the lock state is reset before the
    // exception goes on.
    lockMode = gisLockNone;
    lockModified = false;
    throw;
  }
  lockModified = false;
}

// Replaces the location instead of appending: adding 1,2 and then 5,6 leaves one point at 5,6.
void TGIS_ShapePoint::AddPoint(const TGIS_Point &ptg)
{
  // Cannot bounce back and forth with AddPoint3D, since the two test FShape3D for opposite values.
  if (FShape3D) {
    AddPoint3D(TGIS_Point3D{ptg.X, ptg.Y, 0, 0});
    return;
  }
  Unmap();
  if (!FPoints)
    GrowBuffers();
  TGIS_Point stored = ptg;
  if (lockMode < gisLockProjection && FLayer)
    FLayer->Unproject_Ref(stored);
  writeRecord(TGIS_Point3D{stored.X, stored.Y, 0, 0});
  // Under a lock this is skipped, so that a series of edits updates the extent and the index once,
  // in Unlock.
  if (lockMode == gisLockNone && FLayer) {
    FLayer->SetExtent(GisExtentUnion(FLayer->Extent(), TGIS_Extent{stored.X, stored.Y, stored.X, stored.Y}));
    UpdateIndex();
  }
  FIsEmpty = false;
  SetModified(true);
}

void TGIS_ShapePoint::AddPoint3D(const TGIS_Point3D &ptg)
{
  if (!FShape3D) {
    AddPoint(GisPoint3DTo2D(ptg));
    return;
  }
  Unmap();
  if (!FPoints)
    GrowBuffers();
  TGIS_Point3D stored = ptg;
  if (lockMode < gisLockProjection && FLayer)
    FLayer->Unproject3D_Ref(stored);
  writeRecord(stored);
  FPointsZMin = FPointsZMax = GisDimensionHasZ(FDimension) ? stored.Z : 0.0;
  // The record keeps a NaN measure, while the cached range takes 0 in its place.
  FPointsMMin = FPointsMMax = GisDimensionHasM(FDimension) && !std::isnan(stored.M) ? stored.M : 0.0;
  if (lockMode == gisLockNone && FLayer) {
    TGIS_Extent3D box{stored.X, stored.Y, FPointsZMin, FPointsMMin, stored.X, stored.Y, FPointsZMax, FPointsMMax};
    if (std::isnan(stored.M)) {
      // A missing measure must not widen the layer's M range.
      const TGIS_Extent3D layerBox = FLayer->Extent3D();
      // With a layer M range of 5 to 9, the 0 standing in for NaN would stretch it to 0 to 9;
      // taking 5 and 9 leaves the union at 5 to 9.
      box.MMin = layerBox.MMin;
      box.MMax = layerBox.MMax;
    }
    FLayer->SetExtent3D(GisExtent3DUnion(FLayer->Extent3D(), box));
    UpdateIndex();
  }
  FIsEmpty = false;
  SetModified(true);
}

void TGIS_ShapePoint::AddPointUnconditional(const TGIS_Point &ptg) { AddPoint(ptg); }
void TGIS_ShapePoint::AddPointUnconditional3D(const TGIS_Point3D &ptg) { AddPoint3D(ptg); }

// A point has just one part, so on a shape that is not empty this makes no second one. On an empty
// shape it allocates the record and ends the empty state, and the coordinates come with the next
// add.
void TGIS_ShapePoint::AddPart()
{
  Unmap();
  FIsFixed = false;
  if (FIsEmpty) {
    if (!FPoints)
      GrowBuffers();
    FIsEmpty = false;
  }
  SetModified(true);
}

// Part and position do not matter, as there is one record. Under gisLockProjection or a higher
// lock the stored coordinates come back unconverted.
TGIS_Point TGIS_ShapePoint::GetPoint(std::int32_t part, std::int32_t pos) const
{
  if (FShape3D)
    return GisPoint3DTo2D(GetPoint3D(part, pos));
  const TGIS_Point3D raw = storedRecord();
  TGIS_Point ptg{raw.X, raw.Y};
  if (lockMode < gisLockProjection && FLayer)
    FLayer->Project_Ref(ptg);
  return ptg;
}

void TGIS_ShapePoint::GetPointEx(std::int32_t part, std::int32_t pos, double &x, double &y) const
{
  const TGIS_Point ptg = GetPoint(part, pos);
  x = ptg.X;
  y = ptg.Y;
}

TGIS_Point3D TGIS_ShapePoint::GetPoint3D(std::int32_t, std::int32_t) const
{
  TGIS_Point3D ptg = storedRecord();
  if (lockMode < gisLockProjection && FLayer)
    FLayer->Project3D_Ref(ptg);
  return ptg;
}

void TGIS_ShapePoint::GetPoint3DEx(std::int32_t part, std::int32_t pos, double &x, double &y, double &z,
                                   double &m) const
{
  const TGIS_Point3D ptg = GetPoint3D(part, pos);
  x = ptg.X;
  y = ptg.Y;
  z = ptg.Z;
  m = ptg.M;
}

// These two counts follow the buffer, whereas GetPartSize follows FIsEmpty.
std::int32_t TGIS_ShapePoint::GetNumPoints() const { return FPoints ? 1 : 0; }
std::int32_t TGIS_ShapePoint::GetNumParts() const { return FPoints ? 1 : 0; }
std::int32_t TGIS_ShapePoint::GetPartSize(std::int32_t) const { return FIsEmpty ? 0 : 1; }

// An empty shape answers 1.7e308, so it loses any search for the nearest shape, and proj then
// repeats the asked point.
double TGIS_ShapePoint::Distance2Part(const TGIS_Point &ptg, double, std::int32_t, TGIS_Point &proj) const
{
  if (FIsEmpty) {
    proj = ptg;
    return 1.7e308;
  }
  proj = GetPoint(0, 0);
  return GisPointsDistance(ptg, proj);
}

double TGIS_ShapePoint::Distance2PartCS(const TGIS_Point &ptg, double, std::int32_t, TGIS_Point &proj) const
{
  if (FIsEmpty) {
    proj = ptg;
    return 1.7e308;
  }
  proj = GetPoint(0, 0);
  // Both ends are converted to WGS for the geodesic distance, but proj is returned in the
  // coordinates GetPoint gives.
  return GeodesicDistance(ToWGS(ptg), ToWGS(proj));
}

TGIS_Point TGIS_ShapePoint::Centroid() const
{
  return FIsEmpty ? TGIS_Point{0, 0} : GetPoint(0, 0);
}

// A point on the circle itself counts as inside. The inside type is ignored because full, partial
// and centroid mean the same for one point.
bool TGIS_ShapePoint::IsInsideCircle(const TGIS_Point &center, double radius, TGIS_InsideType) const
{
  return !FIsEmpty && GisPointsDistance(center, GetPoint(0, 0)) <= radius;
}

bool TGIS_ShapePoint::IsInsidePolygon(const TGIS_Shape *shape, TGIS_InsideType) const
{
  if (!shape || shape->IsEmpty() || FIsEmpty)
    return false;
  return GisIsPointInPolygon(GetPoint(0, 0), shape);
}

// The test depends on the other shape's kind: equality with a point or with any point of a
// multipoint, a distance of exactly 0 to an arc, and containment for a polygon.
bool TGIS_ShapePoint::IsCommonPoint(const TGIS_Shape *shape) const
{
  if (!shape || shape->IsEmpty() || FIsEmpty)
    return false;
  const TGIS_Point ptg = GetPoint(0, 0);
  switch (shape->ShapeType()) {
  case gisShapeTypePoint:
    return GisIsSamePoint(ptg, shape->GetPoint(0, 0));
  case gisShapeTypeMultiPoint: {
    const std::int32_t count = shape->GetNumPoints();
    for (std::int32_t i = 0; i < count; ++i)
      if (GisIsSamePoint(ptg, shape->GetPoint(0, i)))
        return true;
    return false;
  }
  case gisShapeTypeArc:
    return shape->Distance(ptg, 0) == 0;
  case gisShapeTypePolygon:
    return GisIsPointInPolygon(ptg, shape);
  default:
    return false;
  }
}

void TGIS_ShapePoint::ExportToVAR(QByteArray &bytes) const { GisPointToVAR(*this, bytes); }
