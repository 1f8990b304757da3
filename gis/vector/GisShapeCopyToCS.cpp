/*
 * Builds copies of shapes in another coordinate system and prepares shapes for export. A copy
 * starts as an empty shape of the same kind and is filled point by point, each point passing
 * through the layer's active transform and then the conversion between the systems; collections
 * recurse into their members. Export preparation chains clipping, conversion and field copying,
 * and its result owns a shape only once a step has made a new one.
 */
#include "gis/vector/GisShapeCopyToCS.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/viewer/GisTransform.h"

// Copies of shapes in another coordinate system, and what exports make of a shape.

namespace {

// Makes an empty shape of the same kind, dimension and uid but without a layer; nil for a kind not
// listed, which callers must expect.
std::unique_ptr<TGIS_Shape> emptyShapeLike(const TGIS_Shape &shape)
{
  const TGIS_GeometryBlock none{};
  const std::int32_t uid = shape.Uid();
  const TGIS_DimensionType dim = shape.Dimension();
  switch (shape.ShapeType()) {
  case gisShapeTypePoint:
    return std::make_unique<TGIS_ShapePoint>(nullptr, none, false, uid, nullptr, dim);
  case gisShapeTypeMultiPoint:
    return std::make_unique<TGIS_ShapeMultiPoint>(nullptr, none, false, uid, nullptr, dim);
  case gisShapeTypeArc:
    return std::make_unique<TGIS_ShapeArc>(nullptr, none, false, uid, nullptr, dim);
  case gisShapeTypePolygon:
    return std::make_unique<TGIS_ShapePolygon>(nullptr, none, false, uid, nullptr, dim);
  case gisShapeTypeMultiPatch:
    return std::make_unique<TGIS_ShapeMultiPatch>(nullptr, none, false, uid, nullptr, dim);
  case gisShapeTypeComplex:
    return std::make_unique<TGIS_ShapeComplex>(nullptr, none, false, uid, nullptr, dim);
  default:
    return nullptr;
  }
}

// The layer's transform when it is active, else nil.
TGIS_Transform *activeTransform(const TGIS_Shape &shape)
{
  TGIS_Transform *transform = shape.Layer() ? shape.Layer()->Transform() : nullptr;
  return transform && transform->Active() ? transform : nullptr;
}

// Expects copy to be empty and of the same kind as shape: part types are set by the source's part
// index, which matches only when the first added part is part 0.
void copyConverted(const TGIS_Shape &shape, TGIS_Shape &copy, TGIS_CSCoordinateSystem *sourceCS,
                   TGIS_CSCoordinateSystem *targetCS)
{
  TGIS_Transform *transform = activeTransform(shape);
  const bool patch = shape.ShapeType() == gisShapeTypeMultiPatch;
  const TGIS_ShapeLockLevel stored(shape, gisLockInternal);
  copy.Lock(gisLockInternal);
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    copy.AddPart();
    if (patch)
      copy.SetPartType(part, shape.GetPartType(part));
    for (std::int32_t pos = 0; pos < shape.GetPartSize(part); ++pos) {
      TGIS_Point3D ptg = shape.GetPoint3D(part, pos);
      // The transform comes first because its output, not the stored point, is what gets converted
      // from the source system.
      if (transform)
        transform->Transform3D_Ref(ptg);
      // A system passing points unchanged leaves its Error alone: an old failure must not count.
      targetCS->SetError(0);
      ptg = targetCS->FromCS3D(sourceCS, ptg);
      // One failed point abandons the whole copy; the caller's unique_ptr frees the partly filled
      // shape as the exception passes.
      if (targetCS->Error() != 0)
        throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_NOTSOLVABLE), QString(), 0);
      copy.AddPoint3D(ptg);
    }
  }
  copy.Unlock();
  // The casts hold because emptyShapeLike chose the copy's class from the same shape type.
  if (patch)
    static_cast<const TGIS_ShapeMultiPatch &>(shape).CopyAttachedDataTo(static_cast<TGIS_ShapeMultiPatch &>(copy));
}

} // namespace

std::unique_ptr<TGIS_Shape> GisShapeCopyToCS(const TGIS_Shape *shape, TGIS_CSCoordinateSystem *sourceCS,
                                             TGIS_CSCoordinateSystem *targetCS)
{
  if (!shape || !sourceCS || !targetCS)
    return nullptr;
  std::unique_ptr<TGIS_Shape> copy = emptyShapeLike(*shape);
  if (!copy)
    return nullptr;
  if (shape->ShapeType() == gisShapeTypeComplex) {
    const auto &complex = static_cast<const TGIS_ShapeComplex &>(*shape);
    auto &members = static_cast<TGIS_ShapeComplex &>(*copy);
    // A member of an unlisted kind comes back as nil, which AddShape ignores, so the copy can hold
    // fewer members than the source.
    for (std::int32_t index = 0; index < complex.ShapesCount(); ++index)
      members.AddShape(GisShapeCopyToCS(complex.GetShape(index), sourceCS, targetCS));
    return copy;
  }
  copyConverted(*shape, *copy, sourceCS, targetCS);
  return copy;
}

std::unique_ptr<TGIS_Shape> TGIS_Shape::CreateCopyCS(TGIS_CSCoordinateSystem *_cs)
{
  // Without a layer there is no source system to convert from, so the copy keeps its coordinates
  // and _cs is not used.
  if (!FLayer)
    return CreateCopy();
  return GisShapeCopyToCS(this, FLayer->CS(), _cs);
}

TGIS_ShapeResult TGIS_Shape::PrepareExportShape(TGIS_CSCoordinateSystem *_cs, const TGIS_Extent &_extent,
                                                bool _truncate, bool _copyfield)
{
  // Starts as this shape without ownership, which is what the caller gets back if no step below
  // applies.
  TGIS_ShapeResult result(this, TGIS_ShapeHandOver{false});
  if (_truncate) {
    std::unique_ptr<TGIS_Shape> clipped = GetIntersect(_extent);
    // The clip stays in this layer's coordinates: it converts and reads values through the layer.
    if (clipped && !clipped->Layer())
      clipped->SetLayer(FLayer);
    result = TGIS_ShapeResult(clipped.release(), TGIS_ShapeHandOver{true});
  }
  // A clip that yields no shape ends here with a result holding null, before anything is called on
  // it.
  if (!result)
    return result;
  // An active transform calls for a copy even when the systems cannot be converted, since the
  // stored points still lack it.
  const bool transformed = FLayer && FLayer->Transform() && FLayer->Transform()->Active();
  if (FLayer && _cs && ((FLayer->CS() && FLayer->CS()->CanConvert(_cs)) || transformed)) {
    // The copy is finished before the assignment below replaces the result, so a clipped shape
    // lives as long as it is being read.
    std::unique_ptr<TGIS_Shape> converted = result->CreateCopyCS(_cs);
    result = TGIS_ShapeResult(converted.release(), TGIS_ShapeHandOver{true});
  }
  // This shape already has its own fields, and a conversion may have returned nil. A converted
  // copy was made without a layer, so the layer is set before the fields are copied.
  if (_copyfield && result && result.get() != this) {
    result->SetLayer(FLayer);
    result->CopyFields(this);
  }
  return result;
}
