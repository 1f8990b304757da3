#include "gis/vector/GisShapeMultiPatch.h"

#include "gis/vector/GisShapePolygonClip.h"

// Clipping a multipatch: the polygon's clipping of rings, with the copy a multipatch that keeps
// the attached data and the part type of every part that survives.

template <bool With3D, class ClipBox>
std::unique_ptr<TGIS_Shape> TGIS_ShapeMultiPatch::clippedPatch(const ClipBox &extent, bool internal) const
{
  auto copy = std::make_unique<TGIS_ShapeMultiPatch>(nullptr, TGIS_GeometryBlock{}, false, FUid, FLayer,
                                                     With3D ? FDimension : gisDimensionXY);
  PrepareClipCopy(*copy, internal);
  CopyAttachedDataTo(*copy);
  TGIS_ShapeMultiPatch *target = copy.get();
  return clipRingsInto<With3D>(std::move(copy), extent, true, [&](std::int32_t sourcePart) {
    target->SetPartType(target->GetNumParts() - 1, GetPartType(sourcePart));
  });
}

std::unique_ptr<TGIS_Shape> TGIS_ShapeMultiPatch::ClipToExtent(const TGIS_Extent &extent, bool internal) const
{
  return clippedPatch<false>(extent, internal);
}

std::unique_ptr<TGIS_Shape> TGIS_ShapeMultiPatch::ClipToExtent3D(const TGIS_Extent3D &extent, bool internal) const
{
  return clippedPatch<true>(extent, internal);
}
