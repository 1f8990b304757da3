#pragma once

#include <QString>

#include <cstdint>

// Helpers shared by the value codec sources; not for other callers.
namespace GisParamsCodecsImpl {

// True for the text the INI object gives for a missing key: it always reads as the default.
inline bool IsNil(const QString &text)
{
  return text == QLatin1String("nil");
}

// An integer as stored texts write it: decimal, or hexadecimal after "$" (or "0x") filling all 32
// bits, so $80000000 to $FFFFFFFF are the negative values. False for any other text.
bool ReadParamInteger(const QString &text, std::int32_t &value);

} // namespace GisParamsCodecsImpl
