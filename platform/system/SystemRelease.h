#pragma once

#include <QString>

#include <optional>

// The name and release of the running operating system ("Linux", "6.1.0-13-amd64").
struct TSystemRelease
{
  QString Name;
  QString Release;
};

// None when the system does not tell.
std::optional<TSystemRelease> CurrentSystemRelease();
