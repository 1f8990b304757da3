// The viewer's layer list: adding (naming, preparing, opening), finding and removing layers.

#include "gis/viewer/GisViewer.h"

#include "gis/core/GisException.h"
#include "gis/core/GisGlobalOptions.h"
#include "gis/viewer/GisHierarchy.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisUtilsUrl.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/core/GisLayerConnector.h"
#include "gis/viewer/GisCompoundLayerAbstract.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisViewerNameIndex.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

// Keeps the layers in FItems, which owns them, with FNameIndex beside it for lookups by name. Add
// takes a layer through naming, preparing, listing and opening in that order, and takes it out
// again if a step after the listing throws. Removal runs through TakeOutOfList, so that the list,
// the index and FBulkAwakeLayer never disagree about a layer that has gone. Changes that affect
// the map are followed by RecalcExtent in Add and Delete, while Locate walks the same list
// backwards to search the upper layers first.
QString TGIS_Viewer::DerivedLayerName(const TGIS_LayerAbstract &_layer) const
{
  const QString path = _layer.Path();
  if (!GisIsNonFilePath(path) && GisFileExists(path))
    return GisExtractFileNameNoExt(path);

  // A path that names no existing file may be a configuration text; its Layer value is preferred
  // to NAME.
  QString name = GisLayerConfigValue(path, QStringLiteral("Layer"));
  if (name.isEmpty())
    name = GisLayerConfigValue(path, QStringLiteral("NAME"));
  if (name.isEmpty() && path.contains(QStringLiteral("://"))) {
    const QString server = GisUrlServer(path);
    // A server equal to the whole path means that none was split off, so it is not used as a name.
    if (server != path)
      name = server;
  }
  return name.isEmpty() ? GisLocalizedText(GIS_RS_GENERAL_DEFAULT_LAYERNAME) : name;
}

QString TGIS_Viewer::UniqueLayerName(const QString &_name) const
{
  if (!Get(_name))
    return _name;
  // With roads taken, roads [1] is tried, then roads [2]. Get decides what is taken, so a dotted
  // name that reaches a member of a compound layer counts too.
  for (int32_t n = 1;; ++n) {
    const QString candidate = Format(QStringLiteral("%s [%d]"), {_name, n});
    if (!Get(candidate))
      return candidate;
  }
}

TGIS_LayerAbstract *TGIS_Viewer::Get(const QString &_name) const
{
  // The full name comes first, so a layer whose own name contains a dot is found before the name
  // is split.
  if (const auto named = FNameIndex->Named(_name, FItems); !named.empty())
    return named.front();

  const qsizetype dot = _name.indexOf(QLatin1Char('.'));
  if (dot < 0)
    return nullptr;
  // Only the first dot splits: group.roads.main looks for roads.main in the compound layer group.
  const QString member = _name.mid(dot + 1);
  // Several layers may answer to the name; one that is not compound or lacks the member does not
  // end the search.
  for (TGIS_LayerAbstract *layer : FNameIndex->Named(_name.left(dot), FItems))
    if (const auto *compound = dynamic_cast<const TGIS_CompoundLayerAbstract *>(layer))
      if (TGIS_LayerAbstract *found = compound->Get(member))
        return found;
  return nullptr;
}

std::unique_ptr<TGIS_LayerAbstract> TGIS_Viewer::TakeOutOfList(const TGIS_LayerAbstract *_layer)
{
  // From the end: closing takes the layers from there.
  const auto found =
    std::find_if(FItems.rbegin(), FItems.rend(), [_layer](const auto &item) { return item.get() == _layer; });
  if (found == FItems.rend())
    return nullptr;
  // Moved out first, so that the erase destroys an empty pointer and the layer lives on with the
  // caller.
  std::unique_ptr<TGIS_LayerAbstract> taken = std::move(*found);
  // The base of a reverse iterator lies one element further on; stepping once more before taking
  // it gives the found element itself.
  FItems.erase(std::next(found).base());
  FNameIndex->Removed(taken.get());
  // This plain pointer would otherwise outlive the layer.
  if (FBulkAwakeLayer == taken.get())
    FBulkAwakeLayer = nullptr;
  return taken;
}

void TGIS_Viewer::LayerRenamed(TGIS_LayerAbstract *_layer)
{
  FNameIndex->Renamed(_layer);
}

TGIS_LayerAbstract *TGIS_Viewer::Add(std::unique_ptr<TGIS_LayerAbstract> _layer)
{
  // Stays usable after _layer has been moved into the list.
  TGIS_LayerAbstract *const layer = _layer.get();
  if (!layer)
    return nullptr;
  TGIS_CSCoordinateSystem *const csBefore = FCS;
  const bool modifiedBefore = FIsModified;
  bool appended = false;
  try {
    layer->SetViewer(this);
    // The members of a compound layer need the viewer as well, before anything is prepared or
    // opened.
    if (TGIS_LayerAbstractList *members = layer->SubLayers())
      for (const auto &member : *members)
        if (member)
          member->SetViewer(this);

    // Named before OnLayerAdd, so the handler sees a layer with a name.
    if (layer->Name().isEmpty())
      layer->SetName(UniqueLayerName(DerivedLayerName(*layer)));

    if (OnLayerAdd)
      OnLayerAdd(this, layer);
    // Handed over before Prepare and Open, which may need it to reach protected data.
    if (OnPassword)
      layer->OnPassword = OnPassword;

    if (!layer->IsOpened())
      layer->Prepare();
    if (layer->Caption().isEmpty())
      layer->SetCaption(layer->Name());

    // Checked after the handler and Prepare, either of which may have set another name, and before
    // the listing, where the layer would find itself. On this throw _layer still owns the layer
    // and releases it.
    if (Get(layer->Name()))
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYEREXIST), layer->Name(), 0);

    FItems.push_back(std::move(_layer));
    FNameIndex->Added(layer);
    appended = true;
    // The coordinate system stored in the project is read before the layer is opened.
    if (FProjectFile && layer->IsPersistent()) {
      FProjectFile->SetLayer(layer);
      FProjectFile->SetSection(0);
      TGIS_ConfigSectionScope scope(*layer, *FProjectFile);
      layer->ReadConfigCS();
    }

    // Inactive layers are opened too, unless the option is exactly 0.
    const bool openInactive = GisGlobalOptions().Values(QStringLiteral("TGIS_Viewer.OpenNonActive")) != u"0";
    if (layer->Active() || openInactive)
      layer->Open();
    layer->HasViewer();

    // Only the first layer can replace an unknown coordinate system; the count is 1 because the
    // layer is already listed.
    if (dynamic_cast<TGIS_CSUnknownCoordinateSystem *>(FCS) && FItems.size() == 1)
      FCS = layer->CS();

    // Follows the choice of coordinate system, since it has the layers recalculate their projected
    // extents.
    RecalcExtent();
    // TODO(vector layers): a vector layer re-applies its UseRTree setting here.
    if (layer->IsPersistent())
      FIsModified = true;
  } catch (...) {
    // The layer goes and the viewer is left as it was before the call.
    if (appended) {
      // The returned pointer is dropped, which destroys the layer. FCS may have come from that
      // layer, so it is put back before the extent is recalculated.
      TakeOutOfList(layer);
      FCS = csBefore;
      FIsModified = modifiedBefore;
      RecalcExtent();
    }
    throw;
  }
  return layer;
}

void TGIS_Viewer::LayerRemovalSteps(TGIS_LayerAbstract *_layer)
{
  // The handler runs while the layer is still listed and intact.
  if (OnLayerDelete)
    OnLayerDelete(this, _layer);
  // The editor must not keep a pointer to a layer about to be destroyed.
  if (FEditor.SnapLayer() == _layer)
    FEditor.SetSnapLayer(nullptr);
  FHierarchy->DeleteLayer(_layer);
  if (_layer->IsPersistent())
    FIsModified = true;
}

void TGIS_Viewer::Delete(const QString &_name)
{
  // Compares without regard to case and takes the first match; unlike Get it does not reach
  // members through a dotted name.
  const auto found = std::find_if(FItems.begin(), FItems.end(),
                                  [&](const auto &layer) { return SameText(layer->Name(), _name); });
  if (found == FItems.end())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERNOEXIST), _name, 0);
  TGIS_LayerAbstract *layer = found->get();
  LayerRemovalSteps(layer);
  // Searches again by pointer, because the handler may have changed the list since found was set.
  // Dropping the result destroys the layer.
  TakeOutOfList(layer);
  // The extent of the layers left; keeping the removed layer's share would misplace the map.
  RecalcExtent();
  // The project text follows the layers, so the removed layer's sections go with it.
  if (FProjectFile)
    FProjectFile->BuildProject(this);
}

// Ownership passes to the caller, and the layer lives on without a viewer. No OnLayerDelete is
// raised and the extent is not recalculated here.
std::unique_ptr<TGIS_LayerAbstract> TGIS_Viewer::Detach(TGIS_LayerAbstract *_layer)
{
  const auto found =
    std::find_if(FItems.begin(), FItems.end(), [_layer](const auto &item) { return item.get() == _layer; });
  if (!_layer || found == FItems.end())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERNOEXIST), _layer ? _layer->Name() : QString(), 0);
  std::unique_ptr<TGIS_LayerAbstract> detached = TakeOutOfList(_layer);
  // The group tree keeps plain pointers: a layer that left the viewer must not stay in it.
  FHierarchy->DeleteLayer(detached.get());
  detached->SetViewer(nullptr);
  return detached;
}

TGIS_Shape *TGIS_Viewer::Locate(const TGIS_Point &_ptg, double _prec, bool _visibleOnly)
{
  TGIS_Shape *best = nullptr;
  // Close to the largest double, so the first shape found at an ordinary distance is accepted.
  double bestDist = 1.7e308;
  for (auto item = FItems.rbegin(); item != FItems.rend(); ++item) {
    TGIS_LayerAbstract &layer = **item;
    if (!layer.Active())
      continue;
    double dist = 0;
    int32_t part = 0;
    TGIS_Point proj{0, 0};
    TGIS_Shape *found = nullptr;
    try {
      // The layer kinds share no common LocateEx here, so each is tried by its type; a layer of
      // another kind leaves found null and is passed over.
      if (auto *vector = dynamic_cast<TGIS_LayerVector *>(&layer))
        found = vector->LocateEx(_ptg, _prec, -1, dist, part, proj, _visibleOnly);
      else if (auto *project = dynamic_cast<TGIS_LayerProject *>(&layer))
        found = project->LocateEx(_ptg, _prec, -1, dist, part, proj, _visibleOnly);
      else if (auto *compound = dynamic_cast<TGIS_CompoundLayerVector *>(&layer))
        found = compound->LocateEx(_ptg, _prec, -1, dist, part, proj, _visibleOnly);
    } catch (const std::exception &) {
      // A layer that cannot answer (its source gone, a broken record) leaves the others to.
      continue;
    }
    // Strictly nearer only: at equal distance the shape of the upper layer, met first, stays.
    if (found && dist < bestDist) {
      best = found;
      bestDist = dist;
    }
  }
  return best;
}

void TGIS_Viewer::RevertAll()
{
  for (const auto &layer : FItems)
    layer->RevertAll();
}
