// The project layer: members loaded from a project file through the registry, their names,
// configuration and extents, the nesting guard, drawing inside the viewer's pass and location.

#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/core/GisException.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisLayerGroup.h"
#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisPaintException.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A persistent kind of test files holding the extent they cover ("0 0 10 10"); a file holding
// "broken" fails to open, naming its path.
class TProjectLayerTestFileLayer : public TTestLayer
{
public:
  TProjectLayerTestFileLayer() { SetSubTypes(gisLayerSubTypePersistent | gisLayerSubTypeExportable); }

  void StampAndReadConfig() override
  {
    QFile file(Path());
    if (!file.open(QIODevice::ReadOnly))
      throw EGIS_Exception(QStringLiteral("cannot open %s"), Path(), 0);
    const QString text = QString::fromUtf8(file.readAll());
    if (text == u"broken")
      throw EGIS_Exception(QStringLiteral("broken file %s"), Path(), 0);
    const QStringList numbers = text.split(QLatin1Char(' '));
    if (numbers.size() == 4)
      SourceExtent = GisMakeExtent(numbers[0].toDouble(), numbers[1].toDouble(), numbers[2].toDouble(),
                                   numbers[3].toDouble());
    TTestLayer::StampAndReadConfig();
  }
};

void writeLayerProjectTestFile(const QString &_path, const QByteArray &_text)
{
  QDir().mkpath(QFileInfo(_path).absolutePath());
  QFile file(_path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(_text);
}

QStringList memberNamesOfProjectLayer(const TGIS_LayerProject &_project)
{
  QStringList names;
  for (const auto &member : _project.Items())
    names << member->Name();
  return names;
}

class GisLayerProjectTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    UnregisterAllLayerClasses();
    RegisterBuiltinLayerKinds();
    RegisterLayerClass(QStringLiteral("DK-TPL"), QStringLiteral("Test files"),
                       GisLayerClass<TProjectLayerTestFileLayer>(), QStringLiteral(".tpl"),
                       gisRegisteredLayerTypeVector, gisRegisteredFormatTypeLocal,
                       gisRegisteredOperationOpen | gisRegisteredOperationSave, true);
  }
  void TearDown() override
  {
    UnregisterAllLayerClasses();
    RegisterBuiltinLayerKinds();
  }
  QString file(const char *_relative) const { return folder.path() + QLatin1Char('/') + QString::fromUtf8(_relative); }

  // A project layer named P on the path, opened on its own (with a viewer to report to).
  std::unique_ptr<TGIS_LayerProject> openProject(const QString &_path, TGIS_Viewer *_viewer = nullptr)
  {
    auto project = std::make_unique<TGIS_LayerProject>();
    project->SetName(QStringLiteral("P"));
    project->SetPath(_path);
    project->SetViewer(_viewer);
    project->Open();
    return project;
  }

  QTemporaryDir folder;
};

} // namespace

TEST_F(GisLayerProjectTest, MembersAreQualifiedAndMissingFilesSkipped)
{
  writeLayerProjectTestFile(file("a/roads.tpl"), "0 0 10 10");
  writeLayerProjectTestFile(file("b/roads.tpl"), "5 -5 20 8");
  writeLayerProjectTestFile(file("p.dezed"), "[VarovEDE]\n"
                                             "[VarovEDE Layer1]\nName=roads\nPath=a/roads.tpl\n"
                                             "[VarovEDE Layer2]\nName=gone\nPath=a/gone.tpl\n"
                                             "[VarovEDE Layer3]\nName=odd\nPath=a/roads.unknownkind\n"
                                             "[VarovEDE Layer4]\nName=roads\nPath=b/roads.tpl\n"
                                             "[VarovEDE Hierarchy]\nIndex1=Transport=roads\n");
  writeLayerProjectTestFile(file("a/roads.unknownkind"), "x");
  TTestViewer viewer;
  std::unique_ptr<TGIS_LayerProject> project;
  ASSERT_NO_THROW(project = openProject(file("p.dezed"), &viewer));
  EXPECT_EQ(memberNamesOfProjectLayer(*project), (QStringList{"P.roads", "P.roads [1]"}));
  EXPECT_EQ(project->Get(QStringLiteral("p.ROADS")), project->Items()[0].get());
  EXPECT_EQ(project->Get(project->Items()[1].get()), project->Items()[1].get());
  EXPECT_EQ(project->Items()[0]->ParentLayer(), project.get());
  EXPECT_EQ(project->FileInfo(), QStringLiteral("Generic Project Layer"));
  EXPECT_EQ(project->Hierarchy(), QStringList{"Index1=Transport=roads"});
  EXPECT_FALSE(project->IsModified);
  // The extent is the union of the members'.
  EXPECT_TRUE(GisIsSameExtent(project->Extent(), GisMakeExtent(0, -5, 20, 10)));
  project->RecalcProjectedExtent();
  EXPECT_TRUE(GisIsSameExtent(project->ProjectedExtent(), GisMakeExtent(0, -5, 20, 10)));
}

TEST_F(GisLayerProjectTest, AFailingMembersPasswordStaysOutOfTheReport)
{
  // A member reached through an address with a user's password fails to open; the report, which
  // is shown and logged, names the member without the password.
  writeLayerProjectTestFile(file("p.dezed"), "[VarovEDE Layer1]\nName=remote\n"
                                             "Path=https://reader:s3cr3t@maps.example/remote.tpl\n");
  TGIS_LayerProject project;
  project.SetName(QStringLiteral("P"));
  project.SetPath(file("p.dezed"));
  try {
    project.Open();
    FAIL() << "the failing member was not reported";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0083 "))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("maps.example/remote.tpl"))) << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(QStringLiteral("s3cr3t"))) << e.Message().toStdString();
  }
}

TEST_F(GisLayerProjectTest, AFailingMemberIsReportedOnceAfterTheOthersLoaded)
{
  writeLayerProjectTestFile(file("roads.tpl"), "0 0 10 10");
  writeLayerProjectTestFile(file("bad.tpl"), "broken");
  writeLayerProjectTestFile(file("rivers.tpl"), "0 0 5 5");
  writeLayerProjectTestFile(file("p.dezed"), "[VarovEDE Layer1]\nName=roads\nPath=roads.tpl\n"
                                             "[VarovEDE Layer2]\nName=bad\nPath=bad.tpl\n"
                                             "[VarovEDE Layer3]\nName=rivers\nPath=rivers.tpl\n");
  TGIS_LayerProject project;
  project.SetName(QStringLiteral("P"));
  project.SetPath(file("p.dezed"));
  try {
    project.Open();
    FAIL() << "the failing member was not reported";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0083 "))) << e.Message().toStdString();
    EXPECT_EQ(e.Message().count(QStringLiteral("\r\n")), 1) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("bad.tpl")));
  }
  EXPECT_EQ(memberNamesOfProjectLayer(project), (QStringList{"P.roads", "P.rivers"}));
  EXPECT_FALSE(project.IsModified);
}

TEST_F(GisLayerProjectTest, APathThatIsNoProjectOpensWithoutMembers)
{
  writeLayerProjectTestFile(file("roads.tpl"), "0 0 10 10");
  for (const char *path : {"roads.tpl", "absent.txt"}) {
    const auto project = openProject(file(path));
    EXPECT_TRUE(project->Items().empty()) << path;
    EXPECT_EQ(project->ProjectFile(), nullptr) << path;
  }
  TGIS_LayerProject empty;
  EXPECT_NO_THROW(empty.Open());
  EXPECT_TRUE(empty.Items().empty());
}

TEST_F(GisLayerProjectTest, TheProjectsSettingsWinOverTheMembersOwnFile)
{
  writeLayerProjectTestFile(file("roads.tpl"), "0 0 10 10");
  writeLayerProjectTestFile(file("roads.tpl.ini"), "[VarovEDE Layer]\nCaption=Own\nTransparency=40\nComments=kept\n");
  writeLayerProjectTestFile(file("p.dezed"), "[VarovEDE]\nCodePage=1250\n"
                                             "[VarovEDE Layer1]\nName=roads\nPath=roads.tpl\nCaption=Project\n"
                                             "Transparency=70\n");
  const auto project = openProject(file("p.dezed"));
  ASSERT_EQ(project->Items().size(), 1u);
  TGIS_LayerAbstract &member = *project->Items()[0];
  EXPECT_EQ(member.Caption(), QStringLiteral("Project"));
  EXPECT_EQ(member.Transparency(), 70);
  EXPECT_EQ(member.Comments(), QStringLiteral("kept"));
  EXPECT_EQ(project->CodePage(), 1250);
}

TEST_F(GisLayerProjectTest, ALayerAddedLaterFindsItsSectionByItsOwnName)
{
  writeLayerProjectTestFile(file("roads.tpl"), "0 0 10 10");
  writeLayerProjectTestFile(file("p.dezed"), "[VarovEDE Layer1]\nName=roads\nPath=roads.tpl\n"
                                             "[VarovEDE Layer2]\nName=rivers\nPath=rivers.tpl\nCaption=Styled\n"
                                             "Transparency=70\n");
  const auto project = openProject(file("p.dezed"));
  ASSERT_EQ(project->Items().size(), 1u);  // rivers.tpl was missing at opening

  writeLayerProjectTestFile(file("rivers.tpl"), "0 0 5 5");
  auto rivers = std::make_unique<TProjectLayerTestFileLayer>();
  rivers->SetName(QStringLiteral("rivers"));
  rivers->SetPath(file("rivers.tpl"));
  TGIS_LayerAbstract *added = project->Add(std::move(rivers));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Name(), QStringLiteral("P.rivers"));
  EXPECT_EQ(added->Caption(), QStringLiteral("Styled"));
  EXPECT_EQ(added->Transparency(), 70);
}

TEST_F(GisLayerProjectTest, DeletingNeedsTheExactName)
{
  writeLayerProjectTestFile(file("roads.tpl"), "0 0 10 10");
  writeLayerProjectTestFile(file("p.dezed"), "[VarovEDE Layer1]\nName=roads\nPath=roads.tpl\n");
  TTestViewer viewer;
  const auto project = openProject(file("p.dezed"), &viewer);
  std::vector<TGIS_LayerAbstract *> deleted;
  viewer.OnLayerDelete = [&](TGIS_Object *, TGIS_LayerAbstract *_layer) { deleted.push_back(_layer); };
  for (const char *name : {"p.roads", "P.ROADS", "absent"}) {
    try {
      project->Delete(QString::fromUtf8(name));
      FAIL() << name;
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0081 "))) << e.Message().toStdString();
    }
  }
  EXPECT_EQ(project->Items().size(), 1u);
  project->Delete(QStringLiteral("P.roads"));
  EXPECT_TRUE(project->Items().empty());
  EXPECT_EQ(deleted.size(), 1u);
  EXPECT_TRUE(project->IsModified);
}

TEST_F(GisLayerProjectTest, AProjectNeverContainsItselfUnderAnySpelling)
{
  writeLayerProjectTestFile(file("roads.tpl"), "0 0 10 10");
  QDir().mkpath(file("x"));
  writeLayerProjectTestFile(file("x/a.dezed"),
                            "[VarovEDE Layer1]\nName=roads\nPath=../roads.tpl\n"
                            "[VarovEDE Layer2]\nName=self\nPath=./a.dezed\n"
                            "[VarovEDE Layer3]\nName=again\nPath=../x/a.dezed\n"
                            "[VarovEDE Layer4]\nName=link\nPath=../link.dezed\n");
  ASSERT_TRUE(QFile::link(file("x/a.dezed"), file("link.dezed")));
  TGIS_LayerProject project;
  project.SetName(QStringLiteral("P"));
  project.SetPath(file("x/a.dezed"));
  try {
    project.Open();
    FAIL() << "the project took itself in";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0083 "))) << e.Message().toStdString();
    EXPECT_EQ(e.Message().count(QStringLiteral("\r\n")), 3) << e.Message().toStdString();
    EXPECT_EQ(e.Message().count(QStringLiteral("0080 ")), 3) << e.Message().toStdString();
  }
  EXPECT_EQ(memberNamesOfProjectLayer(project), QStringList{"P.roads"});

  EXPECT_TRUE(project.IsNestingAllowed(file("roads.tpl")));
  EXPECT_FALSE(project.IsNestingAllowed(file("x/../x/a.dezed")));
}

TEST_F(GisLayerProjectTest, AChainOfProjectsEndsAtTheDepthCap)
{
  // Each project holds the next one; the chain is longer than the cap.
  const int chain = GIS_PROJECT_LAYER_MAX_DEPTH + 4;
  writeLayerProjectTestFile(file("roads.tpl"), "0 0 10 10");
  for (int i = 0; i < chain; ++i) {
    const QByteArray next = QByteArray("d") + QByteArray::number(i + 1) + ".dezed";
    writeLayerProjectTestFile(file(("d" + std::to_string(i) + ".dezed").c_str()),
                              "[VarovEDE Layer1]\nName=roads\nPath=roads.tpl\n"
                              "[VarovEDE Layer2]\nName=next\nPath=" + next + "\n");
  }
  TGIS_LayerProject project;
  project.SetName(QStringLiteral("P"));
  project.SetPath(file("d0.dezed"));
  try {
    project.Open();
    FAIL() << "the chain was not cut";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0083 ")));
    EXPECT_TRUE(e.Message().contains(QStringLiteral("d16.dezed"))) << e.Message().toStdString();
  }
  // A member that fails while added is dropped, so each level of the chain goes with the cut.
  EXPECT_EQ(memberNamesOfProjectLayer(project), QStringList{"P.roads"});
}

TEST_F(GisLayerProjectTest, BrokenProjectFilesRaiseClearErrors)
{
  writeLayerProjectTestFile(file("roads.tpl"), "0 0 10 10");
  writeLayerProjectTestFile(file("dup.dezed"), "[VarovEDE Layer1]\nName=roads\nPath=roads.tpl\n"
                                               "[VarovEDE Layer1]\nName=again\nPath=roads.tpl\n");
  for (const char *path : {"dup.dezed", "absent.dezed"}) {
    TGIS_LayerProject project;
    project.SetName(QStringLiteral("P"));
    project.SetPath(file(path));
    EXPECT_THROW(project.Open(), Exception) << path;
    EXPECT_TRUE(project.Items().empty()) << path;
    EXPECT_FALSE(project.IsModified) << path;
  }
}

// A project layer built in memory reads no file, whatever its path names: it opens in a viewer,
// takes its members one by one and keeps them when opened again; its project text is its own.
TEST_F(GisLayerProjectTest, ALayerBuiltInMemoryReadsNoFile)
{
  writeLayerProjectTestFile(file("roads.tpl"), "0 0 10 10");
  writeLayerProjectTestFile(file("existing.dezed"), "[VarovEDE Layer1]\nName=other\nPath=roads.tpl\n");
  for (const char *path : {"never-written.dezed", "existing.dezed"}) {
    SCOPED_TRACE(path);
    TTestViewer viewer;
    auto built = std::make_unique<TGIS_LayerProject>();
    built->SetName(QStringLiteral("P"));
    built->SetPath(file(path));
    built->MakeInMemory();
    EXPECT_TRUE(built->InMemory());
    ASSERT_NE(built->ProjectFile(), nullptr);
    EXPECT_EQ(built->ProjectFile()->PrjLayersCount(), 0);
    TGIS_LayerProject *added = nullptr;
    ASSERT_NO_THROW(added = static_cast<TGIS_LayerProject *>(viewer.Add(std::move(built))));
    EXPECT_TRUE(added->Items().empty());

    auto member = CreateLayerForPath(QStringLiteral("roads"), file("roads.tpl"));
    ASSERT_NE(member, nullptr);
    added->Add(std::move(member));
    added->Open();
    EXPECT_EQ(memberNamesOfProjectLayer(*added), QStringList{"P.roads"});
    EXPECT_TRUE(GisIsSameExtent(added->Extent(), GisMakeExtent(0, 0, 10, 10)));
    EXPECT_FALSE(QFile::exists(file("never-written.dezed")));
  }
}
