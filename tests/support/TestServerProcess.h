#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Starting and stopping the servers the tests run themselves (PostgreSQL, lighttpd), by process id,
// and running the helper programs the servers need.

// The user a server runs as when the tests run as root; none keeps the test program's own.
struct TTestServerAccount
{
  const char *Name = nullptr;
  uid_t Uid = uid_t(-1);
  gid_t Gid = gid_t(-1);
};

// Forks and runs _program with _arguments, its output appended to the file _output and its input
// from /dev/null. With a _deathSignal other than 0 the child gets it when the test program ends,
// however that ends. Returns the child's process id, or -1 when the fork failed.
inline pid_t GisTestSpawn(const QString &_program, const QStringList &_arguments, const QString &_output,
                          int _deathSignal, const TTestServerAccount &_account = {})
{
  std::vector<QByteArray> texts{QFile::encodeName(_program)};
  for (const QString &argument : _arguments)
    texts.push_back(argument.toLocal8Bit());
  std::vector<char *> argv;
  for (QByteArray &text : texts)
    argv.push_back(text.data());
  argv.push_back(nullptr);
  const QByteArray output = QFile::encodeName(_output);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0)
    return pid;
  if (_account.Uid != uid_t(-1)) {
    if (initgroups(_account.Name, _account.Gid) != 0 || setgid(_account.Gid) != 0 || setuid(_account.Uid) != 0)
      _exit(126);
  }
  // Set after the change of user, which clears it.
  if (_deathSignal != 0) {
    prctl(PR_SET_PDEATHSIG, _deathSignal);
    if (getppid() != parent)
      _exit(1);
  }
  const int out = open(output.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  const int in = open("/dev/null", O_RDONLY);
  if (in >= 0)
    dup2(in, 0);
  execv(argv[0], argv.data());
  _exit(127);
}

// Sends _signal to the process _pid and waits for it up to _patience milliseconds, then kills it;
// _pid is -1 afterwards. Nothing happens when it is not a process id.
inline void GisTestStopProcess(pid_t &_pid, int _signal, int _patience)
{
  if (_pid <= 0)
    return;
  kill(_pid, _signal);
  for (int waited = 0; waited < _patience; waited += 20) {
    if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
      _pid = -1;
      return;
    }
    QThread::msleep(20);
  }
  kill(_pid, SIGKILL);
  waitpid(_pid, nullptr, 0);
  _pid = -1;
}

// Runs _program with _arguments to its end, its output appended to the file _output; its exit
// status, or -1 when it could not start, ended by a signal or outlasted _patience milliseconds
// (then it is killed). Unlike QProcess, which starts programs in a vfork-like way that
// ThreadSanitizer follows on the starting thread's own records (it then loses sight of that
// thread's locks), this forks plainly, so the sanitizer build stays meaningful after a test ran a
// helper program.
inline int GisTestRun(const QString &_program, const QStringList &_arguments, const QString &_output,
                      int _patience)
{
  pid_t pid = GisTestSpawn(_program, _arguments, _output, SIGKILL);
  if (pid < 0)
    return -1;
  for (int waited = 0; waited < _patience; waited += 20) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QThread::msleep(20);
  }
  GisTestStopProcess(pid, SIGKILL, 0);
  return -1;
}
