#include "gis/core/GisFileReplacement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A switch of files stopped dead half way (the marker, some old files aside, some new ones in
// place) is put back to the old set by the next writer's recovery.

namespace {

void WriteText(const QString &path, const QByteArray &text)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(text);
}

QByteArray ReadText(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

TEST(FileReplacement, AStoppedSwitchIsPutBackToTheOldFiles)
{
  QTemporaryDir dir;
  const QString raster = dir.filePath(QStringLiteral("map.bmp"));
  const QString world = dir.filePath(QStringLiteral("map.BPW"));
  const QString table = dir.filePath(QStringLiteral("map.tab"));
  // The world file was switched (its old one aside), the table was new and is in place, the
  // raster's new file still waits under its temporary name.
  WriteText(GisReplacedFileName(world), "old world");
  WriteText(world, "new world");
  WriteText(table, "new table");
  WriteText(raster, "old raster");
  WriteText(raster + QStringLiteral("~tmp"), "new raster");
  WriteText(raster + QStringLiteral("~swap"),
            "old\t" + world.toUtf8() + "\nnew\t" + table.toUtf8() + "\nold\t" + raster.toUtf8() + "\n");

  GisRecoverReplacedFiles(raster);

  EXPECT_EQ(ReadText(world), QByteArray("old world"));
  EXPECT_EQ(ReadText(raster), QByteArray("old raster"));
  EXPECT_FALSE(QFile::exists(table));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{QStringLiteral("map.BPW"), QStringLiteral("map.bmp")}));
}

TEST(FileReplacement, ACommittedSetKeepsNothingBeside)
{
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("a.txt"));
  WriteText(target, "old");
  {
    TGIS_FileReplacement replacement;
    WriteText(replacement.TemporaryFor(target), "new");
    replacement.Commit();
    EXPECT_EQ(ReadText(target), QByteArray("new"));
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.txt")});
  GisRecoverReplacedFiles(target);
  EXPECT_EQ(ReadText(target), QByteArray("new")) << "no marker: nothing to put back";
}

// The marker stands where the next writer's recovery looks: beside the anchor, whatever order the
// set's files were registered in (a raster's .prj before it, its world file after it).
TEST(FileReplacement, TheMarkerStandsBesideTheAnchor)
{
  QTemporaryDir dir;
  const QString raster = dir.filePath(QStringLiteral("map.bmp"));
  TGIS_FileReplacement replacement;
  replacement.AnchorMarkerAt(raster);
  WriteText(replacement.TemporaryFor(raster + QStringLiteral(".prj")), "prj");
  WriteText(replacement.TemporaryFor(raster), "raster");
  WriteText(replacement.TemporaryFor(dir.filePath(QStringLiteral("map.BPW"))), "world");
  EXPECT_EQ(replacement.MarkerName(), raster + QStringLiteral("~swap"));
}

// A file the new set has no counterpart of goes with the switch: gone once it is committed, back
// when the switch is given up or recovered.
TEST(FileReplacement, AFileWithoutSuccessorGoesWithTheSwitch)
{
  QTemporaryDir dir;
  const QString raster = dir.filePath(QStringLiteral("map.bmp"));
  const QString prj = dir.filePath(QStringLiteral("map.bmp.prj"));
  WriteText(raster, "old raster");
  WriteText(prj, "old prj");
  {
    TGIS_FileReplacement replacement;
    replacement.AnchorMarkerAt(raster);
    WriteText(replacement.TemporaryFor(raster), "new raster");
    replacement.RemoveAtSwitch(prj);
    replacement.RemoveAtSwitch(dir.filePath(QStringLiteral("map.tab")));  // none there: nothing
    replacement.Commit();
    EXPECT_EQ(ReadText(raster), QByteArray("new raster"));
    EXPECT_FALSE(QFile::exists(prj));
    replacement.Discard();
    EXPECT_EQ(ReadText(raster), QByteArray("old raster"));
    EXPECT_EQ(ReadText(prj), QByteArray("old prj"));
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{QStringLiteral("map.bmp"), QStringLiteral("map.bmp.prj")}));

  // Stopped dead after the file went aside: the recovery puts it back.
  ASSERT_TRUE(QFile::rename(prj, GisReplacedFileName(prj)));
  WriteText(raster + QStringLiteral("~swap"), "old\t" + prj.toUtf8() + "\n");
  GisRecoverReplacedFiles(raster);
  EXPECT_EQ(ReadText(prj), QByteArray("old prj"));
  EXPECT_FALSE(QFile::exists(raster + QStringLiteral("~swap")));
}


// A marker whose switch could not be put back (its old files still aside) stops the next switch
// of the set before it touches anything: those old files are the only copy of the old set.
TEST(FileReplacement, AnUnrecoveredSwitchStopsTheNextOne)
{
  QTemporaryDir dir;
  const QString raster = dir.filePath(QStringLiteral("map.bmp"));
  WriteText(GisReplacedFileName(raster), "old raster");
  WriteText(raster, "half switched");
  WriteText(raster + QStringLiteral("~swap"), "old\t" + raster.toUtf8() + "\n");
  TGIS_FileReplacement replacement;
  replacement.AnchorMarkerAt(raster);
  WriteText(replacement.TemporaryFor(raster), "new raster");
  EXPECT_ANY_THROW(replacement.Commit());
  EXPECT_EQ(ReadText(GisReplacedFileName(raster)), QByteArray("old raster"));
  EXPECT_FALSE(QFile::exists(raster + QStringLiteral("~tmp")));
  GisRecoverReplacedFiles(raster);
  EXPECT_EQ(ReadText(raster), QByteArray("old raster"));
}

// A set with nothing to switch (a writer whose data lives in a database) writes no marker: there
// is no anchor to put one beside.
TEST(FileReplacement, NothingToSwitchWritesNoMarker)
{
  QTemporaryDir dir;
  const QString kept = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  TGIS_FileReplacement replacement;
  replacement.RemoveAtSwitch(dir.filePath(QStringLiteral("none.prj")));
  replacement.Commit();
  EXPECT_TRUE(replacement.IsCommitted());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  QDir::setCurrent(kept);
}
