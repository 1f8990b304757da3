/*
 * Writes one debug file into a temporary folder and checks what reaches the disk: masked text, and
 * permissions for the owner alone.
 */
#include "project/voxDebugFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DebugFiles, AreOwnerOnlyWithPasswordsMasked)
{
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString name = root.filePath(QStringLiteral("carteva/CartevaINIDebug.txt"));
  // The carteva folder does not exist yet, so the call has to create it too.
  ASSERT_TRUE(WriteDebugFile(name, QStringLiteral("[Layer]\r\nPath=Server=db;UID=me;PWD=secret;\r\n")));

  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_FALSE(text.contains(QStringLiteral("secret")));
  EXPECT_TRUE(text.contains(QStringLiteral("UID=me")));
  // Qt can also report the current user's rights as ReadUser and WriteUser, so these are masked
  // out.
  EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(QFile::permissions(root.filePath(QStringLiteral("carteva"))) &
                (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther | QFileDevice::WriteGroup),
            QFileDevice::Permissions());

  EXPECT_FALSE(WriteDebugFile(QString(), QStringLiteral("x")));
}
