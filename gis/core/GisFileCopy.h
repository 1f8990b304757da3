#pragma once

#include <QString>

#include <functional>

class TGIS_FileReplacement;

// Copies written as every other writer writes: beside their targets under temporary names, synced
// through their own descriptors with the close checked, and switched in together.

// Copies the bytes of _source into the new file _copy (created, or emptied) and finishes it
// (TStream::Finish). A failure raises naming _nameInErrors, the file the user asked for when
// _copy is a temporary in its place: the write error with the system's reason, or the read error
// of the source.
void GisCopyFileBytes(const QString &_source, const QString &_copy, const QString &_nameInErrors);

// Replaces a set of files as one: a switch of the set that a stopped process left half done is
// put back first, _write then writes the new files into a replacement anchored at _anchor (its
// temporaries, and the old files that go), and the set is switched in. The empty text when done;
// otherwise the reason (the failure's message), with every old file as it was.
QString GisReplaceFileSet(const QString &_anchor, const std::function<void(TGIS_FileReplacement &)> &_write);
