/*
 * Cuts and extends file names purely as text. Apart from the trailing separator, which is added to
 * the text as given, the work is done on the name after alias resolution, so a result can depend
 * on the calling thread.
 */
#include "gis/core/GisUtilsFileNames.h"

#include "gis/core/GisAliasList.h"
#include "gis/core/GisEnvironmentInfo.h"
#include "gis/core/GisThreadStorage.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/SysUtils.h"

namespace {

QString WithoutExt(const QString &name)
{
  return ChangeFileExt(name, QString());
}

} // namespace

QString GisResolveAliases(const QString &name)
{
  return GisThreadAliasList().Resolve(name);
}

QString GisExtractFilePath(const QString &name)
{
  const QString resolved = GisResolveAliases(name);
  // Without a delimiter the position is -1 and left(0) is empty; in a/b.shp it is 1, which gives
  // a/.
  return resolved.left(LastFileNameDelimiter(resolved) + 1);
}

QString GisExtractFileName(const QString &name)
{
  const QString resolved = GisResolveAliases(name);
  return resolved.mid(LastFileNameDelimiter(resolved) + 1);
}

QString GisExtractFileExt(const QString &name)
{
  const QString resolved = GisResolveAliases(name);
  const qsizetype dot = FileExtensionStart(resolved);
  return dot < 0 ? QString() : resolved.mid(dot);
}

QString GisPathWithoutExt(const QString &name)
{
  return WithoutExt(Trim(GisResolveAliases(name)));
}

QString GisExtractFileNameNoExt(const QString &name)
{
  // Trimmed before the search, so that the delimiter position counts in the same text that is cut
  // below.
  const QString trimmed = Trim(GisResolveAliases(name));
  return WithoutExt(trimmed.mid(LastFileNameDelimiter(trimmed) + 1));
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
  const qsizetype dot = FileExtensionStart(resolved);
  if (dot < 0)
    return resolved + QLatin1String(".~");
  // The old dot is skipped because the inserted text brings its own: in roads.shp the dot is at 5.
  return resolved.left(dot) + QLatin1String(".~") + resolved.mid(dot + 1);
}

QString GisTildeTmpFileName(const QString &name)
{
  return GisResolveAliases(name) + QLatin1String("~tmp");
}
