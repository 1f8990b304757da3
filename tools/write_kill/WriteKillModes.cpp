/*
 * Ties mode names to their prepare, write and summarise functions and finds a mode by name. The
 * table here holds only part of the modes; the lookup also goes through the lists of two other
 * modules.
 */
#include "tools/write_kill/WriteKillModes.h"

#include "tools/write_kill/ExportCallKillModes.h"
#include "tools/write_kill/RasterExportKillMode.h"
#include "tools/write_kill/ShapefileSaveKillMode.h"
#include "tools/write_kill/SqliteFieldChangeKillModes.h"
#include "tools/write_kill/SqliteImportKillMode.h"

namespace {

constexpr TWriteKillMode writeKillModes[] = {
    {"shapefile-save", PrepareShapefileSaveKill, WriteShapefileSaveKill, SummariseShapefileSaveKill},
    {"raster-export", PrepareRasterExportKill, WriteRasterExportKill, SummariseRasterExportKill},
    {"sqlite-import", PrepareSqliteImportKill, WriteSqliteImportKill, SummariseSqliteImportKill},
};

} // namespace

std::span<const TWriteKillMode> WriteKillModes() { return writeKillModes; }

const TWriteKillMode *FindWriteKillMode(const QString &name)
{
  // The first match wins, so a name repeated in a later list would never be reached. The pointer
  // leads into the list's own storage, which must outlive its use.
  for (const std::span<const TWriteKillMode> modes : {WriteKillModes(), ExportCallKillModes(), SqliteFieldChangeKillModes()})
    for (const TWriteKillMode &mode : modes)
      if (name == QLatin1String(mode.Name))
        return &mode;
  return nullptr;
}
