#include "gis/core/GisFileReplacement.h"

#include "platform/rtl/Exception.h"
#include "platform/system/FaultInjection.h"
#include "tests/support/FatFolderMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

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

QStringList FilesIn(const QString &folder)
{
  return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Every file of the folder with its bytes.
QMap<QString, QByteArray> FolderContents(const QString &folder)
{
  QMap<QString, QByteArray> contents;
  for (const QString &name : FilesIn(folder))
    contents.insert(name, ReadText(QDir(folder).filePath(name)));
  return contents;
}

// The temporaries that writers keep for _target.
QStringList TemporariesOf(const QString &_target)
{
  const QFileInfo target(_target);
  return QDir(target.path()).entryList({target.fileName() + QStringLiteral("~*~tmp")}, QDir::Files | QDir::Hidden);
}

QByteArray TemporaryText(const QString &_target)
{
  const QStringList temporaries = TemporariesOf(_target);
  return temporaries.size() == 1 ? ReadText(QFileInfo(_target).dir().filePath(temporaries.front()))
                                 : QByteArray("(not one temporary)");
}

// Runs _writer in a child process that says (one byte on a pipe) when it has done its first part,
// then waits for the parent's word and does the rest. Returns the child's id and the two pipe ends
// the parent keeps: the child's word to read, the parent's word to write.
struct TWriterProcess
{
  pid_t Pid = -1;
  int Said = -1;
  int Go = -1;

  bool WaitForWord() const
  {
    char byte = 0;
    return ::read(Said, &byte, 1) == 1 && byte == 'y';
  }
  // Lets the child go on and waits for its end; its exit status.
  int Finish() const
  {
    (void)!::write(Go, "g", 1);
    int status = 0;
    ::waitpid(Pid, &status, 0);
    ::close(Said);
    ::close(Go);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TWriterProcess StartWriter(const std::function<void()> &_first, const std::function<void()> &_rest)
{
  int said[2], go[2];
  if (::pipe(said) != 0 || ::pipe(go) != 0)
    return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(said[0]);
    ::close(go[1]);
    int status = 0;
    try {
      _first();
      (void)!::write(said[1], "y", 1);
      char byte = 0;
      (void)!::read(go[0], &byte, 1);
      _rest();
    } catch (const Exception &) {
      status = 1;
    }
    ::_exit(status);
  }
  ::close(said[1]);
  ::close(go[0]);
  return {pid, said[0], go[1]};
}

// The old set of a raster: its picture, a world file spelled in upper case, its system.
void WriteOldRasterSet(const QDir &_folder)
{
  WriteText(_folder.filePath(QStringLiteral("copy.png")), "old picture");
  WriteText(_folder.filePath(QStringLiteral("copy.PGW")), "old world");
  WriteText(_folder.filePath(QStringLiteral("copy.png.prj")), "old system");
}

// The new set as a copy writes it: the world file spelled as the source spells it, and the old
// spelling named to go with the switch, as the copy names every side file it has no new one of.
void SwitchNewRasterSet(const QDir &_folder)
{
  TGIS_FileReplacement replacement;
  replacement.AnchorMarkerAt(_folder.filePath(QStringLiteral("copy.png")));
  WriteText(replacement.TemporaryFor(_folder.filePath(QStringLiteral("copy.png"))), "new picture");
  WriteText(replacement.TemporaryFor(_folder.filePath(QStringLiteral("copy.pgw"))), "new world");
  replacement.RemoveAtSwitch(_folder.filePath(QStringLiteral("copy.PGW")));
  replacement.RemoveAtSwitch(_folder.filePath(QStringLiteral("copy.png.prj")));
  replacement.Commit();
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
  {
    // The next writer's own recovery fails too.
    TArmedFault fault(TFaultKind::Rename, 1);
    WriteText(replacement.TemporaryFor(raster), "new raster");
  }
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

// On a drive that folds case and refuses hard links, an old world file spelled otherwise than the
// new one is the same file: the new one replaces it and nothing removes it. A switch the drive
// refuses at any of its steps leaves the old set whole and says which file failed.
TEST(FileReplacement, OnACaseFoldingDriveWithoutLinksTwoSpellingsAreOneTarget)
{
  TFatFolderMount drive;
  ASSERT_TRUE(drive.Error().isEmpty()) << drive.Error().toStdString();
  const QDir folder(drive.Path());
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    WriteOldRasterSet(folder);
    bool failed = false;
    {
      TArmedFault fault(TFaultKind::Rename, nth);
      try {
        SwitchNewRasterSet(folder);
      } catch (const Exception &e) {
        failed = true;
        EXPECT_TRUE(e.Message().contains(QStringLiteral("copy."))) << e.Message().toStdString();
      }
      if (!FaultStruck()) {
        EXPECT_FALSE(failed);
        break;
      }
    }
    ASSERT_TRUE(failed) << "a refused rename is a failed switch";
    // The drive may keep the spelling of the name the old file came back under.
    EXPECT_EQ(FilesIn(folder.path()).join(u' ').toLower(), QStringLiteral("copy.pgw copy.png copy.png.prj"));
    EXPECT_EQ(ReadText(folder.filePath(QStringLiteral("copy.pgw"))), QByteArray("old world"));
    EXPECT_EQ(ReadText(folder.filePath(QStringLiteral("copy.png"))), QByteArray("old picture"));
    for (const QString &name : FilesIn(folder.path()))
      QFile::remove(folder.filePath(name));
    ASSERT_LT(nth, 40);
  }
  EXPECT_EQ(FilesIn(folder.path()).size(), 2) << FilesIn(folder.path()).join(u' ').toStdString();
  EXPECT_EQ(ReadText(folder.filePath(QStringLiteral("copy.pgw"))), QByteArray("new world"));
  EXPECT_EQ(ReadText(folder.filePath(QStringLiteral("copy.png"))), QByteArray("new picture"));
}

// On a drive that folds case, a target named to go and then given a new file in another spelling
// is one target: its temporary is named after the spelling the lock lists, where a recovery after
// a stop finds it.
TEST(FileReplacement, ATemporaryIsNamedAfterTheTargetAsTheLockListsIt)
{
  TFatFolderMount drive;
  ASSERT_TRUE(drive.Error().isEmpty()) << drive.Error().toStdString();
  const QDir folder(drive.Path());
  WriteOldRasterSet(folder);
  TGIS_FileReplacement replacement;
  replacement.AnchorMarkerAt(folder.filePath(QStringLiteral("copy.png")));
  replacement.RemoveAtSwitch(folder.filePath(QStringLiteral("copy.PGW")));
  const QString temporary = replacement.TemporaryFor(folder.filePath(QStringLiteral("copy.pgw")));
  EXPECT_TRUE(temporary.startsWith(folder.filePath(QStringLiteral("copy.PGW~")))) << temporary.toStdString();
  replacement.Discard();
}

// A writer stopped dead before its marker leaves its temporaries and its lock file; the next
// opening of the set, or its next writer, removes them and leaves the old set as it was.
TEST(FileReplacement, AWriterStoppedBeforeItsMarkerLeavesNothingForLong)
{
  const std::function<void(const QString &)> nextComers[] = {
      [](const QString &_raster) { GisRecoverReplacedFiles(_raster); },
      [](const QString &_raster) {
        TGIS_FileReplacement next;
        next.AnchorMarkerAt(_raster);
        next.TemporaryFor(_raster + QStringLiteral(".prj"));
      },
  };
  for (const auto &nextComer : nextComers) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString raster = folder.filePath(QStringLiteral("copy.png"));
    WriteOldRasterSet(folder);
    const TWriterProcess writer = StartWriter(
        [&] {
          auto *replacement = new TGIS_FileReplacement;  // never freed: the process is stopped dead
          replacement->AnchorMarkerAt(raster);
          WriteText(replacement->TemporaryFor(raster), "new picture");
          WriteText(replacement->TemporaryFor(folder.filePath(QStringLiteral("copy.pgw"))), "new world");
          WriteText(replacement->TemporaryFor(folder.filePath(QStringLiteral("copy.prj"))), "new system");
        },
        [] { ::raise(SIGKILL); });
    ASSERT_TRUE(writer.WaitForWord());
    EXPECT_EQ(writer.Finish(), -1);
    EXPECT_EQ(FilesIn(dir.path()).filter(QStringLiteral("~")).size(), 4) << FilesIn(dir.path()).join(u' ').toStdString();

    nextComer(raster);
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{QStringLiteral("copy.PGW"), QStringLiteral("copy.png"),
                                                QStringLiteral("copy.png.prj")}));
    EXPECT_EQ(ReadText(raster), QByteArray("old picture"));
  }
}

// An opening while another process writes the set (its temporaries made, its switch not begun)
// leaves the writer's files alone; the writer then switches its set in whole.
TEST(FileReplacement, AnOpeningLeavesALiveWritersFilesAlone)
{
  QTemporaryDir dir;
  const QDir folder(dir.path());
  const QString raster = folder.filePath(QStringLiteral("copy.png"));
  WriteOldRasterSet(folder);
  TGIS_FileReplacement *replacement = nullptr;
  const TWriterProcess writer = StartWriter(
      [&] {
        replacement = new TGIS_FileReplacement;
        replacement->AnchorMarkerAt(raster);
        WriteText(replacement->TemporaryFor(raster), "new picture");
        WriteText(replacement->TemporaryFor(folder.filePath(QStringLiteral("copy.PGW"))), "new world");
      },
      [&] {
        replacement->Commit();
        delete replacement;
      });
  ASSERT_TRUE(writer.WaitForWord());
  GisRecoverReplacedFiles(raster);
  EXPECT_EQ(TemporaryText(raster), QByteArray("new picture"));
  EXPECT_EQ(ReadText(raster), QByteArray("old picture"));
  EXPECT_EQ(writer.Finish(), 0);
  EXPECT_EQ(FilesIn(dir.path()), (QStringList{QStringLiteral("copy.PGW"), QStringLiteral("copy.png"),
                                              QStringLiteral("copy.png.prj")}));
  EXPECT_EQ(ReadText(raster), QByteArray("new picture"));
  EXPECT_EQ(ReadText(folder.filePath(QStringLiteral("copy.PGW"))), QByteArray("new world"));
}

// A second writer of a set that a live writer holds, in this program or another, waits a while,
// then stops with the system's reason naming the set, whatever file it asked for; it touches
// neither the old set nor the first writer's files, which the first then switches in whole.
TEST(FileReplacement, ASecondWriterOfAHeldSetStopsWithTheReasonAndTakesNothing)
{
  // The second writer's attempt: empty when it was refused as it should be, else what went wrong.
  const auto secondWriter = [](const QString &_raster, const QString &_target) -> std::string {
    TGIS_FileReplacement second;
    second.AnchorMarkerAt(_raster);
    try {
      second.TemporaryFor(_target);
      return "the second writer went on";
    } catch (const Exception &e) {
      if (!e.Message().contains(_raster) || !e.Message().contains(QString::number(EBUSY)))
        return e.Message().toStdString();
    }
    second.Discard();
    return {};
  };
  for (const bool inAnotherProcess : {false, true})
    for (const char *asked : {"copy.png", "copy.PGW"}) {
      SCOPED_TRACE(std::string(asked) + (inAnotherProcess ? " in another process" : " in this process"));
      QTemporaryDir dir;
      const QDir folder(dir.path());
      const QString raster = folder.filePath(QStringLiteral("copy.png"));
      WriteOldRasterSet(folder);
      {
        TGIS_FileReplacement first;
        first.AnchorMarkerAt(raster);
        WriteText(first.TemporaryFor(raster), "first picture");
        WriteText(first.TemporaryFor(folder.filePath(QStringLiteral("copy.PGW"))), "first world");
        const QString target = folder.filePath(QString::fromLatin1(asked));
        if (inAnotherProcess) {
          const TWriterProcess writer = StartWriter(
              [&] {
                if (!secondWriter(raster, target).empty())
                  ::_exit(2);
              },
              [] {});
          ASSERT_TRUE(writer.WaitForWord());
          EXPECT_EQ(writer.Finish(), 0);
        } else {
          EXPECT_EQ(secondWriter(raster, target), std::string());
        }
        EXPECT_EQ(TemporaryText(raster), QByteArray("first picture"));
        first.RemoveAtSwitch(folder.filePath(QStringLiteral("copy.png.prj")));
        first.Commit();
      }
      EXPECT_EQ(FolderContents(dir.path()),
                (QMap<QString, QByteArray>{{QStringLiteral("copy.PGW"), "first world"},
                                           {QStringLiteral("copy.png"), "first picture"}}));
    }
}

// Two sets that share a side file (a picture and another of the same name, each with its
// "<name>.prj") are locked apart: each writer's temporary of the shared file is its own, and
// one giving up leaves the other's.
TEST(FileReplacement, WritersOfTwoSetsSharingASideFileKeepTheirOwnTemporaries)
{
  QTemporaryDir dir;
  const QDir folder(dir.path());
  const QString shared = folder.filePath(QStringLiteral("map.prj"));
  WriteText(shared, "old system");
  TGIS_FileReplacement png, jpg;
  png.AnchorMarkerAt(folder.filePath(QStringLiteral("map.png")));
  jpg.AnchorMarkerAt(folder.filePath(QStringLiteral("map.jpg")));
  const QString pngTemporary = png.TemporaryFor(shared);
  const QString jpgTemporary = jpg.TemporaryFor(shared);
  EXPECT_NE(pngTemporary, jpgTemporary);
  WriteText(pngTemporary, "the picture's system");
  WriteText(jpgTemporary, "the other picture's system");
  png.Discard();
  EXPECT_EQ(ReadText(jpgTemporary), QByteArray("the other picture's system"));
  jpg.Commit();
  EXPECT_EQ(ReadText(shared), QByteArray("the other picture's system"));
}

// A temporary handed out that is not there at the switch was lost: the switch fails naming its
// target, and the old set stays whole.
TEST(FileReplacement, ATemporaryMissingAtTheSwitchFailsIt)
{
  QTemporaryDir dir;
  const QDir folder(dir.path());
  const QString raster = folder.filePath(QStringLiteral("copy.png"));
  WriteOldRasterSet(folder);
  const QMap<QString, QByteArray> old = FolderContents(dir.path());
  TGIS_FileReplacement replacement;
  replacement.AnchorMarkerAt(raster);
  QFile::remove(replacement.TemporaryFor(raster));
  WriteText(replacement.TemporaryFor(folder.filePath(QStringLiteral("copy.PGW"))), "new world");
  try {
    replacement.Commit();
    ADD_FAILURE() << "a switch without its picture went through";
  } catch (const Exception &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("copy.png"))) << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(u'~')) << e.Message().toStdString();
  }
  EXPECT_EQ(FolderContents(dir.path()), old);
}

// What a writer of an older run left (its lock listing targets alone, its temporaries all named
// "<target>~tmp") is cleared up as before; a line naming a file that is no temporary of its
// target removes nothing.
TEST(FileReplacement, ALockListOfAnOlderRunIsClearedUp)
{
  QTemporaryDir dir;
  const QDir folder(dir.path());
  const QString raster = folder.filePath(QStringLiteral("copy.png"));
  WriteOldRasterSet(folder);
  const QMap<QString, QByteArray> old = FolderContents(dir.path());
  WriteText(raster + QStringLiteral("~tmp"), "an older run's picture");
  WriteText(GisSwitchLockFileName(raster), raster.toUtf8() + "\n" + raster.toUtf8() + "\t" +
                                               folder.filePath(QStringLiteral("copy.PGW")).toUtf8() + "\n");
  GisRecoverReplacedFiles(raster);
  EXPECT_EQ(FolderContents(dir.path()), old);
}

// Every rename and link of a raster's switch refused, or carried out and answered as failed, once
// or with the undo's own rename after it: the switch fails with the old set whole, or goes
// through with the new one whole. The marker stays while the disk holds no whole set, and the
// next recovery then puts the old one back.
TEST(FileReplacement, ANameOperationThatAnswersFalselyLeavesTheOldSetOrTheNew)
{
  struct TFaultCase
  {
    TFaultOutcome Outcome;
    int Calls;
  };
  const TFaultCase faults[] = {{TFaultOutcome::NotDone, 1},
                               {TFaultOutcome::Done, 1},
                               {TFaultOutcome::NotDone, 2},
                               {TFaultOutcome::Done, 2}};
  for (const TFaultCase &fault : faults) {
    int nth = 1;
    for (; nth < 40; ++nth) {
      SCOPED_TRACE(std::to_string(nth) + (fault.Outcome == TFaultOutcome::Done ? " done" : " not done") + " x" +
                   std::to_string(fault.Calls));
      QTemporaryDir dir;
      const QDir folder(dir.path());
      const QString raster = folder.filePath(QStringLiteral("copy.png"));
      WriteOldRasterSet(folder);
      const QMap<QString, QByteArray> old = FolderContents(dir.path());
      bool failed = false, struck = false;
      {
        TArmedFault armed(TFaultKind::Rename, nth, fault.Outcome, fault.Calls);
        try {
          TGIS_FileReplacement replacement;
          replacement.AnchorMarkerAt(raster);
          WriteText(replacement.TemporaryFor(raster), "new picture");
          WriteText(replacement.TemporaryFor(folder.filePath(QStringLiteral("copy.PGW"))), "new world");
          WriteText(replacement.TemporaryFor(folder.filePath(QStringLiteral("copy.tab"))), "new table");
          replacement.RemoveAtSwitch(folder.filePath(QStringLiteral("copy.png.prj")));
          replacement.Commit();
        } catch (const Exception &e) {
          failed = true;
          EXPECT_FALSE(e.Message().contains(u'~')) << e.Message().toStdString();
        }
        struck = FaultStruck();
      }
      if (!failed) {
        EXPECT_EQ(FolderContents(dir.path()),
                  (QMap<QString, QByteArray>{{QStringLiteral("copy.PGW"), "new world"},
                                             {QStringLiteral("copy.png"), "new picture"},
                                             {QStringLiteral("copy.tab"), "new table"}}));
      } else {
        const bool marked = QFile::exists(raster + QStringLiteral("~swap"));
        QMap<QString, QByteArray> after = FolderContents(dir.path());
        after.remove(QFileInfo(GisSwitchLockFileName(raster)).fileName());
        EXPECT_TRUE(after == old || marked) << QStringList(after.keys()).join(u' ').toStdString();
        if (marked)
          GisRecoverReplacedFiles(raster);
        EXPECT_EQ(FolderContents(dir.path()), old);
      }
      if (!struck)
        break;
    }
    EXPECT_LT(nth, 40);
  }
}
