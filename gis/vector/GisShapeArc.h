#pragma once

#include "gis/vector/GisShape.h"

// A polyline: one or more parts, each an open chain. A part that has received a single point
// holds it twice until the next point replaces the copy, so every part has two points or none.
class TGIS_ShapeArc : public TGIS_Shape
{
public:
  TGIS_ShapeArc();
  explicit TGIS_ShapeArc(TGIS_DimensionType dim);
  TGIS_ShapeArc(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                TGIS_LayerVector *layer);
  TGIS_ShapeArc(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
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
  // drawing (GisShapeArcDraw.cpp)
  std::int32_t GetSmartSize() const override;
  bool PrepareDrawBuffer(std::int32_t tolerance, std::int32_t &partCount) override;
  bool PreparePartDrawBuffer(std::int32_t tolerance, std::int32_t part, std::int32_t &pointCount) override;
  void Draw() override;
  bool DrawsSelectionApart() const override { return true; }
  void DrawSelectionOnly() override;
  bool DrawLabel() override;
  TGIS_Point PrepareContour(TBitmap *bmp, std::int32_t margin) const override;
  // One part into DrawBuf for label placement, without segments shorter than 5 pixels.
  void PrepareDrawBufLabel(std::int32_t part, std::int32_t &pointCount);

  // --- positions along the line (map coordinates; parts continue each other's length) ----
  // The distance along the line of its point nearest to ptg (all parts, or the one given). side:
  // +1 right of the direction of travel, -1 left, 0 on the line, 2 unknown; location: -1 before the
  // nearest segment's start, 0 beside it, 1 beyond its end (middle segments always 0), 2 no
  // segment; distance: ptg's distance from the line (1.7e308 without a segment).
  double GetDistanceOnLine(const TGIS_Point &ptg, std::int32_t &side, std::int32_t &location,
                           double &distance) const;
  double GetDistanceOnLine(const TGIS_Point &ptg, std::int32_t &side, std::int32_t &location, double &distance,
                           std::int32_t part) const;
  // The point at a distance along the line (all parts, or the one given), moved sideways by
  // offset (positive: to the right); beyond either end the first or last segment is extended.
  virtual TGIS_Point GetPointOnLine(double distance, double offset) const;
  virtual TGIS_Point GetPointOnLine(std::int32_t part, double distance, double offset) const;
  // A new arc (no layer, uid -1) holding the stretch between two distances along the line (all
  // parts, or the one given), each source part a part; nil when to < from, the part does not
  // exist or from lies beyond the line.
  virtual std::unique_ptr<TGIS_ShapeArc> GetSegment() const;
  virtual std::unique_ptr<TGIS_ShapeArc> GetSegment(double from, double to) const;
  virtual std::unique_ptr<TGIS_ShapeArc> GetSegment(std::int32_t part, double from, double to) const;

private:
  template <bool With3D, class ClipBox>
  std::unique_ptr<TGIS_Shape> clipped(const ClipBox &extent, bool internal) const;
  template <bool With3D>
  void addPointRule(const TGIS_Point3D &ptg, bool unconditional);
  void addPointIn3DOr2D(const TGIS_Point3D &ptg, bool unconditional);
  // The point at a distance along the chain of parts, in the coordinates GetPoint gives.
  TGIS_Point pointAlongLine(double distance) const;
  // The selection of the shape as drawn (width: its line's in pixels) added to the canvas.
  void GatherSelection(TGIS_Viewer &viewer, TGIS_Shape &drawable, const TGIS_DrawTransform &tr, std::int32_t width);
};
