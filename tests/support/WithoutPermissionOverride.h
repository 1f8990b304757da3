#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the calling thread no longer passes over file permissions as the superuser's
// processes do (it drops CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from its effective rights and takes
// them back at the end), so that a file without read permission cannot be read, as for any other
// user. For a process without those rights it changes nothing.
class TWithoutPermissionOverride
{
public:
  TWithoutPermissionOverride()
  {
    FDropped = ::syscall(SYS_capget, &FHeader, FSaved) == 0;
    if (!FDropped)
      return;
    __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3] = {FSaved[0], FSaved[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    FDropped = ::syscall(SYS_capset, &FHeader, lowered) == 0;
  }
  ~TWithoutPermissionOverride()
  {
    if (FDropped)
      ::syscall(SYS_capset, &FHeader, FSaved);
  }
  TWithoutPermissionOverride(const TWithoutPermissionOverride &) = delete;
  TWithoutPermissionOverride &operator=(const TWithoutPermissionOverride &) = delete;

  // Whether the rights could be looked at and lowered.
  bool Dropped() const { return FDropped; }

private:
  __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct FSaved[_LINUX_CAPABILITY_U32S_3]{};
  bool FDropped = false;
};
