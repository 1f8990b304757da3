#pragma once

#include "gis/core/GisRawBytes.h"
#include "gis/vector/GisShapeVar.h"
#include "gis/vector/GisShape.h"

#include <memory>

// Small shape kinds for tests of the shape base: each appends points to its last part without
// any rule of its own (no duplicate dropping, no ring rewriting), copies itself and writes its
// byte array, which is all the base needs of a kind. The point and multipoint kinds answer the
// part questions their shorter blocks leave to them.
template <TGIS_ShapeType Kind>
class TestShape : public TGIS_Shape
{
public:
  explicit TestShape(TGIS_DimensionType dim = gisDimensionUnset) : TGIS_Shape(Kind, dim)
  {
    Recreate(nullptr, TGIS_GeometryBlock{}, false, -1, nullptr, dim);
  }

  TestShape(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
            TGIS_LayerVector *layer, TGIS_DimensionType dim)
    : TGIS_Shape(Kind, dim)
  {
    Recreate(source, block, mapped, uid, layer, dim);
  }

  std::unique_ptr<TGIS_Shape> CreateCopy() override
  {
    Unmap();
    auto copy = std::make_unique<TestShape>(this, TGIS_GeometryBlock{}, false, Uid(), Layer(), Dimension());
    return copy;
  }

  void AddPoint(const TGIS_Point &ptg) override { AddPointUnconditional(ptg); }
  void AddPoint3D(const TGIS_Point3D &ptg) override { AddPointUnconditional3D(ptg); }

  void AddPointUnconditional(const TGIS_Point &ptg) override
  {
    Unmap();
    if (GetNumParts() == 0)
      AddPart();
    PutPoint(GetNumParts() - 1, -1, ptg);
  }

  void AddPointUnconditional3D(const TGIS_Point3D &ptg) override
  {
    Unmap();
    if (GetNumParts() == 0)
      AddPart();
    PutPoint3D(GetNumParts() - 1, -1, ptg);
  }

  std::int32_t GetNumParts() const override
  {
    if constexpr (Kind == gisShapeTypePoint)
      return Points() ? 1 : 0;
    else if constexpr (Kind == gisShapeTypeMultiPoint)
      return Parts() ? 1 : 0;
    else
      return TGIS_Shape::GetNumParts();
  }

  std::int32_t GetNumPoints() const override
  {
    if constexpr (Kind == gisShapeTypePoint)
      return Points() ? 1 : 0;
    else
      return TGIS_Shape::GetNumPoints();
  }

  TGIS_Point3D GetPoint3D(std::int32_t part, std::int32_t pos) const override
  {
    if constexpr (Kind == gisShapeTypePoint) {
      // X, Y, then Z and M where the dimension has them, one after the other.
      const std::uint8_t *at = Points();
      const bool hasZ = GisDimensionHasZ(Dimension());
      return TGIS_Point3D{GisRawDouble(at), GisRawDouble(at + 8), hasZ ? GisRawDouble(at + 16) : 0.0,
                          GisDimensionHasM(Dimension()) ? GisRawDouble(at + (hasZ ? 24 : 16)) : 0.0};
    } else {
      return TGIS_Shape::GetPoint3D(part, pos);
    }
  }

  // The point kind's single point, stored as that kind keeps it.
  void SetPoint(const TGIS_Point3D &ptg)
  {
    static_assert(Kind == gisShapeTypePoint);
    GrowBuffers();
    std::uint8_t *at = FPoints;
    GisSetRawDouble(at, ptg.X);
    GisSetRawDouble(at + 8, ptg.Y);
    const bool hasZ = GisDimensionHasZ(Dimension());
    if (hasZ)
      GisSetRawDouble(at + 16, ptg.Z);
    if (GisDimensionHasM(Dimension()))
      GisSetRawDouble(at + (hasZ ? 24 : 16), ptg.M);
    FIsEmpty = false;
  }

  void ExportToVAR(QByteArray &bytes) const override
  {
    if constexpr (Kind == gisShapeTypePoint)
      GisPointToVAR(*this, bytes);
    else if constexpr (Kind == gisShapeTypeMultiPoint)
      GisMultiPointToVAR(*this, bytes);
    else if constexpr (Kind == gisShapeTypeArc)
      GisArcToVAR(*this, bytes);
    else if constexpr (Kind == gisShapeTypePolygon)
      GisPolygonToVAR(*this, bytes);
    else if constexpr (Kind == gisShapeTypeMultiPatch)
      GisMultiPatchToVAR(*this, bytes);
    else
      GisComplexToVAR(*this, bytes);
  }

  // Protected operations the tests drive directly.
  using TGIS_Shape::GrowBuffers;
  using TGIS_Shape::RecalcExtent;
  using TGIS_Shape::Unmap;
};

using TestPoint = TestShape<gisShapeTypePoint>;
using TestMultiPoint = TestShape<gisShapeTypeMultiPoint>;
using TestArc = TestShape<gisShapeTypeArc>;
using TestPolygon = TestShape<gisShapeTypePolygon>;
using TestMultiPatch = TestShape<gisShapeTypeMultiPatch>;
using TestComplex = TestShape<gisShapeTypeComplex>;

// A shape of the base class alone: every abstract operation raises.
class TestBareShape : public TGIS_Shape
{
public:
  TestBareShape() : TGIS_Shape(gisShapeTypeArc, gisDimensionUnset)
  {
    Recreate(nullptr, TGIS_GeometryBlock{}, false, -1, nullptr, gisDimensionUnset);
  }
};
