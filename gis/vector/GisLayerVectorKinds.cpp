#include "gis/vector/GisLayerVector.h"

#include "gis/vector/GisLayerVectorRoutines.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/vector/GisTopology.h"
#include "platform/rtl/Exception.h"

// What the layer needs of the shape kinds: making an empty shape of a kind, the polygon test,
// the relation test and the clipped copy of an import.

std::unique_ptr<TGIS_Shape> TGIS_LayerVector::NewShapeOfKind(TGIS_ShapeType type, TGIS_DimensionType dim)
{
  const TGIS_GeometryBlock none{};
  switch (type) {
  case gisShapeTypePoint:
    return std::make_unique<TGIS_ShapePoint>(nullptr, none, false, -1, this, dim);
  case gisShapeTypeMultiPoint:
    return std::make_unique<TGIS_ShapeMultiPoint>(nullptr, none, false, -1, this, dim);
  case gisShapeTypeArc:
    return std::make_unique<TGIS_ShapeArc>(nullptr, none, false, -1, this, dim);
  case gisShapeTypePolygon:
    return std::make_unique<TGIS_ShapePolygon>(nullptr, none, false, -1, this, dim);
  case gisShapeTypeComplex:
    return std::make_unique<TGIS_ShapeComplex>(nullptr, none, false, -1, this, dim);
  case gisShapeTypeMultiPatch:
    return std::make_unique<TGIS_ShapeMultiPatch>(nullptr, none, false, -1, this, dim);
  default:
    return nullptr;
  }
}

bool TGIS_LayerVector::PointInPolygonShape(const TGIS_Point &ptg, const TGIS_Shape *shape)
{
  return GisPointInPolygon(ptg, shape);
}

bool TGIS_LayerVector::RelateShapes(TGIS_Shape *relation, TGIS_Shape *shape, const QString &de9im)
{
  try {
    TGIS_Topology topology;
    return topology.Relate(relation, shape, de9im);
  } catch (const Exception &) {
    // A geometry the engine cannot take relates to nothing.
    return false;
  }
}

std::unique_ptr<TGIS_Shape> TGIS_LayerVector::PrepareShapeForImport(TGIS_Shape *shape, const TGIS_Extent &extent,
                                                                    bool truncated)
{
  if (!truncated || !shape)
    return nullptr;
  std::unique_ptr<TGIS_Shape> clipped = shape->ClipToExtent(extent, false);
  // The clip reads its values through the source's fields, as the shape did.
  if (clipped && !clipped->Layer())
    clipped->SetLayer(shape->Layer());
  return clipped;
}

void TGIS_LayerVector::ConvertCopyFrom(TGIS_LayerVector *source, TGIS_Shape &copy)
{
  // Through the viewer's map: the source's projection out and this layer's back in.
  copy.Lock(gisLockInternal);
  for (std::int32_t part = 0; part < copy.GetNumParts(); ++part)
    for (std::int32_t pos = 0; pos < copy.GetPartSize(part); ++pos) {
      TGIS_Point3D ptg = copy.GetPoint3D(part, pos);
      source->Project3D_Ref(ptg);
      Unproject3D_Ref(ptg);
      copy.PutPoint3D(part, pos, ptg);
    }
  copy.Unlock();
}
