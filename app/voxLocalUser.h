#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The account the process runs under, looked up once on the first read of any value; a failed
// lookup raises Exception with the system's reason (and is tried again on the next read).
class TvoxLocalUser
{
public:
  QString UserName();
  // The computer the account belongs to (its host name).
  QString RefDomain();
  uint32_t UserId();

private:
  void Lookup();

  struct Account
  {
    QString UserName;
    QString RefDomain;
    uint32_t UserId = 0;
  };
  std::optional<Account> FAccount;
};
