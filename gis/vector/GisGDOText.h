#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class TGIS_Shape;

// The label a GDO text point carries into its shape's own label style.

// The text of a text point: UTF-16LE when its byte length is even and at least a third of its
// odd bytes (the high bytes of UTF-16LE units) are zero, else the system's ANSI code page; blanks
// trimmed.
QString GisGdoTextFromBytes(const QByteArray &bytes);

// Whether a text point of this format labels the shape itself: formats 1 and 2, in a layer whose
// label style names no text of its own and that draws shapes' own styles.
bool GisGdoTextLabelsShape(TGIS_Shape &shape, std::uint8_t format);

// Turns the shape's own label by the text's rotation (degrees counter-clockwise; the label's
// rotation is clockwise, in radians), places it by the alignment byte (other values leave the
// position) and gives it the width that lets the text run as long as it is.
void GisGdoSetTextLabelPlacement(TGIS_Shape &shape, double rotationDegrees, std::uint8_t alignment);
void GisGdoSetTextLabelText(TGIS_Shape &shape, const QString &text);
