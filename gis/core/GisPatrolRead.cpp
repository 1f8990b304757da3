#include "gis/core/GisPatrolRead.h"

#include "platform/rtl/FileStream.h"
#include "platform/system/ThreadIdentity.h"

#include <QFileInfo>

#include <memory>
#include <mutex>

namespace {

constexpr int32_t BlockSize = 65536;

} // namespace

void T_QueueList::Push(const QString &_path)
{
  const std::lock_guard lock(*this);
  if (!oList.contains(_path))
    oList.append(_path);
}

QString T_QueueList::Pop()
{
  const std::lock_guard lock(*this);
  return oList.isEmpty() ? QString() : oList.takeFirst();
}

void T_QueueList::Delete(const QString &_path)
{
  const std::lock_guard lock(*this);
  oList.removeAll(_path);
}

int32_t T_QueueList::Count() const
{
  const std::lock_guard lock(*this);
  return int32_t(oList.size());
}

TPatrolRead::TPatrolRead() : FThread([this] { Execute(); }) {}

TPatrolRead::~TPatrolRead()
{
  {
    const std::lock_guard lock(lstFiles);
    terminated = true;
    mustBreak = true;
  }
  FWorkArrived.notify_all();
  FThread.join();
}

TPatrolRead &TPatrolRead::Instance()
{
  static TPatrolRead instance;
  return instance;
}

void TPatrolRead::Add(const QString &_path)
{
  lstFiles.Push(_path);
  FWorkArrived.notify_one();
}

void TPatrolRead::Delete(const QString &_path)
{
  std::unique_lock lock(lstFiles);
  lstFiles.Delete(_path);
  if (currentFile != _path)
    return;
  mustBreak = true;
  FFileLeft.wait(lock, [&] { return currentFile != _path; });
}

QString TPatrolRead::CurrentFile() const
{
  const std::lock_guard lock(lstFiles);
  return currentFile;
}

void TPatrolRead::Execute()
{
  // The thread yields to everything that waits for the user.
  SetCurrentThreadBelowNormalPriority();
  for (;;) {
    QString path;
    {
      std::unique_lock lock(lstFiles);
      // The queue is checked under the lock that Add's push takes, so no request slips in unseen.
      FWorkArrived.wait(lock, [&] { return terminated || lstFiles.Count() > 0; });
      if (terminated)
        return;
      path = lstFiles.Pop();
      currentFile = path;
      mustBreak = false;
    }
    ReadFile(path);
    {
      const std::lock_guard lock(lstFiles);
      currentFile.clear();
    }
    FFileLeft.notify_all();
  }
}

void TPatrolRead::ReadFile(const QString &path)
{
  if (!QFileInfo::exists(path))
    return;
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    const auto block = std::make_unique<char[]>(BlockSize);
    while (!mustBreak && !terminated && file.Read(block.get(), BlockSize) > 0) {
    }
  } catch (...) {
    // Read-ahead only warms the cache: a file that cannot be read is left to its reader to report.
  }
}
