/*
 * Appends log records to a text file, one record per message, with secrets masked. Open checks the
 * folder and the file and sets FFileName only when both can be written; an empty FFileName means
 * the logger is closed and messages are dropped. The requested name is kept apart from the opened
 * one, so a change of the logged kinds can open the log again. The calls named after a kind all
 * pass through LogMessage to AppendRecord.
 */
#include "app/voxFileLogger.h"

#include "app/voxApplicationWindow.h"
#include "app/voxLogFileRecord.h"
#include "app/voxMessageDialog.h"
#include "app/voxProgramFile.h"
#include "platform/rtl/FileErrors.h"
#include "platform/security/SecretMasking.h"
#include "platform/system/FileAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>


namespace {

// A file or folder is read-only when this process may not write it, or when nobody may (the
// permission bits carry no write right, which holds even for the superuser's processes).
bool IsReadOnly(const QString &path)
{
  return WriteAccessOf(path) != TWriteAccess::Writable;
}

QString AbsoluteName(const QString &name)
{
  // An empty name stays empty, so callers can still test for "no name".
  return name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath();
}

} // namespace

TvoxFileLogger::TvoxFileLogger() : TvoxFileLogger(QString()) {}

TvoxFileLogger::TvoxFileLogger(const QString &logFileName)
{
  Open(logFileName);
}

QString TvoxFileLogger::DefaultFileName()
{
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty())
    return QString();
  const QString program = ActualExeNameWoExt();
  // A program named "demo" logs to "demo/demo.log" below the user's data folder.
  return data + QLatin1Char('/') + program + QLatin1Char('/') + program + QStringLiteral(".log");
}

void TvoxFileLogger::Open(const QString &logFileName)
{
  // Cleared before the checks, so an exception from any of them leaves the logger closed instead
  // of writing to the former file.
  FFileName.clear();
  FRequestedName = logFileName;
  // With no kinds to log, neither folder nor file is touched; the name is already kept for a later
  // SetLoggedEventTypes.
  if (FLoggedEventTypes.IsEmpty())
    return;

  const QString name = AbsoluteName(logFileName.isEmpty() ? DefaultFileName() : logFileName);
  // Without a name there is no folder to make; this relative one then serves only the error text.
  const QString folder = name.isEmpty() ? ActualExeNameWoExt() + QLatin1Char('/')
                                        : QFileInfo(name).path() + QLatin1Char('/');
  // The log tells what the user did and what failed; it is the user's alone.
  if (name.isEmpty() || !MakeOwnerOnlyFolder(folder))
    throw EDirectoryNotFoundException(QStringLiteral("Can't create log file directory: '") + folder +
                                      QStringLiteral("'!"));
  if (IsReadOnly(folder))
    throw EvoxDirectoryIsReadOnlyException(QStringLiteral("Log file directory is read only: '") + folder +
                                           QStringLiteral("'!"));
  // A missing file passes, as the first record creates it.
  if (QFileInfo::exists(name) && IsReadOnly(name))
    throw EvoxFileIsReadOnlyException(QStringLiteral("Log file is read only: '") + name + QStringLiteral("'!"));
  FFileName = name;
}

void TvoxFileLogger::SetFileName(const QString &value)
{
  const QString current = FFileName.isEmpty() ? AbsoluteName(FRequestedName) : FFileName;
  const QString wanted = AbsoluteName(value.isEmpty() ? DefaultFileName() : value);
  // Giving the name of the open file again changes nothing, while a closed logger tries to open
  // each time.
  if (wanted != current || FFileName.isEmpty())
    Open(value);
}

void TvoxFileLogger::SetLoggedEventTypes(TvoxEventTypes value)
{
  FLoggedEventTypes = value;
  // Opens again after every change: an empty set closes the log, and a set with kinds repeats the
  // checks, so this call can throw what Open throws.
  Open(FRequestedName);
}

void TvoxFileLogger::AppendRecord(const QString &message, TvoxEventType eventType)
{
  TvoxLogFileRecord record;
  record.Time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // Debug entries share the information severity, and only their title "Debug" sets them apart.
  record.Severity = eventType == etError ? lsError : eventType == etWarning ? lsWarning : lsInformation;
  record.Title = eventType == etDebug ? QStringLiteral("Debug") : QString();
  record.Description = MaskSecrets(message);

  // The file is opened for each record and closed on return, so no handle is held between
  // messages. The flush brings a delayed write error to light here, where it can still be
  // reported.
  QFile file(FFileName);
  // A new file is the owner's alone from the start; an existing one keeps its rights.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(LogFileLine(record).toUtf8()) < 0 || !file.flush())
    throw EInOutError(QStringLiteral("Can't write log file: '") + FFileName + QStringLiteral("'! ") +
                      file.errorString());
}

void TvoxFileLogger::LogMessage(const QString &message, TvoxEventType eventType)
{
  if (FFileName.isEmpty() || !FLoggedEventTypes.Contains(eventType))
    return;
  // A failed write is shown to the user in a message box and not passed on, so the calling code
  // carries on. The splash window is closed before the box appears.
  try {
    AppendRecord(message, eventType);
  } catch (const Exception &e) {
    CloseSplashWindow();
    ShowClassicMessageDialog(e.Message(), mtError, mbClose, 0, mbClose);
  }
}

void TvoxFileLogger::LogMessage(const QStringList &messages, TvoxEventType eventType)
{
  if (FFileName.isEmpty() || !FLoggedEventTypes.Contains(eventType))
    return;
  // Each text becomes a record with its own time. Here a failed write does reach the caller, and
  // the texts after it are not written.
  for (const QString &message : messages)
    AppendRecord(message, eventType);
}

void TvoxFileLogger::LogErrorMessage(const QString &message)
{
  LogMessage(message, etError);
}

void TvoxFileLogger::LogErrorMessage(const QStringList &messages)
{
  LogMessage(messages, etError);
}

void TvoxFileLogger::LogWarningMessage(const QString &message)
{
  LogMessage(message, etWarning);
}

void TvoxFileLogger::LogWarningMessage(const QStringList &messages)
{
  LogMessage(messages, etWarning);
}

void TvoxFileLogger::LogInformationMessage(const QString &message)
{
  LogMessage(message, etInformation);
}

void TvoxFileLogger::LogInformationMessage(const QStringList &messages)
{
  LogMessage(messages, etInformation);
}
