#include "gis/vector/GisShapeComplex.h"

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisLayerVector.h"

// The member list and what a collection answers from its members: layer, selection, extent,
// measures and copies. Searching the members by a point is in GisShapeComplexLocate.cpp.

TGIS_ShapeComplex::TGIS_ShapeComplex() : TGIS_ShapeComplex(gisDimensionXY) {}

TGIS_ShapeComplex::TGIS_ShapeComplex(TGIS_DimensionType dim) : TGIS_Shape(gisShapeTypeComplex, dim)
{
  Recreate(nullptr, TGIS_GeometryBlock{}, false, -1, nullptr, dim);
}

TGIS_ShapeComplex::TGIS_ShapeComplex(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped,
                                     std::int32_t uid, TGIS_LayerVector *layer)
  : TGIS_ShapeComplex(source, block, mapped, uid, layer, source ? source->Dimension() : gisDimensionXY)
{
}

TGIS_ShapeComplex::TGIS_ShapeComplex(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped,
                                     std::int32_t uid, TGIS_LayerVector *layer, TGIS_DimensionType dim)
  : TGIS_Shape(gisShapeTypeComplex, dim)
{
  Recreate(source, block, mapped, uid, layer, dim);
}

TGIS_ShapeComplex::~TGIS_ShapeComplex()
{
  // Members go first, while the parent they point to is still whole.
  ComplexList.clear();
}

bool TGIS_ShapeComplex::IsGeometryEmpty() const { return ComplexList.empty(); }

void TGIS_ShapeComplex::SetLayer(TGIS_LayerVector *value)
{
  TGIS_Shape::SetLayer(value);
  for (const auto &member : ComplexList)
    member->SetLayer(value);
}

void TGIS_ShapeComplex::SetIsSelected(bool value)
{
  TGIS_Shape::SetIsSelected(value);
  for (const auto &member : ComplexList)
    member->SetIsSelected(value);
}

TGIS_Extent TGIS_ShapeComplex::GetExtent() const
{
  TGIS_Extent extent = GisNoExtent();
  for (const auto &member : ComplexList) {
    const TGIS_Extent part = member->Extent();
    if (!GisIsSameExtent(part, GisNoExtent()))
      extent = GisExtentUnion(extent, part);
  }
  return extent;
}

TGIS_Extent TGIS_ShapeComplex::GetProjectedExtent() const
{
  TGIS_Extent extent = GisNoExtent();
  for (const auto &member : ComplexList) {
    const TGIS_Extent part = member->ProjectedExtent();
    if (!GisIsSameExtent(part, GisNoExtent()))
      extent = GisExtentUnion(extent, part);
  }
  return extent;
}

std::int32_t TGIS_ShapeComplex::GetSmartSize() const
{
  // The layer's smart-size filter never hides a collection.
  return 0;
}

std::unique_ptr<TGIS_Shape> TGIS_ShapeComplex::CreateCopy()
{
  return std::make_unique<TGIS_ShapeComplex>(this, TGIS_GeometryBlock{}, false, FUid, nullptr, FDimension);
}

void TGIS_ShapeComplex::Recreate(TGIS_Shape *source, const TGIS_GeometryBlock &, bool, std::int32_t uid,
                                 TGIS_LayerVector *layer, TGIS_DimensionType dim)
{
  // A collection keeps no geometry buffers: the base starts it empty, and the source's state and
  // members are taken over here rather than its buffers.
  if (source == this) {
    // Made again from itself: members and state stay; only a given uid or layer is taken.
    if (uid != 0)
      FUid = uid;
    if (layer)
      SetLayer(layer);
    return;
  }
  TGIS_Shape *const from = source;
  if (from) {
    if (uid == 0)
      uid = from->Uid();
    if (!layer)
      layer = from->Layer();
  }
  // The old members live to the end, as the source may be one of them.
  const std::vector<std::unique_ptr<TGIS_Shape>> previous = std::move(ComplexList);
  ComplexList.clear();
  TGIS_Shape::Recreate(nullptr, TGIS_GeometryBlock{}, false, uid, layer, dim);
  if (!from)
    return;
  CopyStateFrom(*from);
  from->CopyParamsTo(this);
  from->CopyMappedFieldsTo(this);
  if (auto *complex = dynamic_cast<TGIS_ShapeComplex *>(from)) {
    for (const auto &member : complex->ComplexList)
      adopt(member->CreateCopy());
  } else if (!from->IsEmpty()) {
    adopt(from->CreateCopy());
  }
  FIsEmpty = ComplexList.empty();
}

TGIS_Shape *TGIS_ShapeComplex::adopt(std::unique_ptr<TGIS_Shape> member)
{
  member->SetParentShape(this);
  member->SetLayer(FLayer);
  ComplexList.push_back(std::move(member));
  return ComplexList.back().get();
}

void TGIS_ShapeComplex::Unlock()
{
  if (lockMode == gisLockNone)
    return;
  try {
    if (lockMode != gisLockInternal2) {
      if (lockModified && !FIsMapped && !FIsEmpty && FLayer) {
        if (lockMode < gisLockInternal)
          FLayer->SetExtent3D(GisExtent3DUnion(FLayer->Extent3D(), GetExtent3D()));
        UpdateIndex();
      }
      lockMode = gisLockNone;
    }
  } catch (...) {
    lockMode = gisLockNone;
    lockModified = false;
    throw;
  }
  lockModified = false;
}

// A collection has no points of its own; points go into its members.
void TGIS_ShapeComplex::AddPoint(const TGIS_Point &) {}
void TGIS_ShapeComplex::AddPoint3D(const TGIS_Point3D &) {}
void TGIS_ShapeComplex::AddPointUnconditional(const TGIS_Point &) {}
void TGIS_ShapeComplex::AddPointUnconditional3D(const TGIS_Point3D &) {}

double TGIS_ShapeComplex::Distance2Part(const TGIS_Point &, double, std::int32_t, TGIS_Point &) const
{
  // The members are searched with Locate.
  return -1;
}

double TGIS_ShapeComplex::Distance2PartCS(const TGIS_Point &, double, std::int32_t, TGIS_Point &) const
{
  return -1;
}

TGIS_Point TGIS_ShapeComplex::Centroid() const { return GisExtentCenter(ProjectedExtent()); }

template <class Measure>
double TGIS_ShapeComplex::sumOfMembers(Measure measure) const
{
  // One member that cannot be measured leaves the whole unmeasured, rather than a sum short by one.
  double sum = 0;
  for (const auto &member : ComplexList) {
    const double value = measure(*member);
    if (value == -1)
      return -1;
    sum += value;
  }
  return sum;
}

double TGIS_ShapeComplex::Area() const
{
  return sumOfMembers([](const TGIS_Shape &member) { return member.Area(); });
}

double TGIS_ShapeComplex::AreaCS() const
{
  return sumOfMembers([](const TGIS_Shape &member) { return member.AreaCS(); });
}

double TGIS_ShapeComplex::Length() const
{
  return sumOfMembers([](const TGIS_Shape &member) { return member.Length(); });
}

double TGIS_ShapeComplex::LengthCS() const
{
  return sumOfMembers([](const TGIS_Shape &member) { return member.LengthCS(); });
}

void TGIS_ShapeComplex::CopyGeometry(const TGIS_Shape *shape)
{
  if (!shape || shape == this)
    return;
  if (const auto *complex = dynamic_cast<const TGIS_ShapeComplex *>(shape)) {
    for (const auto &member : complex->ComplexList)
      AddShape(member->CreateCopy());
    return;
  }
  // The base copy appends parts and points, which a collection has no place for: another kind's
  // geometry becomes the only member, as a collection made from that shape would hold it.
  while (!ComplexList.empty())
    DeleteShape(ShapesCount() - 1);
  if (!shape->IsEmpty())
    AddShape(const_cast<TGIS_Shape *>(shape)->CreateCopy());
}

void TGIS_ShapeComplex::ExportToVAR(QByteArray &) const
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_WRONGSHAPE), QString(), 0);
}

TGIS_Shape *TGIS_ShapeComplex::AddShape(std::unique_ptr<TGIS_Shape> shape)
{
  if (!shape)
    return nullptr;
  TGIS_Shape *member = adopt(std::move(shape));
  FIsEmpty = false;
  SetModified(true);
  if (FLayer && lockMode <= gisLockProjection && !member->IsEmpty()) {
    const TGIS_Extent extent = member->Extent();
    if (!GisIsSameExtent(FLayer->Extent(), extent))
      FLayer->SetExtent(GisExtentUnion(FLayer->Extent(), extent));
  }
  return member;
}

void TGIS_ShapeComplex::DeleteShape(std::int32_t index)
{
  if (index < 0 || index >= ShapesCount())
    return;
  ComplexList.erase(ComplexList.begin() + index);
  FIsEmpty = ComplexList.empty();
  SetModified(true);
  // The layer's extent never shrinks here; it only takes in what remains.
  if (FLayer && lockMode < gisLockInternal && !FIsEmpty)
    FLayer->SetExtent(GisExtentUnion(FLayer->Extent(), GetExtent()));
}

TGIS_Shape *TGIS_ShapeComplex::GetShape(std::int32_t index) const
{
  if (index < 0 || index >= ShapesCount())
    return nullptr;
  return ComplexList[std::size_t(index)].get();
}
