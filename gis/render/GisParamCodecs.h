#pragma once

#include <QString>

#include <cstdint>

// Value codecs of the style texts: each parse function returns the default for a text it does
// not know and never raises; each format function gives the text that parses back.

// A GDI character set by name ("ANSI", "DEFAULT", "RUSSIAN", ...) or by its number as decimal
// text ("204"), compared without regard to case; any other text, the empty one included,
// gives the default.
int32_t ParseParamFontCharset(const QString &text, int32_t defaultValue);

// The name of a character set; "DEFAULT" for 1 and for any number without a name.
QString FormatParamFontCharset(int32_t value);
