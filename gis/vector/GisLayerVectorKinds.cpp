#include "gis/vector/GisLayerVector.h"

#include "platform/rtl/Exception.h"
#include "gis/vector/GisShape.h"

// What the layer needs of the shape kinds: making an empty shape of a kind, the polygon test,
// the relation test and the clipped copy of an import.

namespace {

[[noreturn]] void RaiseKindsMissing(const char *what)
{
  throw Exception(QStringLiteral("%1 needs the shape kinds, which are not built yet").arg(QLatin1String(what)));
}

} // namespace

std::unique_ptr<TGIS_Shape> TGIS_LayerVector::NewShapeOfKind(TGIS_ShapeType, TGIS_DimensionType)
{
  RaiseKindsMissing("CreateShape");
}

bool TGIS_LayerVector::PointInPolygonShape(const TGIS_Point &, const TGIS_Shape *)
{
  RaiseKindsMissing("LocateEx");
}

bool TGIS_LayerVector::RelateShapes(TGIS_Shape *, TGIS_Shape *, const QString &)
{
  RaiseKindsMissing("The relation filter");
}

std::unique_ptr<TGIS_Shape> TGIS_LayerVector::PrepareShapeForImport(TGIS_Shape *shape, const TGIS_Extent &extent,
                                                                    bool truncated)
{
  if (!truncated || !shape)
    return nullptr;
  return shape->ClipToExtent(extent, false);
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
