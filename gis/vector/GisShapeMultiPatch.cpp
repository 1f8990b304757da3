#include "gis/vector/GisShapeMultiPatch.h"

#include "gis/vector/GisShapeVar.h"

// The multipatch's own share: its kind, the attached data that follows it through copies, and
// geometry taken from shapes of other kinds. Clipping is in GisShapeMultiPatchClip.cpp.

TGIS_ShapeMultiPatch::TGIS_ShapeMultiPatch() : TGIS_ShapeMultiPatch(gisDimensionXY) {}

TGIS_ShapeMultiPatch::TGIS_ShapeMultiPatch(TGIS_DimensionType dim)
  : TGIS_ShapeMultiPatch(nullptr, TGIS_GeometryBlock{}, false, -1, nullptr, dim)
{
}

TGIS_ShapeMultiPatch::TGIS_ShapeMultiPatch(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped,
                                           std::int32_t uid, TGIS_LayerVector *layer)
  : TGIS_ShapeMultiPatch(source, block, mapped, uid, layer, source ? source->Dimension() : gisDimensionXY)
{
}

TGIS_ShapeMultiPatch::TGIS_ShapeMultiPatch(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped,
                                           std::int32_t uid, TGIS_LayerVector *layer, TGIS_DimensionType dim)
  : TGIS_ShapePolygon(gisShapeTypeMultiPatch, dim)
{
  Recreate(source, block, mapped, uid, layer, dim);
}

TGIS_ShapeMultiPatch::~TGIS_ShapeMultiPatch() = default;

void TGIS_ShapeMultiPatch::createMissingAttachedData()
{
  if (!FNormals)
    FNormals = std::make_unique<TGIS_Normals>();
  if (!FTextures)
    FTextures = std::make_unique<TGIS_Textures>();
  if (!FMaterials)
    FMaterials = std::make_unique<TGIS_Materials>();
  if (!FPartDescriptors)
    FPartDescriptors = std::make_unique<TGIS_PartDescriptors>();
}

void TGIS_ShapeMultiPatch::Recreate(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped,
                                    std::int32_t uid, TGIS_LayerVector *layer, TGIS_DimensionType dim)
{
  TGIS_Shape *const from = source == this ? nullptr : source;
  auto *patch = dynamic_cast<TGIS_ShapeMultiPatch *>(from);
  if (!from || patch || from->IsEmpty()) {
    TGIS_Shape::Recreate(from, block, mapped, uid, layer, dim);
  } else {
    // Another kind's buffers lack part types (or the part table): its parts are read into
    // buffers of this kind, each a ring.
    if (uid == 0)
      uid = from->Uid();
    if (!layer)
      layer = from->Layer();
    TGIS_Shape::Recreate(nullptr, TGIS_GeometryBlock{}, false, uid, layer, from->Dimension());
    CopyStateFrom(*from);
    from->CopyParamsTo(this);
    from->CopyMappedFieldsTo(this);
    appendPartsAsRings(*from);
  }
  // The base takes the source's kind with its buffers; this object stays a multipatch.
  FShapeType = gisShapeTypeMultiPatch;
  createMissingAttachedData();
  // A given source decides the attached data; a geometry alone (a block) leaves it as it was.
  if (from) {
    FHasNormals = FHasTextures = FHasMaterials = FHasPartDescriptors = false;
    if (patch)
      patch->CopyAttachedDataTo(*this);
  }
}

void TGIS_ShapeMultiPatch::appendPartsAsRings(const TGIS_Shape &source)
{
  // Stored coordinates on both sides: the copy lives in the source's layer.
  TGIS_ShapeLockLevel sourceStored(source, gisLockProjection);
  Lock(gisLockInternal);
  try {
    const std::int32_t parts = source.GetNumParts();
    for (std::int32_t part = 0; part < parts; ++part) {
      AddPart();
      SetPartType(GetNumParts() - 1, gisPartTypeRing);
      const std::int32_t size = source.GetPartSize(part);
      for (std::int32_t pos = 0; pos < size; ++pos)
        AddPointUnconditional3D(source.GetPoint3D(part, pos));
    }
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
}

std::unique_ptr<TGIS_Shape> TGIS_ShapeMultiPatch::CreateCopy()
{
  auto copy = std::make_unique<TGIS_ShapeMultiPatch>(this, TGIS_GeometryBlock{}, false, FUid, nullptr, FDimension);
  copy->Unmap();
  return copy;
}

void TGIS_ShapeMultiPatch::CopyAttachedDataTo(TGIS_ShapeMultiPatch &target) const
{
  if (&target == this)
    return;
  target.createMissingAttachedData();
  if (FHasNormals) {
    target.FNormals->Assign(*FNormals);
    target.FHasNormals = true;
  }
  if (FHasTextures) {
    target.FTextures->Assign(*FTextures);
    target.FHasTextures = true;
  }
  if (FHasMaterials) {
    target.FMaterials->Assign(*FMaterials);
    target.FHasMaterials = true;
  }
  if (FHasPartDescriptors) {
    target.FPartDescriptors->Assign(*FPartDescriptors);
    target.FHasPartDescriptors = true;
  }
}

void TGIS_ShapeMultiPatch::ExportToVAR(QByteArray &bytes) const { GisMultiPatchToVAR(*this, bytes); }
