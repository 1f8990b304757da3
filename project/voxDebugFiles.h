#pragma once

#include <QString>

// Debug mode's files (OrvandelGeneratedINIDebugFileName and its kin): replaced as a whole with
// the text, passwords in it masked, readable and writable by their owner only; the folder is
// made (owner only) when missing. False when the file name is empty or writing failed.
bool WriteDebugFile(const QString &fileName, const QString &text);
