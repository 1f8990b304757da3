// Suffixes of layer paths, and the escaping of paths kept inside connector texts.

#include "services/voxCoordinateSystemUtils.h"

namespace {

// The suffixes carry their question mark, so a name that merely ends in the same letters, such as
// "mapOGR", does not match.
const QString OGRSuffix = QStringLiteral("?OGR");
const QString GDALSuffix = QStringLiteral("?GDAL");
const QString TrueSuffix = QStringLiteral("?TRUE");
const QString FalseSuffix = QStringLiteral("?FALSE");

bool EndsWithSuffix(const QString &APath, const QString &ASuffix)
{
  return APath.endsWith(ASuffix, Qt::CaseInsensitive);
}

// Takes off at most one suffix, the first that matches: "a.shp?OGR?GDAL" becomes "a.shp?OGR".
// Since the match ignores case, "a.shp?ogr" loses its ending too.
QString WithoutEitherSuffix(const QString &APath, const QString &AFirst, const QString &ASecond)
{
  for (const QString *suffix : {&AFirst, &ASecond})
    if (EndsWithSuffix(APath, *suffix))
      return APath.chopped(suffix->size());
  return APath;
}

} // namespace

bool HasOGRSuffix(const QString &APath) { return EndsWithSuffix(APath, OGRSuffix); }
bool HasGDALSuffix(const QString &APath) { return EndsWithSuffix(APath, GDALSuffix); }
bool HasTrueSuffix(const QString &APath) { return EndsWithSuffix(APath, TrueSuffix); }
bool HasFalseSuffix(const QString &APath) { return EndsWithSuffix(APath, FalseSuffix); }

QString RemoveOGRGDALSuffix(const QString &APath)
{
  return WithoutEitherSuffix(APath, OGRSuffix, GDALSuffix);
}

QString RemoveTrueFalseSuffix(const QString &APath)
{
  return WithoutEitherSuffix(APath, TrueSuffix, FalseSuffix);
}

// Answers with the constant's upper-case spelling, not the path's own: "x?true" gives "?TRUE", or
// "TRUE" without the question mark. A path with neither ending gives an empty text.
QString GetTrueFalseSuffix(const QString &APath, bool AWithQuestionMark)
{
  const QString *suffix = HasTrueSuffix(APath) ? &TrueSuffix : HasFalseSuffix(APath) ? &FalseSuffix : nullptr;
  if (!suffix)
    return QString();
  return AWithQuestionMark ? *suffix : suffix->mid(1);
}

QString EscapeTextForConnector(const QString &AText)
{
  QString result = AText;
  // Backslashes are doubled before the line breaks are replaced; the other way round, the
  // backslash of each new "\n" would be doubled as well.
  result.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
  return result;
}

QString CollapseDoubleBackslashes(const QString &AText)
{
  QString result = AText;
  // Repeats until no pair is left, so a run of any length ends as one backslash: four become two,
  // then one.
  while (result.contains(QStringLiteral("\\\\")))
    result.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  return result;
}
