#include "platform/system/AtomicFile.h"

#include "platform/system/FaultInjection.h"
#include "tests/support/FatFolderMount.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Entries(const QTemporaryDir &dir)
{
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST(AtomicFile, CreatesAndReplacesWithNothingLeftBeside)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("layer.prj"));
  ASSERT_TRUE(WriteFileAtomically(path, "first"));
  EXPECT_EQ(ReadAll(path), QByteArray("first"));
  ASSERT_TRUE(WriteFileAtomically(path, "the second, longer text"));
  EXPECT_EQ(ReadAll(path), QByteArray("the second, longer text"));
  ASSERT_TRUE(WriteFileAtomically(path, QByteArray()));
  EXPECT_EQ(ReadAll(path), QByteArray());
  EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("layer.prj")});
}

// A write that fails halfway (here: past the file size limit, which holds for every user) keeps
// the old file whole and leaves no temporary file.
TEST(AtomicFile, AFailedWriteKeepsTheOldFile)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("picture.pic"));
  ASSERT_TRUE(WriteFileAtomically(path, "old picture"));
  TAtomicFileWrite written;
  {
    const TFileSizeLimit limit(1000);
    written = WriteFileAtomically(path, QByteArray(200000, 'x'));
  }
  EXPECT_FALSE(written);
  EXPECT_NE(written.Error, QFileDevice::NoError);
  EXPECT_FALSE(written.ErrorText.isEmpty());
  EXPECT_EQ(ReadAll(path), QByteArray("old picture"));
  EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("picture.pic")});
}

// Every point where the replacement can fail: the old file stays whole, nothing is left beside.
TEST(AtomicFile, EveryInjectedFailureKeepsTheOldFile)
{
  const struct
  {
    TFaultKind Kind;
    QFileDevice::FileError Error;
  } cases[] = {{TFaultKind::Write, QFileDevice::WriteError},
               {TFaultKind::Sync, QFileDevice::WriteError},
               {TFaultKind::Rename, QFileDevice::RenameError}};
  for (const auto &c : cases) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layer.cpg"));
    ASSERT_TRUE(WriteFileAtomically(path, "UTF-8"));
    TAtomicFileWrite written;
    {
      const TArmedFault fault(c.Kind, 1);
      written = WriteFileAtomically(path, "1252");
      EXPECT_TRUE(FaultStruck()) << int(c.Kind);
    }
    EXPECT_EQ(written.Error, c.Error) << int(c.Kind);
    EXPECT_EQ(ReadAll(path), QByteArray("UTF-8")) << int(c.Kind);
    EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("layer.cpg")}) << int(c.Kind);
  }
}

TEST(AtomicFile, FailsWhereNoFileCanBe)
{
  QTemporaryDir dir;
  for (const QString &path : {dir.filePath(QStringLiteral("missing/file.txt")), dir.path(), QString()}) {
    const TAtomicFileWrite written = WriteFileAtomically(path, "text");
    EXPECT_FALSE(written) << path.toStdString();
    EXPECT_FALSE(written.ErrorText.isEmpty()) << path.toStdString();
  }
  EXPECT_TRUE(Entries(dir).isEmpty());
}

TEST(AtomicFile, KeepsPermissionsOrMakesTheFileOwnerOnly)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("shared.txt"));
  ASSERT_TRUE(WriteFileAtomically(path, "one"));
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
  ASSERT_TRUE(WriteFileAtomically(path, "two"));
  EXPECT_TRUE(QFile::permissions(path).testFlag(QFileDevice::ReadGroup));
  EXPECT_FALSE(QFile::permissions(path).testFlag(QFileDevice::ReadOther));

  ASSERT_TRUE(WriteFileAtomically(path, "secret", TAtomicFileRights::OwnerOnly));
  EXPECT_EQ(ReadAll(path), QByteArray("secret"));
  EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                        QFileDevice::WriteOther),
            QFileDevice::Permissions());
}

// A rename carried out but answered as failed (a network file system retrying what its server had
// done) wrote the file: the write says so, and nothing is left beside.
TEST(AtomicFile, ARenameDoneButAnsweredAsFailedIsAWrite)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("layer.cpg"));
  ASSERT_TRUE(WriteFileAtomically(path, "UTF-8"));
  TAtomicFileWrite written;
  {
    const TArmedFault fault(TFaultKind::Rename, 1, TFaultOutcome::Done);
    written = WriteFileAtomically(path, "1252");
    EXPECT_TRUE(FaultStruck());
  }
  EXPECT_TRUE(written) << written.ErrorText.toStdString();
  EXPECT_EQ(ReadAll(path), QByteArray("1252"));
  EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("layer.cpg")});
}

// A drive without Unix modes (FAT) refuses to give the new file the old one's modes: the file is
// replaced all the same, the old one kept until the rename.
TEST(AtomicFile, ReplacesAFileOnADriveWithoutModes)
{
  TFatFolderMount drive;
  ASSERT_TRUE(drive.Error().isEmpty()) << drive.Error().toStdString();
  const QString path = QDir(drive.Path()).filePath(QStringLiteral("project.dezed"));
  ASSERT_TRUE(WriteFileAtomically(path, "old project"));
  const TAtomicFileWrite written = WriteFileAtomically(path, "new project");
  EXPECT_TRUE(written) << written.ErrorText.toStdString();
  EXPECT_EQ(ReadAll(path), QByteArray("new project"));
  EXPECT_EQ(QDir(drive.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList{QStringLiteral("project.dezed")});
}
