#pragma once

#include "gis/sources/sql/GisDb.h"
#include "platform/rtl/StringList.h"

#include <QString>

#include <cstdint>
#include <initializer_list>

// Statement templates filled in safely. A template holds "%s", "%S" and "%d" places; each takes
// one argument, in order, of one of these kinds:
// - Name: a table, index, trigger or column name. In a double-quoted name of the template
//   ("tad_%s") it goes in with the double quote doubled; elsewhere it is joined with the
//   letters, digits and "_" that touch the place (so "%s_IDX_UID" gives one name) and the whole
//   goes through GisSqlIdentifier with the dialect's quotes.
// - Value: bound. The place, with the single quotes around it when the template writes '%s',
//   becomes "?" and the value is appended to the bound values.
// - Marker: the place, with its single quotes, becomes the given parameter marker (":NAME"),
//   for statements whose values are set by name.
// - Literal: a text inside the template's single quotes where SQL takes no parameters (trigger
//   bodies): the single quote is doubled; a place outside quotes gets the quotes as well.
// - Text: SQL text made by the program itself (numbers, fixed fragments), copied as it is.
class TGIS_SqlArg
{
public:
  enum TKind : std::uint8_t { Name, Value, Marker, Literal, Text };

  static TGIS_SqlArg AsName(const QString &name) { return TGIS_SqlArg(Name, name); }
  static TGIS_SqlArg AsValue(const Variant &value)
  {
    TGIS_SqlArg arg(Value, QString());
    arg.FValue = value;
    return arg;
  }
  static TGIS_SqlArg AsMarker(const QString &marker) { return TGIS_SqlArg(Marker, marker); }
  static TGIS_SqlArg AsLiteral(const QString &text) { return TGIS_SqlArg(Literal, text); }
  static TGIS_SqlArg AsText(const QString &text) { return TGIS_SqlArg(Text, text); }
  // A whole number as text.
  static TGIS_SqlArg AsNumber(int64_t value) { return TGIS_SqlArg(Text, QString::number(value)); }
  // A floating-point number as GisFloatToStrDot writes it, with seventeen digits where fifteen
  // would not read back as the same value.
  static TGIS_SqlArg AsFloat(double value);

  TKind Kind() const { return FKind; }
  const QString &String() const { return FString; }
  const Variant &BoundValue() const { return FValue; }

private:
  TGIS_SqlArg(TKind kind, const QString &text) : FKind(kind), FString(text) {}

  TKind FKind;
  QString FString;
  Variant FValue;
};

// The statement text of the template with every place filled; bound values are appended to
// values (which may be nil only when no Value argument is given). A place without an argument,
// or an argument without a place, raises EConvertError: the templates are the program's own.
QString GisSqlFormat(const QString &sqlTemplate, std::initializer_list<TGIS_SqlArg> args, const QString &quoteLeft,
                     const QString &quoteRight, TGIS_DbValues *values);

// A text as an SQL string literal: in single quotes, each single quote doubled.
QString GisSqlStringLiteral(const QString &text);

// The text with every occurrence of the name in the given quotes that is continued by letters,
// digits or "_" ("<#zazGISLayerSQL#>_IDX_NAME" after expansion) taking them inside its quotes, so
// that the two stay one name.
QString GisSqlJoinNameSuffixes(const QString &sql, const QString &name, const QString &quoteLeft,
                               const QString &quoteRight);

// The Name=Value list that expands a layer's or store's statement templates: the connector's
// entries first (so that they override the dialect's), then the dialect's. A connector value
// that names a table or column (any value but an empty one, a number or a type word, which
// were checked when the connector was read) goes in through GisSqlIdentifier.
struct TGIS_SqlTemplateValues
{
  TStringList Values;
  // The connector values that went in quoted, whose name suffixes the expansion joins.
  QStringList QuotedNames;
};
TGIS_SqlTemplateValues GisSqlTemplateValues(const TStringList &connector, const TStringList &dialect,
                                            const QString &quoteLeft, const QString &quoteRight);
// A template with its "<#name#>" tokens expanded from the values (a token without an entry
// gives its bare name), quoted names kept whole with the suffixes written after them.
QString GisSqlExpandTemplate(const QString &sqlTemplate, const TGIS_SqlTemplateValues &values,
                             const QString &quoteLeft, const QString &quoteRight);
