#pragma once

#include <QString>

#include <cstdint>

// The tokens of an SQL text as the filter helpers see it. Every character starts exactly one
// token, so scanning is linear and copying the tokens in order gives the text back.
enum TGIS_SqlTokenKind : std::uint8_t {
  gisSqlTokenBlank,             // one blank
  gisSqlTokenIdentifier,        // a plain identifier ("t.NAME" is one)
  gisSqlTokenQuotedIdentifier,  // "..." or [...], possibly unterminated
  gisSqlTokenMacro,             // "$", only when macros are asked for
  gisSqlTokenNumber,
  gisSqlTokenLiteral,           // '...' with doubled quotes inside, possibly unterminated
  gisSqlTokenOperator,          // runs of * + - / < = >, "=" alone
  gisSqlTokenParenthesis,
  gisSqlTokenOther,             // any other single character
};

struct TGIS_SqlToken
{
  TGIS_SqlTokenKind Kind;
  qsizetype Start;
  qsizetype Length;
};

// The token starting at position at (which must lie inside the text).
TGIS_SqlToken GisSqlNextToken(const QString &sql, qsizetype at, bool macros);

// True when two identifiers are equal, ASCII letters compared without regard to case.
bool GisSqlSameIdentifier(QStringView a, QStringView b);
