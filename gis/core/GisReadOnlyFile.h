#pragma once

#include <QString>

// The one rule for read-only files: a writer neither replaces nor removes an existing file that
// may not be written (no write permission for anyone, which binds the superuser's processes too,
// or none for this process), although its folder would let it. Writers ask before they write
// anything, so that a refusal leaves every file of the set, and makes no backup of one.

// Whether a file (not a folder) is at _path and may not be written.
bool GisIsReadOnlyFile(const QString &_path);
// The write error naming _path ("Permission denied") when GisIsReadOnlyFile.
void GisRefuseReadOnlyFile(const QString &_path);
