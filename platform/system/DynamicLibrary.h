#pragma once

#include <QString>

// The one loader of run-time libraries (what LoadLibrary, GetProcAddress and FreeLibrary are
// elsewhere). Every load of the program goes through it, so that every load follows the same
// rules: a file is loaded by its absolute path only, never searched for, and its image is checked
// to lie inside the file before the system loader maps it; a cut copy would otherwise make the
// process die with SIGBUS inside the loader. Failures are texts "<reason> (errno <n>)".

using TDynamicLibraryHandle = void *;

// Loads the library file; nullptr on failure, with the reason in errorText when one is given
// (cleared on success). Relative paths are refused (EINVAL); a file whose program headers or
// segments reach past its end is "file too short" (ENOEXEC), as the loader itself says of a file
// cut inside its header.
TDynamicLibraryHandle LoadDynamicLibrary(const QString &absolutePath, QString *errorText = nullptr);

// A library of the system by its file name ("libc.so.6"), found the way the system loader finds
// it; one that is already in the process is only referenced. For probes of what the system
// offers, never for the program's own files. nullptr when there is none.
TDynamicLibraryHandle LoadSystemDynamicLibrary(const QString &name);

// The address of an exported symbol; nullptr when the library has none of that name.
void *DynamicLibrarySymbol(TDynamicLibraryHandle handle, const char *name);

// Gives back a handle of the two loaders above (nullptr is ignored); the system unloads the
// library with its last handle.
void FreeDynamicLibrary(TDynamicLibraryHandle handle);

