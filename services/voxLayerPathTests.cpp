// Where a layer's data lives, told from its path: a file, a connector file or an embedded connector
// of an SQL store, a web source or a web-tiles folder, a project file, or nothing (memory).

#include "services/voxLayerKinds.h"

#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "services/voxCoordinateSystemUtils.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Connector files are a few lines; anything larger is not one.
constexpr qint64 MaxConnectorFileSize = 1 << 20;

// Kept in upper case, because they are compared exactly with the upper-cased TLayerPathFacts::Ext.
const QString SQLLayerExt = QStringLiteral(".DIVEZ");
const QString PixelStoreExt = QStringLiteral(".DUDIZ");
const QString WebServiceExt = QStringLiteral(".ZAZWV");
const QString WebTilesExt = QStringLiteral(".RUVUZ");

// What every test looks at: the path with its aliases resolved and without a driver suffix.
struct TLayerPathFacts
{
  QString Path;
  QString Ext;  // upper-cased
  // Tells the two connector forms apart: a path with "=" is read as the connector's own text, one
  // without it as the name of a file.
  bool HasEquals = false;

  explicit TLayerPathFacts(const QString &APath)
  {
    const QString resolved = GisResolveAliases(APath);
    HasEquals = resolved.contains(QLatin1Char('='));
    // The driver suffix goes before the extension is taken, so that the extension comes from the
    // path itself and not from text that ends in "?OGR" or "?GDAL".
    Path = RemoveOGRGDALSuffix(resolved);
    Ext = GisExtractFileExt(Path).toUpper();
  }

  bool ExtIs(const QString &AExt) const { return Ext == AExt; }
  bool ExtIsOneOf(const QString &AFirst, const QString &ASecond) const { return Ext == AFirst || Ext == ASecond; }
};

// The value of the first "name=value" line of the given name (without regard to case), or empty.
QString LineValue(const QStringList &ALines, const QString &AName)
{
  for (const QString &line : ALines) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals > 0 && line.left(equals).trimmed().compare(AName, Qt::CaseInsensitive) == 0)
      return line.mid(equals + 1).trimmed();
  }
  return QString();
}

// The lines of an embedded connector: "\n" (backslash and n) stands for a line break.
QStringList EmbeddedLines(const QString &APath)
{
  QString text = APath;
  // Real line feeds split the text as well. A carriage return left at a line's end does no harm,
  // since LineValue trims the values.
  text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  return text.split(QLatin1Char('\n'));
}

// The lines of a connector file; none when it is missing, unreadable, too large or not text.
QStringList FileLines(const QString &APath)
{
  const QString located = GisLocateFile(APath);
  if (!GisFileExists(located))
    return {};
  QFile file(located);
  // The size is checked before the file is opened, so a large data file under a connector's
  // extension is never read into memory. A file of exactly 1048576 bytes still passes.
  if (file.size() > MaxConnectorFileSize || !file.open(QIODevice::ReadOnly))
    return {};
  const QByteArray bytes = file.readAll();
  // A zero byte marks binary data. UTF-16 text with plain Latin letters holds such bytes too, so
  // it also yields no lines.
  if (bytes.contains('\0'))
    return {};
  // "\r\n" stands first in the pattern, so that it counts as one break and not as two with an
  // empty line between them.
  return QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

// Looks anywhere in the text, not just at its start, so an address inside an embedded connector is
// found too.
bool HoldsHttp(const QString &AText)
{
  return AText.contains(QStringLiteral("http://"), Qt::CaseInsensitive) ||
         AText.contains(QStringLiteral("https://"), Qt::CaseInsensitive);
}

bool IsLocalUrlText(const QString &AText)
{
  // Text without "://" counts as local, which covers plain folder paths. Empty text does too, so
  // IsWebTilesSource tests for an empty address separately.
  return AText.contains(QStringLiteral("file://"), Qt::CaseInsensitive) || !AText.contains(QStringLiteral("://"));
}

bool HasStorage(const QStringList &ALines)
{
  return !LineValue(ALines, QStringLiteral("Storage")).isEmpty();
}

bool IsWebTilesSource(const QStringList &ALines)
{
  const QString url = LineValue(ALines, QStringLiteral("Url1"));
  return LineValue(ALines, QStringLiteral("Storage")).compare(QStringLiteral("WEBTILES"), Qt::CaseInsensitive) == 0 &&
         !url.isEmpty() && IsLocalUrlText(url);
}

// The upper-cased extensions of the project kinds the layer registry lists (".DEZED" among them).
QStringList ProjectFileExtensions()
{
  constexpr std::uint8_t projectKinds = 2;
  QString pairs;
  BuildLayerFileFilter(projectKinds, false, true, pairs);
  // The list starts with ".DEZED", so that this extension is recognised whatever the registry
  // returns. A repeated entry does not matter, because the list is only searched.
  QStringList extensions{QStringLiteral(".DEZED")};
  for (const QString &line : pairs.split(QRegularExpression(QStringLiteral("[\r\n|]")), Qt::SkipEmptyParts)) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0)
      continue;
    const QString ext = line.left(equals).trimmed().toUpper();
    // Gives both spellings of a key one form: "abc" and ".abc" become ".ABC", which matches the
    // form of TLayerPathFacts::Ext.
    extensions << (ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext);
  }
  return extensions;
}

} // namespace

bool PathHasEqualsSign(const QString &APath) { return TLayerPathFacts(APath).HasEquals; }
bool PathHasScheme(const QString &APath) { return TLayerPathFacts(APath).Path.contains(QStringLiteral("://")); }
bool IsHttpPath(const QString &APath) { return HoldsHttp(TLayerPathFacts(APath).Path); }
bool IsLocalUrl(const QString &APath) { return IsLocalUrlText(TLayerPathFacts(APath).Path); }

// Also true for a path that is nothing but a driver suffix, since the suffix is removed before the
// test.
bool IsEmptyLayerPath(const QString &APath) { return TLayerPathFacts(APath).Path.isEmpty(); }
bool IsMemoryLayerPath(const QString &APath) { return IsEmptyLayerPath(APath); }

bool IsEmbeddedSQLConnectorPath(const QString &APath)
{
  const TLayerPathFacts facts(APath);
  // Decided from the path's text alone, without reading a file. The extension and "=" are not
  // enough: a Storage line with a value must be there.
  return facts.ExtIsOneOf(SQLLayerExt, PixelStoreExt) && facts.HasEquals && HasStorage(EmbeddedLines(facts.Path));
}

bool IsSQLConnectorFilePath(const QString &APath)
{
  const TLayerPathFacts facts(APath);
  // Reads the connector file on each call, but only after the extension and the missing "=" have
  // passed. A file that is missing or unreadable has no lines, so the answer is then false.
  return facts.ExtIsOneOf(SQLLayerExt, PixelStoreExt) && !facts.HasEquals && HasStorage(FileLines(facts.Path));
}

bool IsSQLServerLayerPath(const QString &APath)
{
  return IsEmbeddedSQLConnectorPath(APath) || IsSQLConnectorFilePath(APath);
}

bool IsEmbeddedWebConnectorPath(const QString &APath)
{
  const TLayerPathFacts facts(APath);
  return facts.ExtIsOneOf(WebServiceExt, WebTilesExt) && facts.HasEquals &&
         HoldsHttp(LineValue(EmbeddedLines(facts.Path), QStringLiteral("Url1")));
}

bool IsWebConnectorFilePath(const QString &APath)
{
  const TLayerPathFacts facts(APath);
  // Only the Url1 line counts; an http address under another name does not make the file a web
  // connector.
  return facts.ExtIsOneOf(WebServiceExt, WebTilesExt) && !facts.HasEquals &&
         HoldsHttp(LineValue(FileLines(facts.Path), QStringLiteral("Url1")));
}

bool IsDirectUrlLayerPath(const QString &APath)
{
  // An address inside a connector's text also holds "http", so both connector forms are ruled out.
  // The file test returns at once for a path with "=" or another extension.
  return HoldsHttp(TLayerPathFacts(APath).Path) && !IsWebConnectorFilePath(APath) && !IsEmbeddedWebConnectorPath(APath);
}

bool IsInternetLayerPath(const QString &APath)
{
  return IsEmbeddedWebConnectorPath(APath) || IsWebConnectorFilePath(APath) || IsDirectUrlLayerPath(APath);
}

bool IsWebTilesConnectorFilePath(const QString &APath)
{
  const TLayerPathFacts facts(APath);
  return facts.ExtIs(WebTilesExt) && !facts.HasEquals && IsWebTilesSource(FileLines(facts.Path));
}

bool IsEmbeddedWebTilesConnectorPath(const QString &APath)
{
  const TLayerPathFacts facts(APath);
  return facts.ExtIs(WebTilesExt) && facts.HasEquals && IsWebTilesSource(EmbeddedLines(facts.Path));
}

bool IsWebTilesConnectorPath(const QString &APath)
{
  return IsEmbeddedWebTilesConnectorPath(APath) || IsWebTilesConnectorFilePath(APath);
}

bool IsProjectFilePath(const QString &APath)
{
  const TLayerPathFacts facts(APath);
  // Goes by the extension alone, without opening the file. An "=" rules the path out, as it marks
  // an embedded connector.
  return !facts.HasEquals && !facts.Ext.isEmpty() && ProjectFileExtensions().contains(facts.Ext);
}

bool IsFileLayerPath(const QString &APath)
{
  // File is what remains once the other kinds are ruled out. A web-tiles connector with a local
  // address can therefore count as a file, because IsInternetLayerPath accepts http addresses
  // only.
  return !IsEmptyLayerPath(APath) && !IsSQLServerLayerPath(APath) && !IsInternetLayerPath(APath) &&
         !IsProjectFilePath(APath);
}

bool IsLocalFileLayerPath(const QString &APath)
{
  // Wider than IsFileLayerPath: connector files and project files pass too, since the path itself
  // names a file even where the data lives elsewhere.
  return !IsHttpPath(APath) && !IsEmptyLayerPath(APath) && !IsEmbeddedSQLConnectorPath(APath) &&
         !IsDirectUrlLayerPath(APath) && !IsEmbeddedWebConnectorPath(APath);
}

bool HasFileBasedConnectorPath(const QString &APath)
{
  return IsSQLConnectorFilePath(APath) || IsWebConnectorFilePath(APath) || IsWebTilesConnectorFilePath(APath) ||
         IsProjectFilePath(APath);
}

bool HasEmbeddedConnectorPath(const QString &APath)
{
  return IsEmbeddedSQLConnectorPath(APath) || IsEmbeddedWebConnectorPath(APath) ||
         IsEmbeddedWebTilesConnectorPath(APath);
}
