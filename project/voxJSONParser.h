#pragma once

#include "project/voxJSONValues.h"

#include <QStringView>

#include <memory>

// Containers nested deeper than this are refused: the document's repair and walks recurse over
// the tree.
inline constexpr int kMaxJSONDepth = 512;
// Longer texts (in UTF-16 code units) are refused before they are parsed.
inline constexpr qsizetype kMaxJSONTextLength = qsizetype(256) * 1024 * 1024;

// The value of a JSON text (RFC 8259: any value at the top level, white space around it, nothing
// after it), or nullptr when the text is no valid JSON. The text is read as the Unicode text it is.
// \uXXXX escapes give code units, so a lone surrogate is kept. No comments, trailing commas or
// NaN.
std::unique_ptr<TJSONValue> ParseJSONValue(QStringView text);
