/*
 * Creates and finishes the shapes that geometry readers fill. A new shape comes back locked, and
 * whoever fills it must unlock it when done, as the functions here that return finished shapes do.
 * A collection is made by finding the dimension that covers its members, converting each member to
 * it and handing them over.
 */
#include "gis/vector/GisGeometryReading.h"

#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"

std::unique_ptr<TGIS_Shape> GisNewReadShape(TGIS_ShapeType type, TGIS_DimensionType dim, TGIS_LayerVector *layer,
                                            std::int32_t uid)
{
  const TGIS_GeometryBlock none{};
  std::unique_ptr<TGIS_Shape> shape;
  switch (type) {
  case gisShapeTypePoint:
    shape = std::make_unique<TGIS_ShapePoint>(nullptr, none, false, uid, layer, dim);
    break;
  case gisShapeTypeMultiPoint:
    shape = std::make_unique<TGIS_ShapeMultiPoint>(nullptr, none, false, uid, layer, dim);
    break;
  case gisShapeTypeArc:
    shape = std::make_unique<TGIS_ShapeArc>(nullptr, none, false, uid, layer, dim);
    break;
  case gisShapeTypePolygon:
    shape = std::make_unique<TGIS_ShapePolygon>(nullptr, none, false, uid, layer, dim);
    break;
  case gisShapeTypeComplex:
    shape = std::make_unique<TGIS_ShapeComplex>(nullptr, none, false, uid, layer, dim);
    break;
  default:
    // Returned before the lock is taken, so a caller must test for null before using the result.
    return nullptr;
  }
  shape->Lock(gisLockInternal);
  return shape;
}

void GisRedimensionReadShape(TGIS_Shape &shape, TGIS_DimensionType dim)
{
  // Read before Recreate and applied again after it, so the shape is back at its old level when
  // the new part is added.
  const TGIS_Lock level = shape.LockLevel();
  shape.Recreate(nullptr, TGIS_GeometryBlock{}, false, shape.Uid(), shape.Layer(), dim);
  shape.Lock(level);
  shape.AddPart();
}

bool GisReadShapeHasNoVertex(const TGIS_Shape &shape)
{
  // A collection is judged by its members, recursively, and one with no members counts as having
  // no vertex.
  if (shape.ShapeType() != gisShapeTypeComplex)
    return shape.GetNumPoints() == 0;
  const auto &complex = static_cast<const TGIS_ShapeComplex &>(shape);
  for (std::int32_t i = 0; i < complex.ShapesCount(); ++i) {
    if (!GisReadShapeHasNoVertex(*complex.GetShape(i)))
      return false;
  }
  return true;
}

namespace {

bool HasZ(TGIS_DimensionType dim) { return dim == gisDimensionXYZ || dim == gisDimensionXYZM; }
bool HasM(TGIS_DimensionType dim) { return dim == gisDimensionXYM || dim == gisDimensionXYZM; }

TGIS_DimensionType DimensionOf(bool z, bool m)
{
  return z && m ? gisDimensionXYZM : z ? gisDimensionXYZ : m ? gisDimensionXYM : gisDimensionXY;
}

} // namespace

TGIS_DimensionType GisReadMembersDimension(const std::vector<std::unique_ptr<TGIS_Shape>> &members)
{
  bool z = false;
  bool m = false;
  for (const std::unique_ptr<TGIS_Shape> &member : members) {
    // Members without vertices have no say: an empty XYZ point beside an XY line leaves the
    // collection XY.
    if (GisReadShapeHasNoVertex(*member))
      continue;
    z = z || HasZ(member->Dimension());
    m = m || HasM(member->Dimension());
  }
  return DimensionOf(z, m);
}

std::unique_ptr<TGIS_Shape> GisReadShapeInDimension(std::unique_ptr<TGIS_Shape> shape, TGIS_DimensionType dim)
{
  // Null passes straight through, and a shape already in the dimension is handed back without a
  // copy.
  if (!shape || shape->Dimension() == dim)
    return shape;
  std::unique_ptr<TGIS_Shape> moved = GisNewReadShape(shape->ShapeType(), dim, shape->Layer(), shape->Uid());
  if (shape->ShapeType() == gisShapeTypeComplex) {
    auto &complex = static_cast<TGIS_ShapeComplex &>(*shape);
    // Each member is copied because the source collection still holds the original, and the copy
    // goes through this same function so that nested collections are converted at every level.
    for (std::int32_t i = 0; i < complex.ShapesCount(); ++i)
      static_cast<TGIS_ShapeComplex &>(*moved).AddShape(
          GisReadShapeInDimension(complex.GetShape(i)->CreateCopy(), dim));
  } else if (shape->GetNumPoints() > 0) {
    moved->CopyGeometry(shape.get());
  }
  // Ends the lock that GisNewReadShape placed, once all the geometry is in.
  moved->Unlock();
  return moved;
}

std::unique_ptr<TGIS_Shape> GisNewReadCollection(std::vector<std::unique_ptr<TGIS_Shape>> members,
                                                 TGIS_LayerVector *layer, std::int32_t uid)
{
  // Must come before the loop, which moves the members away and leaves null pointers behind. An
  // XYZ member and an XYM member together give XYZM.
  const TGIS_DimensionType dim = GisReadMembersDimension(members);
  std::unique_ptr<TGIS_Shape> collection = GisNewReadShape(gisShapeTypeComplex, dim, layer, uid);
  for (std::unique_ptr<TGIS_Shape> &member : members)
    static_cast<TGIS_ShapeComplex &>(*collection).AddShape(GisReadShapeInDimension(std::move(member), dim));
  collection->Unlock();
  return collection;
}
