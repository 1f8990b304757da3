#pragma once

#include "gis/viewer/GisViewer.h"

// Holds the viewer's drawing lock for a scope: repaints asked for meanwhile happen once, at the
// end, also when the scope is left by an exception.
class TvoxViewerLockScope
{
public:
  explicit TvoxViewerLockScope(TGIS_Viewer &AViewer) : FViewer(AViewer) { FViewer.Lock(); }
  ~TvoxViewerLockScope()
  {
    // The repaint at the last unlock must not end the program while an exception passes.
    try {
      FViewer.Unlock();
    } catch (...) {
    }
  }
  TvoxViewerLockScope(const TvoxViewerLockScope &) = delete;
  TvoxViewerLockScope &operator=(const TvoxViewerLockScope &) = delete;

private:
  TGIS_Viewer &FViewer;
};
