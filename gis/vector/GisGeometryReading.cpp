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
    return nullptr;
  }
  shape->Lock(gisLockInternal);
  return shape;
}

void GisRedimensionReadShape(TGIS_Shape &shape, TGIS_DimensionType dim)
{
  const TGIS_Lock level = shape.LockLevel();
  shape.Recreate(nullptr, TGIS_GeometryBlock{}, false, shape.Uid(), shape.Layer(), dim);
  shape.Lock(level);
  shape.AddPart();
}
