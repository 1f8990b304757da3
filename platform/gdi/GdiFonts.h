#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <vector>

// Fonts of the drawing interface over Qt's fonts: faces through the font substitution table, the
// platform's character sets through a fixed table of Qt writing systems.

namespace Gdi {

// The face of the platform's default font: the family of Qt's general system font.
QString DefaultFontFace();

// The face a logical font names.
QString FaceName(const LOGFONTW &font);
void SetFaceName(LOGFONTW &font, const QString &face);

// The character sets the face offers, in the table's order: those whose writing system the face,
// or its first installed stand-in, supports. Empty when neither the face nor a stand-in is installed.
std::vector<std::uint8_t> EnumFontCharsets(const QString &face);

// The Qt font a logical font describes: the face and its stand-ins, the height in pixels (a
// negative height is the character height, a positive one the cell height), weight, italic,
// underline, strike-out, pitch, and no antialiasing when the quality asks for none.
QFont QFontFor(const LOGFONTW &font);

} // namespace Gdi
