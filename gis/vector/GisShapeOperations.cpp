/*
 * Supplies the plumbing that operations rebuilding a shape's geometry share: the deleter of a
 * returned result pointer, the end of an edit lock, the creation of an empty shape by kind, and
 * the choice between a new shape and the edited one as the result.
 */
#include "gis/vector/GisShapeOperations.h"

#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePolygon.h"

void TGIS_ShapeHandOver::operator()(TGIS_Shape *shape) const
{
  // False when the result is the edited shape itself, which the caller already holds.
  if (Owned)
    delete shape;
}

TGIS_ShapeEditScope::~TGIS_ShapeEditScope()
{
  if (!shape)
    return;
  try {
    shape->Unlock();
  } catch (...) {
  }
}

void TGIS_ShapeEditScope::Release()
{
  TGIS_Shape *locked = shape;
  // Cleared before the unlock, so the destructor does not unlock again if Unlock throws.
  shape = nullptr;
  if (locked)
    locked->Unlock();
}

std::unique_ptr<TGIS_Shape> GisNewShapeOfKind(TGIS_ShapeType kind, TGIS_DimensionType dim, TGIS_LayerVector *layer)
{
  switch (kind) {
  case gisShapeTypeMultiPoint:
    return std::make_unique<TGIS_ShapeMultiPoint>(nullptr, TGIS_GeometryBlock{}, false, -1, layer, dim);
  case gisShapeTypeArc:
    return std::make_unique<TGIS_ShapeArc>(nullptr, TGIS_GeometryBlock{}, false, -1, layer, dim);
  case gisShapeTypePolygon:
    return std::make_unique<TGIS_ShapePolygon>(nullptr, TGIS_GeometryBlock{}, false, -1, layer, dim);
  default:
    return nullptr;
  }
}

TGIS_ShapeResult GisShapeHandOverResult(TGIS_Shape &shape, std::unique_ptr<TGIS_Shape> result, bool returnNew)
{
  if (returnNew)
    return TGIS_ShapeResult(result.release(), TGIS_ShapeHandOver{true});
  if (!result)
    return TGIS_ShapeResult(nullptr, TGIS_ShapeHandOver{false});
  // result is still owned here and is destroyed on return, once its geometry has been taken.
  shape.CopyGeometry(result.get());
  return TGIS_ShapeResult(&shape, TGIS_ShapeHandOver{false});
}
