#pragma once

#include <QString>

// Taking file names apart and building related ones, without access to the disk. Functions
// marked "resolved" first pass the name through the calling thread's alias list. "/", "\" and
// ":" all end a folder part, so stored Windows names read as they were written.

// The name through the calling thread's alias list.
QString GisResolveAliases(const QString &name);

// The part up to and including the last "/", ":" or "\"; empty when there is none (resolved).
QString GisExtractFilePath(const QString &name);
// The part after the last "/", ":" or "\"; the whole name when there is none (resolved).
QString GisExtractFileName(const QString &name);
// From the last "." to the end, the dot included, unless a "/", ":" or "\" follows that dot;
// empty otherwise (resolved).
QString GisExtractFileExt(const QString &name);
// The trimmed name without its extension (resolved).
QString GisPathWithoutExt(const QString &name);
// The trimmed file name without folder and extension (resolved).
QString GisExtractFileNameNoExt(const QString &name);
// The text with the separator of new paths appended unless it already ends with a separator;
// an empty text becomes the separator alone.
QString GisIncludeTrailingSeparator(const QString &text);
// roads.shp gives roads.~shp, roads gives roads.~ (resolved).
QString GisBackupFileName(const QString &name);
// The name + "~tmp" (resolved).
QString GisTildeTmpFileName(const QString &name);
// The R-tree index file of a layer lies where the layer says: the name, unchanged.
inline QString GisRTreeFilePath(const QString &name) { return name; }
