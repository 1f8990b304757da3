#pragma once

#include <QString>

// File-name parts as stored texts name them: "/", "\" and ":" (a drive) all end a folder part,
// and the extension starts at the last "." of the name part.

// The 0-based index of the last "/", "\" or ":", -1 when there is none.
qsizetype LastFileNameDelimiter(const QString &name);

// The 0-based index of the extension's dot, -1 when the name part has no extension.
qsizetype FileExtensionStart(const QString &name);

// The name with its extension (dot included) replaced by extension, or extension appended when it
// has none; an empty extension removes it.
QString ChangeFileExt(const QString &name, const QString &extension);
