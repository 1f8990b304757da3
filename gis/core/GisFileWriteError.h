#pragma once

#include <QString>

#include <cstdint>

// The write error of a file (EGIS_Exception GIS_RS_ERR_FILEWRITE): the message names the file as
// messages show paths, and its second line gives the reason ("<file>: No space left on device"),
// so that a user learns which file failed and why, not a bare error number.

// The reason is the system's text for the error number (errno), which is also the code.
[[noreturn]] void GisRaiseFileWriteError(const QString &_path, int _systemError);
// A reason worded by the caller (a library's text, a limit of the format), with its code.
[[noreturn]] void GisRaiseFileWriteError(const QString &_path, const QString &_reason, int32_t _code);
