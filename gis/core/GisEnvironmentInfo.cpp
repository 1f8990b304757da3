#include "gis/core/GisEnvironmentInfo.h"

TGIS_EnvironmentInfo_Class::TGIS_EnvironmentInfo_Class()
{
  FIs32 = sizeof(void *) == 4;
  FIs64 = sizeof(void *) == 8;
#if defined(_WIN32)
  FIsWindows = true;
  FDirSep = QLatin1Char('\\');
#else
  // macOS counts as a Unix as well; the kernel only asks IsMac where the two differ.
#if defined(__APPLE__)
  FIsMac = true;
#endif
  FIsUnix = true;
  FDirSep = QLatin1Char('/');
#endif
  // Always a native build; the managed-runtime flags exist for callers that test them.
  FIsNative = true;
}

const TGIS_EnvironmentInfo_Class &GisEnvironment()
{
  static const TGIS_EnvironmentInfo_Class environment;
  return environment;
}
