#pragma once

#include <QString>

// What the kernel asks of the operating system: error texts, the locale's measurement system,
// the shared kit folder and run-time libraries.

// "%s (errno %d)" filled with the system's text for the calling thread's last error (errno)
// and its number.
QString GisLastErrorText();

// True unless the locale's measurement system is the US one (the United Kingdom counts as
// metric, as its locale setting does).
bool GisIsMetricLocale();

// The shared data folder of the kit: the user's XDG data folder + "/VarovEDE"; the empty text
// when there is no data folder.
QString GisKitCommonFolder();

// The folders below the program folder where GisLoadLibrary looks for a library named
// without a folder; both are "bin", where the build and the installation put libraries.
// Set them before threads load libraries.
QString &GisLibrarySubfolder32();
QString &GisLibrarySubfolder64();

// Loads a run-time library and returns its handle (for DynamicLibrarySymbol and
// FreeDynamicLibrary), nil on failure.
// An absolute name is loaded as it is; any other name only from the library subfolder of the
// program folder. There is no search path, so nothing else answers to the name.
void *GisLoadLibrary(const QString &fileName);
