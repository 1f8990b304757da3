/*
 * Holds the one options list, built on the first call.
 */
#include "gis/core/GisGlobalOptions.h"

#include "platform/rtl/StringList.h"

TStringList &GisGlobalOptions()
{
  static TStringList options;
  return options;
}
