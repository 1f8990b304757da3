#pragma once

#include <QString>
#include <QStringList>

class TStringList;

// Names in SQL text: made-up safe names, quoting of identifiers, the "db." prefix, the Jet
// connection string and the checks that keep connector values from changing a statement.

// An upper-case identifier made of the text: characters outside A to Z, digits and "_" (and a
// first character other than a letter) become "_". When more than a quarter of the characters
// were replaced, prefix + "_" + a hexadecimal number that differs at every such call instead.
// An empty text gives an empty result.
QString GisSqlSafeNameEx(const QString &text, const QString &prefix);
// GisSqlSafeNameEx with the prefix "NAME".
QString GisSqlSafeName(const QString &text);

// The trimmed name, kept when it is a plain name (a letter, then letters, digits, "@#$._") or
// a whole name in double quotes or square brackets; anything else in square brackets with every
// "]" inside doubled.
QString GisSqlQuoteName(const QString &name);
// The name without an enclosing "[" "]" pair.
QString GisSqlUnquoteName(const QString &name);

QString GisAddDbPrefix(const QString &name);
// The name without a leading "db." (any case), at most 1024 characters of it.
QString GisRemoveDbPrefix(const QString &name);

// The identifier quotes of a dialect: its QUOTE LEFT and QUOTE RIGHT entries, a double quote
// where it gives none.
QString GisSqlQuoteLeft(const TStringList &dialect);
QString GisSqlQuoteRight(const TStringList &dialect);

// A name a statement template puts into SQL text (layer, table, index, trigger, style and project
// names, schema parts, connector values naming tables or columns). A plain identifier (an ASCII
// letter or "_", then ASCII letters, digits and "_") that is no reserved word goes in as it is,
// so that servers fold its case as they always did; any other name goes in the dialect's quotes,
// the closing quote doubled inside. Never refused, never spliced raw.
QString GisSqlIdentifier(const QString &name, const TStringList &dialect);
QString GisSqlIdentifier(const QString &name, const QString &quoteLeft, const QString &quoteRight);
// A "name;schema;catalog" text, each part through GisSqlIdentifier.
QStringList GisSqlIdentifierParts(const QString &names, const TStringList &dialect);
// An attribute column name, always in the dialect's quotes with the closing quote doubled inside,
// as the columns of stored databases were made.
QString GisSqlQuoteColumn(const QString &name, const QString &quoteLeft, const QString &quoteRight);
// True for the words SQL reserves (any case).
bool GisSqlIsReservedWord(const QString &name);

// Raises EGIS_Exception 0110 naming the first connector entry that replaces a type word of the
// templates (BIGINT=..., VARCHAR(2048)=...) with anything but letters, digits, "_", blanks,
// "(", ")", "," and ".". Callers check a connector before running any of its statements.
void GisSqlCheckTypeWords(const TStringList &connector);
// Whether a connector entry of this name replaces a type word of the templates (any case).
bool GisSqlIsTypeWordKey(const QString &name);

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" and the file-name part of the path (after alias
// resolution); the database path stays relative to the connector's folder. Creates nothing.
QString GisJetConnectionString(const QString &path);
