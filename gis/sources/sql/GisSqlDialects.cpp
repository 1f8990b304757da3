/*
 * Turns a dialect name into its text of settings. GisSqlDialectDefinition asks for a user file
 * first, then for the text assembled from the built-in table, and raises an exception when both
 * come back empty. An empty text is therefore the signal for "not found" throughout, and a
 * rejected file looks the same as a missing one. The program folder is shared mutable state, read
 * at each file lookup.
 */
#include "gis/sources/sql/GisSqlDialects.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsSystem.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

struct TDialectRow
{
  const char *key;
  const char *value;     // nil: the dialect's own name
  const char *dialects;  // blank-separated names, or "*" for those without an earlier row of the key
};

constexpr TDialectRow kDialectRows[] = {
#include "gis/sources/sql/GisSqlDialectTable.inc"
};

// A user file larger than this is no dialect.
constexpr qint64 kMaxDialectFileSize = 64 * 1024;

// Compares whole names, so a row for MSSQLCE does not also apply to MSSQL. The comparison minds
// case, so dialect must be spelled as in the table.
bool RowNames(const TDialectRow &row, const QString &dialect)
{
  return QString::fromLatin1(row.dialects).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(dialect);
}

QString BuildDialectText(const QString &dialect)
{
  QStringList lines;
  QStringList keysGiven;
  for (const TDialectRow &row : kDialectRows) {
    const QString key = QString::fromLatin1(row.key);
    const bool forAll = qstrcmp(row.dialects, "*") == 0;
    // The first row that fits a key wins and later ones are skipped, so a "*" row has to stand
    // after the rows of the same key that name dialects.
    if (keysGiven.contains(key) || !(forAll || RowNames(row, dialect)))
      continue;
    keysGiven.append(key);
    lines.append(key + QLatin1Char('=') + (row.value ? QString::fromLatin1(row.value) : dialect));
  }
  return lines.join(QStringLiteral("\r\n"));
}

// A dialect name that may stand for a file: letters, digits and "_" only, never a path.
bool IsDialectFileName(const QString &name)
{
  if (name.isEmpty())
    return false;
  for (const QChar c : name)
    if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
          c == QLatin1Char('_')))
      return false;
  return true;
}

QString DecodedText(const QByteArray &bytes)
{
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  // One decoding error discards the UTF-8 result, and all the bytes are decoded again in the
  // system code page.
  if (!utf8.hasError())
    return text;
  return GisCodePageToWide(bytes, GisSystemCodePage());
}

// The file's lines joined by CR LF; empty for anything that is not a small text file.
QString ReadDialectFile(const QString &path)
{
  const QFileInfo info(path);
  if (!info.isFile() || info.size() > kMaxDialectFileSize)
    return QString();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  // Asks for one byte more than the limit, so a file that grew after the size check is still
  // noticed.
  const QByteArray bytes = file.read(kMaxDialectFileSize + 1);
  if (bytes.size() > kMaxDialectFileSize || bytes.contains('\0'))
    return QString();
  QString text = DecodedText(bytes);
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  // CR LF pairs go first; replacing single CRs before them would turn each pair into two line
  // breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Drops one final line break only, so further blank lines at the end stay.
  if (text.endsWith(QLatin1Char('\n')))
    text.chop(1);
  return text.split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
}

} // namespace

const QStringList &GisSqlBuiltInDialects()
{
  static const QStringList names = {
      QStringLiteral("MSJET"),      QStringLiteral("MSSQL"),        QStringLiteral("MSSQLCE"),
      QStringLiteral("INTERBASE"),  QStringLiteral("MYSQL"),        QStringLiteral("DB2"),
      QStringLiteral("ORACLE"),     QStringLiteral("INFORMIX"),     QStringLiteral("ADVANTAGE"),
      QStringLiteral("SAPDB"),      QStringLiteral("POSTGRESQL"),   QStringLiteral("BLACKFISHSQL"),
      QStringLiteral("SQLITE"),     QStringLiteral("SYBASE"),       QStringLiteral("INTERSYSTEMS"),
  };
  return names;
}

QString GisSqlBuiltInDialect(const QString &dialect)
{
  // Passes on the listed spelling rather than the caller's, because the table rows are matched
  // with regard to case.
  for (const QString &name : GisSqlBuiltInDialects())
    if (SameText(name, dialect))
      return BuildDialectText(name);
  return QString();
}

QString &GisSqlDialectProgramFolder()
{
  // Resolves the link to the running executable once, at the first call; the reference returned
  // lets a caller replace the folder for later lookups.
  static QString folder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
  return folder;
}

QString GisLoadSqlDialectFile(const QString &folder, const QString &dialect)
{
  // Capitals are made before the check, so "sqlite" is accepted and looked up as the file SQLITE.
  const QString name = UpperCase(dialect);
  if (!IsDialectFileName(name))
    return QString();
  const QString beside = GisSqlDialectProgramFolder() + QLatin1Char('/') + name;
  // A file found here settles the search: if its content is rejected, the common folder is not
  // tried.
  if (QFileInfo(beside).isFile())
    return ReadDialectFile(beside);
  const QString common = GisKitCommonFolder();
  if (common.isEmpty())
    return QString();
  return ReadDialectFile(common + QLatin1Char('/') + folder + QLatin1Char('/') + name);
}

QString GisSqlDialectDefinition(const QString &dialect)
{
  const QString fromFile = GisLoadSqlDialectFile(QStringLiteral("SQLDialect"), dialect);
  if (!fromFile.isEmpty())
    return fromFile;
  const QString builtIn = GisSqlBuiltInDialect(dialect);
  if (!builtIn.isEmpty())
    return builtIn;
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_UNSUPPORTEDDIALECT), dialect, 0);
}
