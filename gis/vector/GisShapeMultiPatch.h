#pragma once

#include "gis/core/GisMultipatchBuffers.h"
#include "gis/vector/GisShapePolygon.h"

#include <memory>

// A 3D surface: parts that are triangle strips, fans, triangles or rings (a part type each),
// with optional normals, texture coordinates, materials and part descriptors that follow the
// shape through copies and clipping. It is drawn and measured as a polygon's rings, but its parts
// are never closed, and a copy or clip keeps every point of every part.
class TGIS_ShapeMultiPatch : public TGIS_ShapePolygon
{
public:
  TGIS_ShapeMultiPatch();
  explicit TGIS_ShapeMultiPatch(TGIS_DimensionType dim);
  TGIS_ShapeMultiPatch(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                       TGIS_LayerVector *layer);
  TGIS_ShapeMultiPatch(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                       TGIS_LayerVector *layer, TGIS_DimensionType dim);
  ~TGIS_ShapeMultiPatch() override;

  // --- overridden virtual operations, in slot order -------------------------------------
  std::unique_ptr<TGIS_Shape> ClipToExtent(const TGIS_Extent &extent, bool internal) const override;
  std::unique_ptr<TGIS_Shape> ClipToExtent3D(const TGIS_Extent3D &extent, bool internal) const override;
  std::unique_ptr<TGIS_Shape> CreateCopy() override;
  using TGIS_Shape::Recreate;
  void Recreate(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped, std::int32_t uid,
                TGIS_LayerVector *layer, TGIS_DimensionType dim) override;
  void ExportToVAR(QByteArray &bytes) const override;

  // --- attached data (the objects exist for the shape's whole life; the flags say whether
  // they carry data) -----------------------------------------------------------------------
  TGIS_Normals *Normals() const { return FNormals.get(); }
  TGIS_Textures *Textures() const { return FTextures.get(); }
  TGIS_Materials *Materials() const { return FMaterials.get(); }
  TGIS_PartDescriptors *PartDescriptors() const { return FPartDescriptors.get(); }
  bool HasNormals() const { return FHasNormals; }
  bool HasTextures() const { return FHasTextures; }
  bool HasMaterials() const { return FHasMaterials; }
  bool HasPartDescriptors() const { return FHasPartDescriptors; }
  void SetHasNormals(bool value) { FHasNormals = value; }
  void SetHasTextures(bool value) { FHasTextures = value; }
  void SetHasMaterials(bool value) { FHasMaterials = value; }
  void SetHasPartDescriptors(bool value) { FHasPartDescriptors = value; }
  // Each attached object this shape carries is copied into the target, whose flag is set; the
  // target keeps what this shape lacks.
  void CopyAttachedDataTo(TGIS_ShapeMultiPatch &target) const;

private:
  void createMissingAttachedData();
  // Appends the parts of a shape of another kind, each as a ring, in stored coordinates.
  void appendPartsAsRings(const TGIS_Shape &source);
  template <bool With3D, class ClipBox>
  std::unique_ptr<TGIS_Shape> clippedPatch(const ClipBox &extent, bool internal) const;

  std::unique_ptr<TGIS_Normals> FNormals;
  std::unique_ptr<TGIS_Textures> FTextures;
  std::unique_ptr<TGIS_Materials> FMaterials;
  std::unique_ptr<TGIS_PartDescriptors> FPartDescriptors;
  bool FHasNormals = false;
  bool FHasTextures = false;
  bool FHasMaterials = false;
  bool FHasPartDescriptors = false;
};
