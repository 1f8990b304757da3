#pragma once

#include "gis/vector/GisShape.h"

// An area of one or more rings, each stored closed (its last point repeats its first). Rings are
// not classified: a ring inside another is a hole whatever its orientation, and the area and the
// centroid sum signed ring areas, relying on holes running against their outer ring.
class TGIS_ShapePolygon : public TGIS_Shape
{
public:
  TGIS_ShapePolygon();
  explicit TGIS_ShapePolygon(TGIS_DimensionType dim);
  TGIS_ShapePolygon(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                    TGIS_LayerVector *layer);
  TGIS_ShapePolygon(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                    TGIS_LayerVector *layer, TGIS_DimensionType dim);

  // --- overridden virtual operations, in slot order -------------------------------------
  std::unique_ptr<TGIS_Shape> ClipToExtent(const TGIS_Extent &extent, bool internal) const override;
  std::unique_ptr<TGIS_Shape> ClipToExtent3D(const TGIS_Extent3D &extent, bool internal) const override;
  std::unique_ptr<TGIS_Shape> CreateCopy() override;
  void AddPoint(const TGIS_Point &ptg) override;
  void AddPoint3D(const TGIS_Point3D &ptg) override;
  void AddPointUnconditional(const TGIS_Point &ptg) override;
  void AddPointUnconditional3D(const TGIS_Point3D &ptg) override;
  double Distance2Part(const TGIS_Point &ptg, double prec, std::int32_t part, TGIS_Point &proj) const override;
  double Distance2PartCS(const TGIS_Point &ptg, double prec, std::int32_t part, TGIS_Point &proj) const override;
  TGIS_Point Centroid() const override;
  TGIS_Point PointOnShape() const override;
  double Area() const override;
  double AreaCS() const override;
  double Length() const override;
  double LengthCS() const override;
  double PartLength(std::int32_t part) const override;
  double PartLengthCS(std::int32_t part) const override;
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
  // drawing (GisShapePolygonDraw.cpp)
  std::int32_t GetSmartSize() const override;
  bool PrepareDrawBuffer(std::int32_t tolerance, std::int32_t &partCount) override;
  bool PreparePartDrawBuffer(std::int32_t tolerance, std::int32_t part, std::int32_t &pointCount) override;
  void Draw() override;
  bool DrawsSelectionApart() const override { return true; }
  void DrawSelectionOnly() override;
  TGIS_Point PrepareContour(TBitmap *bmp, std::int32_t margin) const override;

  // --- building ----------------------------------------------------------------------------
  // Replaces the rings by those chained from the edges (GisPolygonFromEdges with repair, this
  // polygon's layer and uid -1), copied part by part and vertex by vertex. No edge leaves the
  // polygon empty.
  void BuildFromEdges(const std::vector<TGIS_Shape *> &edges, double tolerance);

protected:
  // An empty shape of a kind stored as polygon rings (the multipatch); that kind's constructor
  // then attaches the geometry through its own Recreate.
  TGIS_ShapePolygon(TGIS_ShapeType kind, TGIS_DimensionType dim);
  // The polygon's clipping into copy (made and prepared for the clip by the caller): onPart gets
  // the source part of each part the copy receives. With wholeParts a shape lying wholly inside
  // keeps every point of every part, for parts that Unlock does not close. Defined in
  // GisShapePolygonClip.h.
  template <bool With3D, class ClipBox, class OnPart>
  std::unique_ptr<TGIS_Shape> clipRingsInto(std::unique_ptr<TGIS_ShapePolygon> copy, const ClipBox &extent,
                                            bool wholeParts, OnPart &&onPart) const;

private:
  // Runs the painter of the shape's drawing on its rings as placed for the viewer.
  template <class Run>
  void WithPainter(Run run);
  template <bool With3D, class ClipBox>
  std::unique_ptr<TGIS_Shape> clipped(const ClipBox &extent, bool internal) const;
  template <bool With3D>
  void addPointRule(const TGIS_Point3D &ptg, bool unconditional);
};
