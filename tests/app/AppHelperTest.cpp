/*
 * Exercises TvoxAppHelper through its observable effects: event log entries, lines in the log
 * file, recorded message boxes and the creation-failed flag. The fixture puts a recording sink and
 * a box recorder in place first, and every test then builds its own helper in the body, so that
 * output from the constructor is captured too. The log file, the environment, the stored settings,
 * the main form pointer and the failure flag outlive a single helper, so the tests clear or
 * restore them around their own use.
 */
#include "RecordingEventLogSink.h"

#include "app/voxAppHelper.h"
#include "app/voxApplicationWindow.h"
#include "app/voxEventLogger.h"
#include "app/voxFileLogger.h"
#include "app/voxFileVersionInfo.h"
#include "app/voxMessageDialog.h"
#include "platform/rtl/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Reads the log back without the part up to the first ']', so that expected lines need no clock. A
// line without ']' stays whole, since indexOf gives -1 and zero characters are removed. The helper
// must have a file logger, because the pointer is dereferenced unchecked; a file that can't be
// opened gives an empty list.
QStringList LogLines(const TvoxAppHelper &helper)
{
  QFile file(helper.FileLogger()->FileName());
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (QString &line : lines)
    line.remove(0, line.indexOf(QLatin1Char(']')) + 1);  // the time
  return lines;
}

// A main window that notes the close-splash message in the same list as the boxes.
class MainForm : public QWidget
{
public:
  explicit MainForm(QStringList &journal) : journal(journal) {}

protected:
  bool event(QEvent *event) override
  {
    if (event->type() == WM_CLOSE_SPLASH)
      journal << QStringLiteral("close splash");
    return QWidget::event(event);
  }

private:
  // Held by reference, so the list must be declared before the form and outlive it.
  QStringList &journal;
};

class AppHelper : public ::testing::Test
{
protected:
  // Lines left by an earlier test would otherwise show up in LogLines.
  void SetUp() override { QFile::remove(TvoxFileLogger::DefaultFileName()); }
  // The flag is shared by the whole process, and the unusable-folder test leaves it true.
  void TearDown() override { voxAppHelperCreationFailed() = false; }

  // Fixture members exist before the test body runs and go after it, so they cover the local
  // helper's whole life.
  InstalledEventLogSink sink;
  TvoxMessageDialogRecorder boxes;
};

} // namespace

TEST_F(AppHelper, KnowsTheProgramByItsVersionBlock)
{
  TvoxAppHelper helper;
  ASSERT_NE(helper.FileVersionInfo(), nullptr);
  EXPECT_EQ(helper.OriginalProgramName(), QStringLiteral("carteva"));
  EXPECT_EQ(helper.FileVersionInfo()->ProductName(), QStringLiteral("Carteva"));
  EXPECT_TRUE(helper.FileVersionInfo()->FileVersion().contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))));
  EXPECT_EQ(helper.FileVersionInfo()->VersionKeyValue(QStringLiteral("CompanyAddress")), QString());
  EXPECT_EQ(helper.EnabledInstanceCount(), 65535);
  EXPECT_EQ(helper.InstanceCount(), 0);
  EXPECT_EQ(helper.InstanceGuid(), QStringLiteral("carteva"));
  EXPECT_FALSE(voxAppHelperCreationFailed());
  EXPECT_TRUE(boxes.Records().empty());
}

TEST_F(AppHelper, ShowsAndLogsEachKindInBothLogsAndACloseBox)
{
  TvoxAppHelper helper;
  QStringList journal;
  MainForm form(journal);
  SetApplicationMainForm(&form);

  EXPECT_EQ(helper.ShowAndLogErrorMessage(QStringLiteral("Can't open project(s). Please see the event log!"),
                                          QStringLiteral("Can't open project(s): /d/carteva.db. Disk > full")),
            mrClose);
  // The test adds the box text itself, and only after this first call. That is why three calls
  // give four journal entries: splash, box, splash, splash.
  journal << QStringLiteral("box ") + boxes.Records().back().Text;
  helper.ShowAndLogWarningMessage(QStringLiteral("Careful."), QStringList{QStringLiteral("w1"), QStringLiteral("w2")});
  helper.ShowAndLogInformationMessage(QStringLiteral("Done."), QStringLiteral("carteva started."));
  // The form is a local, so the global pointer must not keep its address after the test.
  SetApplicationMainForm(nullptr);

  EXPECT_EQ(journal, (QStringList{QStringLiteral("close splash"),
                                  QStringLiteral("box Can't open project(s). Please see the event log!"),
                                  QStringLiteral("close splash"), QStringLiteral("close splash")}));
  const TMsgDlgType types[] = {mtError, mtWarning, mtInformation};
  ASSERT_EQ(boxes.Records().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(boxes.Records()[i].DlgType, types[i]);
    EXPECT_EQ(boxes.Records()[i].Buttons, TMsgDlgButtons(mbClose));
    EXPECT_EQ(boxes.Records()[i].DefaultButton, TMsgDlgButtons(mbClose));
  }

  ASSERT_EQ(sink->Entries.size(), 3u);
  EXPECT_EQ(sink->Entries[0].Message, QStringLiteral("Can't open project(s): /d/carteva.db. Disk > full"));
  // A string list becomes a single event log entry with "\r\n" after every item, while the log
  // file gets one line per item. Three calls therefore make three entries here but four file lines
  // below.
  EXPECT_EQ(sink->Entries[1].Message, QStringLiteral("w1\r\nw2\r\n"));
  for (const TEventLogEntry &entry : sink->Entries) {
    EXPECT_EQ(entry.Source, QStringLiteral("carteva"));
    EXPECT_EQ(entry.EventId, 1u);
    EXPECT_EQ(entry.Category, 0u);
  }
  EXPECT_EQ(LogLines(helper), (QStringList{QStringLiteral("Error>>Can't open project(s): /d/carteva.db. Disk > full"),
                                           QStringLiteral("Warning>>w1"), QStringLiteral("Warning>>w2"),
                                           QStringLiteral("Information>>carteva started.")}));
}

TEST_F(AppHelper, AnUnusableLogFolderStopsTheProgramWithTheReason)
{
  // The data folder is a plain file, so the log folder cannot be made below it.
  QTemporaryDir temp;
  const QString blocker = temp.path() + QStringLiteral("/data");
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The variable is redirected only while the constructor runs, so the later tests find the usual
  // data folder again.
  const QByteArray data = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
  TvoxAppHelper helper;
  qputenv("XDG_DATA_HOME", data);

  const QString reason = QStringLiteral("Can't create log file directory: '") + blocker + QStringLiteral("/test_app/'!");
  EXPECT_TRUE(voxAppHelperCreationFailed());
  EXPECT_EQ(helper.FileLogger(), nullptr);
  ASSERT_NE(helper.EventLogger(), nullptr);
  ASSERT_EQ(boxes.Records().size(), 1u);
  EXPECT_EQ(boxes.Records()[0].Text, reason);
  ASSERT_EQ(sink->Entries.size(), 1u);
  // The box carries the bare reason, while the event log wraps the same text with the exception
  // class.
  EXPECT_EQ(sink->Entries[0].Type, EVENTLOG_ERROR_TYPE);
  EXPECT_EQ(sink->Entries[0].Message, QStringLiteral("Exception Message: '") + reason +
                                          QStringLiteral("', Exception Class: 'EDirectoryNotFoundException'"));
  // Logging goes on without the missing logger.
  helper.LogWarningMessage(QStringLiteral("still here"));
  // One entry from the failed creation plus this warning.
  EXPECT_EQ(sink->Entries.size(), 2u);
}

TEST_F(AppHelper, ThePassPhraseIsASettingThatDefaultsToTheProgramName)
{
  const QString key = QStringLiteral("Settings/Client/AESEncryptionMask");
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvo"), QStringLiteral("test_app"));
  // A phrase left in the user's settings by an earlier run would hide the default.
  settings.remove(key);
  settings.sync();
  TvoxAppHelper helper;
  EXPECT_EQ(helper.AESEncryptionMask(), QStringLiteral("test_app"));  // before start-up stores one
  EXPECT_EQ(helper.ConfiguredAESEncryptionMask(), QStringLiteral("carteva"));
  settings.setValue(key, QStringLiteral("deployment phrase"));
  settings.sync();
  // The same helper returns the new value, so the setting is read at the call and not fixed at
  // construction.
  EXPECT_EQ(helper.ConfiguredAESEncryptionMask(), QStringLiteral("deployment phrase"));
  // Reading the configured phrase doesn't put it into use; the caller has to set it.
  helper.SetAESEncryptionMask(helper.ConfiguredAESEncryptionMask());
  EXPECT_EQ(helper.AESEncryptionMask(), QStringLiteral("deployment phrase"));
  settings.remove(key);
}

TEST_F(AppHelper, InstanceMessagesReachOnlyAssignedEvents)
{
  TvoxAppHelper helper;
  QList<int> called;
  helper.OnUserMsg = [&](const TvoxInstanceMessage &message, bool &handled) {
    called << message.Kind;
    handled = false;  // the event decides
  };
  struct Case { int kind; bool handled; };
  const Case cases[] = {{3, false}, {1, true}, {2, true}, {0, true}, {4, true}};
  for (const Case &c : cases) {
    // Starts as the opposite of the expected result, so a call that leaves the argument untouched
    // fails. Kind 1, for example, starts false and must come back true.
    bool handled = !c.handled;
    helper.HandleInstanceMessage(TvoxInstanceMessage{c.kind, {}}, handled);
    EXPECT_EQ(handled, c.handled) << c.kind;
  }
  // Only kind 3 reaches the assigned handler, and its false is kept; the other kinds have no
  // handler here and come back handled.
  EXPECT_EQ(called, QList<int>{3});
}

TEST_F(AppHelper, ErrorsEscapingEventHandlersAreLoggedAndShown)
{
  TvoxAppHelper helper;
  struct Throwing : QObject
  {
    bool event(QEvent *) override { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); }
  } throwing;
  struct Aborting : QObject
  {
    bool event(QEvent *) override { throw EAbort(); }
  } aborting;
  // sendEvent delivers synchronously and doesn't take ownership, so one stack event can serve both
  // calls. An exception that wasn't caught on the way would leave the call and fail the test.
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&throwing, &event);
  QCoreApplication::sendEvent(&aborting, &event);  // the silent abort says nothing

  ASSERT_EQ(sink->Entries.size(), 1u);
  // Quotes inside the message are not escaped, hence the two in a row before x.
  EXPECT_EQ(sink->Entries[0].Message,
            QStringLiteral("Exception Message: ''x' is not a valid integer value', Exception Class: 'EConvertError'"));
  ASSERT_EQ(boxes.Records().size(), 1u);
  EXPECT_EQ(boxes.Records()[0].Text, QStringLiteral("'x' is not a valid integer value"));
}
