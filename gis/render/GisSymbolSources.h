#pragma once

#include <QByteArray>
#include <QString>

class TStream;

// Reading the bytes and texts symbols are built from.

// The whole stream from position 0; the stream's position is restored afterwards. Data of more
// than 64 MB raises.
QByteArray GisSymbolStreamBytes(TStream *stream);
// The whole file (found without regard to case when its exact name is missing); raises when it
// cannot be read or holds more than 64 MB.
QByteArray GisSymbolFileBytes(const QString &path);
// The lines of a symbol program's text (UTF-8) joined with line breaks and "&" in front, as the
// line-program symbol reads its definition.
QString GisSymbolProgramText(const QByteArray &bytes);
