#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The account the process runs under.

// The numeric id of the account whose rights the process has (the effective user).
uint32_t CurrentUserId();

// The account name of CurrentUserId; none when the system has no entry for it, with errno set
// to the reason (ENOENT when there is simply no entry).
std::optional<QString> CurrentUserName();
