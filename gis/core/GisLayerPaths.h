#pragma once

#include <QString>

// A layer's path is not always a file name. Kinds, tested in this order:
// 1. a web address (holds "://");
// 2. a multi-line connection text (holds a CR);
// 3. an SQL layer configuration: Name=Value lines, possibly on one line with "\n" escapes,
//    with a non-empty Storage value;
// 4. a file path.
// Kinds 1 to 3 are never made relative or absolute and always count as existing. Every
// function first resolves its path arguments through the calling thread's alias list.
//
// Paths compare without regard to the case of a-z and with "\" and "/" both as separators;
// results are written with "/". Relative names are taken against the calling thread's current
// folder (GisUtilsFiles.h).

// True for kind 3; an empty text gives False.
bool GisIsSqlLayerConfig(const QString &text);
// True for kinds 1, 2 and 3.
bool GisIsNonFilePath(const QString &text);
// True for kinds 1, 2 and 3; for a file path whether the file exists.
bool GisPathExists(const QString &text);

// The full path of a file path taken relative to the base folder when that folder exists,
// else relative to the current folder. A query part (from the first "?", at most 4,096
// characters) is kept as written. Other kinds and the empty text are returned as they are.
QString GisAbsolutePath(const QString &base, const QString &path);
// The file path relative to the base folder ("../" for each folder climbed); the absolute path
// when the two have no folder in common (an empty base, different network shares, a network
// share and a local path). Other kinds are returned as they are.
QString GisRelativePath(const QString &base, const QString &path);
// For a path beginning with two separators, the server and share names ("srv\share" of
// "\\srv\share\p"); the empty text for any other path.
QString GisUncRoot(const QString &path);

// A short form of a path for messages: an SQL layer configuration gives "SQL" followed by ":"
// and each non-empty value of its Storage, Dialect and Layer entries; any other path is given
// as written, except that password values (Password= and PWD= entries, the password of a web
// address's user part, and a web address's PASS= and PASSWORD= query values) are masked, since
// messages are shown and logged.
QString GisPathForDisplay(const QString &path);

// The folder of an existing file, with a trailing separator, when that folder exists;
// otherwise the empty text.
QString GisExistingFileDir(const QString &fileName);
// Makes the folder of an existing file the calling thread's current folder and returns the
// previous one, so that relative names inside that file resolve against its folder; returns
// the empty text and changes nothing when the file's folder is not found. Always paired with
// GisPopFileDir.
QString GisPushFileDir(const QString &fileName);
// Makes the saved folder current again; nothing for the empty text.
void GisPopFileDir(const QString &savedFolder);
