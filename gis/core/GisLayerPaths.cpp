#include "gis/core/GisLayerPaths.h"

#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/core/GisLayerConnector.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/security/SecretMasking.h"

#include <QFileInfo>

#include <algorithm>

// The kernel's current folder is kept per thread (GisUtilsFiles.h), so resolving a path never
// changes process-wide state and needs no lock: the brackets of GisPushFileDir and
// GisPopFileDir on one thread do not hold up other threads.

namespace {

// The longest query part (from the first "?") that a path keeps.
constexpr qsizetype kMaxQueryLength = 4096;

bool IsSqlConfig(const QString &text)
{
  // Expanding the escapes cannot make the key's name: a text without it (a file path, maybe a
  // huge one) is not taken apart into lines.
  if (text.isEmpty() || !text.contains(QLatin1String("Storage"), Qt::CaseInsensitive))
    return false;
  TStringList lines;
  lines.SetText(ParseParamString(text, QString()));
  return !Trim(lines.Values(QStringLiteral("Storage"))).isEmpty();
}

// Kinds 1 to 3 of an already resolved text.
bool IsNonFile(const QString &text)
{
  return text.contains(QLatin1String("://")) || text.contains(QLatin1Char('\r')) || IsSqlConfig(text);
}

bool IsSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

bool StartsWithTwoSeparators(const QString &path)
{
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

QString UncRootOf(const QString &path)
{
  if (!StartsWithTwoSeparators(path))
    return QString();
  for (qsizetype i = 2, separators = 2; i < path.size(); ++i)
    if (IsSeparator(path[i]) && ++separators == 4)
      return path.mid(2, i - 2);
  return path.mid(2);
}

// GisAbsolutePath of resolved texts.
QString AbsoluteOf(const QString &base, const QString &path)
{
  if (path.isEmpty() || IsNonFile(path))
    return path;
  const QString folder = GisDirectoryExistsSafe(base) ? GisLocateFile(base) : GisGetCurrentDir();
  const qsizetype query = path.indexOf(QLatin1Char('?'));
  if (query < 0)
    return GisExpandFileNameIn(folder, path);
  return GisExpandFileNameIn(folder, path.left(query)) + path.mid(query, kMaxQueryLength);
}

inline char16_t Folded(QChar c)
{
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
}

} // namespace

bool GisIsSqlLayerConfig(const QString &text)
{
  return IsSqlConfig(GisResolveAliases(text));
}

bool GisIsNonFilePath(const QString &text)
{
  return IsNonFile(GisResolveAliases(text));
}

bool GisPathExists(const QString &text)
{
  const QString resolved = GisResolveAliases(text);
  return IsNonFile(resolved) || GisFileExists(resolved);
}

QString GisAbsolutePath(const QString &base, const QString &path)
{
  return AbsoluteOf(GisResolveAliases(base), GisResolveAliases(path));
}

QString GisRelativePath(const QString &base, const QString &path)
{
  const QString resolved = GisResolveAliases(path);
  if (IsNonFile(resolved))
    return resolved;
  QString absoluteBase = AbsoluteOf(QString(), GisResolveAliases(base));
  if (!absoluteBase.isEmpty() && !IsSeparator(absoluteBase.back()))
    absoluteBase += QLatin1Char('/');
  const QString absolutePath = AbsoluteOf(QString(), resolved);

  // c: the length of the common part up to and including its last separator.
  qsizetype c = 0;
  const qsizetype n = std::min(absoluteBase.size(), absolutePath.size());
  for (qsizetype i = 0; i < n; ++i) {
    const QChar a = absoluteBase[i];
    const QChar b = absolutePath[i];
    const bool separator = IsSeparator(a) && IsSeparator(b);
    if (!separator && Folded(a) != Folded(b))
      break;
    if (separator)
      c = i + 1;
  }
  // Different network shares have nothing in common, and on this system a local path shares
  // its leading "/" with a network path without sharing a folder with it.
  const bool baseShare = StartsWithTwoSeparators(absoluteBase);
  const bool pathShare = StartsWithTwoSeparators(absolutePath);
  if (baseShare != pathShare || (baseShare && !SameText(UncRootOf(absoluteBase), UncRootOf(absolutePath))))
    c = 0;
  if (c == 0)
    return absolutePath;

  QString result;
  for (qsizetype i = c; i < absoluteBase.size(); ++i)
    if (IsSeparator(absoluteBase[i]))
      result += QLatin1String("../");
  return result + absolutePath.mid(c);
}

QString GisUncRoot(const QString &path)
{
  return UncRootOf(GisResolveAliases(path));
}

QString GisPathForDisplay(const QString &path)
{
  // A web layer's address may carry its password as a query parameter or in its user part, which
  // MaskSecrets masks as it masks connection texts.
  if (!GisIsSqlLayerConfig(path))
    return MaskSecrets(path);
  QString result = QStringLiteral("SQL");
  for (const QString &key : {QStringLiteral("Storage"), QStringLiteral("Dialect"), QStringLiteral("Layer")}) {
    QString value;
    GisSqlConfigValue(path, key, value);
    if (!value.isEmpty())
      result += QLatin1Char(':') + value;
  }
  return result;
}

QString GisExistingFileDir(const QString &fileName)
{
  const QString resolved = GisResolveAliases(fileName);
  if (resolved.isEmpty())
    return QString();
  const QString located = GisLocateFile(resolved);
  if (!QFileInfo(located).isFile())
    return QString();
  const QString folder = located.left(located.lastIndexOf(QLatin1Char('/')) + 1);
  return QFileInfo(folder).isDir() ? folder : QString();
}

QString GisPushFileDir(const QString &fileName)
{
  const QString folder = GisExistingFileDir(fileName);
  if (folder.isEmpty())
    return QString();
  const QString previous = GisGetCurrentDir();
  GisRestoreCurrentDir(folder.size() > 1 ? folder.chopped(1) : folder);
  return previous;
}

void GisPopFileDir(const QString &savedFolder)
{
  if (!savedFolder.isEmpty())
    GisRestoreCurrentDir(savedFolder);
}
