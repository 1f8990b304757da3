#pragma once

#include "gis/vector/GisShape.h"

// What the shape's geometry operations share: the lock scope they rebuild geometry in, a new
// empty shape of a kind, and the hand-over of a result in either mode.

// Locks a shape for a scope and unlocks it at the end, also when an exception passes (an unlock
// failing then is dropped, the first exception is the one that matters). Release unlocks early
// and lets an unlock failure through.
class TGIS_ShapeEditScope
{
public:
  TGIS_ShapeEditScope(TGIS_Shape &shape, TGIS_Lock level) : shape(&shape) { shape.Lock(level); }
  ~TGIS_ShapeEditScope();
  TGIS_ShapeEditScope(const TGIS_ShapeEditScope &) = delete;
  TGIS_ShapeEditScope &operator=(const TGIS_ShapeEditScope &) = delete;
  void Release();

private:
  TGIS_Shape *shape;
};

// A new empty multipoint, arc or polygon (nil for other kinds) with the given dimension and layer.
std::unique_ptr<TGIS_Shape> GisNewShapeOfKind(TGIS_ShapeType kind, TGIS_DimensionType dim, TGIS_LayerVector *layer);

// The result of an operation: handed over as it is with returnNew; otherwise the shape takes its
// geometry and is returned itself (not handed over), nil staying nil.
TGIS_ShapeResult GisShapeHandOverResult(TGIS_Shape &shape, std::unique_ptr<TGIS_Shape> result, bool returnNew);
