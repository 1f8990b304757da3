#include "gis/vector/GisShapeOperations.h"

#include "gis/vector/GisLayerVector.h"

// Moving a shape so that its centroid lies at a point, which may be snapped to the nearest feature
// of another layer first.

namespace {

// Raises the level to gisLockProjection for the scope and puts the entry level back at the end:
// an unlocked shape is unlocked (bringing its box and index entry up to date), a locked one keeps
// its lock.
class ProjectionLevelScope
{
public:
  explicit ProjectionLevelScope(TGIS_Shape &shape) : shape(shape), entry(shape.LockLevel())
  {
    if (entry < gisLockProjection)
      shape.Lock(gisLockProjection);
  }
  ~ProjectionLevelScope()
  {
    if (entry >= gisLockProjection)
      return;
    try {
      shape.Unlock();
      if (entry != gisLockNone)
        shape.Lock(entry);
    } catch (...) {
    }
  }
  ProjectionLevelScope(const ProjectionLevelScope &) = delete;
  ProjectionLevelScope &operator=(const ProjectionLevelScope &) = delete;

private:
  TGIS_Shape &shape;
  TGIS_Lock entry;
};

} // namespace

void TGIS_Shape::SetPosition(const TGIS_Point &_ptg, TGIS_LayerVector *_layer, double _prec)
{
  const bool viewerCoordinates = lockMode < gisLockProjection;
  TGIS_Point target = viewerCoordinates && FLayer ? FLayer->Unproject(_ptg) : _ptg;
  if (_layer) {
    const TGIS_Point query = !viewerCoordinates && FLayer ? FLayer->Project(_ptg) : _ptg;
    double dist = 0;
    std::int32_t part = 0;
    TGIS_Point proj{0, 0};
    if (_layer->LocateEx(query, _prec, -1, dist, part, proj))
      target = FLayer ? FLayer->Unproject(proj) : proj;
  }

  // A layer repaints both places, at once or at the next full paint as it draws directly or not.
  const auto invalidateOnLayer = [this](TGIS_Shape &_shape) {
    if (FLayer)
      _shape.Invalidate(!FLayer->DirectMode());
  };
  if (FIsEmpty) {
    {
      const ProjectionLevelScope level(*this);
      Reset();
      AddPart();
      AddPoint(target);
    }
    invalidateOnLayer(*this);
    return;
  }
  std::unique_ptr<TGIS_Shape> old;
  {
    const ProjectionLevelScope level(*this);
    const TGIS_Point centroid = Centroid();
    if (centroid.X == target.X && centroid.Y == target.Y)
      return;
    const double dx = target.X - centroid.X;
    const double dy = target.Y - centroid.Y;
    old = CreateCopy();
    const TGIS_ShapeLockLevel oldInLayerCoordinates(*old, gisLockProjection);
    Reset();
    const std::int32_t parts = old->IsEmpty() ? 0 : old->GetNumParts();
    for (std::int32_t part = 0; part < parts; ++part) {
      AddPart();
      for (std::int32_t pos = 0; pos < old->GetPartSize(part); ++pos) {
        TGIS_Point3D ptg = old->GetPoint3D(part, pos);
        ptg.X += dx;
        ptg.Y += dy;
        AddPoint3D(ptg);
      }
    }
    old->SetIsHidden(true);
  }
  invalidateOnLayer(*old);
  invalidateOnLayer(*this);
}
