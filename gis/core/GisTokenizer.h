#pragma once

#include "gis/core/GisBaseObject.h"
#include "platform/rtl/StringList.h"

// The trimmed text without the quote character at both ends, when it both starts and ends with
// it; inner doubled quotes stay as they are.
QString GisDequote(const QString &text, QChar quote);

// Splits texts into tokens: plain delimiter lists (Execute) and comma-separated values
// (ExecuteEx). Every split first clears Result and moves to the first token. Not locked: each
// user has its own.
class TGIS_Tokenizer : public TGIS_Object
{
public:
  TGIS_Tokenizer() = default;

  // Splits at any of the delimiter characters; runs of delimiters give no empty tokens. Tokens
  // are trimmed and lose enclosing apostrophes or double quotes (doubled ones inside become
  // single). With honourQuotes, delimiters between double quotes do not split.
  void Execute(const QString &text, const QString &delimiters, bool honourQuotes = false);
  // Comma-separated values: empty fields count, quoted fields may hold the delimiter, and a
  // malformed text (anything but a delimiter after a quoted field) gives no fields at all.
  void ExecuteEx(const QString &text, QChar delimiter = QLatin1Char(','), QChar quote = QLatin1Char('"'));

  const TStringList &Result() const { return FResult; }

  int CurrentIndex() const { return FIndex; }
  void SetCurrentIndex(int value) { FIndex = value; }
  void MoveFirst() { FIndex = 0; }
  void MoveNext() { ++FIndex; }
  bool Eof() const { return FIndex >= FResult.Count(); }
  // The token at CurrentIndex, or the empty text when the index is outside the list.
  QString CurrentToken() const;

private:
  void Reset();
  void AddToken(const QString &token);
  // One field starting at the quote at position at; at moves past the closing quote.
  QString QuotedField(const QString &text, qsizetype &at) const;

  TStringList FResult;
  QString sQuote;
  QString sDblQuote;
  int FIndex = 0;
};
