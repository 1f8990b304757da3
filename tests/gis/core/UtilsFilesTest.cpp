/*
 * Checks the functions that touch the file system: expanding names against a per-thread current
 * folder, finding files without regard to case, reading times and testing whether a name can be
 * written. Tests that need real files share a fixture that builds a small tree in a temporary
 * folder, with mixed-case names so that lookups have something to correct. Write tests compare the
 * folder before and after, because asking must leave no trace. Tests that change the thread's
 * current folder have to put it back, since that setting outlives the fixture.
 */
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisLayerPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <unistd.h>

namespace {

// The fatal check needs a void function and leaves only this helper, not the test that called it.
// The default content makes a file of one byte.
void WriteUtilsTestFile(const QString &path, const QByteArray &content = QByteArray("x"))
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(content);
}

// Every entry below the folder, as relative paths.
QStringList Entries(const QString &folder)
{
  QStringList result;
  // Hidden entries are listed too, so a leftover probe file with a leading dot would also show up
  // in a comparison.
  QDir dir(folder);
  for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    result << info.fileName();
  return result;
}

// Gives each test its own tree, Data/Sub and Data/Roads.SHP below root. The QTemporaryDir member
// deletes it when the fixture object is destroyed, so no path below root may be relied on after
// the test.
class GisUtilsFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so no test works with an empty
    // root.
    ASSERT_TRUE(temp.isValid());
    root = temp.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Data/Sub")));
    WriteUtilsTestFile(root + QStringLiteral("/Data/Roads.SHP"));
  }

  QTemporaryDir temp;
  QString root;
};

} // namespace

TEST_F(GisUtilsFiles, ExpandsAgainstTheThreadsCurrentFolder)
{
  const QString processDir = QDir::currentPath();
  EXPECT_EQ(GisGetCurrentDir(), processDir);
  ASSERT_TRUE(GisSetCurrentDir(root + QStringLiteral("/Data")));
  EXPECT_EQ(GisGetCurrentDir(), root + QStringLiteral("/Data"));

  struct Case { const char *name; QString full; };
  // Expansion works on the text alone: maps does not exist, and sub/ keeps its small letter
  // although the folder on disk is Sub. From root/Data, ..\maps\a.shp drops Data and gives
  // root/maps/a.shp. Climbing stops at the root, which for a network name is //srv/share, so its
  // second ".." has nothing left to remove. An empty name stays empty instead of becoming the
  // current folder.
  const Case cases[] = {
      {"roads.shp", root + QStringLiteral("/Data/roads.shp")},
      {"Sub\\..\\.\\x.shp", root + QStringLiteral("/Data/x.shp")},
      {"..\\maps\\a.shp", root + QStringLiteral("/maps/a.shp")},
      {"sub/", root + QStringLiteral("/Data/sub/")},
      {"/a//b/../c", QStringLiteral("/a/c")},
      {"/../..", QStringLiteral("/")},
      {"\\\\srv\\share\\p\\..\\..\\x", QStringLiteral("//srv/share/x")},
      {"", QString()},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisExpandFileName(QString::fromUtf8(c.name)), c.full) << c.name;

  // Another thread has its own current folder; the process's one never moves.
  QString inWorker;
  // A new thread starts from the process's folder, not from the one set above. Joining at once
  // makes inWorker ready for the check.
  std::thread([&] { inWorker = GisGetCurrentDir(); }).join();
  EXPECT_EQ(inWorker, processDir);
  EXPECT_EQ(QDir::currentPath(), processDir);

  // A failed change, to a missing folder or to a file, must leave the earlier folder in force.
  EXPECT_FALSE(GisSetCurrentDir(root + QStringLiteral("/missing")));
  EXPECT_FALSE(GisSetCurrentDir(root + QStringLiteral("/Data/Roads.SHP")));
  EXPECT_EQ(GisGetCurrentDir(), root + QStringLiteral("/Data"));
  EXPECT_TRUE(GisSetCurrentDir(QStringLiteral("sub")));  // relative, found without regard to case
  EXPECT_EQ(GisGetCurrentDir(), root + QStringLiteral("/Data/Sub"));
  // Without this the thread would keep pointing into a tree that is deleted after the test.
  GisRestoreCurrentDir(processDir);
}

TEST_F(GisUtilsFiles, FindsNamesThatDifferOnlyInCase)
{
  const QString exact = root + QStringLiteral("/Data/Roads.SHP");
  EXPECT_EQ(GisLocateFile(root + QStringLiteral("/data/roads.shp")), exact);
  EXPECT_EQ(GisLocateFile(QString(root).replace(QLatin1Char('/'), QLatin1Char('\\')) + QStringLiteral("\\DATA\\ROADS.shp")),
            exact);
  // The file is missing but its folder is found, so only the folder part is corrected to Data.
  // When the folder is missing as well, the name comes back unchanged.
  EXPECT_EQ(GisLocateFile(root + QStringLiteral("/data/New.shp")), root + QStringLiteral("/Data/New.shp"));
  EXPECT_EQ(GisLocateFile(root + QStringLiteral("/none/x.shp")), root + QStringLiteral("/none/x.shp"));

  EXPECT_TRUE(GisFileExists(root + QStringLiteral("/data/roads.shp")));
  EXPECT_FALSE(GisFileExists(root + QStringLiteral("/data")));  // a folder is no file
  EXPECT_FALSE(GisFileExists(root + QStringLiteral("/data/none.shp")));
  EXPECT_FALSE(GisFileExists(QString()));
  EXPECT_TRUE(GisDirectoryExists(root + QStringLiteral("/DATA/sub")));
  EXPECT_TRUE(GisDirectoryExistsSafe(root + QStringLiteral("\\data\\")));
  EXPECT_FALSE(GisDirectoryExists(root + QStringLiteral("/Data/Roads.SHP")));
  EXPECT_FALSE(GisDirectoryExists(QString()));
}

TEST_F(GisUtilsFiles, PathsLongerThanTheSystemAllowsAreRefusedWhole)
{
  // The limit counts the bytes of the file-system encoding with the closing NUL.
  struct Case { QString Name; bool TooLong; };
  // Take PATH_MAX as 4096: 2047 accented letters of two UTF-8 bytes plus one "a" make 4095 bytes,
  // which fit with the NUL; 2048 such letters make 4096 and do not. Counting characters would
  // accept both.
  const Case cases[] = {
      {QString(PATH_MAX - 1, QLatin1Char('a')), false},
      {QString(PATH_MAX, QLatin1Char('a')), true},
      {QString(PATH_MAX / 2 - 1, QChar(u'\u00e9')) + QLatin1Char('a'), false},
      {QString(PATH_MAX / 2, QChar(u'\u00e9')), true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisPathTooLong(c.Name), c.TooLong) << c.Name.size();
  EXPECT_TRUE(GisPathTooLongReason().contains(QString::number(PATH_MAX - 1)));

  // A path to an existing file, made longer with "./" segments: found up to the limit, refused
  // beyond it although the segments would fall away (as the system itself refuses it).
  const QString target = QStringLiteral("Data/Roads.SHP");
  // Builds a path of exactly the given byte length that still names the target. Pairs of bytes
  // become "./" and an odd one becomes an extra slash, so a padding of 5 gives "././/".
  const auto padded = [&](qsizetype bytes) {
    const qsizetype padding = bytes - (root.toUtf8().size() + 1 + target.size());
    return root + QLatin1Char('/') + QStringLiteral("./").repeated(padding / 2) +
           QString(padding % 2, QLatin1Char('/')) + target;
  };
  const QString under = padded(PATH_MAX - 1);
  // Confirms the length on the encoded name, so that the checks really sit on the last accepted
  // byte count.
  ASSERT_EQ(QFile::encodeName(under).size(), PATH_MAX - 1);
  EXPECT_TRUE(GisFileExists(under));
  EXPECT_EQ(GisExpandFileName(under), root + QLatin1Char('/') + target);
  const QString over = padded(PATH_MAX);
  ASSERT_EQ(QFile::encodeName(over).size(), PATH_MAX);
  EXPECT_FALSE(GisFileExists(over));
  EXPECT_EQ(GisExpandFileName(over), over);

  // Megabytes of path come back as written, exist as nothing and are never written.
  for (const QString &huge : {QStringLiteral("/x").repeated(2000000), QStringLiteral("x\\").repeated(2000000)}) {
    EXPECT_EQ(GisExpandFileName(huge), huge);
    // The second huge name is relative, yet it is neither joined to root nor has its backslashes
    // turned.
    EXPECT_EQ(GisExpandFileNameIn(root, huge), huge);
    EXPECT_EQ(GisLocateFile(huge), huge);
    EXPECT_EQ(GisFileNameToWrite(huge), huge);
    EXPECT_EQ(GisAbsolutePath(root, huge), huge);
    EXPECT_FALSE(GisFileExists(huge));
    EXPECT_FALSE(GisDirectoryExistsSafe(huge));
    EXPECT_FALSE(GisPathExists(huge));
    EXPECT_FALSE(GisCanWriteFile(huge));
    EXPECT_EQ(GisFileDateTime(huge), 0);
  }
}

TEST_F(GisUtilsFiles, FollowsLinksToFiles)
{
  const QString link = root + QStringLiteral("/link.shp");
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/Data/Roads.SHP"), link));
  EXPECT_TRUE(GisFileExists(link));
  const QString dangling = root + QStringLiteral("/dangling.shp");
  // A symbolic link can be created without its target, which is what makes this one dangle.
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere"), dangling));
  EXPECT_FALSE(GisFileExists(dangling));
  EXPECT_FALSE(GisCanWriteFile(dangling));  // creating through it would write elsewhere
}

TEST_F(GisUtilsFiles, ReadsTheLastWriteTime)
{
  const QString path = root + QStringLiteral("/Data/Roads.SHP");
  // Whole seconds, so a file system with coarse time stamps can still return the same value.
  const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7));
  {
    // setFileTime needs an open file; the block closes it again before the time is read by name.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  }
  EXPECT_EQ(GisFileDateTime(root + QStringLiteral("/data/roads.shp")), QDateTimeToDateTime(when));
  // Zero stands for "no time" and covers a folder, a missing file and an empty name alike.
  EXPECT_EQ(GisFileDateTime(root + QStringLiteral("/Data")), 0.0);
  EXPECT_EQ(GisFileDateTime(root + QStringLiteral("/none")), 0.0);
  EXPECT_EQ(GisFileDateTime(QString()), 0.0);
  EXPECT_EQ(GisShortPathName(root + QStringLiteral("/data/roads.shp")), root + QStringLiteral("/data/roads.shp"));
}

TEST_F(GisUtilsFiles, TestsWritabilityWithoutTouchingTheTarget)
{
  const QString file = root + QStringLiteral("/Data/Roads.SHP");
  const QDateTime before = QFileInfo(file).lastModified();
  const QStringList entriesBefore = Entries(root + QStringLiteral("/Data"));
  // The whole path is far below the path limit, but a single name of 300 bytes exceeds the 255
  // that common file systems allow.
  const QString tooLong = root + QLatin1Char('/') + QString(300, QLatin1Char('n'));

  struct Case { QString name; bool writable; };
  const Case cases[] = {
      {QString(), true},
      {file, true},
      {root + QStringLiteral("/data/roads.shp"), true},      // the existing file, found without regard to case
      {root + QStringLiteral("/Data/new.shp"), true},        // a new name in an existing folder
      {root + QStringLiteral("/DATA/new.shp"), true},        // ... found without regard to case
      {root + QStringLiteral("/missing/new.shp"), false},    // its folder does not exist
      {root + QStringLiteral("/Data/Sub"), false},           // a folder
      {root + QStringLiteral("/Data/new/"), false},          // a folder name
      {tooLong, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisCanWriteFile(c.name), c.writable) << c.name.toStdString();

  // An unchanged listing shows that no probe file was left behind, and an unchanged time that the
  // existing file was not rewritten.
  EXPECT_EQ(Entries(root + QStringLiteral("/Data")), entriesBefore);
  EXPECT_EQ(QFileInfo(file).lastModified(), before);
  EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Data/Sub")).isDir());
}

TEST_F(GisUtilsFiles, PermissionsDecideForOrdinaryUsers)
{
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not bind the superuser";
  const QString file = root + QStringLiteral("/Data/Roads.SHP");
  const QString locked = root + QStringLiteral("/Data/Sub");
  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
  // Read and execute let the owner list and enter the folder, but without write no new entry can
  // be made in it.
  ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  EXPECT_FALSE(GisCanWriteFile(file));
  EXPECT_FALSE(GisCanWriteFile(locked + QStringLiteral("/new.shp")));
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(GisUtilsFiles, SavingChecksTheSelectedNamesInOrder)
{
  const QString file = root + QStringLiteral("/Data/Roads.SHP");
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Data/Roads.~SHP")));  // the backup name is taken by a folder

  // With no name selected nothing is checked, so even a missing folder passes. Selecting the file
  // itself makes the same path fail.
  EXPECT_TRUE(GisCanSaveFiles(root + QStringLiteral("/missing/x.shp"), false, false, false));
  EXPECT_FALSE(GisCanSaveFiles(root + QStringLiteral("/missing/x.shp"), true, false, false));
  EXPECT_TRUE(GisCanSaveFiles(file, true, false, true));
  // The second flag brings in the backup name, Roads.~SHP, which the folder made above blocks; the
  // file itself stays writable, as the previous check shows.
  EXPECT_FALSE(GisCanSaveFiles(file, true, true, true));
  EXPECT_FALSE(GisCanSaveFiles(file, false, true, false));
  EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("~tmp")));
}

TEST(GisUtilsFilesTemp, NewTempPathsAreFreshGuidNames)
{
  const QString first = GisNewTempFilePath();
  const QString second = GisNewTempFilePath();
  // The temporary folder's path is escaped because characters such as a dot have a meaning in a
  // pattern. The identifier must be in capitals and without braces.
  const QRegularExpression form(QStringLiteral("^") + QRegularExpression::escape(QDir::tempPath()) +
                                QStringLiteral("/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
  EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
  EXPECT_NE(first, second);
  // Only a name is handed out; creating the file is left to the caller.
  EXPECT_FALSE(QFileInfo::exists(first));
}
