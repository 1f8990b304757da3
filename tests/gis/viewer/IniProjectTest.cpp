#include "gis/core/GisException.h"
#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/StringList.h"
#include "tests/gis/viewer/IniTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace IniTestSupport;

namespace {

// A project of three layers (the third a web layer with two sub-layers), a further style section
// of the first layer and of a sub-layer, and two groups, as it is stored: sorted keys, an empty
// line first and after every section.
const QStringList kProject = {
    "",
    "[VarovEDE]",
    "BackgroundColor=WHITE",
    "CS.EPSG=4326",
    "IncrementalPaint=YES",
    "voxProjectTitle=City map",
    "",
    "[VarovEDE Layer1]",
    "Active=YES",
    "Name=roads",
    "Path=data\\\\roads.shp",
    "",
    "[VarovEDE Layer1 1]",
    "Area.Color=RED",
    "MaxScale=0.0001",
    "Style=detail",
    "",
    "[VarovEDE Layer2]",
    "Caption=Rzeki Łodzi",
    "Comments=Main rivers\\nupdated 2020",
    "Config=config\\\\rivers.ini",
    "Name=rivers",
    "Path=data\\\\rivers.shp?DK-SHP",
    "",
    "[VarovEDE Layer3]",
    "Name=wms",
    "Path=https://maps.example.org/wms?SERVICE=WMS",
    "",
    "[VarovEDE Layer3.0]",
    "Name=borders",
    "Path=borders",
    "",
    "[VarovEDE Layer3.0 1]",
    "Line.Width=3",
    "",
    "[VarovEDE Layer3.1]",
    "Name=cities",
    "",
    "[VarovEDE Hierarchy]",
    "Index1=Transport=roads",
    "Index2=Water=rivers",
    "",
    "[VarovEDE Group1]",
    "Caption=Transport network",
    "Name=Transport",
    "",
    "[VarovEDE Group2]",
    "Name=Water",
    "",
};

std::unique_ptr<TGIS_LayerAbstract> ProjectIniLayerNamed(const QString &name)
{
  auto layer = std::make_unique<TGIS_LayerAbstract>();
  layer->SetName(name);
  return layer;
}

class GisIniProjectFile : public ::testing::Test
{
protected:
  void SetUp() override { WriteBytes(path, SavedBytes(kProject)); }

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("city.dezed"));
};

} // namespace

TEST_F(GisIniProjectFile, ListsTheLayers)
{
  const TGIS_IniProject project(nullptr, path);
  ASSERT_EQ(project.PrjLayersCount(), 3);
  struct Case { int32_t n; const char *name; const char *path; const char *config; };
  const Case cases[] = {
      {1, "roads", "data\\roads.shp", "data\\roads.shp"},
      {2, "rivers", "data\\rivers.shp?DK-SHP", "config\\\\rivers.ini"},  // Config as stored
      {3, "wms", "https://maps.example.org/wms?SERVICE=WMS", "https://maps.example.org/wms?SERVICE=WMS"},
      {4, "", "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(project.GetPrjLayerName(c.n), QString::fromUtf8(c.name)) << c.n;
    EXPECT_EQ(project.GetPrjLayerPath(c.n), QString::fromUtf8(c.path)) << c.n;
    EXPECT_EQ(project.GetPrjLayerConfig(c.n), QString::fromUtf8(c.config)) << c.n;
  }
}

TEST_F(GisIniProjectFile, ReadsBackKeyByKey)
{
  TGIS_IniProject project(nullptr, path);
  const auto roads = ProjectIniLayerNamed(QStringLiteral("roads"));
  const auto rivers = ProjectIniLayerNamed(QStringLiteral("rivers"));
  const auto wms = ProjectIniLayerNamed(QStringLiteral("wms"));
  const auto borders = ProjectIniLayerNamed(QStringLiteral("borders"));
  const auto cities = ProjectIniLayerNamed(QStringLiteral("cities"));
  const auto transport = ProjectIniLayerNamed(QStringLiteral("Transport"));
  const auto water = ProjectIniLayerNamed(QStringLiteral("Water"));

  // Each case selects a section the way its reader does, then reads one key.
  struct Case { std::function<bool()> select; const char *section; const char *key; const char *value; };
  const Case cases[] = {
      {[&] { project.SetLayer(nullptr); return project.SetSection(0); }, "VarovEDE", "BackgroundColor", "WHITE"},
      {[&] { return project.SetSection(0); }, "VarovEDE", "voxProjectTitle", "City map"},
      {[&] { project.SetLayer(roads.get()); return project.SetSection(0); }, "VarovEDE Layer1", "Active", "YES"},
      {[&] { return project.SetSection(1); }, "VarovEDE Layer1 1", "Style", "detail"},
      {[&] { return !project.SetSection(2); }, "VarovEDE Layer1 2", "Style", "none"},
      {[&] { project.SetLayer(rivers.get()); return !project.SetSection(1); }, "VarovEDE Layer2 1", "Name", "none"},
      {[&] { return project.SetSection(0); }, "VarovEDE Layer2", "Caption", "Rzeki Łodzi"},
      {[&] { return project.SetSection(0); }, "VarovEDE Layer2", "Comments", "Main rivers\r\nupdated 2020"},
      {[&] { project.SetLayer(wms.get()); project.SetSubLayer(borders.get()); return project.SetSubSection(0); },
       "VarovEDE Layer3.0", "Path", "borders"},
      {[&] { return project.SetSubSection(1); }, "VarovEDE Layer3.0 1", "Line.Width", "3"},
      {[&] { project.SetSubLayer(cities.get()); return !project.SetSubSection(1); }, "VarovEDE Layer3.1 1", "Name", "none"},
      {[&] { return project.SetSubSection(0); }, "VarovEDE Layer3.1", "Name", "cities"},
      {[&] { project.SetGroup(transport.get()); return project.SetGroupSection(0); }, "VarovEDE Group1", "Caption",
       "Transport network"},
      {[&] { project.SetGroup(water.get()); return !project.SetGroupSection(1); }, "VarovEDE Group2 1", "Name", "none"},
      {[&] { return project.SetGroupSection(0); }, "VarovEDE Group2", "Name", "Water"},
  };
  for (const Case &c : cases) {
    EXPECT_TRUE(c.select()) << c.section;
    EXPECT_EQ(project.Section(), QString::fromUtf8(c.section));
    EXPECT_EQ(project.ReadString(QLatin1String(c.key), QStringLiteral("none")), QString::fromUtf8(c.value)) << c.section;
  }

  project.SetLayer(roads.get());
  project.SetSection(1);
  EXPECT_EQ(project.ReadColor(QStringLiteral("Area.Color"), clBlack), clRed);
  EXPECT_EQ(project.ReadFloat(QStringLiteral("MaxScale"), 0), 0.0001);
  project.SetLayer(nullptr);
  EXPECT_EQ(project.ReadInteger(QStringLiteral("CS.EPSG"), 0), 4326);
  EXPECT_TRUE(project.ReadBoolean(QStringLiteral("IncrementalPaint"), false));

  TStringList hierarchy;
  project.IniObj()->ReadSectionValues(QStringLiteral("VarovEDE Hierarchy"), hierarchy);
  EXPECT_EQ(hierarchy.Lines(), (QStringList{"Index1=Transport=roads", "Index2=Water=rivers"}));
}

TEST_F(GisIniProjectFile, SavesByteForByte)
{
  TGIS_IniProject project(nullptr, path);
  project.WriteString(QStringLiteral("voxProjectTitle"), QStringLiteral("City map"), QString());
  project.Save();
  EXPECT_EQ(ReadBytes(path), SavedBytes(kProject));
  EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("city.~dezed"))), SavedBytes(kProject));

  // The same text moved in and out as lines.
  TStringList lines;
  project.IniObj()->GetStrings(lines);
  EXPECT_EQ(QStringList{QString()} + lines.Lines(), kProject);
}

// A read-only project is not replaced, and a save it refuses makes no backup of it: the backup
// of an earlier save stays, and none appears where there was none.
TEST_F(GisIniProjectFile, ARefusedSaveOfAReadOnlyProjectMakesNoBackup)
{
  for (const bool earlierBackup : {false, true}) {
    SCOPED_TRACE(earlierBackup ? "an earlier backup" : "no backup");
    const QString backup = dir.filePath(QStringLiteral("city.~dezed"));
    QFile::remove(backup);
    if (earlierBackup) {
      QFile file(backup);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("earlier");
    }
    const QByteArray before = ReadBytes(path);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    TGIS_IniProject project(nullptr, path);
    project.WriteString(QStringLiteral("voxProjectTitle"), QStringLiteral("Refused"), QString());
    try {
      project.Save();
      ADD_FAILURE() << "saved over a read-only project";
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("city.dezed"))) << e.Message().toStdString();
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(QFile::exists(backup), earlierBackup);
    if (earlierBackup)
      EXPECT_EQ(ReadBytes(backup), QByteArray("earlier"));
  }
}

TEST(GisIniProject, CountsLayersUpToTheFirstWithoutPath)
{
  TGIS_IniProject project(nullptr, QString());
  project.IniObj()->SetStrings(Lines({"[VarovEDE Layer1]", "Path=a", "[VarovEDE Layer2]", "Path=b",
                                      "[VarovEDE Layer4]", "Path=d"}));
  EXPECT_EQ(project.PrjLayersCount(), 2);
  project.IniObj()->WriteString(QStringLiteral("VarovEDE Layer3"), QStringLiteral("Path"), QStringLiteral("c"));
  EXPECT_EQ(project.PrjLayersCount(), 4);
  project.IniObj()->WriteString(QStringLiteral("VarovEDE Layer1"), QStringLiteral("Path"), QString());
  EXPECT_EQ(project.PrjLayersCount(), 0);
}

// A project file keeps no password: the layers' path keys are written with their Password and PWD
// values emptied, while the text in memory keeps them for the open layers.
TEST(GisIniProject, SavedFilesKeepNoPasswords)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("secret.dezed"));
  TGIS_IniProject project(nullptr, path);
  struct Case { const char *section; const char *key; const char *held; const char *written; };
  const Case cases[] = {
      // An embedded connector (line breaks stored as "\n"): the value ends at the line break.
      {"VarovEDE Layer1", "Path", "[L]\\nStorage=Native\\nADO=Provider=x;PWD=abc;UID=u\\nPassword=def\\n.divez",
       "[L]\\nStorage=Native\\nADO=Provider=x;PWD=;UID=u\\nPassword=\\n.divez"},
      {"VarovEDE Layer2.0", "Path", "Database=gis;Password={a;b}", "Database=gis;Password={}"},
      {"VarovEDE Layer3", "voxPath", "[L]\\nPassword=ghi\\n~SQLConnectionString~", "[L]\\nPassword=\\n~SQLConnectionString~"},
      // Keys that are no layer paths, and the main section, are not changed.
      {"VarovEDE Layer1", "Comments", "Password=kept", "Password=kept"},
      {"VarovEDE", "Path", "Password=kept", "Password=kept"},
      {"VarovEDE Layer4", "Path", "roads.shp", "roads.shp"},
  };
  for (const Case &c : cases)
    project.IniObj()->WriteString(QLatin1String(c.section), QLatin1String(c.key), QString::fromLatin1(c.held));
  project.SetMustSave(true);
  project.Save();

  const TGIS_IniFile written(path);
  for (const Case &c : cases) {
    EXPECT_EQ(written.FindValue(QLatin1String(c.section), QLatin1String(c.key)).value_or(QStringLiteral("absent")),
              QString::fromLatin1(c.written))
        << c.section << " " << c.key;
    EXPECT_EQ(project.IniObj()->FindValue(QLatin1String(c.section), QLatin1String(c.key)),
              QString::fromLatin1(c.held));
  }
  EXPECT_FALSE(project.MustSave());
}

// Every kind of connector the program writes loses only its passwords to a saved file: reopened,
// each layer's path keeps everything else (a WMS address its layers and format, a connector its
// other keys), and no password is left in the file.
TEST(GisIniProject, EachConnectorKindReopensWithoutItsPasswordOnly)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kinds.dezed"));
  struct Case { const char *kind; const char *held; const char *reopened; };
  const Case cases[] = {
      {"ADO connector", "[VarovEDE Layer]\\nStorage=Native\\nADO=Provider=SQLOLEDB;Password=topsecret0;User ID=sa\\n"
                        "Layer=roads\\n.divez",
       "[VarovEDE Layer]\nStorage=Native\nADO=Provider=SQLOLEDB;Password=;User ID=sa\nLayer=roads\n.divez"},
      {"dbExpress connector", "[VarovEDE Layer]\\nStorage=PixelStore2\\nDriverName=MSSQL\\nUser_Name=sa\\n"
                              "Password=topsecret1\\nLayer=dem\\n.dudiz",
       "[VarovEDE Layer]\nStorage=PixelStore2\nDriverName=MSSQL\nUser_Name=sa\nPassword=\nLayer=dem\n.dudiz"},
      {"WMS address, PASS", "http://maps.example/wms?SERVICE=WMS&USER=bob&PASS=topsecret2&LAYERS=countries",
       "http://maps.example/wms?SERVICE=WMS&USER=bob&PASS=&LAYERS=countries"},
      {"WMS address, PASSWORD first", "http://maps.example/wms?PASSWORD=topsecret3&LAYERS=countries&FORMAT=image/png",
       "http://maps.example/wms?PASSWORD=&LAYERS=countries&FORMAT=image/png"},
      {"WMS address, user part", "http://u:topsecret4@maps.example/wms?LAYERS=countries",
       "http://u:@maps.example/wms?LAYERS=countries"},
      {"web tiles connector", "Storage=WEBTILES\\nUrl1=https://u:topsecret5@tiles.example/{level}/{col}/{row}.png"
                              "\\nFormat=png\\n.ruvuz",
       "Storage=WEBTILES\nUrl1=https://u:@tiles.example/{level}/{col}/{row}.png\nFormat=png\n.ruvuz"},
      {"WMS connector", "Storage=WMS\\nUrl=http://maps.example/wms?pwd=topsecret6&LAYERS=a\\n.ruvuz",
       "Storage=WMS\nUrl=http://maps.example/wms?pwd=&LAYERS=a\n.ruvuz"},
  };
  {
    TGIS_IniProject project(nullptr, path);
    int n = 0;
    for (const Case &c : cases)
      project.IniObj()->WriteString(QStringLiteral("VarovEDE Layer%1").arg(++n), QStringLiteral("Path"),
                                    QString::fromLatin1(c.held));
    project.SetMustSave(true);
    project.Save();
  }
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray text = written.readAll();
  EXPECT_FALSE(text.contains("topsecret")) << text.toStdString();

  const TGIS_IniProject reopened(nullptr, path);
  ASSERT_EQ(reopened.PrjLayersCount(), int32_t(std::size(cases)));
  int n = 0;
  for (const Case &c : cases) {
    // A stored "\n" reads back as a line break of the platform's form.
    const QString expected = QString::fromLatin1(c.reopened).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    EXPECT_EQ(reopened.GetPrjLayerPath(++n), expected) << c.kind;
  }
}
