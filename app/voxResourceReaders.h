#pragma once

#include <QString>

class QBuffer;

// Readers of the program's own resources (see platform/resources/ResourceStream.h); callers pass
// the type RT_RCDATA. A resource the program does not have raises EResNotFound.

// Replaces the stream's content with the whole resource and sets its position to the start;
// false, with the stream unchanged, when the name or type is empty or there is no stream.
bool LoadResourceToStream(const QString &name, const QString &resType, QBuffer *stream);
// The resource as text in the system's ANSI code page; false with an empty text when
// LoadResourceToStream is false.
bool LoadResourceToString(const QString &name, const QString &resType, QString &text);
