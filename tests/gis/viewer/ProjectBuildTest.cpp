/*
 * Checks how an ini project is rebuilt from the layers and groups of a viewer. Each test fills a
 * viewer, optionally loads old project text, calls BuildProject and compares the whole result,
 * either as bytes of the saved file or as lines joined with "|". Between them the tests fix which
 * old sections survive, how layers and sub-layers are numbered, and when a path is written.
 */
#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/viewer/GisHierarchy.h"
#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "platform/rtl/StringList.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A viewer whose layers are plain objects of the given names and paths; they are added without
// opening a source.
class TBuildTestViewer : public TTestViewer
{
public:
  // Returns a plain pointer to a layer that the viewer owns, so it is valid only while the viewer
  // keeps the layer. With _persistent false the layer has an empty subtype set, and BuildProject
  // then gives it neither a section nor a number.
  TGIS_LayerAbstract *addBuildTestLayer(const QString &_name, const QString &_path, bool _persistent = true)
  {
    auto layer = std::make_unique<TTestLayer>(_name, GisMakeExtent(0, 0, 1, 1));
    layer->SetSubTypes(_persistent ? TGIS_LayerSubTypeSet(gisLayerSubTypePersistent) : TGIS_LayerSubTypeSet());
    layer->SetPath(_path);
    return Add(std::move(layer));
  }
};

// Reads the lines from the ini object in memory, so no save is needed. An empty line between
// sections shows up as "||", and a single "|" at the end stands for a last empty line.
QString buildTestText(TGIS_IniProject &_project)
{
  TStringList lines;
  _project.IniObj()->GetStrings(lines);
  return lines.Lines().join(QLatin1Char('|'));
}

// Counterpart of buildTestText: every "|" starts a new line, so a value in the text cannot contain
// that character.
void setBuildTestText(TGIS_IniProject &_project, const QString &_text)
{
  TStringList lines;
  for (const QString &line : _text.split(QLatin1Char('|')))
    lines.Add(line);
  _project.IniObj()->SetStrings(lines);
}

} // namespace

TEST(GisProjectBuild, ExampleProjectByteForByte)
{
  QTemporaryDir folder;
  const QString base = folder.path() + QLatin1Char('/');
  TBuildTestViewer viewer;
  TGIS_LayerAbstract *roads = viewer.addBuildTestLayer(QStringLiteral("roads"), base + QStringLiteral("data/roads.shp"));
  TGIS_LayerAbstract *rivers =
      viewer.addBuildTestLayer(QStringLiteral("rivers"), base + QStringLiteral("data/rivers.shp"));
  // Starts from an empty hierarchy, so that the two groups created next are the only ones and get
  // the numbers 1 and 2.
  viewer.Hierarchy()->ClearGroups();
  viewer.Hierarchy()->CreateGroup(QStringLiteral("Transport"))->AddLayer(roads);
  viewer.Hierarchy()->CreateGroup(QStringLiteral("Water"))->AddLayer(rivers);

  // The project file lies in the same folder that holds "data", which is why the absolute path of
  // roads.shp is expected as "data/roads.shp".
  TGIS_IniProject project(nullptr, base + QStringLiteral("map.dezed"));
  project.BuildProject(&viewer);
  EXPECT_TRUE(project.MustSave());
  project.Save();
  QFile file(base + QStringLiteral("map.dezed"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The bytes fix the UTF-8 byte order mark, the empty line after it, CR LF line ends and one
  // empty line closing each section. A hierarchy entry holds a second "=" inside its value:
  // "Transport=roads" is group, then layer.
  EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF\r\n[VarovEDE]\r\n\r\n"
                                       "[VarovEDE Layer1]\r\nName=roads\r\nPath=data/roads.shp\r\n\r\n"
                                       "[VarovEDE Layer2]\r\nName=rivers\r\nPath=data/rivers.shp\r\n\r\n"
                                       "[VarovEDE Hierarchy]\r\nIndex1=Transport=roads\r\nIndex2=Water=rivers\r\n\r\n"
                                       "[VarovEDE Group1]\r\nName=Transport\r\n\r\n"
                                       "[VarovEDE Group2]\r\nName=Water\r\n\r\n"));
}

// Old sections follow their layer to its new number. "third" is first in the viewer, so Layer3 and
// its "Layer3 1" become Layer1 and "Layer1 1", while "first" moves from 1 to 2. Caption is kept,
// and Name and Path are written again after it. "second" is not in the viewer and disappears.
TEST(GisProjectBuild, LayersAreRenumberedInViewerOrder)
{
  TBuildTestViewer viewer;
  viewer.addBuildTestLayer(QStringLiteral("third"), QStringLiteral("/d/3.shp"));
  // Sits between the two persistent layers to show that a skipped layer leaves no gap: "first"
  // still becomes Layer2.
  viewer.addBuildTestLayer(QStringLiteral("scratch"), QString(), false);
  viewer.addBuildTestLayer(QStringLiteral("first"), QStringLiteral("/d/1.shp"));
  viewer.Hierarchy()->ClearGroups();

  TGIS_IniProject project(nullptr, QString());
  project.SetUseRelativePath(false);
  // The last two sections test the removal of old groups: the match ignores case and also hits a
  // name that merely contains the group prefix, so both are gone from the result. "[Foreign]"
  // stays, but ends up after the layer sections.
  setBuildTestText(project, QStringLiteral("[VarovEDE]|voxTitle=T|"
                                           "[VarovEDE Layer1]|Name=first|Path=/d/1.shp|Caption=One|"
                                           "[VarovEDE Layer1 1]|Color=RED|"
                                           "[VarovEDE Layer2]|Name=second|Path=/d/2.shp|"
                                           "[Foreign]|Key=Value|"
                                           "[VarovEDE Layer3]|Name=third|Path=/d/3.shp|Caption=Three|"
                                           "[VarovEDE Layer3 1]|Color=BLUE|"
                                           "[varovede group7]|Name=stale|"
                                           "[Old VarovEDE Group]|Key=x"));
  project.BuildProject(&viewer);
  EXPECT_EQ(buildTestText(project),
            QStringLiteral("[VarovEDE]|voxTitle=T||"
                           "[VarovEDE Layer1]|Caption=Three|Name=third|Path=/d/3.shp||"
                           "[VarovEDE Layer1 1]|Color=BLUE||"
                           "[VarovEDE Layer2]|Caption=One|Name=first|Path=/d/1.shp||"
                           "[VarovEDE Layer2 1]|Color=RED||"
                           "[Foreign]|Key=Value||"
                           "[VarovEDE Hierarchy]|"));
}

// Sub-layers are numbered from 0 after a dot, so m0 becomes "Layer1.0", and they are placed before
// the existing "Layer1 1" section. The missing "[VarovEDE]" section is added at the top, and the
// old hierarchy entry is cleared.
TEST(GisProjectBuild, NewSubLayersComeRightAfterTheMainSection)
{
  TBuildTestViewer viewer;
  TGIS_LayerAbstract *layer = viewer.addBuildTestLayer(QStringLiteral("parent"), QStringLiteral("/d/p.shp"));
  auto members = std::make_unique<TGIS_LayerAbstractList>();
  for (const char *name : {"m0", "m1"}) {
    members->push_back(std::make_unique<TTestLayer>(QString::fromUtf8(name)));
    // The parent is set on each member while the list is still held here; SetSubLayers then takes
    // the list over and leaves this pointer null.
    members->back()->SetParentLayer(layer);
  }
  layer->SetSubLayers(std::move(members));
  viewer.Hierarchy()->ClearGroups();

  TGIS_IniProject project(nullptr, QString());
  project.SetUseRelativePath(false);
  setBuildTestText(project, QStringLiteral("[VarovEDE Layer1]|Name=parent|Path=/d/p.shp|"
                                           "[VarovEDE Layer1 1]|Color=RED|"
                                           "[VarovEDE Hierarchy]|Index1=X="));
  project.BuildProject(&viewer);
  EXPECT_EQ(buildTestText(project).toStdString(), QStringLiteral("[VarovEDE]||"
                                                   "[VarovEDE Layer1]|Name=parent|Path=/d/p.shp||"
                                                   "[VarovEDE Layer1.0]|Name=m0||"
                                                   "[VarovEDE Layer1.1]|Name=m1||"
                                                   "[VarovEDE Layer1 1]|Color=RED||"
                                                   "[VarovEDE Hierarchy]|").toStdString());
}

// Only the full form writes a "Path=" line for a layer without a path; otherwise the key is
// missing altogether.
TEST(GisProjectBuild, PathIsLeftOutWhenEmptyUnlessWritingFull)
{
  struct TCase
  {
    bool writeFull;
    const char *expected;
  };
  const TCase cases[] = {
      {false, "[VarovEDE]||[VarovEDE Layer1]|Name=memory||[VarovEDE Hierarchy]|"},
      {true, "[VarovEDE]||[VarovEDE Layer1]|Name=memory|Path=||[VarovEDE Hierarchy]|"},
  };
  // Viewer and project are created anew for each case, so no section of the first build can reach
  // the second.
  for (const TCase &c : cases) {
    TBuildTestViewer viewer;
    viewer.addBuildTestLayer(QStringLiteral("memory"), QString());
    viewer.Hierarchy()->ClearGroups();
    TGIS_IniProject project(nullptr, QString());
    project.SetWriteFull(c.writeFull);
    project.BuildProject(&viewer);
    EXPECT_EQ(buildTestText(project), QString::fromUtf8(c.expected)) << c.writeFull;
  }
}
