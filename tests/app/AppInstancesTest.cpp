#include "RecordingEventLogSink.h"

#include "app/voxAppHelper.h"
#include "app/voxAppInstances.h"
#include "app/voxApplicationWindow.h"
#include "app/voxMessageDialog.h"

#include "platform/system/ExclusiveFileLock.h"
#include "tests/support/InstanceGroupTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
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

struct TProbeRun
{
  int Status = -1;
  QString Errors;
};

// One start of the probe program (app/probe/InstanceProbe.cpp) in the group, to its end.
TProbeRun RunProbe()
{
  QProcess start;
  start.start(QStringLiteral(CARTEVA_INSTANCE_PROBE), {Guid});
  TProbeRun run;
  if (start.waitForFinished(30000) && start.exitStatus() == QProcess::NormalExit) {
    run.Status = start.exitCode();
    run.Errors = QString::fromLocal8Bit(start.readAllStandardError()).trimmed();
  }
  return run;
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
  const QString name = TvoxAppInstances::ServerName(Guid);
  ASSERT_TRUE(LeaveEndedProcessSocket(name));
  ASSERT_TRUE(IsSocket(name));
  TvoxAppInstances &group = TvoxAppInstances::Join(Guid);
  EXPECT_TRUE(group.IsFirstInstance());
  TvoxAppInstances::Release();
  EXPECT_FALSE(QFile::exists(name));  // leaving the group frees its name
}

// What stands in the group's way and is not the group's own is named and left as it is.
TEST_F(AppInstances, AFileInTheGroupsPlaceIsNamedAndKept)
{
  const QString name = TvoxAppInstances::ServerName(Guid);
  const QString lock = TvoxAppInstances::JoiningLockName(Guid);
  const auto failure = [] {
    try {
      TvoxAppInstances::Join(Guid);
    } catch (const EvoxAppInstanceBusy &e) {
      return QStringLiteral("busy: ") + e.Message();
    } catch (const Exception &e) {
      return e.Message();
    }
    return QStringLiteral("joined");
  };
  {
    QFile plain(name);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("mine");
  }
  EXPECT_EQ(failure(), QStringLiteral("Can't join the instance group: '%1' is not a socket").arg(name));
  QFile plain(name);
  ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
  EXPECT_EQ(plain.readAll(), QByteArray("mine"));
  plain.close();
  ASSERT_TRUE(QFile::remove(name));

  // The lock file of the attempt above stands (empty, as it always does): a folder takes its place.
  QFile::remove(lock);
  ASSERT_TRUE(QDir().mkdir(lock));
  EXPECT_EQ(failure(), QStringLiteral("Can't open the instance group's lock file '%1': Is a directory").arg(lock));
  EXPECT_TRUE(QFileInfo(lock).isDir());
  EXPECT_EQ(TvoxAppInstances::Current(), nullptr);
  ASSERT_TRUE(QDir().rmdir(lock));
}

// A first instance that stops answering for a while (stopped here, as a main thread busy for
// seconds) keeps its socket and stays the only program: a later start hands over while the
// instance's queue takes its call, and says so and ends with a failure once it does not.
TEST_F(AppInstances, AStoppedFirstInstanceKeepsItsPlaceAndLaterStartsSaySo)
{
  const QString name = TvoxAppInstances::ServerName(Guid);
  const int capacity = QueueCapacity();
  ASSERT_GT(capacity, 1);
  TFirstInstanceProcess first(QStringLiteral(CARTEVA_INSTANCE_PROBE), Guid);
  ASSERT_TRUE(first.Started());
  first.Stop();
  {
    TQueuedCalls calls;
    // One place left in the queue: the start's look finds the instance, its call then finds no place.
    ASSERT_EQ(calls.Queue(name, capacity - 1), capacity - 1);
    const TProbeRun handOver = RunProbe();
    EXPECT_EQ(handOver.Status, 1);
    EXPECT_EQ(handOver.Errors, QStringLiteral("no answer within 3000 ms"));
    // A full queue: the instance is alive and does not answer.
    const TProbeRun look = RunProbe();
    EXPECT_EQ(look.Status, 4);
    EXPECT_EQ(look.Errors, QStringLiteral("The running instance does not answer on '%1' within 3000 ms").arg(name));
    EXPECT_TRUE(IsSocket(name));
  }
  first.Continue();
  EXPECT_EQ(RunProbe().Status, 0);
  EXPECT_EQ(first.End(), 3);
  EXPECT_FALSE(QFile::exists(name));
}

// A start that cannot take the joining lock in time (another start keeps it) says so and fails
// instead of running as a second program.
TEST_F(AppInstances, AStartThatCannotTakeTheJoiningLockSaysSoAndFails)
{
  const QString lock = TvoxAppInstances::JoiningLockName(Guid);
  {
    TExclusiveFileLock held(lock);
    ASSERT_TRUE(held.TryLock(0));
    const TProbeRun run = RunProbe();
    EXPECT_EQ(run.Status, 4);
    EXPECT_EQ(run.Errors,
              QStringLiteral("Can't join the instance group: another start has held its lock file '%1' for 3000 ms")
                  .arg(lock));
    EXPECT_FALSE(QFile::exists(TvoxAppInstances::ServerName(Guid)));
  }
  EXPECT_EQ(RunProbe().Status, 3);
}
