/*
 * Checks on real files how owner-only folders are made and how a writer's lock is noticed from
 * outside. The folder test compares mode bits; the lock test looks at one file before, during and
 * after a TFileStream holds it.
 */
#include "platform/system/FileAccess.h"
#include "platform/rtl/FileStream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives the permission bits alone, or 0 if the path cannot be read.
mode_t ModeOf(const QString &path)
{
  struct stat status;
  return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

} // namespace

TEST(FileAccess, AnOwnerOnlyFolderIsClosedToOthersFromTheStart)
{
  QTemporaryDir temp;
  // A fixed mask makes the parent's mode predictable: 0777 without 022 is 0755. The mask belongs
  // to the whole process, so it is put back right after the call.
  const mode_t savedMask = umask(022);
  const QString folder = temp.filePath(QStringLiteral("data/carteva"));
  EXPECT_TRUE(MakeOwnerOnlyFolder(folder + QLatin1Char('/')));  // a trailing "/" names the same folder
  umask(savedMask);
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(temp.filePath(QStringLiteral("data"))), 0755u);  // a parent as usual

  // 0750 differs from the 0700 of a new folder, so a call that set the rights again would show.
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0750), 0);
  EXPECT_TRUE(MakeOwnerOnlyFolder(folder));
  EXPECT_EQ(ModeOf(folder), 0750u);  // an existing folder keeps its rights

  QFile plain(temp.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  EXPECT_FALSE(MakeOwnerOnlyFolder(plain.fileName()));
  EXPECT_FALSE(MakeOwnerOnlyFolder(plain.fileName() + QStringLiteral("/sub")));
  EXPECT_FALSE(MakeOwnerOnlyFolder(QString()));
}

TEST(FileAccess, AnotherWritersLockIsSeenUntilItsStreamCloses)
{
  QTemporaryDir temp;
  const QString path = temp.filePath(QStringLiteral("held.dbf"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_FALSE(FileHeldByOtherWriter(path));
  EXPECT_FALSE(FileHeldByOtherWriter(temp.filePath(QStringLiteral("missing.dbf"))));
  {
    TFileStream writer(path, fmOpenReadWrite);
    ASSERT_TRUE(writer.LockAgainstOtherWriters());
    EXPECT_TRUE(FileHeldByOtherWriter(path));
    // The look leaves the lock with its holder.
    EXPECT_TRUE(FileHeldByOtherWriter(path));
  }
  EXPECT_FALSE(FileHeldByOtherWriter(path));
  // Looking takes no lock that would outlive the look.
  TFileStream next(path, fmOpenReadWrite);
  // Would fail if one of the looks above had kept a lock of its own.
  EXPECT_TRUE(next.LockAgainstOtherWriters());
}
