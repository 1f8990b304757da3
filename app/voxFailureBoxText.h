#pragma once

#include <QString>

// The text of a box that ends the start: the given text, then the file that failed (unless the
// text names it already) and the log file that holds the details.
QString voxFailureBoxText(const QString &AText, const QString &AFileName);

// The log file the program writes to (its default name before the logger exists).
QString voxLogFileName();
