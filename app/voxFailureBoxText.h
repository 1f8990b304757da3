#pragma once

#include <QString>
#include <QStringList>

// The text of a box that ends the start: the given text, then its details (lines such as
// "Reason: database is locked"), the file that failed (unless the text names it already) and the
// log file that holds the details.
QString voxFailureBoxText(const QString &AText, const QString &AFileName, const QStringList &ADetails = {});

// The log file the program writes to (its default name before the logger exists).
QString voxLogFileName();
