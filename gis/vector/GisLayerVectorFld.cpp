#include "gis/vector/GisFieldNameMap.h"
#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisException.h"
#include "gis/core/GisIniFile.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisLayerPaths.h"
#include "platform/system/FileSwitch.h"
#include "platform/rtl/StringList.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// The FLD side file: long current field names kept beside a store whose own names are short.

namespace {

const QString FldSection = QStringLiteral("VarovEDE Fields");

QByteArray NativePath(const QString &path) { return QFile::encodeName(path); }

[[noreturn]] void RaiseWriteError(const QString &path, int code)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE), path, code);
}

// Removes an old backup without ever deleting more than one name: a file or a symbolic link is
// unlinked, a real folder is refused.
void RemoveBackup(const QString &path)
{
  struct stat info
  {
  };
  if (::lstat(NativePath(path).constData(), &info) != 0)
    return;
  if (S_ISDIR(info.st_mode))
    RaiseWriteError(path, EISDIR);
  if (::unlink(NativePath(path).constData()) != 0)
    RaiseWriteError(path, errno);
}

bool Exists(const QString &path)
{
  struct stat info
  {
  };
  return ::lstat(NativePath(path).constData(), &info) == 0;
}

} // namespace

void TGIS_LayerVector::ReadFLD()
{
  std::vector<TGIS_FieldInfo *> fields;
  fields.reserve(FFields.size());
  for (const auto &field : FFields)
    fields.push_back(field.get());
  ReadFLD(fields);
}

void TGIS_LayerVector::ReadFLD(const std::vector<TGIS_FieldInfo *> &fields)
{
  // A layer without a path has no side files: ".fld" in the current folder is none of its own.
  if (Path().isEmpty() || fields.empty())
    return;
  const QString path = GetPathFLD();
  if (!GisFileExists(path))
    return;
  TGIS_IniFile ini(path);
  bool changed = false;
  for (TGIS_FieldInfo *field : fields) {
    const QString current = ini.ReadString(FldSection, field->Name(), field->NewName());
    if (current != field->NewName()) {
      field->SetNewName(current);
      changed = true;
    }
  }
  if (changed)
    ClearFieldNameCache();
}

void TGIS_LayerVector::ExportStructureToFLD()
{
  if (GisIsSqlLayerConfig(Path()))
    return;
  if (std::none_of(FFields.begin(), FFields.end(),
                   [](const auto &field) { return field->ExportName() != field->NewName(); }))
    return;
  GisSwitchFieldNameMap(*this, false);
}

void GisSwitchFieldNameMap(TGIS_LayerVector &layer, bool keepOtherColumns)
{
  const QString path = layer.PathFLD();
  const bool present = Exists(path);
  // Stored name and current name, the fields' own last so that they win over a kept one.
  std::vector<std::pair<QString, QString>> names;
  if (keepOtherColumns && present) {
    QSet<QString> stored;
    for (const auto &field : layer.Fields())
      stored.insert(field->ExportName().toUpper());
    TGIS_IniFile older(path);
    TStringList entries;
    older.ReadSectionValues(FldSection, entries);
    for (qsizetype index = 0; index < entries.Count(); ++index)
      if (!stored.contains(entries.Names(index).toUpper()))
        names.emplace_back(entries.Names(index), entries.ValueFromIndex(index));
  }
  for (const auto &field : layer.Fields())
    if (field->ExportName() != field->NewName())
      names.emplace_back(field->ExportName(), field->NewName());
  if (names.empty() && !present)
    return;
  const QString temporary = GisTildeTmpFileName(path);
  ::unlink(NativePath(temporary).constData());
  {
    TGIS_IniFile output(temporary);
    for (const auto &[column, name] : names)
      output.WriteString(FldSection, column, name);
    output.UpdateFile();
  }

  // The backup is a second name of the present file (a copy where the file system has no hard
  // links), and the new map is renamed over it: the map is at its name at every instant, so that
  // a process stopped dead anywhere leaves the old names or the new ones, never none.
  const QString backup = GisBackupFileName(path);
  try {
    RemoveBackup(backup);
    if (present && !LinkFileAs(path, backup) && !QFile::copy(path, backup))
      RaiseWriteError(backup, errno);
  } catch (...) {
    ::unlink(NativePath(temporary).constData());
    throw;
  }
  if (!RenameFileOver(temporary, path)) {
    const int code = errno;
    ::unlink(NativePath(temporary).constData());
    RaiseWriteError(path, code);
  }
}
