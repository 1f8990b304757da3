#pragma once

#include <QString>

// The file name of the SQLite engine library that every SQLite use of the kernel loads, looked
// for in the program's library subfolder (GisLibrarySubfolder32). The program sets it to its own
// engine file at start, so that the program database and the kernel's SQLite layers share one
// library. Set it before threads open databases.
QString &GisSqliteLibraryName();
