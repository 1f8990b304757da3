#include "gis/core/GisUtilsFileNames.h"

#include "gis/core/GisAliasList.h"
#include "gis/core/GisEnvironmentInfo.h"
#include "gis/core/GisThreadStorage.h"
#include "platform/rtl/SysUtils.h"

namespace {

bool IsNameDelimiter(QChar c)
{
  return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':');
}

// The 0-based index of the last "/", ":" or "\", -1 when there is none.
qsizetype LastDelimiter(const QString &name)
{
  for (qsizetype i = name.size() - 1; i >= 0; --i)
    if (IsNameDelimiter(name[i]))
      return i;
  return -1;
}

// The 0-based index of the extension's dot, -1 when the name has no extension.
qsizetype ExtensionStart(const QString &name)
{
  for (qsizetype i = name.size() - 1; i >= 0; --i) {
    if (name[i] == QLatin1Char('.'))
      return i;
    if (IsNameDelimiter(name[i]))
      return -1;
  }
  return -1;
}

QString WithoutExt(const QString &name)
{
  const qsizetype dot = ExtensionStart(name);
  return dot < 0 ? name : name.left(dot);
}

} // namespace

QString GisResolveAliases(const QString &name)
{
  return GisThreadAliasList().Resolve(name);
}

QString GisExtractFilePath(const QString &name)
{
  const QString resolved = GisResolveAliases(name);
  return resolved.left(LastDelimiter(resolved) + 1);
}

QString GisExtractFileName(const QString &name)
{
  const QString resolved = GisResolveAliases(name);
  return resolved.mid(LastDelimiter(resolved) + 1);
}

QString GisExtractFileExt(const QString &name)
{
  const QString resolved = GisResolveAliases(name);
  const qsizetype dot = ExtensionStart(resolved);
  return dot < 0 ? QString() : resolved.mid(dot);
}

QString GisPathWithoutExt(const QString &name)
{
  return WithoutExt(Trim(GisResolveAliases(name)));
}

QString GisExtractFileNameNoExt(const QString &name)
{
  const QString trimmed = Trim(GisResolveAliases(name));
  return WithoutExt(trimmed.mid(LastDelimiter(trimmed) + 1));
}

QString GisIncludeTrailingSeparator(const QString &text)
{
  // Stored Windows names end with "\"; either separator already ends a folder name.
  if (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\')))
    return text;
  return text + GisEnvironment().DirSep();
}

QString GisBackupFileName(const QString &name)
{
  const QString resolved = GisResolveAliases(name);
  const qsizetype dot = ExtensionStart(resolved);
  if (dot < 0)
    return resolved + QLatin1String(".~");
  return resolved.left(dot) + QLatin1String(".~") + resolved.mid(dot + 1);
}

QString GisTildeTmpFileName(const QString &name)
{
  return GisResolveAliases(name) + QLatin1String("~tmp");
}
