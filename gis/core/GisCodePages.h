#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class Variant;

// 8-bit texts in a declared code page (DBF and MapInfo files, database columns) and the kernel's
// UTF-16 texts. Code pages use Windows numbering: 0 is the system's ANSI code page, 65001 is UTF-8.
// 8-bit texts travel as QByteArray.
//
// An 8-bit string variant (varString) holds its text as decoded in the system's ANSI code page; its
// bytes are that text encoded back into it.

// The system's ANSI code page: 1252 unless changed with GisSetSystemCodePage.
int32_t GisSystemCodePage();
// Changes the system's ANSI code page for the whole process; false, keeping it, for a code page
// without a conversion table.
bool GisSetSystemCodePage(int32_t codePage);

// The GDI character set of a code page, DEFAULT_CHARSET (1) when it has none.
int32_t GisCodePageToCharset(int32_t codePage);

// Decoded from a code page; an unknown code page gives "".
QString GisCodePageToWide(const QByteArray &text, int32_t codePage);
// Encoded into a code page, characters it lacks as its default character ("?"); an unknown code page
// gives "".
QByteArray GisWideToCodePage(const QString &text, int32_t codePage);
// The same bytes when the code pages are equal, else decoded from one and encoded into the other.
QByteArray GisRecodeAnsi(const QByteArray &text, int32_t fromCodePage, int32_t toCodePage);

// One byte per UTF-16 unit: ASCII as it is, anything else "?".
QByteArray GisStringToAsciiBytes(const QString &text);

// The bytes up to the first zero byte (or all), decoded in the system's ANSI code page.
QString GisBytesToString(const QByteArray &bytes);
// The same, reading at most maximum bytes.
QString GisBytesToStringMax(const QByteArray &bytes, int32_t maximum);
// The bytes up to the first zero byte, at most maximum of them, decoded in the code page;
// EEncodingError for a code page without a table.
QString GisBytesToStringCP(const QByteArray &bytes, int32_t maximum, int32_t codePage);
// The bytes from index (from 0) up to the first zero byte, at most count of them and never outside the
// array, decoded in the code page; EEncodingError for a code page without a table.
QString GisBytesRangeToStringCP(const QByteArray &bytes, int32_t index, int32_t count, int32_t codePage);

// The value as 8-bit text in toCodePage: an 8-bit string's bytes, recoded from fromCodePage when the
// two differ; a UTF-16 string encoded into toCodePage; any other value's text in the ANSI code page
// (null raises as its conversion to text does).
QByteArray GisVarToAnsiCodePage(const Variant &value, int32_t fromCodePage, int32_t toCodePage);
// The value as text: an 8-bit string's bytes decoded in the code page; any other value's text.
QString GisVarToWideCodePage(const Variant &value, int32_t codePage);
