#pragma once

#include <QString>

// One record of the log file, written as one line:
//   "[" time "]" severity ">" title (every ">" doubled) ">" description LF (the line end of
// the system; a line break inside the description stays as it was given)
// where the severity is "Error", "Warning" or "Information".
enum TvoxLogSeverity { lsError, lsWarning, lsInformation };

struct TvoxLogFileRecord
{
  QString Time;
  TvoxLogSeverity Severity = lsError;
  QString Title;
  QString Description;

  bool operator==(const TvoxLogFileRecord &other) const = default;
};

QString LogSeverityName(TvoxLogSeverity severity);

// The line of a record, its line break included.
QString LogFileLine(const TvoxLogFileRecord &record);
// Reads a line back (with or without its line break): false for a line without "[" and a
// later "]". An unknown severity reads as Information; a title without its closing ">" takes
// the rest of the line.
bool ParseLogFileLine(const QString &line, TvoxLogFileRecord &record);
