/*
 * Covers a map's "Project" node, which is stored as JSON but goes in and out as INI text.
 * SetMapProject compares the layer list of the new text with the stored one: if they agree, the
 * document stays untouched, otherwise the node is replaced and moved to the end of the map. The
 * tests look at the modified flag, the returned node and the text of the whole document together.
 * The last test holds the written INI text against fixtures, among them the path that crudini read
 * from it.
 */
#include "ProjectFileTestSupport.h"

#include "app/voxBasicFunctions.h"
#include "platform/rtl/MemIniFile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Two layers with path and name. Version and Pen.Color are there as values that may change without
// making the layer list differ.
const char *const kStored = "[VarovEDE]\r\nVersion=1\r\n\r\n"
                            "[VarovEDE Layer1]\r\nPath=Data\\Roads.shp\r\nName=Roads\r\nPen.Color=RED\r\n\r\n"
                            "[VarovEDE Layer2]\r\nPath=Data\\Rivers.shp\r\nName=Rivers\r\n\r\n";

std::unique_ptr<TvoxProjectFile> WithStoredProject()
{
  // Order matters here: "Settings" is written second and so lands behind "Project". Without that,
  // a replaced "Project" would not be seen to move past it.
  auto document = std::make_unique<TvoxProjectFile>(QString());
  bool modified = false;
  document->SetMapProject(modified, "M", QString::fromLatin1(kStored));
  document->SetMapSettings(modified, "M", QStringLiteral("[Client]\r\nk=v"));
  return document;
}

} // namespace

TEST(ProjectFileMapProject, TheProjectIsReplacedOnlyWhenItsLayerListDiffers)
{
  struct Case
  {
    const char *label;
    const char *text;
    bool replaced;
  };
  // Letter case, the order of keys in a section, styles, Version and extra sections such as
  // [Group] do not count as a difference. A missing name does, and so does a missing [VarovEDE]
  // section, even though both layers in that text match the stored ones.
  const Case cases[] = {
      {"same layers, other styles and letter case",
       "[VarovEDE]\r\nVersion=2\r\n[VarovEDE Layer1]\r\nPath=DATA\\roads.SHP\r\nName=ROADS\r\nPen.Color=BLUE\r\n"
       "[VarovEDE Layer2]\r\nName=rivers\r\nPath=data\\rivers.shp\r\n[Group]\r\nx=1",
       false},
      {"one layer more",
       "[VarovEDE]\r\n[VarovEDE Layer1]\r\nPath=Data\\Roads.shp\r\nName=Roads\r\n[VarovEDE Layer2]\r\n"
       "Path=Data\\Rivers.shp\r\nName=Rivers\r\n[VarovEDE Layer3]\r\nPath=x\r\nName=x",
       true},
      {"another path in the second layer",
       "[VarovEDE]\r\n[VarovEDE Layer1]\r\nPath=Data\\Roads.shp\r\nName=Roads\r\n[VarovEDE Layer2]\r\n"
       "Path=Data\\Lakes.shp\r\nName=Rivers",
       true},
      {"a name on one side only",
       "[VarovEDE]\r\n[VarovEDE Layer1]\r\nPath=Data\\Roads.shp\r\n[VarovEDE Layer2]\r\n"
       "Path=Data\\Rivers.shp\r\nName=Rivers",
       true},
      {"no VarovEDE section",
       "[VarovEDE Layer1]\r\nPath=Data\\Roads.shp\r\nName=Roads\r\n[VarovEDE Layer2]\r\n"
       "Path=Data\\Rivers.shp\r\nName=Rivers",
       true},
  };
  for (const Case &c : cases) {
    const auto document = WithStoredProject();
    const std::string before = RootText(*document);
    // Starts as the opposite of the expected result, so the setter has to write the flag in both
    // outcomes.
    bool modified = !c.replaced;
    TJSONValue *project = document->SetMapProject(modified, "M", QString::fromLatin1(c.text));
    EXPECT_EQ(modified, c.replaced) << c.label;
    // The setter returns the node that is now in the document, whether it was kept or newly made.
    EXPECT_EQ(project, document->GetMapProjectValue("M", false, false)) << c.label;
    if (!c.replaced) {
      // A kept project is kept whole: Version=2, the blue pen and [Group] from the new text are
      // not merged in.
      EXPECT_EQ(RootText(*document), before) << c.label;
      continue;
    }
    TMemIniFile expected;
    // The expected text takes the same way through TMemIniFile, because the written form has a
    // layout of its own, for example an empty line after each section, which the case texts lack.
    SetMemIniFileText(expected, QString::fromLatin1(c.text));
    EXPECT_EQ(document->GetMapProjectString("M", false, false), GetMemIniFileText(expected)) << c.label;
    // The new "Project" follows "Settings" as the map's last member.
    const TJSONObject *map = document->GetMapValue("M", false, false)->AsObject();
    EXPECT_EQ(map->Pairs(map->Count() - 1).Name(), QStringLiteral("Project")) << c.label;
    EXPECT_EQ(map->Pairs(map->Count() - 2).Name(), QStringLiteral("Settings")) << c.label;
  }
}

TEST(ProjectFileMapProject, AMissingMapIsMadeFromTheTemplate)
{
  TvoxProjectFile document{QString()};
  bool modified = false;
  // "no line" has no equals sign and leaves nothing behind. The map comes from the template, but
  // its "Project" is replaced and therefore stands after "Settings".
  document.SetMapProject(modified, "New", QStringLiteral("[VarovEDE]\r\nVersion=1\r\nno line\r\n"));
  EXPECT_TRUE(modified);
  EXPECT_EQ(Compact(document.GetMapValue("New", false, false)),
            R"({"Caption":"","Views":{},"Layers":{},"Settings":{"Editor":{},"Client":{},"Common":{}},)"
            R"("Project":{"VarovEDE":{"Version":"1"}}})");
  // An empty text against a map without project: the same (empty) layer list.
  document.SetMapProject(modified, "Other", QString());
  EXPECT_FALSE(modified);
  // An unchanged project must not leave a newly made map behind.
  EXPECT_EQ(document.GetMapValue("Other", false, false), nullptr);
}

TEST(ProjectFileMapProject, AMapWithoutProjectGivesTheEmptyText)
{
  const auto document = ProjectOf(R"({"Maps":{"M":{"Caption":"c"}}})");
  EXPECT_EQ(document->GetMapProjectString("M", false, false), QString());
  EXPECT_EQ(RootText(*document), R"({"Maps":{"M":{"Caption":"c"}}})");
  // With both flags on, an empty "Project" is added. It has no sections, so its text is as empty
  // as that of a missing one.
  EXPECT_EQ(document->GetMapProjectString("M", true, true), QString());
  EXPECT_EQ(Compact(document->GetMapProjectValue("M", false, false)), "{}");
}

// The INI text form agrees with an independent INI reader: the fixture holds the text written for
// a map "Project" and what crudini read from it.
TEST(ProjectFileMapProject, IniTextAgreesWithAnIndependentReader)
{
  // The values are awkward for INI on purpose: an equals sign in the name, a semicolon and
  // backslashes in the path, and non-ASCII letters.
  const auto document = ProjectOf(
      R"({"Maps":{"M":{"Project":{"VarovEDE":{"Version":"3"},"VarovEDE Layer1":{"Name":"Stra\u00dfen = Wege",)"
      R"("Path":"C:\\Data\\Stra\u00dfen; 2024.shp","Extent":"-1,5;2;3;4"}}}}})");
  const QString written = document->GetMapProjectString("M", false, false);

  QFile ini(QStringLiteral(CARTEVA_TEST_FIXTURES "/project/map_project.ini"));
  // Opened without QIODevice::Text, so the CR LF line ends survive and can be compared with the
  // written text.
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(ini.readAll()), written);

  QFile recorded(QStringLiteral(CARTEVA_TEST_FIXTURES "/project/map_project_crudini.txt"));
  ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
  QString crudiniPath;
  // Lines starting with # and empty lines are skipped. If several others remained, the last one
  // would win.
  for (const QByteArray &line : recorded.readAll().split('\n'))
    if (!line.startsWith('#') && !line.isEmpty())
      crudiniPath = QString::fromUtf8(line);

  // Our own reading of the text, as SetMapProject and the viewer's project get it.
  TMemIniFile read;
  SetMemIniFileText(read, written);
  EXPECT_EQ(read.ReadString(QStringLiteral("VarovEDE Layer1"), QStringLiteral("Path"), QString()), crudiniPath);
  // Checking against the literal too rules out that both readers agree on an empty or shortened
  // path, for instance one cut off at the semicolon.
  EXPECT_EQ(crudiniPath, QStringLiteral("C:\\Data\\Stra\u00DFen; 2024.shp"));
}
