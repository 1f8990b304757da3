/*
 * Checks how a layer finds its configuration file and how its settings travel to and from it. Each
 * test writes files into its own temporary folder, names the configuration with SetConfigName, and
 * then reads or writes through the layer. Values are looked up in the section currently selected,
 * so a test that inspects the configuration directly first points it at the layer and picks a
 * section. WriteConfig changes the configuration in memory, and a separate Save puts it on disk,
 * which decides what a second layer can read back.
 */
#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/viewer/GisIni.h"
#include "gis/core/GisIniFile.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "platform/rtl/StringList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A layer kept on disk (so it has configuration files) whose settings the tests write.
class TConfigTestLayer : public TTestLayer
{
public:
  // The flags have to be in place before SetConfigName, which takes them into account when it
  // chooses the name.
  TConfigTestLayer() { SetSubTypes(gisLayerSubTypePersistent | gisLayerSubTypeExportable); }
};

void writeConfigTestFile(const QString &_path, const QByteArray &_text)
{
  QFile file(_path);
  // A failed ASSERT leaves only this helper; the failure is recorded, but the calling test runs
  // on. The file is closed when the helper returns, so the text is on disk before a layer looks
  // for it.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(_text);
}

// Lists the lines of the section selected at the time, so callers choose it first with SetLayer
// and SetSection.
QStringList configSectionLines(TGIS_Ini &_ini)
{
  TStringList lines;
  _ini.IniObj()->ReadSectionValues(_ini.Section(), lines);
  return lines.Lines();
}

// Keeps the current folder of the process and restores it.
class TConfigCurrentFolder
{
public:
  // The member is initialised before the body runs, so it holds the folder that was current before
  // the switch.
  explicit TConfigCurrentFolder(const QString &_folder) : previous(QDir::currentPath()) { QDir::setCurrent(_folder); }
  ~TConfigCurrentFolder() { QDir::setCurrent(previous); }

private:
  QString previous;
};

} // namespace

TEST(GisLayerConfig, ConfigurationNameFindsItsFile)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString base = folder.path() + QLatin1Char('/');
  writeConfigTestFile(base + QStringLiteral("rivers.shp.ini"), "[VarovEDE Layer]\nCaption=Rivers\n");
  writeConfigTestFile(base + QStringLiteral("rivers.cfg.ini"), "[VarovEDE Layer]\nCaption=Cfg\n");
  // A real file of this name lies in the current folder, so a layer that looked it up would find
  // it and fail the cases that expect no configuration.
  writeConfigTestFile(base + QStringLiteral("_DUMMY.ini"), "[VarovEDE Layer]\nCaption=Dummy\n");
  // Declared after the temporary folder and therefore destroyed before it, so the process has left
  // the folder when it is deleted. Some systems refuse to remove a current folder.
  TConfigCurrentFolder current(folder.path());

  struct TCase
  {
    QString name;
    bool persistent;
    QString configName;
    // Whether a configuration object exists afterwards. The name is set even without a file, as
    // the lakes.shp row shows.
    bool opened;
  };
  // Surrounding blanks are trimmed, and .ini is appended unless the name already ends with it in
  // any letter case, so rivers.shp.INI gets no second ending.
  const TCase cases[] = {
      {base + QStringLiteral("rivers.shp"), true, base + QStringLiteral("rivers.shp.ini"), true},
      {QStringLiteral("  ") + base + QStringLiteral("rivers.cfg "), true, base + QStringLiteral("rivers.cfg.ini"), true},
      {base + QStringLiteral("rivers.shp.INI"), true, base + QStringLiteral("rivers.shp.INI"), true},
      {base + QStringLiteral("lakes.shp"), true, base + QStringLiteral("lakes.shp.ini"), false},
      // Layers without a file of their own: the stand-in name, never looked up.
      {QString(), true, QStringLiteral("_DUMMY.ini"), false},
      {QStringLiteral("https://host/wms"), true, QStringLiteral("_DUMMY.ini"), false},
      {QStringLiteral("Storage=Native\\nLayer={roads}"), true, QStringLiteral("_DUMMY.ini"), false},
      {QString(), false, QString(), false},
  };
  for (const TCase &c : cases) {
    TConfigTestLayer layer;
    // Dropping the flags must come before SetConfigName: the same empty name gives _DUMMY.ini for
    // a persistent layer and an empty name for this one.
    if (!c.persistent)
      layer.SetSubTypes({});
    layer.SetConfigName(c.name);
    EXPECT_EQ(layer.ConfigName(), c.configName) << c.name.toStdString();
    EXPECT_EQ(layer.ConfigFile() != nullptr, c.opened) << c.name.toStdString();
  }
}

TEST(GisLayerConfig, LayerAtDefaultsWritesOnlyActiveAndCodePage)
{
  QTemporaryDir folder;
  const QString path = folder.path() + QStringLiteral("/roads.shp");
  writeConfigTestFile(path + QStringLiteral(".ini"), "[VarovEDE Layer]\nCaption=old\nTransparency=50\n");
  TConfigTestLayer layer;
  layer.SetConfigName(path);
  ASSERT_TRUE(layer.ConfigFile());
  // ReadConfig was not called, so the layer still has its defaults. Writing them removes the old
  // Caption and Transparency keys instead of leaving them beside the new ones.
  layer.WriteConfig();
  TGIS_Ini &ini = *layer.ConfigFile();
  ini.SetLayer(&layer);
  ini.SetSection(0);
  EXPECT_EQ(configSectionLines(ini), (QStringList{QStringLiteral("Active=YES"), QStringLiteral("CodePage=1252")}));
  EXPECT_TRUE(ini.MustSave());

  // Settings away from their defaults come back through a fresh read.
  layer.SetActive(false);
  layer.SetCaption(QStringLiteral("Main roads"));
  layer.SetCollapsed(true);
  layer.SetLabelsOnTop(false);
  layer.SetTransparency(40);
  layer.SetAddition(7);
  layer.SetDormantMode(gisLayerDormantOff);
  layer.SetCodePage(1250);
  layer.WriteConfig();
  // Without this Save the second layer would still find the old file, since WriteConfig alone does
  // not reach the disk.
  layer.ConfigFile()->Save();

  TConfigTestLayer reread;
  reread.SetConfigName(path);
  reread.ReadConfig();
  EXPECT_FALSE(reread.Active());
  EXPECT_EQ(reread.Caption(), QStringLiteral("Main roads"));
  EXPECT_TRUE(reread.Collapsed());
  EXPECT_FALSE(reread.LabelsOnTop());
  EXPECT_EQ(reread.Transparency(), 40);
  EXPECT_EQ(reread.Addition(), 7);
  EXPECT_EQ(reread.DormantMode(), gisLayerDormantOff);
  EXPECT_EQ(reread.CodePage(), 1250);
  EXPECT_EQ(reread.ReadConfigParam(QStringLiteral("Caption")), QStringLiteral("Main roads"));
  // An unknown key gives an empty text, not an error.
  EXPECT_EQ(reread.ReadConfigParam(QStringLiteral("NoSuchKey")), QString());
}

TEST(GisLayerConfig, ExtentKeysApplyOnlyWhenNotInverted)
{
  struct TCase
  {
    const char *keys;
    bool applies;
  };
  // Each row compares minimum with maximum after filling the gaps. Row three has -10 against the
  // default -1 and applies, row four has the default 1 against 10 and applies, and row five has 2
  // against -1 and is ignored.
  const TCase cases[] = {
      {"Extent.XMin=1\nExtent.XMax=5\nExtent.YMin=2\nExtent.YMax=6\n", true},
      {"Extent.XMin=5\nExtent.XMax=1\nExtent.YMin=2\nExtent.YMax=6\n", false},
      // Absent bounds take the no-extent ones (minimum 1, maximum -1).
      {"Extent.XMin=-10\nExtent.YMin=-10\n", true},
      {"Extent.XMax=10\nExtent.YMax=10\n", true},
      {"Extent.XMin=2\nExtent.YMin=2\n", false},
  };
  for (const TCase &c : cases) {
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/e.shp");
    writeConfigTestFile(path + QStringLiteral(".ini"), QByteArray("[VarovEDE Layer]\n") + c.keys);
    TConfigTestLayer layer;
    layer.SetConfigName(path);
    layer.ReadConfig();
    // An ignored set of keys leaves the layer without an extent, so that is what tells the two
    // outcomes apart.
    EXPECT_EQ(!GisIsNoExtent(layer.Extent()), c.applies) << c.keys;
  }
}

TEST(GisLayerConfig, CoordinateSystemKeys)
{
  QTemporaryDir folder;
  const QString path = folder.path() + QStringLiteral("/cs.shp");
  writeConfigTestFile(path + QStringLiteral(".ini"), "[VarovEDE Layer]\nCS.EPSG=4326\n");
  TConfigTestLayer layer;
  layer.SetConfigName(path);
  layer.ReadConfigCS();
  EXPECT_EQ(layer.CS()->EPSG(), 4326);

  // A system the catalogue gives an automatic code is written as its WKT alone.
  TGIS_CSCoordinateSystem *custom = TGIS_CSFactory::ByWKT(
      QStringLiteral("GEOGCS[\"Own_Datum_Lat_Lon\",DATUM[\"Own_Datum\",SPHEROID[\"Own_Sphere\",6370000,0]],"
                     "PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]"));
  ASSERT_TRUE(custom);
  // Guards the premise of the test: with a code below this limit the system would not count as
  // automatic, and the WKT branch would go unchecked.
  ASSERT_GE(custom->EPSG(), 7000000);
  layer.SetCS(custom);
  layer.WriteConfig();
  TGIS_Ini &ini = *layer.ConfigFile();
  ini.SetLayer(&layer);
  ini.SetSection(0);
  // Read raw because the key holds the word nil instead of a number.
  EXPECT_EQ(ini.ReadRawValue(QStringLiteral("CS.EPSG")), QStringLiteral("nil"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("CS.WKT"), QString()), custom->FullWKT());

  TConfigTestLayer reread;
  reread.SetConfigName(path);
  ASSERT_TRUE(reread.ConfigFile());
  // The configuration of the first layer was never saved, and the file still says CS.EPSG=4326.
  // The lines are therefore handed over in memory; otherwise the second layer would read 4326.
  reread.ConfigFile()->IniObj()->SetStrings([&] {
    TStringList lines;
    layer.ConfigFile()->IniObj()->GetStrings(lines);
    return lines;
  }());
  reread.ConfigFile()->SetLayer(&reread);
  reread.ConfigFile()->SetSection(0);
  reread.ReadConfigCS();
  // Reading the WKT has to lead back to the system with the same automatic code.
  EXPECT_EQ(reread.CS()->EPSG(), custom->EPSG());
}

TEST(GisLayerConfig, SubLayersReadAndWriteTheirOwnSections)
{
  QTemporaryDir folder;
  const QString path = folder.path() + QStringLiteral("/parent.shp");
  // The number after the dot is the member's position, so this second section belongs to the first
  // member.
  writeConfigTestFile(path + QStringLiteral(".ini"),
                      "[VarovEDE Layer]\nCaption=Parent\n[VarovEDE Layer.0]\nName=first\nCaption=First member\n"
                      "Active=NO\n");
  TConfigTestLayer layer;
  auto members = std::make_unique<TGIS_LayerAbstractList>();
  members->push_back(std::make_unique<TTestLayer>(QStringLiteral("first")));
  members->back()->SetParentLayer(&layer);
  layer.SetSubLayers(std::move(members));
  layer.SetConfigName(path);
  layer.ReadConfig();
  TGIS_LayerAbstract &member = *layer.SubLayers()->front();
  EXPECT_EQ(layer.Caption(), QStringLiteral("Parent"));
  EXPECT_EQ(member.Caption(), QStringLiteral("First member"));
  EXPECT_FALSE(member.Active());

  member.SetCaption(QStringLiteral("Renamed"));
  layer.WriteConfig();
  TGIS_Ini &ini = *layer.ConfigFile();
  ini.SetLayer(&layer);
  // A member's section is reached in steps: the parent layer, then the member, then its position.
  ini.SetSubLayer(&member);
  ini.SetSubSection(0);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Caption"), QString()), QStringLiteral("Renamed"));
  // The member's name is still in its section after the rewrite, next to the changed caption.
  EXPECT_EQ(ini.ReadString(QStringLiteral("Name"), QString()), QStringLiteral("first"));
}
