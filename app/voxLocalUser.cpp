#include "app/voxLocalUser.h"

#include "gis/core/GisUtilsSystem.h"
#include "platform/rtl/Exception.h"

#include <QSysInfo>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

void TvoxLocalUser::Lookup()
{
  if (FAccount)
    return;
  const uid_t uid = geteuid();
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd *found = nullptr;
  int error;
  while ((error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
    buffer.resize(buffer.size() * 2);
  if (error != 0 || !found) {
    errno = error != 0 ? error : ENOENT;
    throw Exception(GisLastErrorText());
  }
  FAccount = Account{QString::fromLocal8Bit(entry.pw_name), QSysInfo::machineHostName(), uint32_t(uid)};
}

QString TvoxLocalUser::UserName()
{
  Lookup();
  return FAccount->UserName;
}

QString TvoxLocalUser::RefDomain()
{
  Lookup();
  return FAccount->RefDomain;
}

uint32_t TvoxLocalUser::UserId()
{
  Lookup();
  return FAccount->UserId;
}
