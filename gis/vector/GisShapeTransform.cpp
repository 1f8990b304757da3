/*
 * Replaces a shape's geometry by copying it, resetting the shape and adding each point back
 * through a callable. The callable receives the old shape and a position, so it can change the
 * coordinates, as the affine transform does, or pick another point, as the winding change does.
 * Part and point positions are requested in their old order.
 */
#include "gis/vector/GisShapeOperations.h"

// Rebuilding every point in place: an affine transform, and one part turned around.

namespace {

struct AffineMatrix
{
  TGIS_Point3D origin;
  double m11, m12, m13, m21, m22, m23, m31, m32, m33;
  double dx, dy, dz;

  // The first index of m is the input axis, the second the output axis, so m12 carries X into Y.
  // With origin X 10 and m11 2, the other terms neutral, X 13 becomes 3 * 2 + 10 = 16. M passes
  // through.
  TGIS_Point3D apply(const TGIS_Point3D &ptg) const
  {
    const double u = ptg.X - origin.X;
    const double v = ptg.Y - origin.Y;
    const double w = ptg.Z - origin.Z;
    return {u * m11 + v * m21 + w * m31 + dx + origin.X, u * m12 + v * m22 + w * m32 + dy + origin.Y,
            u * m13 + v * m23 + w * m33 + dz + origin.Z, ptg.M};
  }
};

// The shape reset and rebuilt from a copy of its old geometry, each point passed through moved.
template <class Move>
void rebuilt(TGIS_Shape &shape, Move moved)
{
  // The copy must come before Reset, since it is the only source of the points afterwards.
  const std::unique_ptr<TGIS_Shape> old = shape.CreateCopy();
  shape.Reset();
  TGIS_ShapeEditScope scope(shape, gisLockExtent);
  const std::int32_t parts = old->IsEmpty() ? 0 : old->GetNumParts();
  for (std::int32_t part = 0; part < parts; ++part) {
    shape.AddPart();
    const std::int32_t size = old->GetPartSize(part);
    for (std::int32_t pos = 0; pos < size; ++pos)
      shape.AddPoint3D(moved(*old, part, pos, size));
  }
  scope.Release();
}

} // namespace

TGIS_ShapeResult TGIS_Shape::Transform(const TGIS_Point3D &_origin, double m11, double m12, double m13, double m21,
                                       double m22, double m23, double m31, double m32, double m33, double _dx,
                                       double _dy, double _dz, bool _returnnewobj)
{
  // Filled by position, so the order of the members in AffineMatrix matters.
  const AffineMatrix matrix{_origin, m11, m12, m13, m21, m22, m23, m31, m32, m33, _dx, _dy, _dz};
  // In place, the work is done on whatever MakeEditable returns, and that object is the result.
  TGIS_ShapeResult result = _returnnewobj ? TGIS_ShapeResult(CreateCopy().release(), TGIS_ShapeHandOver{true})
                                          : TGIS_ShapeResult(MakeEditable(), TGIS_ShapeHandOver{false});
  rebuilt(*result, [&](const TGIS_Shape &old, std::int32_t part, std::int32_t pos, std::int32_t) {
    return matrix.apply(old.GetPoint3D(part, pos));
  });
  return result;
}

std::unique_ptr<TGIS_Shape> TGIS_Shape::Transform(const TGIS_Point3D &_origin, double m11, double m12, double m13,
                                                  double m21, double m22, double m23, double m31, double m32,
                                                  double m33, double _dx, double _dy, double _dz)
{
  TGIS_ShapeResult result =
      Transform(_origin, m11, m12, m13, m21, m22, m23, m31, m32, m33, _dx, _dy, _dz, true);
  // The call above asked for a new object, so its ownership can move into the unique_ptr.
  return std::unique_ptr<TGIS_Shape>(result.release());
}

void TGIS_Shape::ChangeWinding(std::int32_t _part)
{
  if (FIsEmpty || _part < 0 || _part >= GetNumParts())
    return;
  rebuilt(*this, [&](const TGIS_Shape &old, std::int32_t part, std::int32_t pos, std::int32_t size) {
    // In a part of 4 points, position 0 reads point 3; other parts are rewritten unchanged.
    return old.GetPoint3D(part, part == _part ? size - 1 - pos : pos);
  });
}
