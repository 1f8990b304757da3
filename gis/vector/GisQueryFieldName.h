#pragma once

#include <QString>

// A field name as attribute-query text: a plain identifier (a letter or "_", then letters, digits
// and "_") stays as it is, any other name goes in square brackets, a name holding "]" in double
// quotes. A name holding both "]" and a double quote cannot be written so that the query reader
// takes it back: the result is empty and _ok false.
QString GisQueryFieldName(const QString &name, bool *ok = nullptr);
