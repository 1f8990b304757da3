/*
 * Combines a permission lookup with a write check, and raises EACCES for a file that either one
 * refuses.
 */
#include "gis/core/GisReadOnlyFile.h"

#include "gis/core/GisFileWriteError.h"
#include "gis/core/GisUtilsFiles.h"
#include "platform/system/FileAccess.h"

#include <cerrno>

bool GisIsReadOnlyFile(const QString &_path)
{
  bool isFolder = false;
  const TWriteAccess access = WriteAccessOf(_path, &isFolder);
  // A missing path passes, so creating a new file is not refused.
  if (access == TWriteAccess::Missing || isFolder)
    return false;
  return access == TWriteAccess::ReadOnly || !GisCanWriteFile(_path);
}

void GisRefuseReadOnlyFile(const QString &_path)
{
  if (GisIsReadOnlyFile(_path))
    GisRaiseFileWriteError(_path, EACCES);
}
