#pragma once

#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The neighbours a start meets at the instance group's socket: a socket left by a process that
// ended, a first instance that is alive but stopped, and the calls piled up at it.

inline bool IsSocket(const QString &_path)
{
  struct stat info;
  return ::lstat(QFile::encodeName(_path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

inline sockaddr_un SocketAddress(const QString &_path)
{
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(_path);
  std::strncpy(address.sun_path, name.constData(), sizeof(address.sun_path) - 1);
  return address;
}

// A socket file as a process that was killed leaves it: bound, then closed without removing it.
inline bool LeaveEndedProcessSocket(const QString &_path)
{
  const int handle = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = SocketAddress(_path);
  const bool bound = ::bind(handle, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
  ::close(handle);
  return bound;
}

// Calls that the kernel queues at a listening socket and nobody takes, as they pile up at an
// instance that is stopped: once its queue is full, further calls cannot even connect.
class TQueuedCalls
{
public:
  TQueuedCalls() = default;
  TQueuedCalls(const TQueuedCalls &) = delete;
  TQueuedCalls &operator=(const TQueuedCalls &) = delete;
  ~TQueuedCalls()
  {
    for (int handle : FHandles)
      ::close(handle);
  }
  // Queues up to _count calls; gives how many were queued before the queue was full.
  int Queue(const QString &_path, int _count)
  {
    const sockaddr_un address = SocketAddress(_path);
    for (int i = 0; i < _count; ++i) {
      const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (::connect(handle, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(handle);
        return i;
      }
      FHandles.push_back(handle);
    }
    return _count;
  }

private:
  std::vector<int> FHandles;
};

// How many calls the group's socket queues: measured on a socket that listens as the group's does.
inline int QueueCapacity()
{
  QTemporaryDir folder;
  QLocalServer server;
  if (!server.listen(folder.filePath(QStringLiteral("capacity"))))
    return -1;
  TQueuedCalls calls;
  return calls.Queue(server.fullServerName(), 100000);
}

// The group's first instance in a process of its own (the instance probe, tests/app/probe, run
// with "stay"), which stays until it is ended.
class TFirstInstanceProcess
{
public:
  TFirstInstanceProcess(const QString &_probe, const QString &_guid,
                        const QProcessEnvironment &_environment = QProcessEnvironment::systemEnvironment())
  {
    FProcess.setProcessEnvironment(_environment);
    FProcess.start(_probe, {_guid, QStringLiteral("stay")});
    FStarted = FProcess.waitForReadyRead(30000) && FProcess.readLine() == "first\n";
  }
  TFirstInstanceProcess(const TFirstInstanceProcess &) = delete;
  TFirstInstanceProcess &operator=(const TFirstInstanceProcess &) = delete;
  ~TFirstInstanceProcess()
  {
    if (FProcess.state() == QProcess::NotRunning)
      return;
    ::kill(pid_t(FProcess.processId()), SIGCONT);
    FProcess.kill();
    FProcess.waitForFinished(10000);
  }
  bool Started() const { return FStarted; }
  // As a main thread busy for seconds: alive, holding its socket, answering nobody.
  void Stop() { ::kill(pid_t(FProcess.processId()), SIGSTOP); }
  void Continue() { ::kill(pid_t(FProcess.processId()), SIGCONT); }
  // Its exit status once asked to end.
  int End()
  {
    FProcess.closeWriteChannel();
    return FProcess.waitForFinished(30000) ? FProcess.exitCode() : -1;
  }

private:
  QProcess FProcess;
  bool FStarted = false;
};
