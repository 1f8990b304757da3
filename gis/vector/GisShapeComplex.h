#pragma once

#include "gis/vector/GisShape.h"

#include <memory>
#include <vector>

// A collection of member shapes of any kind (a geometry collection). It keeps no points of its
// own: it owns its members, which point back to it as their parent and share its layer, answers
// selection, extent and measures from them, and finds the member nearest to a point. No member is
// shared with another complex shape: copies copy the members.
class TGIS_ShapeComplex : public TGIS_Shape
{
public:
  TGIS_ShapeComplex();
  explicit TGIS_ShapeComplex(TGIS_DimensionType dim);
  TGIS_ShapeComplex(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                    TGIS_LayerVector *layer);
  TGIS_ShapeComplex(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                    TGIS_LayerVector *layer, TGIS_DimensionType dim);
  ~TGIS_ShapeComplex() override;

  // --- overridden virtual operations, in slot order -------------------------------------
  bool IsGeometryEmpty() const override;
  void SetLayer(TGIS_LayerVector *value) override;
  void SetIsSelected(bool value) override;
  TGIS_Extent GetExtent() const override;
  TGIS_Extent GetProjectedExtent() const override;
  std::int32_t GetSmartSize() const override;
  std::unique_ptr<TGIS_Shape> CreateCopy() override;
  using TGIS_Shape::Recreate;
  void Recreate(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                TGIS_LayerVector *layer, TGIS_DimensionType dim) override;
  void Unlock() override;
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
  void CopyGeometry(const TGIS_Shape *shape) override;
  QString ExportToGML() const override;
  QString ExportToEWKT() const override;
  void ExportToEWKB(QByteArray &bytes) const override;
  QString ExportToWKT() const override;
  void ExportToWKB(QByteArray &bytes) const override;
  void ExportToGDO(QByteArray &bytes) const override;
  // Drawing goes to the members in list order, each with its own kind's rules (GisShapeComplexDraw.cpp).
  void Flash(std::int32_t times, std::int32_t delay) override;
  void Draw() override;
  // A complex shape has no byte-array form: raises the wrong-shape error rather than leaving the
  // output as it was, which a store would take for an empty geometry written successfully.
  void ExportToVAR(QByteArray &bytes) const override;
  QString ExportToJSON() const override;

  // --- members ---------------------------------------------------------------------------
  std::int32_t ShapesCount() const { return std::int32_t(ComplexList.size()); }
  // Takes the shape over as the last member (nil is ignored) and answers it.
  TGIS_Shape *AddShape(std::unique_ptr<TGIS_Shape> shape);
  // Frees the member at index; nothing outside the list.
  void DeleteShape(std::int32_t index);
  // The member at index; nil outside the list.
  TGIS_Shape *GetShape(std::int32_t index) const;
  // The member nearest to a map point within the precision (nil when none): point members are
  // favoured by three pixels, a polygon containing the point competes with 0.95 x precision;
  // visibleOnly skips hidden members and members no style section of the layer shows. distance
  // receives the winner's distance.
  TGIS_Shape *Locate(const TGIS_Point &ptg, bool visibleOnly, double &distance, double prec);

private:
  // Makes the shape a member (parent and layer) and appends it, without marking anything.
  TGIS_Shape *adopt(std::unique_ptr<TGIS_Shape> member);
  // The sum of a measure over the members; -1 when any member cannot be measured.
  template <class Measure>
  double sumOfMembers(Measure measure) const;

  std::vector<std::unique_ptr<TGIS_Shape>> ComplexList;
};
