/*
 * Answers who runs the process from one cached lookup: each getter calls Lookup first, which
 * either leaves FAccount filled or throws, so the getters can dereference it without a check.
 */
#include "app/voxLocalUser.h"

#include "gis/core/GisUtilsSystem.h"
#include "platform/rtl/Exception.h"
#include "platform/system/UserAccount.h"

#include <QSysInfo>

void TvoxLocalUser::Lookup()
{
  if (FAccount)
    return;
  const std::optional<QString> name = CurrentUserName();
  if (!name)
    throw Exception(GisLastErrorText());
  FAccount = Account{*name, QSysInfo::machineHostName(), CurrentUserId()};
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
