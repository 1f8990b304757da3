/*
 * Turns the text of a declared column type into a kind, width and decimals by looking it up in a
 * constant table. The text is cut at its first parenthesis into a type name and arguments, and the
 * name is split again into its first word and the rest. Rows are tried from the top, and the
 * matching one supplies defaults that readable arguments may override. There is no shared mutable
 * state, so the result depends on the two parameters alone.
 */
#include "gis/sources/sql/GisDbSqliteTypes.h"

#include "platform/rtl/SysUtils.h"

#include <QStringList>

namespace {

// Says which parenthesised arguments a row reads; with argNone they are ignored, so "TINYINT(1)"
// still gets width 3.
enum TArguments : std::uint8_t {
  argNone,      // fixed width
  argPair,      // "width,decimals"
  argSingle,    // "width"
};

struct TDeclaredTypeRow
{
  // Blank-separated patterns: a word W alone matches whatever follows it; "W|R" needs exactly the
  // rest R ("W|" no rest at all).
  const char *patterns;
  int32_t kind;
  TArguments arguments;
  // Width and decimals are defaults, kept when an argument is absent or unreadable.
  int32_t width;
  int32_t decimals;
};

// The first matching row decides. "TYNITEXT" and "TYNIBLOB" are names of their own, as written.
constexpr TDeclaredTypeRow kDeclaredTypes[] = {
    {"BIT BOOL BOOLEAN LOGICAL YESNO", gisSqliteKindBoolean, argNone, 0, 0},
    {"TINYINT SHORTINT INT8 BYTE UINT8", gisSqliteKindNumber, argNone, 3, 0},
    {"SMALLINT INT16 WORD UINT16 YEAR", gisSqliteKindNumber, argNone, 5, 0},
    {"INTEGER MEDIUMINT INT INT32 LONGWORD UINT32", gisSqliteKindNumber, argNone, 10, 0},
    {"BIGINT INT64 COUNTER AUTOINCREMENT IDENTITY LONGLONGWORD UINT64", gisSqliteKindNumber, argNone, 20, 0},
    {"FLOAT REAL DOUBLE| DOUBLE|PRECISION SINGLE| SINGLE|PRECISION", gisSqliteKindFloat, argPair, 20, 8},
    {"DECIMAL DEC NUMERIC NUMBER", gisSqliteKindNumber, argPair, 10, 0},
    {"MONEY SMALLMONEY CURRENCY FINANCIAL", gisSqliteKindNumber, argPair, 19, 4},
    {"DATE SMALLDATE DATETIME SMALLDATETIME TIMESTAMP TIME", gisSqliteKindDate, argNone, 10, 0},
    {"CHAR| CHARACTER|", gisSqliteKindString, argSingle, 255, 0},
    {"VARCHAR VARCHAR2 TYNITEXT CHARACTER|VARYING CHAR|VARYING", gisSqliteKindString, argSingle, 255, 0},
    {"NCHAR NATIONAL|CHAR NATIONAL|CHARACTER", gisSqliteKindString, argSingle, 1, 0},
    {"NVARCHAR NVARCHAR2 NATIONAL|CHAR_VARYING NATIONAL|CHARACTER_VARYING NATIONAL|VARYING_CHAR "
     "NATIONAL|VARYING_CHARACTER STRING",
     gisSqliteKindString, argSingle, 255, 0},
    {"RAW TYNIBLOB VARBINARY BINARY| BINARY|VARYING", gisSqliteKindString, argSingle, 1999, 0},
    {"BLOB MEDIUMBLOB IMAGE LONGBLOB LONG|BINARY LONG|RAW LONGVARBINARY GENERAL OLEOBJECT TINYBLOB",
     gisSqliteKindBlob, argNone, 0, 0},
    {"TEXT MEDIUMTEXT LONGTEXT CLOB MEMO NOTE LONG| LONG|TEXT LONGCHAR LONGVARCHAR TINYTEXT", gisSqliteKindString,
     argNone, 1999, 0},
    {"NTEXT WTEXT NCLOB NMEMO LONG|NTEXT LONG|WTEXT NATIONAL|TEXT LONGWCHAR LONGWVARCHAR HTML", gisSqliteKindString,
     argNone, 1999, 0},
    {"XMLDATA XMLTYPE XML", gisSqliteKindString, argNone, 1999, 0},
};

// A pattern's rest is written with "_" for the blanks between its words.
bool Matches(const QString &pattern, const QString &word, const QString &rest)
{
  const qsizetype bar = pattern.indexOf(QLatin1Char('|'));
  if (bar < 0)
    return pattern == word;
  // Blanks already separate the patterns, hence the "_": "NATIONAL|CHAR_VARYING" matches the word
  // "NATIONAL" with the rest "CHAR VARYING".
  return pattern.left(bar) == word && QString(pattern.mid(bar + 1)).replace(QLatin1Char('_'), QLatin1Char(' ')) == rest;
}

// Text that is empty, not a whole number or too large for an int gives the fallback.
int32_t NumberOr(const QString &text, int32_t fallback)
{
  bool ok = false;
  const int32_t value = Trim(text).toInt(&ok);
  return ok ? value : fallback;
}

} // namespace

TGIS_SqliteColumnType GisSqliteColumnType(const QString &declaredType, int32_t storageClass)
{
  QString base = declaredType;
  QString arguments;
  bool hasArguments = false;
  const qsizetype open = declaredType.indexOf(QLatin1Char('('));
  if (open >= 0) {
    base = declaredType.left(open);
    // Without a closing parenthesis the arguments run to the end of the text; anything after a
    // closing one is dropped.
    const qsizetype close = declaredType.indexOf(QLatin1Char(')'), open + 1);
    arguments = Trim(declaredType.mid(open + 1, close < 0 ? -1 : close - open - 1));
    hasArguments = true;
  }
  // The patterns are upper case and compared exactly; a leading blank left in place would make the
  // first word empty.
  base = Trim(UpperCase(base));
  const qsizetype blank = base.indexOf(QLatin1Char(' '));
  const QString word = blank < 0 ? base : base.left(blank);
  const QString rest = blank < 0 ? QString() : Trim(base.mid(blank + 1));

  for (const TDeclaredTypeRow &row : kDeclaredTypes) {
    const QStringList patterns = QString::fromLatin1(row.patterns).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool matched = false;
    for (const QString &pattern : patterns)
      matched = matched || Matches(pattern, word, rest);
    if (!matched)
      continue;
    TGIS_SqliteColumnType type{row.kind, row.width, row.decimals};
    if (row.arguments == argPair && hasArguments) {
      // "NUMERIC(12,3)" gives 12 and 3, while "FLOAT(10)" has no comma and gives width 10 with the
      // row's 8 decimals.
      const qsizetype comma = arguments.indexOf(QLatin1Char(','));
      type.Width = NumberOr(comma < 0 ? arguments : arguments.left(comma), row.width);
      type.Decimals = comma < 0 ? row.decimals : NumberOr(arguments.mid(comma + 1), row.decimals);
    } else if (row.arguments == argSingle && hasArguments) {
      type.Width = NumberOr(arguments, row.width);
    }
    return type;
  }
  // An empty declared type also ends here, since no pattern has an empty first word.
  return TGIS_SqliteColumnType{storageClass, 0, 0};
}
