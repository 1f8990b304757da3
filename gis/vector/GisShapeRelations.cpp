/*
 * Asks the topology engine how two shapes relate, and cuts shapes to a rectangle. The named tests
 * go through one helper that settles a null shape and turns an engine exception into a logged
 * False. Crossings and cuts have no such handler, so their exceptions reach the caller. Each test
 * creates its own engine object, and the tests share no state.
 */
#include "gis/vector/GisShape.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLists.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/vector/GisTopology.h"

// The spatial tests of two shapes and the cuts of a shape to an extent, through the relate and
// overlay engine. An engine failure inside a test answers False and is logged: a test is asked
// while drawing and searching, where an exception would stop the whole pass.

namespace {

bool loggedFalse(const char *test, const Exception &failure)
{
  qCWarning(GisLog) << test << "failed:" << failure.Message();
  return false;
}

bool predicate(const TGIS_Shape *shape1, const TGIS_Shape *shape2, TGIS_TopologyPredicate which, const char *name)
{
  // A missing shape has nothing in common with any other, so Disjoint is True and the other tests
  // are False without asking the engine.
  if (!shape2)
    return which == gisTopologyDisjoint;
  try {
    TGIS_Topology topology;
    return topology.Predicate(shape1, shape2, which);
  } catch (const Exception &failure) {
    return loggedFalse(name, failure);
  }
}

} // namespace

bool TGIS_Shape::Relate(const TGIS_Shape *shape, const QString &isectionMatrix) const
{
  if (!shape)
    return false;
  try {
    TGIS_Topology topology;
    return topology.Relate(this, shape, isectionMatrix);
  } catch (const Exception &failure) {
    return loggedFalse("Relate", failure);
  }
}

bool TGIS_Shape::Equality(const TGIS_Shape *shape) const
{
  return predicate(this, shape, gisTopologyEquals, "Equality");
}

bool TGIS_Shape::Disjoint(const TGIS_Shape *shape) const
{
  return predicate(this, shape, gisTopologyDisjoint, "Disjoint");
}

bool TGIS_Shape::Intersect(const TGIS_Shape *shape) const
{
  return predicate(this, shape, gisTopologyIntersects, "Intersect");
}

bool TGIS_Shape::Touch(const TGIS_Shape *shape) const
{
  // Touching is symmetric, so the pair may be swapped to hand the engine the shape with the lower
  // type value first. A null shape falls through to the call below, which answers False.
  if (shape && shape->ShapeType() < FShapeType)
    return predicate(shape, this, gisTopologyTouches, "Touch");
  return predicate(this, shape, gisTopologyTouches, "Touch");
}

bool TGIS_Shape::Cross(const TGIS_Shape *shape) const
{
  return predicate(this, shape, gisTopologyCrosses, "Cross");
}

bool TGIS_Shape::Within(const TGIS_Shape *shape) const
{
  return predicate(this, shape, gisTopologyWithin, "Within");
}

bool TGIS_Shape::Contains(const TGIS_Shape *shape) const
{
  return predicate(this, shape, gisTopologyContains, "Contains");
}

bool TGIS_Shape::Overlap(const TGIS_Shape *shape) const
{
  return predicate(this, shape, gisTopologyOverlaps, "Overlap");
}

std::unique_ptr<TGIS_PointList> TGIS_Shape::GetCrossings(const TGIS_Shape *shape) const
{
  // Null stands for a missing shape, while two shapes that do not cross give an empty list.
  if (!shape)
    return nullptr;
  auto crossings = std::make_unique<TGIS_PointList>();
  TGIS_Topology topology;
  for (const TGIS_Point &ptg : topology.Crossings(this, shape))
    crossings->Add(ptg);
  return crossings;
}

std::unique_ptr<TGIS_Shape> TGIS_Shape::GetIntersect(const TGIS_Extent &extent) const
{
  // The extent is in layer coordinates, so the shape is held at the projection level until the
  // clip is done.
  const TGIS_ShapeLockLevel inLayerCoordinates(*this, gisLockProjection);
  // An unset dimension is treated as XY; the others take the 3D clip, with the extent widened to
  // three dimensions.
  if (FDimension != gisDimensionXY && FDimension != gisDimensionUnset)
    return ClipToExtent3D(GisExtentTo3D(extent), false);
  return ClipToExtent(extent, false);
}

std::unique_ptr<TGIS_Shape> TGIS_Shape::GetIntersection(const TGIS_Extent &extent)
{
  const TGIS_ShapeLockLevel inLayerCoordinates(*this, gisLockProjection);
  // Without a layer the window keeps the layer coordinates it is given.
  TGIS_ShapePolygon window(nullptr, TGIS_GeometryBlock{}, false, -1, nullptr, gisDimensionXY);
  window.Lock(gisLockProjection);
  window.AddPart();
  // The corners run clockwise from the lower left. For 0 to 10 they are (0, 0), (0, 10), (10, 10)
  // and (10, 0), and Unlock closes the ring, so the first is not repeated here.
  window.AddPoint(TGIS_Point{extent.XMin, extent.YMin});
  window.AddPoint(TGIS_Point{extent.XMin, extent.YMax});
  window.AddPoint(TGIS_Point{extent.XMax, extent.YMax});
  window.AddPoint(TGIS_Point{extent.XMax, extent.YMin});
  window.Unlock();
  return Intersection(&window);
}
