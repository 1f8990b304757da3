#pragma once

#include "app/voxAppHelper.h"
#include "app/voxFileLogger.h"
#include "app/voxMessageDialog.h"
#include "tests/app/RecordingEventLogSink.h"
#include "tests/support/CsDialogTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// A store database in a temporary folder, reached through the SQLite ODBC driver and read back
// independently with the sqlite3 program.
class TSQLiteStoreFile
{
public:
  TSQLiteStoreFile() : Path(FFolder.filePath(QStringLiteral("store.sqlite"))) {}

  QString AdoConnectionString() const { return QStringLiteral("Driver=SQLite3;Database=") + Path; }

  // Runs SQL (or a dot command) through sqlite3; its output without the last line break.
  QString Sqlite3(const QString &ASql) const
  {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {Path, ASql});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
      ADD_FAILURE() << "sqlite3 failed (install it with scripts/deps.sh): "
                    << process.readAllStandardError().toStdString();
      return QString();
    }
    QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (output.endsWith(QLatin1Char('\n')))
      output.chop(1);
    return output;
  }

  // The store's table with its index, as the save dialog makes it on SQLite, and the rows.
  void MakeStore(const QStringList &ANames) const
  {
    Sqlite3(QStringLiteral("CREATE TABLE zazGISProject (SzazDenomination varchar(260) NOT NULL, SzazDescription "
                           "varchar(2000) NULL, SzazProjectFile text NOT NULL);"
                           "CREATE UNIQUE INDEX zazGISProject_IDX_1 ON zazGISProject (SzazDenomination);"));
    for (const QString &name : ANames)
      Sqlite3(QStringLiteral("INSERT INTO zazGISProject VALUES ('%1', 'about %1', '[VarovEDE]')")
                  .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''"))));
  }

  QString Folder() const { return FFolder.path(); }

private:
  QTemporaryDir FFolder;

public:
  const QString Path;
};

// Every text the recorder saw, one a line, to search for what must never show.
inline QString RecordedDialogTexts(const TvoxMessageDialogRecorder &ARecorder)
{
  QStringList texts;
  for (const TvoxRecordedDialog &record : ARecorder.Records())
    texts << record.Caption + QLatin1Char(' ') + record.Text;
  return texts.join(QLatin1Char('\n'));
}

// What the event log and the log file hold so far.
inline QString LoggedTexts()
{
  QStringList texts;
  if (auto sink = std::dynamic_pointer_cast<RecordingEventLogSink>(CurrentEventLogSink()))
    for (const TEventLogEntry &entry : sink->Entries)
      texts << entry.Message;
  if (const TvoxFileLogger *logger = voxAppHelper().FileLogger()) {
    QFile file(logger->FileName());
    if (file.open(QIODevice::ReadOnly))
      texts << QString::fromUtf8(file.readAll());
  }
  return texts.join(QLatin1Char('\n'));
}

// Makes the shown dialog the active window, as a person's desktop would, so that it takes the focus.
inline void ActivateShownDialog(QDialog &ADialog)
{
  ADialog.activateWindow();
  QApplication::setActiveWindow(&ADialog);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&ADialog));
}
