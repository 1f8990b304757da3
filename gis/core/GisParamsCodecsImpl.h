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

} // namespace GisParamsCodecsImpl
