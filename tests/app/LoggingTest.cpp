/*
 * Checks the logging classes at three levels: event log entries caught by an installed sink, the
 * text form of a single log file record, and a file logger working on real files in a temporary
 * folder. In the event log tests the sink is installed before the logger is made and outlives it,
 * so registration, entries and deregistration can all be read back. The file tests share a fixture
 * that only names a folder and a file; each test decides what exists there before its logger is
 * made.
 */
#include "RecordingEventLogSink.h"

#include "app/voxEventLogger.h"
#include "app/voxFileLogger.h"
#include "app/voxLogFileRecord.h"
#include "app/voxMessageDialog.h"
#include "platform/rtl/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A file that can't be opened gives the same empty result as an empty file, so callers must check
// for content they expect.
QByteArray ReadFile(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Splits at '\n' only, so a '\r' stays visible at the end of its line. "a\nb\n" gives "a", "b" and
// an empty piece, which is dropped; an empty file gives an empty list.
QStringList Lines(const QString &path)
{
  QStringList lines = QString::fromUtf8(ReadFile(path)).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// Only the constructor is under test. A failure of another type comes back with a prefix, so
// comparing with the expected text also proves that the type was E. The handler for E stands first
// because handlers are tried in order.
template <typename E>
QString FailureOf(const QString &fileName)
{
  try {
    TvoxFileLogger logger(fileName);
  } catch (const E &e) {
    return e.Message();
  } catch (const Exception &e) {
    return QStringLiteral("other failure: ") + e.Message();
  }
  return QStringLiteral("no failure");
}

} // namespace

TEST(EventLogger, WritesOneEntryPerMessageWithItsKindIdentifierAndCategory)
{
  InstalledEventLogSink sink;
  {
    // The inner block ends the logger's life while the sink still stands, which lets the
    // deregistration be checked.
    TvoxEventLogger logger(QStringLiteral("carteva"));
    EXPECT_TRUE(sink->Registered.isEmpty());  // registered with the first entry only
    logger.LogErrorMessage(QStringLiteral("Database driver not found: /opt/bin/voxDB.so"), 1, 0);
    // A list makes a single entry here: each string is closed with CR LF, the last one too.
    logger.LogWarningMessage(QStringList{QStringLiteral("a"), QStringLiteral("b")}, 1, 0);
    // The identifier comes before the category: this entry is expected with identifier 7 and
    // category 3.
    logger.LogInformationMessage(QStringLiteral("carteva started."), 7, 3);
    // The kind stands between identifier 1 and category 5, and the 5 doesn't reach the entry.
    logger.LogMessage(QStringLiteral("trace"), 1, etDebug, 5);
    // From here only errors pass, so the message that follows must not become a fifth entry.
    logger.SetLoggedEventTypes({etError});
    logger.LogInformationMessage(QStringLiteral("dropped"), 1, 0);
  }
  EXPECT_EQ(sink->Registered, QStringList{QStringLiteral("carteva")});
  EXPECT_EQ(sink->Deregistered, QStringList{QStringLiteral("carteva")});

  struct Expected { TEventLogEntryType type; uint16_t category; uint32_t id; const char *message; };
  const Expected expected[] = {
      {EVENTLOG_ERROR_TYPE, 0, 1, "Database driver not found: /opt/bin/voxDB.so"},
      {EVENTLOG_WARNING_TYPE, 0, 1, "a\r\nb\r\n"},
      {EVENTLOG_INFORMATION_TYPE, 3, 7, "carteva started."},
      {EVENTLOG_SUCCESS, 1, 1, "trace"},  // a debug entry always has category 1
  };
  // Fatal, because the loop below indexes the entries by the expected count.
  ASSERT_EQ(sink->Entries.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const TEventLogEntry &entry = sink->Entries[i];
    EXPECT_EQ(entry.Source, QStringLiteral("carteva"));
    EXPECT_EQ(entry.Type, expected[i].type) << i;
    EXPECT_EQ(entry.Category, expected[i].category) << i;
    EXPECT_EQ(entry.EventId, expected[i].id) << i;
    EXPECT_EQ(entry.Message, QString::fromUtf8(expected[i].message)) << i;
    EXPECT_FALSE(entry.UserName.isEmpty());  // entries carry the local user
  }
}

TEST(EventLogger, ReportsTheLogsRefusalAndMasksSecrets)
{
  InstalledEventLogSink sink;
  TvoxEventLogger logger(QStringLiteral("carteva"));
  // Takes the user name off the entries; the logger in the test above leaves this setting alone
  // and its entries carry one.
  logger.SetWithLocalUser(false);
  logger.LogErrorMessage(QStringLiteral("Can't connect: Server=db;User=sa;Password=s3cret;"), 1, 0);
  ASSERT_EQ(sink->Entries.size(), 1u);
  EXPECT_EQ(sink->Entries[0].Message, QStringLiteral("Can't connect: Server=db;User=sa;Password=***;"));
  EXPECT_TRUE(sink->Entries[0].UserName.isEmpty());

  // Set after the first entry, so that the sink accepts the message used for the masking check and
  // refuses only the next one.
  sink->FailWith = QStringLiteral("The event log file is full");
  try {
    logger.LogErrorMessage(QStringLiteral("x"), 1, 0);
    FAIL() << "no failure";
  } catch (const EvoxEventLogException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Event logging error: 'The event log file is full'!"));
  }
}

// Once an entry has been logged, a new source name deregisters the old one and registers the new
// one at once, without waiting for another message. Setting the same name again does neither.
TEST(EventLogger, ChangingTheSourceRegistersAgain)
{
  InstalledEventLogSink sink;
  TvoxEventLogger logger(QStringLiteral("one"));
  logger.LogInformationMessage(QStringLiteral("x"), 1, 0);
  logger.SetEventSource(QStringLiteral("one"));
  logger.SetEventSource(QStringLiteral("two"));
  EXPECT_EQ(sink->Registered, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
  EXPECT_EQ(sink->Deregistered, QStringList{QStringLiteral("one")});
}

TEST(LogFileRecord, TitlesWithGreaterThanSignsReadBackUnchanged)
{
  // The time is carried as plain text, so even "t" must read back. The records also cover an empty
  // title and an empty text.
  const TvoxLogFileRecord records[] = {
      {QStringLiteral("2024-05-01 10:00:00"), lsError, QString(), QStringLiteral("Can't open project(s): a > b")},
      {QStringLiteral("2024-05-01 10:00:01"), lsWarning, QStringLiteral("a>b>>c>"), QStringLiteral("x>y")},
      {QStringLiteral("t"), lsInformation, QStringLiteral("Debug"), QString()},
  };
  for (const TvoxLogFileRecord &record : records) {
    TvoxLogFileRecord read;
    ASSERT_TRUE(ParseLogFileLine(LogFileLine(record), read));
    EXPECT_EQ(read, record) << LogFileLine(record).toStdString();
  }
  // A single '>' ends the severity and the title, so each '>' inside the title is doubled while
  // the text stays as it is. The title "a>b>>c>" becomes "a>>b>>>>c>>", then comes the separator
  // and "x>y".
  EXPECT_EQ(LogFileLine(records[1]), QStringLiteral("[2024-05-01 10:00:01]Warning>a>>b>>>>c>>>x>y\n"));

  TvoxLogFileRecord read;
  EXPECT_FALSE(ParseLogFileLine(QStringLiteral("continued text without brackets"), read));
  // An unknown severity word doesn't make the line unreadable; it is read as information.
  ASSERT_TRUE(ParseLogFileLine(QStringLiteral("[t]Fatal>x>y"), read));
  EXPECT_EQ(read.Severity, lsInformation);
}

// Gives each test its own temporary folder, removed with the fixture. The log folder and file are
// named but not made, so tests can see what the logger itself creates.
class FileLogger : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(temp.isValid());
    folder = temp.path() + QStringLiteral("/logs");
    fileName = folder + QStringLiteral("/carteva.log");
  }

  QTemporaryDir temp;
  QString folder;
  QString fileName;
};

TEST_F(FileLogger, AppendsOneLinePerRecordInTheLineFormat)
{
  {
    TvoxFileLogger logger(fileName);  // the folder is made
    EXPECT_EQ(logger.FileName(), fileName);
    logger.LogErrorMessage(QStringLiteral("Can't open project(s): /data/carteva.db. Zürich"));
    // Unlike the event logger, the file logger writes one record per string of a list.
    logger.LogWarningMessage(QStringList{QStringLiteral("first"), QStringLiteral("second")});
    logger.LogInformationMessage(QStringLiteral("two\r\nlines"));
    logger.LogMessage(QStringLiteral("trace"), etDebug);
    // The braced value contains a semicolon and a doubled closing brace, so it ends only at the
    // last brace. All of a;b}};c must be masked; stopping at the first semicolon would leave its
    // tail in the log.
    logger.LogErrorMessage(QStringLiteral("Database=x;PWD={a;b}};c};User=u"));
  }
  const QStringList lines = Lines(fileName);
  const QRegularExpression time(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]"));
  const QStringList expected = {
      QStringLiteral("Error>>Can't open project(s): /data/carteva.db. Zürich"),
      QStringLiteral("Warning>>first"),
      QStringLiteral("Warning>>second"),
      QStringLiteral("Information>>two\r"),  // the text's own line break stays as it was given
      QStringLiteral("lines"),                // and its second line follows
      QStringLiteral("Information>Debug>trace"),
      QStringLiteral("Error>>Database=x;PWD={***};User=u"),
  };
  ASSERT_EQ(lines.size(), expected.size()) << lines.join(QLatin1Char('|')).toStdString();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (i != 4) {
      const QRegularExpressionMatch match = time.match(line);
      ASSERT_TRUE(match.hasMatch()) << line.toStdString();
      line.remove(0, match.capturedLength());
    }
    EXPECT_EQ(line, expected[i]);
  }
}

TEST_F(FileLogger, KeepsWhatTheFileHeldAndNeverRewritesIt)
{
  ASSERT_TRUE(QDir().mkpath(folder));
  // Lines of an older run, also ones no reader would understand, stay as they were.
  const QByteArray before = "[old]Error>>first run\nnot a record\n";
  {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(before);
  }
  // Each logger lives for one statement, which stands for a separate program run.
  TvoxFileLogger(fileName).LogInformationMessage(QStringLiteral("second run"));
  TvoxFileLogger(fileName).LogInformationMessage(QStringLiteral("third run"));
  const QByteArray after = ReadFile(fileName);
  EXPECT_TRUE(after.startsWith(before));
  // Two lines from before plus one from each run.
  EXPECT_EQ(Lines(fileName).size(), 4);
}

// The log tells what the user did and what failed: a new folder and file are the user's alone,
// whatever the umask; a file that exists keeps the rights it has.
TEST_F(FileLogger, MakesItsFolderAndFileOwnerOnlyAndKeepsAnExistingFilesRights)
{
  // With a mask of 0 nothing is taken off the requested rights, so the 0700 and 0600 found below
  // come from the logger itself. The mask belongs to the whole process and is put back at once.
  const mode_t savedMask = umask(0);
  TvoxFileLogger(fileName).LogInformationMessage(QStringLiteral("first"));
  umask(savedMask);
  struct stat status;
  ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(QFile::encodeName(fileName).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // 0640 differs from the 0600 of a new file, so a logger that set the rights again would be
  // noticed.
  ASSERT_EQ(chmod(QFile::encodeName(fileName).constData(), 0640), 0);
  TvoxFileLogger(fileName).LogInformationMessage(QStringLiteral("second"));
  ASSERT_EQ(stat(QFile::encodeName(fileName).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(Lines(fileName).size(), 2);
  EXPECT_TRUE(ReadFile(fileName).endsWith("second\n"));
  EXPECT_FALSE(ReadFile(fileName).contains('\r'));
}

TEST_F(FileLogger, StopsCreationForAFolderOrFileItMayNotUse)
{
  // A folder below a plain file cannot be made.
  QFile blocker(temp.path() + QStringLiteral("/plain"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_EQ(FailureOf<EDirectoryNotFoundException>(blocker.fileName() + QStringLiteral("/sub/x.log")),
            QStringLiteral("Can't create log file directory: '") + blocker.fileName() + QStringLiteral("/sub/'!"));

  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
  EXPECT_EQ(FailureOf<EvoxDirectoryIsReadOnlyException>(fileName),
            QStringLiteral("Log file directory is read only: '") + folder + QStringLiteral("/'!"));
  // The folder must be writable again for the file to be made in it, and for the temporary folder
  // to be cleaned up.
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0755), 0);

  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ASSERT_EQ(chmod(QFile::encodeName(fileName).constData(), 0444), 0);
  EXPECT_EQ(FailureOf<EvoxFileIsReadOnlyException>(fileName),
            QStringLiteral("Log file is read only: '") + fileName + QStringLiteral("'!"));
}

// While no kind is logged the logger reports an empty file name, yet it remembers the path:
// choosing a kind again brings the same name back.
TEST_F(FileLogger, AnEmptySetOfKindsSwitchesLoggingOff)
{
  TvoxFileLogger logger(fileName);
  logger.SetLoggedEventTypes({});
  EXPECT_TRUE(logger.FileName().isEmpty());
  logger.LogErrorMessage(QStringLiteral("not written"));
  logger.SetLoggedEventTypes({etError});
  EXPECT_EQ(logger.FileName(), fileName);
  logger.LogWarningMessage(QStringLiteral("not a logged kind"));
  logger.LogErrorMessage(QStringLiteral("written"));
  const QStringList lines = Lines(fileName);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Error>>written")));
}

TEST_F(FileLogger, ShowsAFailedSingleRecordAndPassesOnAFailedList)
{
  TvoxFileLogger logger(fileName);
  // Done after the logger is made, so its construction succeeds and only the later writes fail.
  ASSERT_TRUE(QDir().mkpath(fileName));  // the file's place is taken by a folder
  TvoxMessageDialogRecorder boxes;
  logger.LogErrorMessage(QStringLiteral("lost"));
  ASSERT_EQ(boxes.Records().size(), 1u);
  EXPECT_TRUE(boxes.Records()[0].Text.startsWith(QStringLiteral("Can't write log file: '") + fileName));
  EXPECT_EQ(boxes.Records()[0].DlgType, mtError);
  EXPECT_EQ(boxes.Records()[0].Buttons, TMsgDlgButtons(mbClose));
  // The list form shows no box; its caller gets the exception.
  EXPECT_THROW(logger.LogErrorMessage(QStringList{QStringLiteral("lost")}), EInOutError);
}

TEST_F(FileLogger, TheDefaultFileLiesInTheProgramsDataFolder)
{
  // The environment must set this variable, as the expected default path is built from it.
  const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
  ASSERT_FALSE(data.isEmpty());
  EXPECT_EQ(TvoxFileLogger::DefaultFileName(), data + QStringLiteral("/test_app/test_app.log"));
  TvoxFileLogger logger;
  EXPECT_EQ(logger.FileName(), TvoxFileLogger::DefaultFileName());
  EXPECT_TRUE(QFileInfo(data + QStringLiteral("/test_app")).isDir());
}
