#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QString>

// Text of the drawing interface with the selected font, the text colour and alignment, and, in
// opaque background mode, the text's box filled with the background colour first.

namespace Gdi {

bool TextOutW(HDC dc, int x, int y, const QString &text);
// TextOutW; the rectangle is used only with ETO_OPAQUE (filled with the background colour) or
// ETO_CLIPPED (the text clipped to it).
inline constexpr std::uint32_t ETO_OPAQUE = 0x0002;
inline constexpr std::uint32_t ETO_CLIPPED = 0x0004;
bool ExtTextOutW(HDC dc, int x, int y, std::uint32_t options, const TRect *rect, const QString &text);
// Width (advance) and height (ascent plus descent) of the text in the selected font.
bool GetTextExtentPoint32W(HDC dc, const QString &text, TSize &size);
bool GetTextMetricsW(HDC dc, TEXTMETRICW &metrics);

} // namespace Gdi
