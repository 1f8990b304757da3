#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Where a value of a parsed JSON text stands in the text, for messages about it: a parsed tree
// keeps no positions, so the path to the value (member names and array indexes) is walked again
// over the text itself.

struct TGIS_JSONStep
{
  QString Member;         // the member's name, or empty for an array element
  std::int32_t Index = 0; // the element's index in its array
};

// The 1-based character position of the value the path leads to in a well-formed JSON text (UTF-8);
// of the deepest value reached where a step finds nothing. A repeated member name leads to its last
// value, as the parsed object keeps it.
std::int64_t GisJSONValuePosition(const QByteArray &utf8, const std::vector<TGIS_JSONStep> &path);
