#include "tools/write_kill/WriteKillModes.h"

#include "tools/write_kill/ShapefileSaveKillMode.h"

namespace {

constexpr TWriteKillMode writeKillModes[] = {
    {"shapefile-save", PrepareShapefileSaveKill, WriteShapefileSaveKill, SummariseShapefileSaveKill},
};

} // namespace

std::span<const TWriteKillMode> WriteKillModes() { return writeKillModes; }

const TWriteKillMode *FindWriteKillMode(const QString &name)
{
  for (const TWriteKillMode &mode : writeKillModes)
    if (name == QLatin1String(mode.Name))
      return &mode;
  return nullptr;
}
