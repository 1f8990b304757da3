#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisResource.h"
#include "gis/vector/GisRTree.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisSpatialIndex.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Format.h"

// Switching the spatial index of a vector layer on and off.

namespace {

// The busy state advances at the 1st, 1001st, 2001st ... shape.
constexpr std::int32_t BusyInterval = 1000;

std::unique_ptr<TGIS_SpatialIndex> MakeRTree(const QString &path) { return std::make_unique<TGIS_RTree>(path); }

TGIS_SpatialIndexFactory &FactorySlot()
{
  static TGIS_SpatialIndexFactory factory = MakeRTree;
  return factory;
}

} // namespace

void GisSetSpatialIndexFactory(TGIS_SpatialIndexFactory factory)
{
  FactorySlot() = factory ? std::move(factory) : TGIS_SpatialIndexFactory(MakeRTree);
}

const TGIS_SpatialIndexFactory &GisSpatialIndexFactory() { return FactorySlot(); }

void TGIS_LayerVector::SetUseRTree(bool value)
{
  // Dropping an index is safe at any time (a shape finding it read-only asks for that); building
  // one needs the layer's shapes, so only an open layer does it.
  if (!value) {
    FUseRTree = false;
    FRTreeFile.reset();
    return;
  }
  if (!IsOpened() || FRTreeFile)
    return;

  const QString savedScope = FScope;
  const bool savedModified = IsModified;
  TGIS_Viewer *viewer = Viewer();
  bool busy = false;
  try {
    const TGIS_SpatialIndexFactory &factory = GisSpatialIndexFactory();
    if (!factory)
      return;
    const QString path = GetPathRTree();
    FRTreeFile = factory(path.isEmpty() || FInMemoryRTree ? QString() : path);
    if (!FRTreeFile)
      return;
    FUseRTree = true;
    const QDateTime &indexAge = FRTreeFile->Age();
    if (indexAge.isValid() && Age().isValid() && indexAge < Age())
      FRTreeFile->Clear();
    FScope.clear();

    const auto shake = [&](std::int32_t pos, std::int32_t end) {
      bool abort = false;
      viewer->BusyShake(viewer, pos, end, abort);
      if (abort) {
        FUseRTree = false;
        FRTreeFile.reset();
      }
      return abort;
    };

    if (FRTreeFile->IsEmpty()) {
      if (viewer) {
        viewer->BusyPrepare(viewer, Format(GisLocalizedText(GIS_RS_BUSY_RTREE), {Name()}));
        busy = true;
      }
      std::int32_t count = 0;
      CursorFirst(0, false, GisWholeWorldExtent(), QString(), nullptr, QString(), true);
      for (; !CursorEof(0); CursorNext(0)) {
        TGIS_Shape *shape = CursorShape(0);
        if (!shape)
          continue;
        shape->AddToIndex();
        if (busy && count++ % BusyInterval == 0 && shake(shape->Uid(), GetLastUid()))
          break;
      }
    } else {
      if (viewer && !FItems.empty()) {
        viewer->BusyPrepare(viewer, Format(GisLocalizedText(GIS_RS_BUSY_RTREE), {Name()}));
        busy = true;
      }
      for (std::size_t index = 0; index < FItems.size(); ++index) {
        FItems[index]->UpdateIndex();
        if (busy && index % BusyInterval == 0 && shake(std::int32_t(index), std::int32_t(FItems.size()) - 1))
          break;
      }
    }
    if (FRTreeFile)
      FRTreeFile->Commit(!MustSave());
  } catch (...) {
    // The index is a help, never a reason for a search or an opening to fail.
  }
  FScope = savedScope;
  IsModified = savedModified;
  if (busy)
    viewer->BusyRelease(viewer);
}
