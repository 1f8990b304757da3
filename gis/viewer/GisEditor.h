#pragma once

#include "gis/core/GisTypes.h"

#include <functional>

class TGIS_LayerAbstract;
class TGIS_Object;
class TGIS_Shape;

// Snapping of an edited point: (sender, point, precision, out projected point, out distance).
using TGIS_EditorSnapPointEvent = std::function<void(TGIS_Object *_sender, const TGIS_Point3D &_ptg,
                                                     double _prec, TGIS_Point3D &_projPtg, double &_dist)>;

// The shape editor a viewer owns. This program never puts it into an editing mode: it holds the
// snap layer and the events the viewer passes on, answers that nothing is being edited, and takes
// mouse gestures without acting on them.
class TGIS_Editor
{
public:
  void EndEdit() {}
  bool InEdit() const { return false; }
  TGIS_Shape *CurrentShape() const { return nullptr; }
  bool ShowDraggingTrack() const { return FShowDraggingTrack; }
  void SetShowDraggingTrack(bool _value) { FShowDraggingTrack = _value; }

  // The layer whose points edited points snap to; cleared when that layer leaves the viewer.
  TGIS_LayerAbstract *SnapLayer() const { return FSnapLayer; }
  void SetSnapLayer(TGIS_LayerAbstract *_value) { FSnapLayer = _value; }

  void MouseBegin(const TPoint &, bool) {}
  void MouseMove(const TPoint &) {}
  void MouseEnd(const TPoint &) {}

  // Takes over the settings of another editor (never its events).
  void Assign(const TGIS_Editor &_source)
  {
    FSnapLayer = _source.FSnapLayer;
    FShowDraggingTrack = _source.FShowDraggingTrack;
  }

  TGIS_EditorSnapPointEvent OnSnapPoint;
  std::function<void(TGIS_Object *_sender)> OnChange;

private:
  TGIS_LayerAbstract *FSnapLayer = nullptr;
  bool FShowDraggingTrack = false;
};
