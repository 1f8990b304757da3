#pragma once

#include <QString>

// The string codec of configuration values: one stored line holds a text with line breaks
// and backslashes escaped.

// The stored form read back. "nil" (what a missing key reads as) and the empty text give the
// default. A text starting with "@" is taken verbatim from its second character on (a lone
// "@" reads as itself). Otherwise "\n" becomes CR LF and "\\" one backslash; any other
// backslash stays as written together with what follows it, a final lone one included.
QString ParseParamString(const QString &text, const QString &defaultValue);

// The stored form: every line break (CR LF, a lone CR or a lone LF) becomes "\n" and a
// backslash is doubled; everything else, a leading "@" included, is copied.
QString FormatParamString(const QString &text);
