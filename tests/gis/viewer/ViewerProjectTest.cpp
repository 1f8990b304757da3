#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/core/GisException.h"
#include "gis/viewer/GisHierarchy.h"
#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisPasswordList.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/rtl/StringList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

namespace {

// A persistent layer kind of test files: the file must exist, and holds the extent it covers as
// four numbers ("0 0 10 10").
class TProjectTestLayer : public TTestLayer
{
public:
  TProjectTestLayer() { SetSubTypes(gisLayerSubTypePersistent | gisLayerSubTypeExportable); }

  // Sets the extent before the base class runs. Text that does not split into exactly four parts
  // leaves SourceExtent as it was, and a part that is not a number counts as 0.
  void StampAndReadConfig() override
  {
    QFile file(Path());
    if (!file.open(QIODevice::ReadOnly))
      throw EGIS_Exception(QStringLiteral("cannot open %s"), Path(), 0);
    const QStringList numbers = QString::fromUtf8(file.readAll()).split(QLatin1Char(' '));
    if (numbers.size() == 4)
      SourceExtent = GisMakeExtent(numbers[0].toDouble(), numbers[1].toDouble(), numbers[2].toDouble(),
                                   numbers[3].toDouble());
    TTestLayer::StampAndReadConfig();
  }
};

// Records what the viewer's MustSave answers while the layer writes its configuration.
class TMustSaveProbeLayer : public TProjectTestLayer
{
public:
  // Asks before the base class writes, so the answer is taken in the middle of the save. A layer
  // without a viewer records nothing.
  void WriteConfig() override
  {
    if (Viewer())
      Answers.push_back(Viewer()->MustSave());
    TProjectTestLayer::WriteConfig();
  }
  // One entry for each WriteConfig() call made with a viewer; an empty list means the question was
  // never asked.
  std::vector<bool> Answers;
};

// Creates the parent folders as needed. A failed ASSERT leaves only this helper, and the calling
// test runs on. The file is closed on return, so the viewer can read it at once.
void writeProjectTestFile(const QString &_path, const QByteArray &_text)
{
  QDir().mkpath(QFileInfo(_path).absolutePath());
  QFile file(_path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(_text);
}

// A file that cannot be opened gives the same empty bytes as an empty file, so callers must check
// for content they expect.
QByteArray readProjectTestFile(const QString &_path)
{
  QFile file(_path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test registers the test kind for ".tst", and leaves the real kinds behind.
class GisViewerProject : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // If this fails, the test body is skipped, but TearDown() still runs and restores the
    // registry.
    ASSERT_TRUE(folder.isValid());
    // With the built-in kinds gone, the kinds registered by the tests alone decide which paths can
    // be opened; an extension such as .odd is taken by none.
    UnregisterAllLayerClasses();
    RegisterLayerClass(QStringLiteral("DK-TST"), QStringLiteral("Test files"), GisLayerClass<TProjectTestLayer>(),
                       QStringLiteral(".tst"), gisRegisteredLayerTypeVector, gisRegisteredFormatTypeLocal,
                       gisRegisteredOperationOpen | gisRegisteredOperationSave, true);
  }
  void TearDown() override
  {
    UnregisterAllLayerClasses();
    RegisterBuiltinLayerKinds();
  }
  QString file(const char *_relative) const { return folder.path() + QLatin1Char('/') + QString::fromUtf8(_relative); }

  // GoogleTest builds a new fixture for each test, so every test starts with an empty folder,
  // which is deleted with its contents afterwards.
  QTemporaryDir folder;
};

} // namespace

TEST_F(GisViewerProject, MissingLayerIsReportedAfterTheOthersOpen)
{
  writeProjectTestFile(file("data/roads.tst"), "0 0 10 10");
  writeProjectTestFile(file("data/rivers.tst"), "5 5 20 20");
  // lakes.tst is never written. As the second of three layers it shows that opening goes on past a
  // failure.
  writeProjectTestFile(file("map.dezed"), "[VarovEDE]\n"
                                          "[VarovEDE Layer1]\nName=roads\nPath=data/roads.tst\n"
                                          "[VarovEDE Layer2]\nName=lakes\nPath=data/lakes.tst\n"
                                          "[VarovEDE Layer3]\nName=rivers\nPath=data/rivers.tst\n"
                                          "[VarovEDE Hierarchy]\nIndex1=Transport=roads\n");
  TTestViewer viewer;
  try {
    viewer.Open(file("map.dezed"));
    FAIL() << "the missing layer was not reported";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0083 "))) << e.Message().toStdString();
    // One line per layer that failed, separated by line feeds alone: the message is logged as it is.
    EXPECT_EQ(e.Message().count(QLatin1Char('\n')), 1) << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(QLatin1Char('\r'))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("lakes.tst")));
  }
  // The exception does not undo the opening: both good layers and the project name stay, and the
  // project counts as unmodified.
  ASSERT_EQ(viewer.Items().size(), 2u);
  EXPECT_EQ(viewer.Items()[0]->Path(), file("data/roads.tst"));
  EXPECT_EQ(viewer.ProjectName(), file("map.dezed"));
  EXPECT_FALSE(viewer.IsModified());
  // Without VisibleExtent keys the map shows everything.
  const TGIS_Extent visible = viewer.VisibleExtent();
  // Roads cover 0 to 10 and rivers 5 to 20, so the whole map runs from 0 to 20.
  EXPECT_LE(visible.XMin, 0);
  EXPECT_GE(visible.XMax, 20);
  // The layer in no group goes to "Other".
  ASSERT_EQ(viewer.Hierarchy()->GroupsCount(), 2);
  EXPECT_EQ(viewer.Hierarchy()->GetGroup(1)->Name(), QStringLiteral("Other"));
  EXPECT_EQ(viewer.Hierarchy()->GetGroup(1)->GetLayer(0)->Name(), QStringLiteral("rivers"));

  // Non-strict opening skips missing files silently; a path no kind takes is still reported.
  EXPECT_NO_THROW(viewer.Open(file("map.dezed"), false));
  EXPECT_EQ(viewer.Items().size(), 2u);
  writeProjectTestFile(file("odd.dezed"), "[VarovEDE Layer1]\nName=odd\nPath=data/roads.odd\n");
  // The file exists, so the exception below can only come from the unknown extension and not from
  // a missing file.
  writeProjectTestFile(file("data/roads.odd"), "x");
  EXPECT_THROW(viewer.Open(file("odd.dezed"), false), EGIS_Exception);
}

TEST_F(GisViewerProject, ALayerPathTooLongForTheSystemIsReportedByTheLayersName)
{
  writeProjectTestFile(file("data/roads.tst"), "0 0 10 10");
  writeProjectTestFile(file("data/rivers.tst"), "5 5 20 20");
  // Megabytes of path: refused whole, never taken apart, and the notice names the layer.
  const QByteArray huge = QByteArray("/x").repeated(1000000) + ".tst";
  writeProjectTestFile(file("map.dezed"), "[VarovEDE Layer1]\nName=roads\nPath=data/roads.tst\n"
                                          "[VarovEDE Layer2]\nName=endless\nPath=" + huge + "\n"
                                          "[VarovEDE Layer3]\nName=rivers\nPath=data/rivers.tst\n");
  TTestViewer viewer;
  try {
    viewer.Open(file("map.dezed"));
    FAIL() << "the layer was not reported";
  } catch (const EGIS_Exception &e) {
    // Only the first 300 characters are printed on failure, so a message that did carry the path
    // would not flood the log.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0083 "))) << e.Message().left(300).toStdString();
    EXPECT_EQ(e.Message().count(QLatin1Char('\n')), 1) << e.Message().left(300).toStdString();
    // Built from the constant because the number behind ENAMETOOLONG differs between systems.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("\"endless\" (code %1); %2").arg(ENAMETOOLONG)
                                         .arg(GisPathTooLongReason())))
        << e.Message().left(300).toStdString();
    // The path has about two million characters, so this bound proves that the message does not
    // quote it.
    EXPECT_LT(e.Message().size(), 1000);
  }
  ASSERT_EQ(viewer.Items().size(), 2u);
  EXPECT_EQ(viewer.Items()[1]->Name(), QStringLiteral("rivers"));
  // Opened leniently it is left out as a missing file is, without a word.
  EXPECT_NO_THROW(viewer.Open(file("map.dezed"), false));
  EXPECT_EQ(viewer.Items().size(), 2u);
}

TEST_F(GisViewerProject, SavedProjectReopensAndSavesTheSameBytes)
{
  writeProjectTestFile(file("data/roads.tst"), "0 0 10 10");
  writeProjectTestFile(file("data/rivers.tst"), "5 5 20 20");
  // The text uses bare line feeds and has a section the viewer does not know. Saving writes CR LF
  // and must carry [Foreign] over unchanged.
  writeProjectTestFile(file("map.dezed"),
                       "[VarovEDE]\nBackgroundColor=RED\nvoxTitle=Map\n"
                       "[VarovEDE Layer1]\nName=roads\nPath=data/roads.tst\nCaption=Roads\n"
                       "[VarovEDE Layer2]\nName=rivers\nPath=data/rivers.tst\n"
                       "[Foreign]\nKey=Value\n"
                       "[VarovEDE Hierarchy]\nIndex1=Transport=roads\nIndex2=Water=rivers\n");
  TTestViewer viewer;
  viewer.Open(file("map.dezed"));
  ASSERT_EQ(viewer.Items().size(), 2u);
  EXPECT_EQ(viewer.Items()[0]->Caption(), QStringLiteral("Roads"));
  viewer.SaveProject();
  // The first save may lay the text out anew, so the second save is compared with this one and not
  // with the text written above.
  const QByteArray first = readProjectTestFile(file("map.dezed"));
  EXPECT_TRUE(first.contains("Path=data/rivers.tst"));
  EXPECT_TRUE(first.contains("BackgroundColor="));
  EXPECT_TRUE(first.contains("[Foreign]\r\nKey=Value"));
  EXPECT_TRUE(first.contains("Index2=Water=rivers"));

  // A new viewer, so that whatever the second save writes has come from the file and not from
  // memory.
  TTestViewer again;
  again.Open(file("map.dezed"));
  again.SaveProject();
  EXPECT_EQ(readProjectTestFile(file("map.dezed")).toStdString(), first.toStdString());
}

TEST_F(GisViewerProject, CloseRestoresTheViewerAndEmptyPaths)
{
  writeProjectTestFile(file("data/roads.tst"), "0 0 10 10");
  writeProjectTestFile(file("map.dezed"), "[VarovEDE]\nIncrementalPaint=NO\nCodePage=1250\n"
                                          "[VarovEDE Layer1]\nName=roads\nPath=data/roads.tst\n");
  TTestViewer viewer;
  // Read before opening, so the test does not depend on what the defaults are.
  const bool incremental = viewer.IncrementalPaint();
  const int32_t codePage = viewer.CodePage();
  viewer.Open(file("map.dezed"));
  EXPECT_FALSE(viewer.IncrementalPaint());
  EXPECT_EQ(viewer.CodePage(), 1250);
  // Put into the shared cache while a project is open, to see that closing it also drops the
  // passwords.
  GisPasswordCache().Add(QStringLiteral("db"), QStringLiteral("token"), QStringLiteral("secret"));

  // An empty path changes nothing.
  viewer.Open(QString());
  EXPECT_EQ(viewer.Items().size(), 1u);

  // Unlike Open() with an empty path, which keeps the map, OpenEx() with neither a configuration
  // nor a path closes it and brings back the former settings.
  viewer.OpenEx(nullptr, QString());
  EXPECT_TRUE(viewer.Items().empty());
  EXPECT_TRUE(viewer.ProjectName().isEmpty());
  EXPECT_EQ(viewer.IncrementalPaint(), incremental);
  EXPECT_EQ(viewer.CodePage(), codePage);
  EXPECT_EQ(GisPasswordCache().Get(QStringLiteral("db"), QStringLiteral("token")), QString());
}

TEST_F(GisViewerProject, BadProjectFiles)
{
  writeProjectTestFile(file("data/roads.tst"), "0 0 10 10");
  // The section name [VarovEDE Layer1] appears twice. The whole file is refused, so not even the
  // first, well-formed layer is kept.
  writeProjectTestFile(file("dup.dezed"), "[VarovEDE Layer1]\nName=roads\nPath=data/roads.tst\n"
                                          "[VarovEDE Layer1]\nName=again\nPath=data/roads.tst\n");
  TTestViewer viewer;
  EXPECT_THROW(viewer.Open(file("dup.dezed")), Exception);
  EXPECT_TRUE(viewer.Items().empty());
  try {
    viewer.Open(file("absent.dezed"));
    FAIL() << "a missing project opened";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0031 "))) << e.Message().toStdString();
  }
  EXPECT_TRUE(viewer.ProjectName().isEmpty());
}

TEST_F(GisViewerProject, SaveAsIntoAnUnwritableFolderKeepsTheProject)
{
  writeProjectTestFile(file("data/roads.tst"), "0 0 10 10");
  writeProjectTestFile(file("map.dezed"), "[VarovEDE Layer1]\nName=roads\nPath=data/roads.tst\n");
  TTestViewer viewer;
  viewer.Open(file("map.dezed"));
  // Marked so that a save which cleared the flag too early would show. After a failed save the
  // name and the flag must both stay, or the changes would seem to be saved.
  viewer.MarkModified();
  try {
    viewer.SaveProjectAs(file("no/such/folder/map.dezed"));
    FAIL() << "saving into a missing folder succeeded";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0032 "))) << e.Message().toStdString();
  }
  EXPECT_EQ(viewer.ProjectName(), file("map.dezed"));
  EXPECT_TRUE(viewer.IsModified());
  EXPECT_TRUE(viewer.MustSave());

  // The same call into an existing folder succeeds, and only now do the name and the flag change.
  // The layer path stays relative because the copy lies in the same folder.
  viewer.SaveProjectAs(file("copy.dezed"));
  EXPECT_EQ(viewer.ProjectName(), file("copy.dezed"));
  EXPECT_FALSE(viewer.IsModified());
  EXPECT_TRUE(readProjectTestFile(file("copy.dezed")).contains("Path=data/roads.tst"));
}

TEST_F(GisViewerProject, MustSaveIsFalseWhileSaving)
{
  // Added beside the .tst kind for this test alone; TearDown() removes it with the rest.
  RegisterLayerClass(QStringLiteral("DK-PROBE"), QStringLiteral("Probe files"),
                     GisLayerClass<TMustSaveProbeLayer>(), QStringLiteral(".probe"), gisRegisteredLayerTypeVector,
                     gisRegisteredFormatTypeLocal, gisRegisteredOperationOpen, true);
  writeProjectTestFile(file("data/roads.probe"), "0 0 10 10");
  writeProjectTestFile(file("map.dezed"), "[VarovEDE Layer1]\nName=roads\nPath=data/roads.probe\n");
  TTestViewer viewer;
  viewer.Open(file("map.dezed"));
  ASSERT_EQ(viewer.Items().size(), 1u);
  // The cast holds because .probe files are taken by this kind only. The viewer keeps ownership.
  auto *probe = static_cast<TMustSaveProbeLayer *>(viewer.Items()[0].get());
  viewer.MarkModified();
  // MustSave() has to be true beforehand, or the false answers recorded during the save would
  // prove nothing.
  ASSERT_TRUE(viewer.MustSave());
  viewer.SaveProject();
  // Without this check the loop would pass on an empty list.
  ASSERT_FALSE(probe->Answers.empty());
  for (const bool answer : probe->Answers)
    EXPECT_FALSE(answer);
  EXPECT_FALSE(viewer.MustSave());
  EXPECT_FALSE(viewer.IsModified());
}

TEST_F(GisViewerProject, HierarchyLinesApplyInNumberOrder)
{
  writeProjectTestFile(file("data/a.tst"), "0 0 1 1");
  QByteArray text = "[VarovEDE Layer1]\nName=a\nPath=data/a.tst\n[VarovEDE Hierarchy]\n";
  // Writes the lines from Index10 down to Index1, so file order is wrong, and sorting as text
  // would put Index10 before Index2. Only ordering by number gives G1 to G10. For 1 the line is
  // Index1=G1=a, for 2 it is Index2=G2= with no layers.
  for (int i = 10; i >= 1; --i)
    text += "Index" + QByteArray::number(i) + "=G" + QByteArray::number(i) + (i == 1 ? "=a\n" : "=\n");
  // The section is matched by its Name and not by its number: Group1 describes G2, the second
  // group. G1 has no section, so its caption falls back to its name.
  text += "[VarovEDE Group1]\nName=G2\nCaption=Second\n";
  writeProjectTestFile(file("map.dezed"), text);
  TTestViewer viewer;
  viewer.Open(file("map.dezed"));
  ASSERT_EQ(viewer.Hierarchy()->GroupsCount(), 10);
  for (int32_t i = 0; i < 10; ++i)
    EXPECT_EQ(viewer.Hierarchy()->GetGroup(i)->Name(), QStringLiteral("G") + QString::number(i + 1));
  // A group's caption comes from its section.
  EXPECT_EQ(viewer.Hierarchy()->GetGroup(1)->Caption(), QStringLiteral("Second"));
  EXPECT_EQ(viewer.Hierarchy()->GetGroup(0)->Caption(), QStringLiteral("G1"));
  // The group refers to the very layer object the viewer holds, not to a second one.
  EXPECT_EQ(viewer.Hierarchy()->GetGroup(0)->GetLayer(0), viewer.Items()[0].get());
}

TEST_F(GisViewerProject, DeletingALayerDropsItsSections)
{
  writeProjectTestFile(file("data/a.tst"), "0 0 1 1");
  writeProjectTestFile(file("data/b.tst"), "0 0 2 2");
  writeProjectTestFile(file("map.dezed"), "[VarovEDE Layer1]\nName=a\nPath=data/a.tst\nCaption=First\n"
                                          "[VarovEDE Layer2]\nName=b\nPath=data/b.tst\nCaption=Second\n");
  TTestViewer viewer;
  viewer.Open(file("map.dezed"));
  viewer.Delete(QStringLiteral("a"));
  // Checked in memory, without saving. Project layers are numbered from 1, so once the first is
  // gone, b is found under number 1.
  ASSERT_EQ(viewer.ProjectFile()->PrjLayersCount(), 1);
  EXPECT_EQ(viewer.ProjectFile()->GetPrjLayerName(1), QStringLiteral("b"));
  EXPECT_TRUE(viewer.IsModified());
}

TEST_F(GisViewerProject, SaveAsTextLeavesTheProjectInPlace)
{
  writeProjectTestFile(file("data/a.tst"), "0 0 1 1");
  writeProjectTestFile(file("map.dezed"), "[VarovEDE Layer1]\nName=a\nPath=data/a.tst\n");
  TTestViewer viewer;
  viewer.Open(file("map.dezed"));
  // Changed in memory only, so the new caption can reach the text project while the file on disk
  // must keep its old bytes.
  viewer.Items()[0]->SetCaption(QStringLiteral("Renamed"));
  const QByteArray before = readProjectTestFile(file("map.dezed"));

  TGIS_IniProject text(nullptr, QString());
  // The project is written into the object passed in. The path given does not become the viewer's
  // project name, and no file is created there.
  viewer.SaveProjectAsEx(text, file("other.dezed"));
  // The layer and the section are selected first, since ReadString() takes only a key and a
  // default and reads from the current place.
  text.SetLayer(viewer.Items()[0].get());
  text.SetSection(0);
  EXPECT_EQ(text.ReadString(QStringLiteral("Caption"), QString()), QStringLiteral("Renamed"));
  EXPECT_EQ(viewer.ProjectName(), file("map.dezed"));
  EXPECT_NE(viewer.ProjectFile(), &text);
  EXPECT_EQ(readProjectTestFile(file("map.dezed")), before);
  EXPECT_FALSE(QFile::exists(file("other.dezed")));
}
