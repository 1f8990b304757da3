#include "gis/core/GisBufferedFileStream.h"
#include "gis/core/GisFileStream.h"
#include "gis/core/GisPatrolRead.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
  TFileStream(path, fmCreate).WriteBuffer(bytes.constData(), bytes.size());
}

QByteArray ReadFile(const QString &path)
{
  TFileStream file(path, fmOpenRead);
  QByteArray bytes(file.Size(), Qt::Uninitialized);
  file.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

// Whether any handle of this process is open on the file.
bool IsOpenInProcess(const QString &path)
{
  const QString target = QFileInfo(path).canonicalFilePath();
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
    if (fd.symLinkTarget() == target)
      return true;
  return false;
}

// Polls until the thread has nothing queued and reads nothing; false after a generous time.
bool WaitIdle(const TPatrolRead &patrol)
{
  for (int i = 0; i < 2000; ++i) {
    if (patrol.QueuedCount() == 0 && patrol.CurrentFile().isEmpty())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

} // namespace

TEST(GisBufferedFileStream, OpenModes)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("a.shp");
  {
    TGIS_BufferedFileStream created(path, gisStreamCreate);
    EXPECT_EQ(created.Path(), path);
    created.WriteLine(QStringLiteral("one"));
    created.WriteLine(QStringLiteral("two"));
  }
  EXPECT_EQ(ReadFile(path), QByteArray("one\r\ntwo\r\n"));
  {
    TGIS_BufferedFileStream appended(path, gisStreamAppend);
    EXPECT_EQ(appended.Size(), 10);
    EXPECT_EQ(appended.Position(), 0);
    EXPECT_EQ(appended.ReadLine(), QStringLiteral("one"));
    appended.Seek(0, soEnd);
    appended.WriteString(QStringLiteral("three"));
  }
  {
    TGIS_BufferedFileStream read(path, gisStreamRead);
    EXPECT_EQ(read.Size(), 15);
    EXPECT_EQ(read.ReadLine(), QStringLiteral("one"));
    EXPECT_EQ(read.ReadLine(), QStringLiteral("two"));
    EXPECT_EQ(read.ReadLine(), QStringLiteral("three"));
    EXPECT_TRUE(read.Eof());
  }
  TGIS_BufferedFileStream(path, gisStreamCreate);
  EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(GisBufferedFileStream, AFileThatCannotBeOpenedNamesThePathAndTheReason)
{
  QTemporaryDir dir;
  const struct { QString Path; TGIS_StreamMode Mode; const char *Reason; } cases[] = {
      {dir.filePath("missing.shp"), gisStreamRead, "No such file or directory (errno 2)"},
      {dir.filePath("missing.shp"), gisStreamAppend, "No such file or directory (errno 2)"},
      {dir.filePath("no/folder.shp"), gisStreamCreate, "No such file or directory (errno 2)"},
      {dir.path(), gisStreamRead, "Is a directory (errno 21)"},
  };
  for (const auto &c : cases) {
    try {
      TGIS_BufferedFileStream stream(c.Path, c.Mode);
      ADD_FAILURE() << "opened " << c.Path.toStdString();
    } catch (const EFOpenError &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("0030 Error during mapping file \"%1\" (code 0), %2")
                                 .arg(c.Path, QString::fromLatin1(c.Reason)));
    }
  }
}

TEST(GisFileStream, ReadAheadLetsGoOfTheFileWhenTheStreamGoes)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("big.shp");
  WriteFile(path, QByteArray(1 << 20, 'x'));
  for (int i = 0; i < 5; ++i) {
    {
      TGIS_BufferedFileStream stream(path, gisStreamRead);
      EXPECT_EQ(stream.ReadLine().size(), 1 << 20);
    }
    EXPECT_FALSE(IsOpenInProcess(path));
  }
  {
    TGIS_FileStream stream(path, fmOpenRead);
    EXPECT_FALSE(stream.PatrolRead());
    stream.SetPatrolRead(true);
    stream.SetPatrolRead(true);  // no change: queued once
    EXPECT_TRUE(stream.PatrolRead());
    EXPECT_LE(TPatrolRead::Instance().QueuedCount(), 1);
    stream.SetPatrolRead(false);
    EXPECT_EQ(TPatrolRead::Instance().QueuedCount(), 0);
    EXPECT_NE(TPatrolRead::Instance().CurrentFile(), path);
  }
  EXPECT_TRUE(WaitIdle(TPatrolRead::Instance()));
}

TEST(PatrolRead, QueueKeepsEachPathOnceInOrder)
{
  T_QueueList queue;
  EXPECT_EQ(queue.Pop(), QString());
  for (const char *path : {"a", "b", "a", "c", "b"})
    queue.Push(QString::fromLatin1(path));
  EXPECT_EQ(queue.Count(), 3);
  queue.Delete(QStringLiteral("b"));
  queue.Delete(QStringLiteral("zzz"));
  EXPECT_EQ(queue.Pop(), QStringLiteral("a"));
  EXPECT_EQ(queue.Pop(), QStringLiteral("c"));
  EXPECT_EQ(queue.Pop(), QString());
  EXPECT_EQ(queue.Count(), 0);
}

TEST(PatrolRead, StartsAndStopsWithoutHanging)
{
  QTemporaryDir dir;
  const QString big = dir.filePath("big.tif");
  WriteFile(big, QByteArray(8 << 20, 'x'));

  { const TPatrolRead idle; }  // stopped before any work

  {
    // Missing files and folders are skipped; the thread goes on with the next name.
    TPatrolRead patrol;
    patrol.Add(dir.filePath("missing.tif"));
    patrol.Add(dir.path());
    patrol.Add(big);
    EXPECT_TRUE(WaitIdle(patrol));
    EXPECT_FALSE(IsOpenInProcess(big));
  }

  for (int i = 0; i < 20; ++i) {
    TPatrolRead patrol;
    patrol.Add(big);
    std::this_thread::sleep_for(std::chrono::microseconds(100 * i));
    patrol.Delete(big);  // returns once the thread has let go of the file
    EXPECT_NE(patrol.CurrentFile(), big);
    EXPECT_FALSE(IsOpenInProcess(big));
    patrol.Add(big);
    // Destroyed while it may be reading: stops at the next block.
  }
  EXPECT_FALSE(IsOpenInProcess(big));
}
