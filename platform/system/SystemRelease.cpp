/*
 * Asks uname for the system's name and release, decoding both from the locale's encoding.
 */
#include "platform/system/SystemRelease.h"

#include <sys/utsname.h>

std::optional<TSystemRelease> CurrentSystemRelease()
{
  utsname names{};
  if (uname(&names) != 0)
    return std::nullopt;
  return TSystemRelease{QString::fromLocal8Bit(names.sysname), QString::fromLocal8Bit(names.release)};
}
