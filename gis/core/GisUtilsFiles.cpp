#include "gis/core/GisUtilsFiles.h"

#include "gis/core/GisUtilsFileNames.h"
#include "platform/system/FileAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>

#include <climits>

namespace {

QString &ThreadCurrentDir()
{
  thread_local QString folder;  // empty: the process's current folder
  return folder;
}

// A folder path as the current folder is kept: no trailing separator except for a root.
QString WithoutTrailingSeparator(const QString &folder)
{
  QString result = folder;
  while (result.size() > 1 && result.endsWith(QLatin1Char('/')) && result != QLatin1String("//"))
    result.chop(1);
  return result;
}

// An absolute path with "/" separators made canonical in text only.
QString NormalizeAbsolute(const QString &path)
{
  const bool share = path.size() > 2 && path[0] == QLatin1Char('/') && path[1] == QLatin1Char('/') &&
                     path[2] != QLatin1Char('/');
  // The server and share names of a network path are its root: ".." never climbs above them.
  const qsizetype fixedSegments = share ? 2 : 0;
  QStringList segments;
  for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (segment == QLatin1String("."))
      continue;
    if (segment == QLatin1String("..")) {
      if (segments.size() > fixedSegments)
        segments.removeLast();
      continue;
    }
    segments.append(segment);
  }
  QString result = share ? QStringLiteral("//") : QStringLiteral("/");
  result += segments.join(QLatin1Char('/'));
  if (path.endsWith(QLatin1Char('/')) && !segments.isEmpty())
    result += QLatin1Char('/');
  return result;
}

// The entry of folder whose name equals name without regard to case, or the empty text.
QString EntryIgnoringCase(const QString &folder, const QString &name)
{
  const QStringList entries =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString &entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0)
      return entry;
  return QString();
}

// The path with each missing part replaced by the entry that differs only in case. A last
// part without such an entry stays as written (a new file in a found folder); the empty text
// when a folder part has none.
QString MatchIgnoringCase(const QString &path)
{
  const bool share = path.startsWith(QLatin1String("//"));
  QString current = share ? QStringLiteral("//") : QStringLiteral("/");
  const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < segments.size(); ++i) {
    QString candidate = current + segments[i];
    if (!QFileInfo::exists(candidate)) {
      const QString entry = EntryIgnoringCase(current, segments[i]);
      if (entry.isEmpty() && i + 1 < segments.size())
        return QString();
      if (!entry.isEmpty())
        candidate = current + entry;
    }
    current = i + 1 < segments.size() ? candidate + QLatin1Char('/') : candidate;
  }
  if (path.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/')))
    current += QLatin1Char('/');
  return current;
}

} // namespace

bool GisPathTooLong(const QString &name)
{
  // A UTF-16 code unit takes at least one byte in the file-system encoding: a name of PATH_MAX
  // units is too long without encoding it.
  if (name.size() >= PATH_MAX)
    return true;
  return QFile::encodeName(name).size() >= PATH_MAX;
}

QString GisPathTooLongReason()
{
  return QStringLiteral("The path is longer than the system's limit of %1 bytes").arg(PATH_MAX - 1);
}

QString GisGetCurrentDir()
{
  const QString &folder = ThreadCurrentDir();
  return folder.isEmpty() ? QDir::currentPath() : folder;
}

bool GisSetCurrentDir(const QString &folder)
{
  const QString resolved = GisResolveAliases(folder);
  if (resolved.isEmpty())
    return false;
  const QString located = GisLocateFile(resolved);
  if (!QFileInfo(located).isDir())
    return false;
  ThreadCurrentDir() = WithoutTrailingSeparator(located);
  return true;
}

void GisRestoreCurrentDir(const QString &folder)
{
  ThreadCurrentDir() = folder;
}

QString GisExpandFileName(const QString &name)
{
  return GisExpandFileNameIn(GisGetCurrentDir(), GisResolveAliases(name));
}

QString GisExpandFileNameIn(const QString &folder, const QString &name)
{
  if (name.isEmpty())
    return QString();
  if (GisPathTooLong(name))
    return name;
  QString path = name;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (path.startsWith(QLatin1Char('/')))
    return NormalizeAbsolute(path);
  QString base = folder;
  base.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!base.startsWith(QLatin1Char('/')))
    base = GisGetCurrentDir() + QLatin1Char('/') + base;
  return NormalizeAbsolute(base + QLatin1Char('/') + path);
}

QString GisLocateFile(const QString &name)
{
  const QString expanded = GisExpandFileNameIn(GisGetCurrentDir(), name);
  if (expanded.isEmpty() || GisPathTooLong(expanded) || QFileInfo::exists(expanded))
    return expanded;
  const QString matched = MatchIgnoringCase(expanded);
  return matched.isEmpty() ? expanded : matched;
}

QString GisFileNameToWrite(const QString &name)
{
  const QString expanded = GisExpandFileNameIn(GisGetCurrentDir(), name);
  if (GisPathTooLong(expanded))
    return expanded;
  const qsizetype slash = expanded.lastIndexOf(QLatin1Char('/'));
  if (slash <= 0 || slash + 1 == expanded.size())
    return GisLocateFile(expanded);
  const QString folder = expanded.left(slash);
  if (QFileInfo::exists(folder))
    return expanded;
  const QString matched = MatchIgnoringCase(folder);
  return matched.isEmpty() ? expanded : matched + expanded.mid(slash);
}

bool GisFileExists(const QString &name)
{
  return !name.isEmpty() && !GisPathTooLong(name) && QFileInfo(GisLocateFile(name)).isFile();
}

bool GisDirectoryExistsSafe(const QString &name)
{
  return !name.isEmpty() && !GisPathTooLong(name) && QFileInfo(GisLocateFile(name)).isDir();
}

bool GisDirectoryExists(const QString &name)
{
  return GisDirectoryExistsSafe(GisResolveAliases(name));
}

TDateTime GisFileDateTime(const QString &name)
{
  const QString resolved = GisResolveAliases(name);
  if (resolved.isEmpty())
    return 0;
  const QFileInfo info(GisLocateFile(resolved));
  if (!info.isFile())
    return 0;
  const QDateTime modified = info.lastModified();
  return modified.isValid() ? QDateTimeToDateTime(modified) : 0;
}

QString GisShortPathName(const QString &name)
{
  return GisResolveAliases(name);
}

bool GisCanWriteFile(const QString &name)
{
  const QString resolved = GisResolveAliases(name);
  if (resolved.isEmpty())
    return true;
  const QString path = GisFileNameToWrite(resolved);
  if (GisPathTooLong(path))
    return false;
  const QFileInfo info(path);
  if (info.exists())
    return !info.isDir() && EffectiveUserMayAccess(path, arRead | arWrite);
  // A new file: a plain name that fits, in an existing folder where entries may be created.
  if (path.endsWith(QLatin1Char('/')))
    return false;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString fileName = path.mid(slash + 1);
  const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
  if (QFile::encodeName(fileName).size() > NAME_MAX || QFileInfo(path).isSymLink())
    return false;
  return QFileInfo(folder).isDir() && EffectiveUserMayAccess(folder, arWrite | arSearch);
}

bool GisCanSaveFiles(const QString &name, bool checkFile, bool checkBackup, bool checkTemp)
{
  if (checkFile && !GisCanWriteFile(name))
    return false;
  if (checkBackup && !GisCanWriteFile(GisBackupFileName(name)))
    return false;
  if (checkTemp && !GisCanWriteFile(GisTildeTmpFileName(name)))
    return false;
  return true;
}

QString GisNewTempFilePath()
{
  return QDir::tempPath() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
