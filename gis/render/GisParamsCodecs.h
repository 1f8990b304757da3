#pragma once

#include <QString>

// The value codecs of style and configuration texts: each parse function turns a stored text into a
// value, falling back to the given default for a text it cannot read, and never raises; each format
// function gives the text to store. The INI object returns "nil" for a missing key, so "nil" (exactly,
// lower case) always reads as the default.

// Reads a stored text. An empty text or "nil" gives the default. A text starting with "@" is taken
// verbatim from its second character on (a lone "@" reads as itself). Otherwise the escapes are
// expanded: "\n" becomes CR LF, "\\" one backslash; any other backslash, a final one included, stays
// as written.
QString ParseParamString(const QString &text, const QString &defaultValue);

// The text to store, on one line: every line break (CR LF, a lone CR or a lone LF) becomes "\n" and a
// backslash is doubled; everything else is copied. A text beginning with "@", or the text "nil", is
// written behind the verbatim prefix "@" instead (when it has no line break), so it reads back unchanged.
QString FormatParamString(const QString &text);

// Reads a character set number from its name or its decimal number ("ANSI" or "0", "RUSSIAN" or
// "204", ...; names without regard to case). Any other text, the empty one included, gives the default.
int ParseParamFontCharset(const QString &text, int defaultValue);

// The name of a character set; "DEFAULT" for 1 and for every number without a name.
QString FormatParamFontCharset(int value);
