#pragma once

#include <QString>

// Whether two names reach one file. Both must exist. The same device and inode answer it where the
// file system numbers its files for good; a file system that folds letter case and numbers files
// by name (FAT and exFAT drives, shares) gives one file a number for each spelling, so there two
// names in one folder that differ only in case reach one file unless the folder lists both.
// A comparison of the names' texts never answers it: "copy.PGW" and "copy.pgw" are one file on
// such a drive and two on others.
bool IsSameFile(const QString &first, const QString &second);
