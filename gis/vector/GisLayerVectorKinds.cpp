/*
 * Builds shape objects by kind and answers two geometric questions for the layer, handing the work
 * to the kind's constructor, the shared even-odd test or a topology object made for the call.
 */
#include "gis/vector/GisLayerVector.h"

#include "gis/vector/GisLayerVectorRoutines.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/vector/GisTopology.h"
#include "platform/rtl/Exception.h"

// What the layer needs of the shape kinds: making an empty shape of a kind, the polygon test and
// the relation test.

std::unique_ptr<TGIS_Shape> TGIS_LayerVector::NewShapeOfKind(TGIS_ShapeType type, TGIS_DimensionType dim)
{
  // One value-initialised block serves whichever kind is chosen. The new shape is given this layer
  // as an argument, and the caller owns it through the returned pointer.
  const TGIS_GeometryBlock none{};
  switch (type) {
  case gisShapeTypePoint:
    return std::make_unique<TGIS_ShapePoint>(nullptr, none, false, -1, this, dim);
  case gisShapeTypeMultiPoint:
    return std::make_unique<TGIS_ShapeMultiPoint>(nullptr, none, false, -1, this, dim);
  case gisShapeTypeArc:
    return std::make_unique<TGIS_ShapeArc>(nullptr, none, false, -1, this, dim);
  case gisShapeTypePolygon:
    return std::make_unique<TGIS_ShapePolygon>(nullptr, none, false, -1, this, dim);
  case gisShapeTypeComplex:
    return std::make_unique<TGIS_ShapeComplex>(nullptr, none, false, -1, this, dim);
  case gisShapeTypeMultiPatch:
    return std::make_unique<TGIS_ShapeMultiPatch>(nullptr, none, false, -1, this, dim);
  default:
    // A type without a case of its own, such as gisShapeTypeUnknown, gives a null pointer, so
    // callers have to test the result before using it.
    return nullptr;
  }
}

bool TGIS_LayerVector::PointInPolygonShape(const TGIS_Point &ptg, const TGIS_Shape *shape)
{
  return GisPointInPolygon(ptg, shape);
}

bool TGIS_LayerVector::RelateShapes(TGIS_Shape *relation, TGIS_Shape *shape, const QString &de9im)
{
  // Only Exception and what derives from it becomes false; anything else thrown passes on to the
  // caller.
  try {
    TGIS_Topology topology;
    return topology.Relate(relation, shape, de9im);
  } catch (const Exception &) {
    // A geometry the engine cannot take relates to nothing.
    return false;
  }
}
