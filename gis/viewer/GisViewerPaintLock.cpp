/*
 * Hands every caller the same lock; concurrent first calls still construct it once.
 */
#include "gis/viewer/GisViewerPaintLock.h"

#include "gis/core/GisThreadClass.h"

TGIS_ThreadClass &GisViewerPaintLock()
{
  static TGIS_ThreadClass lock;
  return lock;
}
