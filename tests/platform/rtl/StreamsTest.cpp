#include "platform/rtl/FileStream.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/system/FaultInjection.h"

#include <QFile>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace {

struct StreamKind
{
  const char *Name;
  std::function<std::unique_ptr<TStream>(const QTemporaryDir &)> Make;
};

const StreamKind kKinds[] = {
    {"memory", [](const QTemporaryDir &) { return std::make_unique<TMemoryStream>(); }},
    {"file", [](const QTemporaryDir &dir) { return std::make_unique<TFileStream>(dir.filePath("f.bin"), fmCreate); }},
};

} // namespace

TEST(Streams, ReadAtTheEndReturnsAShortCountAndOnlyReadBufferRaises)
{
  for (const StreamKind &kind : kKinds) {
    QTemporaryDir dir;
    const auto stream = kind.Make(dir);
    stream->WriteBuffer("abcdef", 6);
    stream->SetPosition(4);
    char buffer[8] = {};
    EXPECT_EQ(stream->Read(buffer, 8), 2) << kind.Name;
    EXPECT_EQ(QByteArray(buffer, 2), QByteArray("ef"));
    EXPECT_EQ(stream->Read(buffer, 8), 0) << kind.Name;
    EXPECT_EQ(stream->Read(buffer, 0), 0) << kind.Name;
    EXPECT_EQ(stream->Read(buffer, -1), 0) << kind.Name;

    stream->SetPosition(3);
    EXPECT_THROW(stream->ReadBuffer(buffer, 4), EReadError) << kind.Name;
    stream->SetPosition(3);
    EXPECT_NO_THROW(stream->ReadBuffer(buffer, 3)) << kind.Name;
    EXPECT_NO_THROW(stream->ReadBuffer(buffer, 0)) << kind.Name;
  }
}

TEST(Streams, SeekFromEveryOrigin)
{
  for (const StreamKind &kind : kKinds) {
    QTemporaryDir dir;
    const auto stream = kind.Make(dir);
    stream->WriteBuffer("0123456789", 10);
    const struct { int64_t Offset; TSeekOrigin Origin; int64_t Position; } seeks[] = {
        {2, soBeginning, 2}, {3, soCurrent, 5}, {-1, soCurrent, 4},
        {0, soEnd, 10},      {-3, soEnd, 7},    {5, soEnd, 15},  // past the end is a position too
    };
    for (const auto &s : seeks) {
      EXPECT_EQ(stream->Seek(s.Offset, s.Origin), s.Position) << kind.Name;
      EXPECT_EQ(stream->Position(), s.Position) << kind.Name;
    }
    EXPECT_THROW(stream->Seek(-11, soEnd), EStreamError) << kind.Name;
    EXPECT_EQ(stream->Size(), 10) << kind.Name;

    // Writing past the end fills the gap with zero bytes.
    stream->Seek(12, soBeginning);
    stream->WriteBuffer("x", 1);
    EXPECT_EQ(stream->Size(), 13) << kind.Name;
    char gap[3];
    stream->SetPosition(10);
    stream->ReadBuffer(gap, 3);
    EXPECT_EQ(QByteArray(gap, 3), QByteArray("\0\0x", 3)) << kind.Name;

    stream->SetSize(4);
    EXPECT_EQ(stream->Size(), 4) << kind.Name;
    EXPECT_EQ(stream->Position(), 4) << kind.Name;
  }
}

TEST(FileStream, FailuresCarryThePathAndTheReason)
{
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing.shp");
  try {
    TFileStream stream(missing, fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError &e) {
    EXPECT_EQ(e.OSErrorCode, ENOENT);
    EXPECT_TRUE(e.Message().contains(missing)) << e.what();
  }
  EXPECT_THROW(TFileStream(dir.filePath("no/such/folder.shp"), fmCreate), EFCreateError);
  // A folder opens on Linux but is not a file.
  try {
    TFileStream stream(dir.path(), fmOpenRead);
    FAIL() << "opened a folder";
  } catch (const EFOpenError &e) {
    EXPECT_EQ(e.OSErrorCode, EISDIR);
  }
  EXPECT_THROW(TFileStream(QString(), fmOpenRead), EFOpenError);

  // The system refusing a read is not the end of the file.
  const QString path = dir.filePath("w.bin");
  TFileStream(path, fmCreate).WriteBuffer("abc", 3);
  TFileStream writeOnly(path, fmOpenWrite);
  char c;
  try {
    writeOnly.Read(&c, 1);
    FAIL() << "read from a write-only file";
  } catch (const EReadError &e) {
    EXPECT_TRUE(e.Message().contains(path)) << e.what();
  }
}

TEST(FileStream, OpenModes)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("a.dbf");
  TFileStream(path, fmCreate).WriteBuffer("hello", 5);
  EXPECT_EQ(TFileStream(path, fmOpenRead).Size(), 5);
  {
    TFileStream stream(path, fmOpenReadWrite | fmShareDenyWrite);
    stream.Seek(0, soEnd);
    stream.WriteBuffer("!", 1);
  }
  char text[6];
  TFileStream(path, fmOpenRead | fmShareDenyNone).ReadBuffer(text, 6);
  EXPECT_EQ(QByteArray(text, 6), QByteArray("hello!"));
  EXPECT_EQ(TFileStream(path, fmCreate).Size(), 0);  // created again: emptied
}

TEST(FileStream, OneWriterLockAtATimeAndReadersUnhindered)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("index.bin");
  TFileStream(path, fmCreate).WriteBuffer("abc", 3);
  {
    TFileStream first(path, fmOpenReadWrite | fmShareDenyWrite);
    ASSERT_TRUE(first.LockAgainstOtherWriters());
    TFileStream second(path, fmOpenReadWrite | fmShareDenyWrite);
    EXPECT_FALSE(second.LockAgainstOtherWriters());
    // A reader that takes no lock still reads.
    char text[3];
    TFileStream(path, fmOpenRead | fmShareDenyNone).ReadBuffer(text, 3);
    EXPECT_EQ(QByteArray(text, 3), QByteArray("abc"));
  }
  // Closing released the lock.
  TFileStream next(path, fmOpenReadWrite | fmShareDenyWrite);
  EXPECT_TRUE(next.LockAgainstOtherWriters());
}

// What only the sync or the close of a written file tells (a full quota, a network file system
// that refused a cached write) is raised by Finish with the file's name and the system's reason;
// the close that loses the bytes leaves the file as the system left it: empty.
TEST(FileStream, FinishRaisesWhatOnlyTheSyncAndTheCloseTell)
{
  const struct
  {
    const char *Name;
    TFaultKind Kind;
    int Error;
    QByteArray Left;
  } cases[] = {
      {"sync", TFaultKind::Sync, EIO, "abc"},
      {"close", TFaultKind::Close, EDQUOT, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const QString path = dir.filePath("written.bin");
    TFileStream stream(path, fmCreate);
    stream.WriteBuffer("abc", 3);
    {
      const TArmedFault fault(c.Kind, 1);
      try {
        stream.Finish();
        ADD_FAILURE() << "finished without a word";
      } catch (const EWriteError &e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.what();
        EXPECT_TRUE(e.Message().contains(SysErrorMessage(c.Error))) << e.what();
      }
      EXPECT_TRUE(FaultStruck());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.Left);
  }
}

TEST(FileStream, FinishClosesOnceAndOnlyWrittenFilesAnswerTheCloseFault)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("f.bin");
  {
    TFileStream stream(path, fmCreate);
    stream.WriteBuffer("abc", 3);
    stream.Finish();
    const TArmedFault fault(TFaultKind::Close, 1);
    stream.Finish();  // closed already: nothing more to do
    EXPECT_FALSE(FaultStruck());
    EXPECT_THROW(stream.WriteBuffer("d", 1), EWriteError);
  }
  {
    // A file only read, or opened for writing and never written, loses nothing at its close.
    const TArmedFault fault(TFaultKind::Close, 1);
    TFileStream(path, fmOpenRead).Finish();
    {
      const TFileStream untouched(path, fmOpenReadWrite);
    }
    EXPECT_FALSE(FaultStruck());
  }
  {
    // A written stream destroyed unfinished is closed as Finish closes it, and what the close
    // reports is lost with its bytes: nothing is raised from the destructor.
    const TArmedFault fault(TFaultKind::Close, 1);
    TFileStream(path, fmOpenReadWrite).WriteBuffer("x", 1);
    EXPECT_TRUE(FaultStruck());
  }
  EXPECT_EQ(TFileStream(path, fmOpenRead).Size(), 0);
}
