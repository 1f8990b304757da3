#pragma once

#include <QString>

// What of a shapefile cannot be read although its headers can: the main file ending before the
// length its header gives, the index file likewise, and index entries naming records that run
// past the end of the main file (a record's own header deciding where an entry is longer than
// it). Empty for sound files. AShxPath may be empty (no index file). Only the headers and the
// index entries are read (8 bytes a record), and the record headers of entries running too far.
QString GisShapefileDamageNote(const QString &AShpPath, const QString &AShxPath);
