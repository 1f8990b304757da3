#pragma once

#include "app/voxEventTypes.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>

// The log folder may not be written to.
class EvoxDirectoryIsReadOnlyException : public Exception
{
public:
  using Exception::Exception;
};

// The log file may not be written to.
class EvoxFileIsReadOnlyException : public Exception
{
public:
  using Exception::Exception;
};

// Writes log entries as records of a text file (UTF-8, one line per record, see
// voxLogFileRecord.h). Each record is appended to the file when it is logged; the file keeps the
// records of every run and is never read back or rewritten. Secrets in connection texts are
// masked before a record is written.
class TvoxFileLogger
{
public:
  // The default file.
  TvoxFileLogger();
  // An empty name selects the default file. Creation checks the file as SetFileName does.
  explicit TvoxFileLogger(const QString &logFileName);

  // <XDG data folder>/<program>/<program>.log, named after the program file.
  static QString DefaultFileName();

  void LogErrorMessage(const QString &message);
  void LogErrorMessage(const QStringList &messages);
  void LogWarningMessage(const QString &message);
  void LogWarningMessage(const QStringList &messages);
  void LogInformationMessage(const QString &message);
  void LogInformationMessage(const QStringList &messages);

  // One record. A failure to write it is shown in an error box (after the splash window is
  // closed) and not passed on.
  void LogMessage(const QString &message, TvoxEventType eventType);
  // One record per line, in order; a failure to write is passed on.
  void LogMessage(const QStringList &messages, TvoxEventType eventType);

  // The log file's full path; empty while logging is off.
  const QString &FileName() const { return FFileName; }
  // Opens the logger on another file (an empty name: the default one) when the name differs.
  // When the folder is missing it is made; raises EDirectoryNotFoundException
  // "Can't create log file directory: '<folder>/'!" when it cannot be,
  // EvoxDirectoryIsReadOnlyException "Log file directory is read only: '<folder>/'!" and
  // EvoxFileIsReadOnlyException "Log file is read only: '<file>'!" when it may not be written.
  // After a failure the logger writes nothing until it is opened again.
  void SetFileName(const QString &value);
  TvoxEventTypes LoggedEventTypes() const { return FLoggedEventTypes; }
  // Stores the kinds and opens the logger again on its file; an empty set switches it off.
  void SetLoggedEventTypes(TvoxEventTypes value);

private:
  void Open(const QString &logFileName);
  void AppendRecord(const QString &message, TvoxEventType eventType);

  // The file as asked for (empty: the default), kept while logging is off.
  QString FRequestedName;
  QString FFileName;
  TvoxEventTypes FLoggedEventTypes = TvoxEventTypes::All();
};
