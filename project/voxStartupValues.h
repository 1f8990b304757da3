#pragma once

#include <QString>

class TSQLiteLibrary;

// Process-wide values that the start of the program sets and the main window reads: where the
// SQLite engine file is and whether it loaded, whether the splash window fades, and where debug
// mode writes its files.

// The engine file: the program's folder, "bin/" and "voxDB.so".
QString &SQLiteDriverPath();
// The loaded engine; nullptr when the file is missing or did not load.
const TSQLiteLibrary *SQLiteDriverHandle();
// Why the engine did not load, as "<system text> (errno <n>)"; empty otherwise.
QString &SQLiteDriverLoadError();

// Whether the splash window fades in when shown and out when closed (both true by default).
bool &SplashFadeIn();
bool &SplashFadeOut();

// The files debug mode writes, in the program's own folder under the user's data folder (beside
// the log file, never in the program folder); empty when there is no data folder.
QString &OrvandelGeneratedINIDebugFileName();
QString &CartevaExporterDebugFileName();
QString &CartevaINIDebugFileName();

// The first steps of the program, in this order: the kernel's engine file name and library
// subfolder become "voxDB.so" and "bin" and SQLiteDriverPath is built; the engine is loaded
// (LoadSQLiteDriver); the debug file names are built; SQLiteTempStore becomes "MEMORY" and both
// splash fades are switched on.
void InitializeStartupValues();
// Loads SQLiteDriverPath when the file exists, keeping the reason of a failure in
// SQLiteDriverLoadError. An engine loaded before is released first.
void LoadSQLiteDriver();
// Releases the engine and clears the path, the load error, the debug file names and the
// deciphered database values.
void FinalizeStartupValues();
