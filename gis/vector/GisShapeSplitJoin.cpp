/*
 * Builds new shapes by copying points out of existing ones, leaving the sources' geometry as it
 * was. Each operation locks what it reads, opens an edit scope on what it builds, and refills that
 * part by part. The overloads taking a flag pass the new shape, or null when there is none, to
 * GisShapeHandOverResult.
 */
#include "gis/vector/GisShapeOperations.h"

#include "gis/core/GisPointsAndExtents.h"

// Rearranging parts: one shape per part, two shapes as one, everything backwards. Points are
// carried with their Z and M, so that 3D shapes keep their heights.

std::unique_ptr<TGIS_ShapeList> TGIS_Shape::Split()
{
  // Null also means there was nothing to split, so the caller goes on with the original shape.
  if (FIsEmpty || GetNumParts() <= 1)
    return nullptr;
  auto shapes = std::make_unique<TGIS_ShapeList>();
  const TGIS_ShapeLockLevel inLayerCoordinates(*this, gisLockProjection);
  for (std::int32_t part = 0; part < GetNumParts(); ++part) {
    const std::int32_t size = GetPartSize(part);
    // Parts without points give no shape, so the list can be shorter than the part count.
    if (size == 0)
      continue;
    // Starting from a copy and then resetting it means that only the geometry has to be refilled.
    std::unique_ptr<TGIS_Shape> single = CreateCopy();
    TGIS_ShapeEditScope scope(*single, gisLockProjection);
    single->Reset();
    single->AddPart();
    for (std::int32_t pos = 0; pos < size; ++pos)
      single->AddPoint3D(GetPoint3D(part, pos));
    scope.Release();
    shapes->push_back(std::move(single));
  }
  return shapes;
}

// Kind and layer come from _shape, the dimension from this shape. This shape's parts come first,
// and its empty ones are dropped.
std::unique_ptr<TGIS_Shape> TGIS_Shape::Join(const TGIS_Shape *_shape)
{
  if (!_shape)
    return nullptr;
  std::unique_ptr<TGIS_Shape> result = GisNewShapeOfKind(_shape->ShapeType(), FDimension, _shape->Layer());
  if (!result)
    return nullptr;
  const bool continuing = result->ShapeType() != gisShapeTypePolygon;
  // Both shapes are read in layer coordinates, the space the result is built in.
  const TGIS_ShapeLockLevel mine(*this, gisLockInternal);
  const TGIS_ShapeLockLevel theirs(*_shape, gisLockInternal);
  TGIS_ShapeEditScope scope(*result, gisLockInternal);
  // Tells a real last point from the zeros below, which would otherwise match a _shape starting at
  // the origin.
  bool copied = false;
  TGIS_Point3D last{0, 0, 0, 0};
  const std::int32_t parts = FIsEmpty ? 0 : GetNumParts();
  for (std::int32_t part = 0; part < parts; ++part) {
    const std::int32_t size = GetPartSize(part);
    if (size == 0)
      continue;
    result->AddPart();
    for (std::int32_t pos = 0; pos < size; ++pos) {
      last = GetPoint3D(part, pos);
      result->AddPoint3D(last);
      copied = true;
    }
  }
  const std::int32_t otherParts = _shape->IsEmpty() ? 0 : _shape->GetNumParts();
  for (std::int32_t part = 0; part < otherParts; ++part) {
    const std::int32_t size = _shape->GetPartSize(part);
    // Lines (0,0)-(5,0) and (5,0)-(9,0) become one part, because the second starts where the first
    // ended. Z must match too. Only the first part of _shape can continue; polygon rings stay
    // separate.
    const bool touching = part == 0 && continuing && copied && size > 0 &&
                          GisPointsDistance3D(_shape->GetPoint3D(0, 0), last) == 0;
    if (!touching)
      result->AddPart();
    for (std::int32_t pos = 0; pos < size; ++pos)
      result->AddPoint3D(_shape->GetPoint3D(part, pos));
  }
  scope.Release();
  return result;
}

TGIS_ShapeResult TGIS_Shape::Join(const TGIS_Shape *_shape, bool _returnnewobj)
{
  return GisShapeHandOverResult(*this, Join(_shape), _returnnewobj);
}

// Turns around both the order of the parts and the points in each: parts 1,2 and 3,4,5 become
// 5,4,3 and 2,1. Empty parts are dropped.
std::unique_ptr<TGIS_Shape> TGIS_Shape::Reverse()
{
  if (FShapeType == gisShapeTypePoint)
    return nullptr;
  std::unique_ptr<TGIS_Shape> result = CreateCopy();
  result->Reset();
  const TGIS_ShapeLockLevel mine(*this, gisLockInternal);
  TGIS_ShapeEditScope scope(*result, gisLockInternal);
  const std::int32_t parts = FIsEmpty ? 0 : GetNumParts();
  for (std::int32_t part = parts - 1; part >= 0; --part) {
    const std::int32_t size = GetPartSize(part);
    if (size == 0)
      continue;
    result->AddPart();
    for (std::int32_t pos = size - 1; pos >= 0; --pos)
      result->AddPoint3D(GetPoint3D(part, pos));
  }
  scope.Release();
  return result;
}

TGIS_ShapeResult TGIS_Shape::Reverse(bool _returnnewobj)
{
  return GisShapeHandOverResult(*this, Reverse(), _returnnewobj);
}
