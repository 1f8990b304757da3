/*
 * Declares the shape kind for sets of separate points, which fits the part-based interface of
 * TGIS_Shape by acting as a single part. Part arguments are accepted for the sake of that
 * interface and ignored. Building goes through the append methods, reading through the point
 * getters, and both clip operations share one private template.
 */
#pragma once

#include "gis/vector/GisShape.h"

// A set of locations in one implicit part. Its header is the box and the point count (36 bytes),
// with no part table; X and Y lie in the point buffer, Z and M in their own buffers.
class TGIS_ShapeMultiPoint : public TGIS_Shape
{
public:
  TGIS_ShapeMultiPoint();
  explicit TGIS_ShapeMultiPoint(TGIS_DimensionType dim);
  // Takes the dimension from source, or XY when source is null; the longer form lets the caller
  // fix it, as CreateCopy and clipping do.
  TGIS_ShapeMultiPoint(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                       TGIS_LayerVector *layer);
  TGIS_ShapeMultiPoint(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                       TGIS_LayerVector *layer, TGIS_DimensionType dim);

  // --- overridden virtual operations, in slot order -------------------------------------
  std::int32_t GetPartOffset(std::int32_t part) const override;
  // Both Put methods are empty here, so existing points cannot be changed through them.
  void PutPoint(std::int32_t part, std::int32_t pos, const TGIS_Point &ptg) override;
  void PutPoint3D(std::int32_t part, std::int32_t pos, const TGIS_Point3D &ptg) override;
  // Both clips return null when no point falls inside the box, so callers must check the result.
  std::unique_ptr<TGIS_Shape> ClipToExtent(const TGIS_Extent &extent, bool internal) const override;
  std::unique_ptr<TGIS_Shape> ClipToExtent3D(const TGIS_Extent3D &extent, bool internal) const override;
  std::unique_ptr<TGIS_Shape> CreateCopy() override;
  void AddPoint(const TGIS_Point &ptg) override;
  void AddPoint3D(const TGIS_Point3D &ptg) override;
  // The unconditional forms do the same as AddPoint and AddPoint3D, since this kind filters
  // nothing out.
  void AddPointUnconditional(const TGIS_Point &ptg) override;
  void AddPointUnconditional3D(const TGIS_Point3D &ptg) override;
  void AddPart() override;
  TGIS_Point GetPoint(std::int32_t part, std::int32_t pos) const override;
  void GetPointEx(std::int32_t part, std::int32_t pos, double &x, double &y) const override;
  TGIS_Point3D GetPoint3D(std::int32_t part, std::int32_t pos) const override;
  void GetPoint3DEx(std::int32_t part, std::int32_t pos, double &x, double &y, double &z, double &m) const override;
  std::int32_t GetNumPoints() const override;
  // At most 1, and 0 while there is no point buffer.
  std::int32_t GetNumParts() const override;
  std::int32_t GetPartSize(std::int32_t part) const override;
  double Distance2Part(const TGIS_Point &ptg, double prec, std::int32_t part, TGIS_Point &proj) const override;
  // Returns the distance on the earth's surface, while proj receives the chosen vertex in the
  // coordinates GetPoint returns, not in WGS.
  double Distance2PartCS(const TGIS_Point &ptg, double prec, std::int32_t part, TGIS_Point &proj) const override;
  TGIS_Point Centroid() const override;
  bool IsInsideCircle(const TGIS_Point &center, double radius, TGIS_InsideType itype) const override;
  bool IsInsidePolygon(const TGIS_Shape *shape, TGIS_InsideType itype) const override;
  bool IsCommonPoint(const TGIS_Shape *shape) const override;
  QString ExportToGML() const override;
  QString ExportToEWKT() const override;
  void ExportToEWKB(QByteArray &bytes) const override;
  QString ExportToWKT() const override;
  void ExportToWKB(QByteArray &bytes) const override;
  void ExportToGDO(QByteArray &bytes) const override;
  void ExportToVAR(QByteArray &bytes) const override;
  QString ExportToJSON() const override;
  // drawing (GisShapePointDraw.cpp)
  std::int32_t GetSmartSize() const override;
  void Draw() override;

private:
  // With3D selects the point type and the dimension of the copy at compile time; ClipBox needs
  // only XMin, YMin, XMax and YMax. The body is in the source file, next to the two functions that
  // instantiate it.
  template <bool With3D, class ClipBox>
  std::unique_ptr<TGIS_Shape> clipped(const ClipBox &extent, bool internal) const;
};
