/*
 * Checks how a project layer's INI text is rebuilt, copied and exported, and how section keys and
 * a viewer's formatting reach the layer. The fixture writes a project of three shapefile members
 * into a temporary folder, opens it as a layer, and most of its tests change the members or flags,
 * call rebuild() and read the result through the layer's own INI object. rebuild() leaves that
 * object marked as still to be saved, so the test that compares the rebuilt file on disk calls
 * Save() first. The parameter and formatting tests need no files and make their own layers.
 */
#include "services/GisIniProjectHelper.h"
#include "services/GisLayerProjectHelper.h"

#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewer.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Exception.h"
#include "tests/support/SmallTmpfs.h"
#include "tests/support/WithoutPermissionOverride.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// The path stops before the extension because SetUp appends .shp, .shx, .dbf and .prj in turn to
// copy the parts of one shapefile under a new name.
const QString projectHelperSourceShp = QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/disputed_borders");

// A persistent in-memory layer: it belongs in the project text though it has no path.
class ProjectHelperPathlessLayer : public TGIS_LayerVector
{
public:
  // The flag is or-ed in, so subtype flags already set by the base constructor stay.
  ProjectHelperPathlessLayer() { FSubType |= gisLayerSubTypePersistent; }
};

// The names come back in the order ReadSections gives them, and the renumbering test compares the
// whole list, so a changed order fails as well as a missing or extra section.
QStringList projectHelperSections(const TGIS_IniProject &ini)
{
  TStringList names;
  ini.IniObj()->ReadSections(names);
  return names.Lines();
}

// A project file of three shapefile members; the third has a further style section, a sub-layer
// section, and the text a group and the hierarchy.
class ProjectLayerHelper : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Layer kinds are registered for the whole process, so the registry is emptied before the
    // built-in kinds go in; otherwise kinds left by an earlier test could take part in opening the
    // members.
    UnregisterAllLayerClasses();
    RegisterBuiltinLayerKinds();
    // Shapefile "e" is copied but not named in the project text; a later test adds it as a member
    // that has no section yet. The space and semicolon in "c d;1" put characters into a Path value
    // that INI readers may treat specially.
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c d;1"), QStringLiteral("e")})
      for (const char *ext : {".shp", ".shx", ".dbf", ".prj"})
        ASSERT_TRUE(QFile::copy(projectHelperSourceShp + ext, folder.filePath(name + ext)));
    projectPath = folder.filePath(QStringLiteral("p.dezed"));
    QFile file(projectPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Member names carry the layer's own name as a prefix, P.a in layer P, and tests delete by
    // that full name. Paths are relative to the project's folder, which is what the rebuilt text
    // is expected to hold again.
    file.write("[VarovEDE]\r\nvoxBasePath=.\r\n\r\n"
               "[VarovEDE Layer1]\r\nName=P.a\r\nPath=a.shp\r\n\r\n"
               "[VarovEDE Layer2]\r\nName=P.b\r\nPath=b.shp\r\n\r\n"
               "[VarovEDE Layer3]\r\nName=P.c\r\nPath=c d;1.shp\r\nCaption=Third\r\n\r\n"
               "[VarovEDE Layer3 1]\r\nMinScale=0.5\r\n\r\n"
               "[VarovEDE Layer3.0]\r\nName=inner\r\n\r\n"
               "[VarovEDE Group1]\r\nName=g\r\n\r\n"
               "[VarovEDE Hierarchy]\r\nIndex1=g\r\n\r\n");
    // Closing flushes the text to disk before the layer reads the same path.
    file.close();
    layer.SetName(QStringLiteral("P"));
    layer.SetPath(projectPath);
    layer.Open();
    // A fatal failure here keeps the test body from running, so each test can rely on exactly
    // three members and on a fourth one getting the number 4.
    ASSERT_EQ(layer.Items().size(), 3u);
  }
  void TearDown() override { UnregisterAllLayerClasses(); }

  // The project text rebuilt with relative paths, as a fresh project INI.
  void rebuild(bool writeFull = false)
  {
    // The INI object passed in is the one the layer holds, so the rebuild replaces the text that
    // text() reads. The write-full flag is set on each call because it would otherwise carry over
    // from the previous rebuild.
    TGIS_IniProject &own = *layer.ProjectFile();
    own.SetWriteFull(writeFull);
    TGIS_IniProjectHelper::voxBuildProject(own, &layer, true);
    EXPECT_TRUE(own.MustSave());
  }
  TGIS_IniFile &text() { return *layer.ProjectFile()->IniObj(); }

  // The folder is declared before the layer, so it is destroyed after it: the layer lets go of its
  // files before the folder is removed.
  QTemporaryDir folder;
  QString projectPath;
  TGIS_LayerProject layer;
};

} // namespace

TEST_F(ProjectLayerHelper, RemovingTheSecondMemberRenumbersTheThirdsSectionsWithTheirSuffixes)
{
  // With P.b gone, P.c moves from place 3 to place 2, and both of its extra sections must follow:
  // "Layer3 1" becomes "Layer2 1" and "Layer3.0" becomes "Layer2.0". The exact list below also
  // shows that no section with the old number is left behind.
  layer.Delete(QStringLiteral("P.b"));
  rebuild();
  EXPECT_EQ(projectHelperSections(*layer.ProjectFile()),
            (QStringList{"VarovEDE", "VarovEDE Layer1", "VarovEDE Layer2", "VarovEDE Layer2 1", "VarovEDE Layer2.0"}));
  EXPECT_EQ(text().ReadString(QStringLiteral("VarovEDE Layer2"), QStringLiteral("Name"), QString()),
            QStringLiteral("P.c"));
  EXPECT_EQ(text().ReadString(QStringLiteral("VarovEDE Layer2"), QStringLiteral("Caption"), QString()),
            QStringLiteral("Third"));
  EXPECT_EQ(text().ReadString(QStringLiteral("VarovEDE Layer2 1"), QStringLiteral("MinScale"), QString()),
            QStringLiteral("0.5"));
  EXPECT_EQ(text().ReadString(QStringLiteral("VarovEDE Layer2.0"), QStringLiteral("Name"), QString()),
            QStringLiteral("inner"));
  EXPECT_EQ(text().ReadString(QStringLiteral("VarovEDE"), QStringLiteral("voxBasePath"), QString()),
            QStringLiteral("."));

  // What crudini reads from the rebuilt text, recorded in the fixture.
  layer.ProjectFile()->Save();
  // The recorded answer is for exactly this file.
  QFile saved(projectPath), recordedFile(QStringLiteral(CARTEVA_TEST_FIXTURES "/services/rebuilt.dezed"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  ASSERT_TRUE(recordedFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), recordedFile.readAll());
  QFile fixture(QStringLiteral(CARTEVA_TEST_FIXTURES "/services/rebuilt_crudini.txt"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  QString recorded;
  // Lines starting with # are skipped and each other line overwrites the last, so the final one is
  // taken as the recorded answer.
  for (const QString &line : QString::fromUtf8(fixture.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    if (!line.startsWith(QLatin1Char('#')))
      recorded = line;
  // A new INI object is opened from the path, so this reads the saved file and not the text the
  // layer holds in memory.
  EXPECT_EQ(TGIS_IniFile(projectPath).ReadString(QStringLiteral("VarovEDE Layer2"), QStringLiteral("Path"), QString()),
            recorded);
}

TEST_F(ProjectLayerHelper, AMemberWithoutASectionGetsNameAndPathOnly)
{
  auto added = std::make_unique<TGIS_LayerSHP>();
  // The path given is absolute, yet Path=e.shp is expected, since rebuild() asks for relative
  // paths. The comparison covers the whole section, so any further key would fail it.
  added->SetPath(folder.filePath(QStringLiteral("e.shp")));
  added->SetName(QStringLiteral("P.e"));
  layer.Add(std::move(added));
  rebuild();
  TStringList values;
  text().ReadSectionValues(QStringLiteral("VarovEDE Layer4"), values);
  EXPECT_EQ(values.Lines(), (QStringList{"Name=P.e", "Path=e.shp"}));
}

TEST_F(ProjectLayerHelper, APathlessMemberGetsAPathKeyOnlyWhenWritingFull)
{
  auto pathless = std::make_unique<ProjectHelperPathlessLayer>();
  pathless->SetName(QStringLiteral("P.memory"));
  layer.Add(std::move(pathless));
  // The plain pass runs first, so the second starts from a section without a Path key, and a key
  // found then was added by writing full. FindValue tells a missing key from an empty one, which
  // ReadString with an empty default could not.
  for (const bool writeFull : {false, true}) {
    SCOPED_TRACE(writeFull);
    rebuild(writeFull);
    EXPECT_EQ(text().FindValue(QStringLiteral("VarovEDE Layer4"), QStringLiteral("Path")).has_value(), writeFull);
    EXPECT_EQ(text().ReadString(QStringLiteral("VarovEDE Layer4"), QStringLiteral("Name"), QString()),
              QStringLiteral("P.memory"));
  }
}

TEST_F(ProjectLayerHelper, GroupAndHierarchySectionsDisappear)
{
  // No member changes here, so the rebuild alone drops the two sections. Layer3.0 is checked as
  // well to show that a member's sub-layer section is kept.
  rebuild();
  const QStringList sections = projectHelperSections(*layer.ProjectFile());
  EXPECT_FALSE(sections.contains(QStringLiteral("VarovEDE Group1")));
  EXPECT_FALSE(sections.contains(QStringLiteral("VarovEDE Hierarchy")));
  EXPECT_TRUE(sections.contains(QStringLiteral("VarovEDE Layer3.0")));
}

TEST_F(ProjectLayerHelper, TheProjectAsTextLeavesTheOwnMustSaveFlagAndIsEmptyWhenInactive)
{
  // The flag is cleared first so that the check after the conversion means something: rebuild()
  // expects a build to set it, while making the text must not.
  layer.ProjectFile()->ClearSave();
  const QString text = TGIS_LayerProjectHelper::voxProjectAsString(layer, true);
  EXPECT_TRUE(text.contains(QStringLiteral("[VarovEDE Layer3]\r\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Path=c d;1.shp\r\n")));
  EXPECT_FALSE(layer.ProjectFile()->MustSave());
  EXPECT_TRUE(TGIS_LayerProjectHelper::voxHasProjectFile(layer));

  layer.SetActive(false);
  EXPECT_TRUE(TGIS_LayerProjectHelper::voxProjectAsString(layer, true).isEmpty());
}

TEST_F(ProjectLayerHelper, CopyingTheFileRefusesItsOwnNameAndABareFolder)
{
  EXPECT_FALSE(TGIS_LayerProjectHelper::voxCopyAllFiles(layer, projectPath));
  // A path ending in a slash has no file name to copy to.
  EXPECT_FALSE(TGIS_LayerProjectHelper::voxCopyAllFiles(layer, folder.path() + QStringLiteral("/")));

  // Neither sub nor sub/dir exists yet, so the copy has to create both folders.
  const QString copy = folder.filePath(QStringLiteral("sub/dir/copy.dezed"));
  EXPECT_TRUE(TGIS_LayerProjectHelper::voxCopyAllFiles(layer, copy));
  QFile original(projectPath), copied(copy);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  const QByteArray originalBytes = original.readAll();
  EXPECT_EQ(copied.readAll(), originalBytes);
  // An open QFile can't be opened again, and the same object is opened once more after the second
  // copy. The original's bytes were kept because readAll leaves that file at its end.
  copied.close();

  // Over an existing project the copy takes its place whole, and nothing else stays beside it.
  {
    // The inner scope closes the older project, and so flushes it, before the copy replaces it.
    QFile older(copy);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly | QIODevice::Truncate));
    older.write("[VarovEDE]\r\nName=older\r\n");
  }
  QString reason;
  EXPECT_TRUE(TGIS_LayerProjectHelper::voxCopyAllFiles(layer, copy, &reason)) << reason.toStdString();
  EXPECT_TRUE(reason.isEmpty());
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), originalBytes);
  // Hidden entries are listed too, so a leftover temporary file with a leading dot would be
  // noticed.
  EXPECT_EQ(QDir(folder.filePath(QStringLiteral("sub/dir"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("copy.dezed")});
}

TEST(ProjectLayerParameters, CodePagesDefaultTo1250AndStyleSectionsTakeTheirRanges)
{
  // A missing, zero or unreadable code page gives 1250, and only 1252 is taken over. The outgoing
  // code page has no key in these texts and stays 1250 in each case.
  const struct
  {
    const char *name;
    QString keys;
    int32_t codePage;
  } cases[] = {
      {"absent", QString(), 1250},
      {"zero", QStringLiteral("CodePage=0\r\n"), 1250},
      {"unreadable", QStringLiteral("CodePage=abc\r\n"), 1250},
      {"given", QStringLiteral("CodePage=1252\r\n"), 1252},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TGIS_LayerProject layer;
    TStringList lines;
    lines.SetText(QStringLiteral("[VarovEDE Layer]\r\n") + c.keys);
    TMemIniFile ini;
    ini.SetStrings(lines);
    TGIS_LayerProjectHelper::SetDEZEDLayerINIParameters(layer, &ini);
    EXPECT_EQ(layer.OwnCodePage(), c.codePage);
    EXPECT_EQ(layer.OwnOutCodePage(), 1250);
    EXPECT_DOUBLE_EQ(layer.ParamsList()->GetItem(0)->MaxScale(), 1.7e308);
  }

  TGIS_LayerProject layer;
  TStringList lines;
  // Layer3D is read from the general section, the rest from the layer's own. Active=bad leaves the
  // layer active and MaxScale=x leaves 1.7e308. The plain layer section fills parameter item 0,
  // and "Layer 1" and "Layer 2" become items 1 and 2, hence the count of 3.
  lines.SetText(QStringLiteral("[VarovEDE]\r\nLayer3D=Dem\r\n[VarovEDE Layer]\r\nActive=bad\r\nTransparency=40\r\n"
                               "MaxScale=x\r\nScaleZ=2\r\n[VarovEDE Layer 1]\r\nVisible=NO\r\nMinScale=0.5\r\n"
                               "[VarovEDE Layer 2]\r\nFalseZ=3\r\n"));
  TMemIniFile ini;
  ini.SetStrings(lines);
  TGIS_LayerProjectHelper::SetDEZEDLayerINIParameters(layer, &ini);
  EXPECT_TRUE(layer.Active());
  EXPECT_EQ(layer.Transparency(), 40);
  EXPECT_EQ(layer.View3D.Mode, gis3DLayerTypeDem);
  ASSERT_EQ(layer.ParamsList()->Count(), 3);
  EXPECT_DOUBLE_EQ(layer.ParamsList()->GetItem(0)->MaxScale(), 1.7e308);
  EXPECT_DOUBLE_EQ(layer.ParamsList()->GetItem(0)->ScaleZ(), 2);
  EXPECT_FALSE(layer.ParamsList()->GetItem(1)->Visible());
  EXPECT_DOUBLE_EQ(layer.ParamsList()->GetItem(1)->MinScale(), 0.5);
  EXPECT_DOUBLE_EQ(layer.ParamsList()->GetItem(2)->FalseZ(), 3);
}

TEST(ProjectLayerFormatting, AViewersFormattingReachesTheProjectLayer)
{
  TGIS_LayerProject layer;
  // The caption makes a change visible: a null source must leave it alone, while copying from a
  // viewer without a caption clears it.
  layer.SetCaption(QStringLiteral("before"));
  TGIS_LayerProjectHelper::voxCopyLayerFormattingFrom(layer, nullptr);
  EXPECT_EQ(layer.Caption(), QStringLiteral("before"));

  TGIS_Viewer viewer;
  viewer.SetCodePage(1250);
  viewer.SetCSByEPSG(4326);
  TGIS_LayerProjectHelper::voxCopyLayerFormattingFrom(layer, &viewer);
  EXPECT_EQ(layer.CodePage(), 1250);
  EXPECT_EQ(layer.CS()->EPSG(), 4326);
  // Read as a configuration: keys the viewer leaves out take the defaults.
  EXPECT_TRUE(layer.Caption().isEmpty());
}

// A copy over an existing project that the file system refuses (a full disk, a folder that takes
// no new file, a read-only project) leaves the old project byte for byte, and the reason, naming
// the project, reaches the caller and the message of the export.
TEST_F(ProjectLayerHelper, AFailedCopyOverAProjectLeavesItWholeAndSaysWhy)
{
  // Larger than the small disk below holds.
  {
    // The 128 KiB go straight into the file after the layer has opened it, so the full-disk case
    // relies on the copy being taken from the file and not from the layer's text. The disk holds
    // 64 KiB.
    QFile source(projectPath);
    ASSERT_TRUE(source.open(QIODevice::Append));
    source.write("[Notes]\r\n" + QByteArray(128 * 1024, ';') + "\r\n");
  }
  const QByteArray old = "[VarovEDE]\r\nName=old\r\n";
  // In Qt's permission bits 0x7700 is read, write and execute for owner and user, and 0x6600 is
  // read and write. Each case withdraws one thing only, so the expected error can have just one
  // cause.
  const struct
  {
    const char *Name;
    bool OnSmallDisk;
    QFileDevice::Permissions FolderRights;
    QFileDevice::Permissions ProjectRights;
    int Error;
  } cases[] = {
      {"full disk", true, QFileDevice::Permissions(0x7700), QFileDevice::Permissions(0x6600), ENOSPC},
      {"folder refusing new files", false, QFileDevice::ReadOwner | QFileDevice::ExeOwner,
       QFileDevice::Permissions(0x6600), EACCES},
      {"read-only project", false, QFileDevice::Permissions(0x7700), QFileDevice::ReadOwner | QFileDevice::ReadUser,
       EACCES},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TSmallTmpfs disk(64 * 1024);
    ASSERT_TRUE(disk.Error().isEmpty()) << disk.Error().toStdString();
    QTemporaryDir plain;
    // This local name hides the fixture's folder inside the loop; the source project still lies in
    // the fixture's one.
    const QString folder = c.OnSmallDisk ? disk.Path() : plain.path();
    const QString target = folder + QStringLiteral("/q.dezed");
    {
      QFile file(target);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(old);
    }
    // Rights are withdrawn only after the old project has been written, since the restricted
    // folder would no longer take it.
    QFile::setPermissions(target, c.ProjectRights);
    QFile::setPermissions(folder, c.FolderRights);
    QString reason;
    {
      // A process that may override permissions, such as root, would write in spite of the bits
      // and the two EACCES cases would not fail. The scope ends before the folder's rights are put
      // back.
      const TWithoutPermissionOverride asAnyUser;
      ASSERT_TRUE(asAnyUser.Dropped());
      EXPECT_FALSE(TGIS_LayerProjectHelper::voxCopyAllFiles(layer, target, &reason));

      TGIS_LayerProject copy;
      copy.SetPath(target);
      try {
        TGIS_LayerProjectHelper::voxExportLayer(layer, &copy);
        // Reached only when the export returns without throwing, which would hide the failed copy
        // from the caller.
        ADD_FAILURE() << "exported";
      } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Can't export layer! ("))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("q.dezed"))) << e.Message().toStdString();
      }
    }
    // The temporary folder can't delete its contents without write permission, so the rights come
    // back before it is destroyed.
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7700));
    EXPECT_TRUE(reason.contains(QStringLiteral("q.dezed"))) << reason.toStdString();
    // The expected words come from strerror, so they match the system's own text for ENOSPC or
    // EACCES.
    EXPECT_TRUE(reason.contains(QString::fromLocal8Bit(std::strerror(c.Error)))) << reason.toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("q.dezed")});
  }
}
