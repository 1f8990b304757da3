#include "gis/vector/GisShapeOperations.h"

#include <vector>

// A smoother line through the same points: a uniform Catmull-Rom curve through every part, with
// the given number of points per segment.

namespace {

TGIS_Point3D catmullRom(const TGIS_Point3D &p0, const TGIS_Point3D &p1, const TGIS_Point3D &p2,
                        const TGIS_Point3D &p3, double t)
{
  const double t2 = t * t;
  const double t3 = t2 * t;
  const auto blend = [&](double v0, double v1, double v2, double v3) {
    return (2 * v1 + (v2 - v0) * t + (2 * v0 - 5 * v1 + 4 * v2 - v3) * t2 + (3 * v1 - v0 - 3 * v2 + v3) * t3) / 2;
  };
  return {blend(p0.X, p1.X, p2.X, p3.X), blend(p0.Y, p1.Y, p2.Y, p3.Y), blend(p0.Z, p1.Z, p2.Z, p3.Z),
          blend(p0.M, p1.M, p2.M, p3.M)};
}

// The part's points with a neighbour before the first and after the last: an open line repeats
// its ends, a closed ring wraps around.
std::vector<TGIS_Point3D> paddedPart(const TGIS_Shape &shape, std::int32_t part, bool ring)
{
  const std::int32_t size = shape.GetPartSize(part);
  std::vector<TGIS_Point3D> points;
  points.reserve(std::size_t(size) + 2);
  points.push_back(shape.GetPoint3D(part, ring ? size - 2 : 0));
  for (std::int32_t pos = 0; pos < size; ++pos)
    points.push_back(shape.GetPoint3D(part, pos));
  points.push_back(shape.GetPoint3D(part, ring ? 1 : size - 1));
  return points;
}

} // namespace

std::unique_ptr<TGIS_Shape> TGIS_Shape::Smooth(std::int32_t _factor)
{
  if (FShapeType != gisShapeTypeArc && FShapeType != gisShapeTypePolygon)
    return nullptr;
  std::unique_ptr<TGIS_Shape> result = GisNewShapeOfKind(FShapeType, FDimension, FLayer);
  const bool ring = FShapeType == gisShapeTypePolygon;
  TGIS_ShapeEditScope scope(*result, gisLockProjection);
  const std::int32_t parts = FIsEmpty ? 0 : GetNumParts();
  for (std::int32_t part = 0; part < parts; ++part) {
    result->AddPart();
    if (GetPartSize(part) < 2)
      continue;
    const std::vector<TGIS_Point3D> points = paddedPart(*this, part, ring);
    bool any = false;
    TGIS_Point3D last{0, 0, 0, 0};
    const auto add = [&](const TGIS_Point3D &ptg) {
      result->AddPoint3D(ptg);
      last = ptg;
      any = true;
    };
    for (std::size_t i = 1; i + 2 < points.size(); ++i) {
      const TGIS_Point3D &p0 = points[i - 1];
      const TGIS_Point3D &p1 = points[i];
      const TGIS_Point3D &p2 = points[i + 1];
      const TGIS_Point3D &p3 = points[i + 2];
      const TGIS_Point3D start = catmullRom(p0, p1, p2, p3, 0);
      // A segment starts where the one before it ended: that point is added once.
      if (!any || start.X != last.X || start.Y != last.Y)
        add(start);
      for (std::int32_t k = 1; k <= _factor; ++k)
        add(catmullRom(p0, p1, p2, p3, double(k) / _factor));
    }
  }
  scope.Release();
  return result;
}

TGIS_ShapeResult TGIS_Shape::Smooth(std::int32_t _factor, bool _returnnewobj)
{
  if (!_returnnewobj && FShapeType != gisShapeTypeArc && FShapeType != gisShapeTypePolygon)
    return TGIS_ShapeResult(this, TGIS_ShapeHandOver{false});
  return GisShapeHandOverResult(*this, Smooth(_factor), _returnnewobj);
}
