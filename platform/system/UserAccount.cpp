/*
 * Reports the effective user's id and finds its name in the account database.
 */
#include "platform/system/UserAccount.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

uint32_t CurrentUserId()
{
  return uint32_t(geteuid());
}

std::optional<QString> CurrentUserName()
{
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd *found = nullptr;
  int error;
  // ERANGE means the entry outgrew the buffer, which doubles before the next try.
  while ((error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
    buffer.resize(buffer.size() * 2);
  // A missing entry comes back as 0 with found null, so ENOENT is supplied here.
  if (error != 0 || !found) {
    errno = error != 0 ? error : ENOENT;
    return std::nullopt;
  }
  return QString::fromLocal8Bit(entry.pw_name);
}
