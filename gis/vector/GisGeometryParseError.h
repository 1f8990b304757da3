#pragma once

#include <cstdint>

class Exception;

// The one failure of the geometry readers: "0139 Parse error at position %d within geometry text
// representation" with the 1-based character position of a text or the byte offset of a binary
// reached when the reading stopped, wrapping the failure that stopped it when there is one.
[[noreturn]] void GisRaiseGeometryParseError(std::int64_t position);
[[noreturn]] void GisRaiseGeometryParseError(std::int64_t position, const Exception &inner);
