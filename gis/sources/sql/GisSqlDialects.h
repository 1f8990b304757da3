#pragma once

#include <QString>
#include <QStringList>

// SQL dialects: texts of KEY=VALUE lines (joined by CR LF) that give the engine its settings and
// the statement templates the words that differ between database systems. Fifteen are built in;
// a user file named after the dialect replaces a built-in text as a whole.

// The names of the built-in dialects, in the order in which they are looked up.
const QStringList &GisSqlBuiltInDialects();

// The built-in text of a dialect (name without regard to case); empty for any other name.
QString GisSqlBuiltInDialect(const QString &dialect);

// The folder first searched for a user dialect file: the program's folder unless set otherwise.
// Set it before threads read dialects.
QString &GisSqlDialectProgramFolder();

// The text of a user dialect file, empty when there is none. Only a name of the letters A to Z,
// digits and "_" is looked up (never a path): first as a file of that name in the program's
// folder, then in the subfolder folder of GisKitCommonFolder. Files larger than 64 kB, binary
// files, folders and unreadable files give an empty text.
QString GisLoadSqlDialectFile(const QString &folder, const QString &dialect);

// The text of the dialect: a user file, else the built-in text. Any other name, the empty one
// included, raises EGIS_Exception 0146 with the name.
QString GisSqlDialectDefinition(const QString &dialect);
