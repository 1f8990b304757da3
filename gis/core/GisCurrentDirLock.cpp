/*
 * Creates the lock at the first call, which C++ guarantees to happen once even when threads race
 * for it.
 */
#include "gis/core/GisCurrentDirLock.h"

#include "gis/core/GisThreadClass.h"

TGIS_ThreadClass &GisCurrentDirLock()
{
  static TGIS_ThreadClass lock;
  return lock;
}
