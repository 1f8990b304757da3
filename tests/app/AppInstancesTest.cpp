#include "RecordingEventLogSink.h"

#include "app/voxAppHelper.h"
#include "app/voxAppInstances.h"
#include "app/voxApplicationWindow.h"
#include "app/voxMessageDialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString Guid = QStringLiteral("{5B1E9E52-7C1A-4F0B-9D43-2A8E6F1C7D90}");

// Lets the event loop run until the condition holds or the time is up.
template <typename Condition>
bool WaitFor(Condition condition, int milliseconds = 10000)
{
  QDeadlineTimer deadline(milliseconds);
  while (!condition() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

bool Send(const QByteArray &bytes)
{
  QLocalSocket socket;
  socket.connectToServer(TvoxAppInstances::ServerName(Guid));
  if (!socket.waitForConnected(3000))
    return false;
  socket.write(bytes);
  socket.waitForBytesWritten(3000);
  socket.disconnectFromServer();
  return true;
}

class AppInstances : public ::testing::Test
{
protected:
  void TearDown() override { TvoxAppInstances::Release(); }

  InstalledEventLogSink sink;
  TvoxMessageDialogRecorder boxes;
};

} // namespace

TEST_F(AppInstances, ASecondProcessActivatesTheFirstAndEnds)
{
  TvoxAppHelper helper;
  helper.SetEnabledInstanceCount(1);
  helper.StartInstancesHandler(Guid, QStringLiteral("Carteva"));
  ASSERT_NE(helper.Instances(), nullptr);
  EXPECT_EQ(helper.InstanceCount(), 1);
  EXPECT_EQ(helper.InstanceGuid(), Guid);
  EXPECT_EQ(helper.CompactInstanceGuid(), QStringLiteral("5B1E9E527C1A4F0B9D432A8E6F1C7D90"));
  EXPECT_EQ(helper.Denomination(), QStringLiteral("Carteva"));

  QWidget mainForm;
  mainForm.showMinimized();
  SetApplicationMainForm(&mainForm);
  int activations = 0;
  helper.OnUserMsg = [&](const TvoxInstanceMessage &message, bool &handled) {
    EXPECT_EQ(message.Data, TvoxAppInstances::ActivationMessage());
    ++activations;
    handled = true;
  };

  QProcess second;
  second.start(QStringLiteral(CARTEVA_INSTANCE_PROBE), {Guid});
  ASSERT_TRUE(second.waitForStarted(10000));
  EXPECT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_TRUE(WaitFor([&] { return activations == 1; }));
  EXPECT_FALSE(mainForm.isMinimized());
  SetApplicationMainForm(nullptr);
  EXPECT_TRUE(boxes.Records().empty());  // a second start shows nothing
}

TEST_F(AppInstances, TheFirstProcessAcceptsOnlyTheActivationMessage)
{
  TvoxAppHelper helper;
  helper.StartInstancesHandler(Guid, QString());
  EXPECT_EQ(helper.Denomination(), QStringLiteral("Carteva instance"));
  int activations = 0;
  helper.OnUserMsg = [&](const TvoxInstanceMessage &, bool &) { ++activations; };

  const QByteArray message = TvoxAppInstances::ActivationMessage();
  const QByteArray foreign[] = {QByteArray("GET / HTTP/1.0\r\n\r\n"), message + "extra", message.left(5),
                                QByteArray(100000, 'x'), QByteArray()};
  for (const QByteArray &bytes : foreign)
    ASSERT_TRUE(Send(bytes));
  ASSERT_TRUE(Send(message));
  EXPECT_TRUE(WaitFor([&] { return activations == 1; }));
  // Whatever is still under way for the foreign peers gives no second activation.
  WaitFor([] { return false; }, 300);
  EXPECT_EQ(activations, 1);
}

TEST_F(AppInstances, JoiningAgainWithAnotherGuidRaises)
{
  TvoxAppHelper helper;
  helper.StartInstancesHandler(Guid, QString());
  EXPECT_NO_THROW(helper.StartInstancesHandler(Guid.toLower(), QString()));
  try {
    helper.StartInstancesHandler(QStringLiteral("{00000000-0000-0000-0000-000000000001}"), QString());
    FAIL() << "no failure";
  } catch (const EvoxAppInstanceException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("AppInstances created with different instance Guid"));
  }
  // The process stays in its group after the helper forgot it.
  helper.StopInstancesHandler();
  EXPECT_TRUE(helper.InstanceGuid().isEmpty());
  EXPECT_EQ(helper.InstanceCount(), 0);
  EXPECT_THROW(helper.SetInstanceGuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}")),
               EvoxAppInstanceException);
}

TEST_F(AppInstances, ALeftoverSocketOfAnEndedProcessIsTakenOver)
{
  // A socket file that nobody listens on, as a process that was killed leaves it.
  const QString name = TvoxAppInstances::ServerName(Guid);
  {
    QFile leftover(name);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  }
  TvoxAppInstances &group = TvoxAppInstances::Join(Guid);
  EXPECT_TRUE(group.IsFirstInstance());
  TvoxAppInstances::Release();
  EXPECT_FALSE(QFile::exists(name));  // leaving the group frees its name
}
