#include "platform/system/FileIdentity.h"

#include "tests/support/FatFolderMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

void WriteText(const QString &path, const QByteArray &text)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(text);
}

} // namespace

// On a drive that folds case, the two spellings of a name reach one file, though the drive gives
// each spelling its own number; other names there stay apart.
TEST(FileIdentity, TwoSpellingsOnACaseFoldingDriveAreOneFile)
{
  TFatFolderMount drive;
  ASSERT_TRUE(drive.Error().isEmpty()) << drive.Error().toStdString();
  const QDir folder(drive.Path());
  WriteText(folder.filePath(QStringLiteral("copy.PGW")), "world");
  WriteText(folder.filePath(QStringLiteral("copy.png")), "picture");
  EXPECT_TRUE(IsSameFile(folder.filePath(QStringLiteral("copy.pgw")), folder.filePath(QStringLiteral("copy.PGW"))));
  EXPECT_TRUE(IsSameFile(folder.filePath(QStringLiteral("COPY.PGW")), folder.filePath(QStringLiteral("copy.pgw"))));
  EXPECT_FALSE(IsSameFile(folder.filePath(QStringLiteral("copy.pgw")), folder.filePath(QStringLiteral("copy.png"))));
  EXPECT_FALSE(IsSameFile(folder.filePath(QStringLiteral("copy.pgw")), folder.filePath(QStringLiteral("none.pgw"))));
}

// On a drive that keeps case, two spellings are two files; a second hard link is the same file.
TEST(FileIdentity, TwoSpellingsOnACaseKeepingDriveAreTwoFiles)
{
  QTemporaryDir dir;
  const QDir folder(dir.path());
  WriteText(folder.filePath(QStringLiteral("copy.PGW")), "old world");
  WriteText(folder.filePath(QStringLiteral("copy.pgw")), "new world");
  EXPECT_FALSE(IsSameFile(folder.filePath(QStringLiteral("copy.pgw")), folder.filePath(QStringLiteral("copy.PGW"))));
  EXPECT_FALSE(IsSameFile(folder.filePath(QStringLiteral("copy.pgw")), folder.filePath(QStringLiteral("COPY.PGW"))))
      << "a spelling that is not there is no file";
  ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("copy.pgw")), folder.filePath(QStringLiteral("symbolic"))));
  ASSERT_EQ(::link(QFile::encodeName(folder.filePath(QStringLiteral("copy.pgw"))).constData(),
                   QFile::encodeName(folder.filePath(QStringLiteral("second"))).constData()),
            0);
  EXPECT_TRUE(IsSameFile(folder.filePath(QStringLiteral("copy.pgw")), folder.filePath(QStringLiteral("second"))));
  EXPECT_FALSE(IsSameFile(folder.filePath(QStringLiteral("copy.pgw")), folder.filePath(QStringLiteral("symbolic"))))
      << "a symbolic link is a name of its own";
}
