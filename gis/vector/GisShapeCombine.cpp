/*
 * Overlays this shape with another through a topology engine created for the call. The named
 * operations pick an operation code and pass it to one of two Combine overloads, and the overload
 * taking a flag gets its geometry from the one without. The flag decides where the outcome goes:
 * into a new shape for the caller, or into this shape.
 */
#include "gis/vector/GisShapeOperations.h"

#include "gis/vector/GisTopology.h"

// Overlay of two shapes: union, intersection, difference and symmetrical difference.

std::unique_ptr<TGIS_Shape> TGIS_Shape::Combine(const TGIS_Shape *_shape, TGIS_TopologyCombineType _operation)
{
  TGIS_Topology topology;
  return topology.Combine(this, _shape, _operation);
}

TGIS_ShapeResult TGIS_Shape::Combine(const TGIS_Shape *_shape, TGIS_TopologyCombineType _operation,
                                     bool _returnnewobj)
{
  // An engine failure reaches the caller before anything changed here.
  std::unique_ptr<TGIS_Shape> combined = Combine(_shape, _operation);
  // The result takes over the released pointer, so a null overlay becomes a result holding null
  // while this shape stays as it was.
  if (_returnnewobj)
    return TGIS_ShapeResult(combined.release(), TGIS_ShapeHandOver{true});
  // Working in place, a null overlay has no geometry to copy and goes to Reset instead.
  if (combined)
    CopyGeometry(combined.get());
  else
    Reset();
  // This shape stays with its present owner, so nothing is handed over.
  return TGIS_ShapeResult(this, TGIS_ShapeHandOver{false});
}

std::unique_ptr<TGIS_Shape> TGIS_Shape::Union(const TGIS_Shape *_shape)
{
  return Combine(_shape, gisTopologyCombineTypeUnion);
}

std::unique_ptr<TGIS_Shape> TGIS_Shape::Intersection(const TGIS_Shape *_shape)
{
  return Combine(_shape, gisTopologyCombineTypeIntersection);
}

std::unique_ptr<TGIS_Shape> TGIS_Shape::Difference(const TGIS_Shape *_shape)
{
  return Combine(_shape, gisTopologyCombineTypeDifference);
}

std::unique_ptr<TGIS_Shape> TGIS_Shape::SymmetricalDifference(const TGIS_Shape *_shape)
{
  return Combine(_shape, gisTopologyCombineTypeSymmetricalDifference);
}

TGIS_ShapeResult TGIS_Shape::Union(const TGIS_Shape *_shape, bool _returnnewobj)
{
  return Combine(_shape, gisTopologyCombineTypeUnion, _returnnewobj);
}

TGIS_ShapeResult TGIS_Shape::Intersection(const TGIS_Shape *_shape, bool _returnnewobj)
{
  return Combine(_shape, gisTopologyCombineTypeIntersection, _returnnewobj);
}

TGIS_ShapeResult TGIS_Shape::Difference(const TGIS_Shape *_shape, bool _returnnewobj)
{
  return Combine(_shape, gisTopologyCombineTypeDifference, _returnnewobj);
}

TGIS_ShapeResult TGIS_Shape::SymmetricalDifference(const TGIS_Shape *_shape, bool _returnnewobj)
{
  return Combine(_shape, gisTopologyCombineTypeSymmetricalDifference, _returnnewobj);
}
