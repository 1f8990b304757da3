#pragma once

#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"

#include <memory>
#include <vector>

// Shapes for the measure and operation tests, built from their parts (a polygon's rings, each
// given with or without its closing point).
namespace ShapeFromPartsForTests {

using Parts = std::vector<std::vector<TGIS_Point3D>>;

inline std::unique_ptr<TGIS_Shape> Make(TGIS_ShapeType type, const Parts &parts,
                                        TGIS_DimensionType dim = gisDimensionXY, TGIS_LayerVector *layer = nullptr)
{
  std::unique_ptr<TGIS_Shape> shape;
  switch (type) {
  case gisShapeTypePoint:
    shape = std::make_unique<TGIS_ShapePoint>(nullptr, TGIS_GeometryBlock{}, false, 1, layer, dim);
    break;
  case gisShapeTypeMultiPoint:
    shape = std::make_unique<TGIS_ShapeMultiPoint>(nullptr, TGIS_GeometryBlock{}, false, 1, layer, dim);
    break;
  case gisShapeTypeArc:
    shape = std::make_unique<TGIS_ShapeArc>(nullptr, TGIS_GeometryBlock{}, false, 1, layer, dim);
    break;
  default:
    shape = std::make_unique<TGIS_ShapePolygon>(nullptr, TGIS_GeometryBlock{}, false, 1, layer, dim);
    break;
  }
  shape->Lock(gisLockExtent);
  for (const auto &part : parts) {
    shape->AddPart();
    for (const TGIS_Point3D &p : part)
      shape->AddPoint3D(p);
  }
  shape->Unlock();
  return shape;
}

// A part from 2D points.
inline std::vector<TGIS_Point3D> Flat(std::initializer_list<TGIS_Point> points)
{
  std::vector<TGIS_Point3D> part;
  for (const TGIS_Point &p : points)
    part.push_back(TGIS_Point3D{p.X, p.Y, 0, 0});
  return part;
}

// Every point of every part.
inline std::vector<std::vector<TGIS_Point3D>> PointsOf(const TGIS_Shape &shape)
{
  std::vector<std::vector<TGIS_Point3D>> parts;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    parts.emplace_back();
    for (std::int32_t pos = 0; pos < shape.GetPartSize(part); ++pos)
      parts.back().push_back(shape.GetPoint3D(part, pos));
  }
  return parts;
}

// An arc from parts of 2D points, added one by one as an editor would.
using FlatParts = std::vector<std::vector<TGIS_Point>>;

inline std::unique_ptr<TGIS_ShapeArc> ArcOf(const FlatParts &parts)
{
  auto arc = std::make_unique<TGIS_ShapeArc>();
  for (const auto &part : parts) {
    arc->AddPart();
    for (const TGIS_Point &p : part)
      arc->AddPoint(p);
  }
  return arc;
}

// Every 2D point of every part.
inline FlatParts FlatPointsOf(const TGIS_Shape &shape)
{
  FlatParts parts;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    parts.emplace_back();
    for (std::int32_t pos = 0; pos < shape.GetPartSize(part); ++pos)
      parts.back().push_back(shape.GetPoint(part, pos));
  }
  return parts;
}

} // namespace ShapeFromPartsForTests
