#pragma once

#include <QString>

// The running program file.

// Its folder, with a trailing "/".
QString ActualExePath();
// Its file name.
QString ActualExeName();
// Its file name without extension.
QString ActualExeNameWoExt();
