#pragma once

#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisViewer.h"
#include "services/voxLayerListOwners.h"

#include <algorithm>

// One level of a map's layer tree: the viewer's own layers, or the members of a project layer.
struct TvoxLayerLevel
{
  TGIS_Viewer *Viewer = nullptr;
  TGIS_LayerProject *Parent = nullptr;

  // The level of AParentLayer in the viewer: the top level without one, a project layer's members;
  // nothing (Valid false) for any other layer.
  static TvoxLayerLevel Of(TGIS_Viewer &AViewer, TGIS_LayerAbstract *AParentLayer)
  {
    if (!AParentLayer)
      return {&AViewer, nullptr};
    if (auto *project = dynamic_cast<TGIS_LayerProject *>(AParentLayer))
      return {&AViewer, project};
    return {};
  }

  bool Valid() const { return Viewer != nullptr; }
  int Count() const { return Parent ? int(Parent->Items().size()) : int(Viewer->Items().size()); }
  TGIS_LayerAbstract *At(int AIndex) const
  {
    if (AIndex < 0 || AIndex >= Count())
      return nullptr;
    return Parent ? Parent->Items()[size_t(AIndex)].get() : Viewer->Items()[size_t(AIndex)].get();
  }
  // The layer of that name on this level, letter case ignored.
  TGIS_LayerAbstract *Get(const QString &AName) const
  {
    if (Parent)
      return Parent->Get(AName);
    for (const auto &layer : Viewer->Items())
      if (layer->Name().compare(AName, Qt::CaseInsensitive) == 0)
        return layer.get();
    return nullptr;
  }
  // The object whose project text holds this level.
  TvoxLayerListOwner Owner() const
  {
    return Parent ? TvoxLayerListOwner(static_cast<TGIS_LayerAbstract *>(Parent)) : TvoxLayerListOwner(Viewer);
  }
};

// Adds the object to the list once.
inline void NoteLayerListOwner(TvoxLayerListOwners &AList, const TvoxLayerListOwner &AOwner)
{
  if (std::find(AList.begin(), AList.end(), AOwner) == AList.end())
    AList.push_back(AOwner);
}

// Takes the layer and, for a project layer, its members at every depth out of the list, so that
// none of them is left there once they are freed.
inline void ForgetLayerListOwner(TvoxLayerListOwners &AList, TGIS_LayerAbstract *ALayer)
{
  if (!ALayer)
    return;
  std::erase(AList, TvoxLayerListOwner(ALayer));
  if (auto *project = dynamic_cast<TGIS_LayerProject *>(ALayer))
    for (const auto &member : project->Items())
      ForgetLayerListOwner(AList, member.get());
}
