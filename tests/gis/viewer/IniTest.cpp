#include "gis/core/GisBitmap.h"
#include "gis/core/GisException.h"
#include "gis/viewer/GisIni.h"
#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/StringList.h"
#include "tests/gis/viewer/IniTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace IniTestSupport;

namespace {

std::unique_ptr<TGIS_LayerAbstract> IniLayerNamed(const QString &name, const QString &path = QString())
{
  auto layer = std::make_unique<TGIS_LayerAbstract>();
  layer->SetName(name);
  layer->SetPath(path);
  return layer;
}

QStringList IniContent(const TGIS_Ini &ini)
{
  TStringList lines;
  ini.IniObj()->GetStrings(lines);
  return lines.Lines();
}

// An INI over no file holding the lines.
template <typename Ini = TGIS_Ini>
std::unique_ptr<Ini> IniFromLines(const QStringList &lines, TGIS_LayerAbstract *layer = nullptr)
{
  auto ini = std::make_unique<Ini>(nullptr, QString());
  ini->IniObj()->SetStrings(Lines(lines));
  ini->SetLayer(layer);
  return ini;
}

} // namespace

TEST(GisIni, NamesSectionsByFamilySubLayerAndIndex)
{
  const TGIS_Ini plain(nullptr, QString());
  const TGIS_IniProject project(nullptr, QString());
  struct Case { int n; int m; int k; const char *layer; const char *group; const char *sub; const char *prjLayer; const char *prjSub; };
  const Case cases[] = {
      {0, 0, 0, "VarovEDE Layer", "VarovEDE Group", "VarovEDE Layer.0", "VarovEDE", "VarovEDE"},
      {0, 2, 1, "VarovEDE Layer 1", "VarovEDE Group 1", "VarovEDE Layer.2 1", "VarovEDE", "VarovEDE"},
      {3, 0, 0, "VarovEDE Layer3", "VarovEDE Group3", "VarovEDE Layer3.0", "VarovEDE Layer3", "VarovEDE Layer3.0"},
      {3, 0, 1, "VarovEDE Layer3 1", "VarovEDE Group3 1", "VarovEDE Layer3.0 1", "VarovEDE Layer3 1", "VarovEDE Layer3.0 1"},
      {999999, 12, 10, "VarovEDE Layer999999 10", "VarovEDE Group999999 10", "VarovEDE Layer999999.12 10",
       "VarovEDE Layer999999 10", "VarovEDE Layer999999.12 10"},
      {1000000, 0, 1, "", "", "", "", ""},
      {2000000, 0, 0, "", "", "", "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(plain.LayerSectionName(c.n, c.k), QLatin1String(c.layer)) << c.n << " " << c.k;
    EXPECT_EQ(plain.GroupSectionName(c.n, c.k), QLatin1String(c.group)) << c.n << " " << c.k;
    EXPECT_EQ(project.GroupSectionName(c.n, c.k), QLatin1String(c.group)) << c.n << " " << c.k;
    EXPECT_EQ(plain.SubLayerSectionName(c.n, c.m, c.k), QLatin1String(c.sub)) << c.n << " " << c.k;
    EXPECT_EQ(project.LayerSectionName(c.n, c.k), QLatin1String(c.prjLayer)) << c.n << " " << c.k;
    EXPECT_EQ(project.SubLayerSectionName(c.n, c.m, c.k), QLatin1String(c.prjSub)) << c.n << " " << c.k;
  }
}

TEST(GisIni, CountsConsecutiveStyleSections)
{
  const auto ini = IniFromLines({"[VarovEDE Layer]", "a=1", "[VarovEDE Layer 1]", "[VarovEDE Layer 3]", "b=2"});
  EXPECT_TRUE(ini->SetSection(0));
  EXPECT_TRUE(ini->SetSection(1));  // a section without keys counts
  EXPECT_FALSE(ini->SetSection(2));
  EXPECT_EQ(ini->Section(), QStringLiteral("VarovEDE Layer 2"));  // selected all the same

  // A plain configuration ignores the layer it is given.
  const auto layer = IniLayerNamed(QStringLiteral("anything"));
  ini->SetLayer(layer.get());
  EXPECT_EQ(ini->Section(), QStringLiteral("VarovEDE Layer"));
  EXPECT_TRUE(ini->SetSection(1));
}

TEST(GisIni, FindsLayersByNameOrByTheFileNameOfPath)
{
  const auto project = IniFromLines<TGIS_IniProject>({
      "[VarovEDE Layer1]", "Name=ab", "Path=x.shp",
      "[VarovEDE Layer2]", "Path=data\\\\rivers.shp",
      "[VarovEDE Layer3]", "Name=Roads",
      "[VarovEDE Layer5]", "Name=late",
  });
  struct Case { const char *name; int32_t number; };
  const Case cases[] = {
      {"a/b", 1},        // "\" and "/" are removed on both sides
      {"a\\b", 1},
      {"rivers", 2},     // no Name: the file name of Path
      {"Roads", 3},
      {"roads", GIS_INI_NO_SECTION},  // case counts
      {"late", GIS_INI_NO_SECTION},   // the search ends at the first section without a name
  };
  for (const Case &c : cases) {
    const auto layer = IniLayerNamed(QString::fromUtf8(c.name));
    EXPECT_EQ(project->FindLayerSection(layer.get()), c.number) << c.name;
  }
  EXPECT_EQ(project->FindLayerSection(nullptr), 0);

  // A layer without a section reads nothing and writes nothing.
  const auto stranger = IniLayerNamed(QStringLiteral("stranger"));
  project->SetLayer(stranger.get());
  EXPECT_EQ(project->Section(), QString());
  EXPECT_EQ(project->ReadInteger(QStringLiteral("x"), 7), 7);
  const QStringList before = IniContent(*project);
  project->WriteInteger(QStringLiteral("x"), 1, 0);
  EXPECT_EQ(IniContent(*project), before);
  EXPECT_FALSE(project->MustSave());
}

namespace {

// The family search as the text gives it, section by section: the reference the kept index is
// held to.
int32_t IniFamilyByReading(TGIS_IniFile &ini, const QString &header, const QString &name)
{
  for (int32_t n = 1; n < GIS_INI_NO_SECTION; ++n) {
    const QString section = header + QString::number(n);
    QString stored = ini.ReadString(section, QStringLiteral("Name"), QString());
    stored.remove(QLatin1Char('\\'));
    stored.remove(QLatin1Char('/'));
    if (stored.isEmpty())
      stored = QFileInfo(ini.ReadString(section, QStringLiteral("Path"), QString())).completeBaseName();
    if (stored.isEmpty())
      return GIS_INI_NO_SECTION;
    if (stored == name)
      return n;
  }
  return GIS_INI_NO_SECTION;
}

} // namespace

TEST(GisIni, FamilySearchFollowsEveryChangeOfTheText)
{
  const auto project = IniFromLines<TGIS_IniProject>({
      "[VarovEDE Layer1]", "Name=a",
      "[VarovEDE Layer2]", "Name=b",
      "[VarovEDE Layer3]", "Name=a",
      "[VarovEDE Layer4]", "Path=c.shp",
      "[VarovEDE Group1]", "Name=g",
  });
  TGIS_IniFile &text = *project->IniObj();
  const QStringList names{"a", "b", "c", "d", "z", "g"};
  const auto layers = [&] {
    std::vector<std::unique_ptr<TGIS_LayerAbstract>> result;
    for (const QString &name : names)
      result.push_back(IniLayerNamed(name));
    return result;
  }();
  struct Step
  {
    const char *What;
    std::function<void()> Change;
  };
  const Step steps[] = {
      {"as read", [] {}},
      {"a first name renamed", [&] { text.WriteString(QStringLiteral("VarovEDE Layer1"), QStringLiteral("Name"), "z"); }},
      {"a path in other letter case", [&] { text.WriteString(QStringLiteral("varovede layer4"), QStringLiteral("PATH"), "d.shp"); }},
      {"a name deleted ends the families", [&] { text.DeleteKey(QStringLiteral("VarovEDE Layer2"), QStringLiteral("Name")); }},
      {"a style section erased", [&] { text.EraseSection(QStringLiteral("VarovEDE Layer2 1")); }},
      {"a family section erased", [&] { text.EraseSection(QStringLiteral("VarovEDE Layer2")); }},
      {"written back through the layer", [&] {
         project->SetLayerNumber(2);
         project->WriteString(QStringLiteral("name"), QStringLiteral("c"), QString());
       }},
      {"another key", [&] { text.WriteString(QStringLiteral("VarovEDE Layer3"), QStringLiteral("Line.Width"), "2"); }},
      {"the group renamed", [&] { text.WriteString(QStringLiteral("VarovEDE Group1"), QStringLiteral("Name"), "a"); }},
      {"the whole text replaced", [&] {
         text.SetStrings(Lines({"[VarovEDE Layer1]", "Name=g", "[VarovEDE Layer2]", "Name=b", "[VarovEDE Group1]",
                                "Name=z"}));
       }},
      {"cleared", [&] { text.Clear(); }},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.What);
    step.Change();
    for (const auto &layer : layers) {
      EXPECT_EQ(project->FindLayerSection(layer.get()), IniFamilyByReading(text, GIS_INI_LAYER_HEADER, layer->Name()))
          << layer->Name().toStdString();
      EXPECT_EQ(project->FindGroupSection(layer.get()), IniFamilyByReading(text, GIS_INI_GROUP_HEADER, layer->Name()))
          << layer->Name().toStdString();
    }
  }
}

TEST(GisIni, SubLayersAndGroups)
{
  const auto project = IniFromLines<TGIS_IniProject>({
      "[VarovEDE Layer1]", "Name=wms",
      "[VarovEDE Layer1.0]", "Name=borders",
      "[VarovEDE Layer1.0 1]", "Line.Width=3",
      "[VarovEDE Layer1.0 2]",
      "[VarovEDE Layer1.1]", "Path=cities.shp",
      "[VarovEDE Group1]", "Name=Water",
      "[VarovEDE Group1 1]", "Area.Color=BLUE",
  });
  const auto wms = IniLayerNamed(QStringLiteral("wms"));
  const auto borders = IniLayerNamed(QStringLiteral("borders"));
  const auto cities = IniLayerNamed(QStringLiteral("cities"));
  const auto other = IniLayerNamed(QStringLiteral("other"));
  project->SetLayer(wms.get());

  struct Case { TGIS_LayerAbstract *sub; int32_t number; int32_t sections; };
  const Case cases[] = {{borders.get(), 0, 2}, {cities.get(), 1, 1}, {other.get(), 0, 2}, {nullptr, 0, 1}};
  for (const Case &c : cases) {
    project->SetSubLayer(c.sub);
    EXPECT_EQ(project->FindSubLayerSection(c.sub), c.number);
    for (int32_t k = 0; k < 3; ++k)
      EXPECT_EQ(project->SetSubSection(k), k < c.sections) << k;  // a section counts with a key only
  }
  project->SetSubLayer(borders.get());
  project->SetSubSection(1);
  EXPECT_EQ(project->Section(), QStringLiteral("VarovEDE Layer1.0 1"));
  EXPECT_EQ(project->ReadInteger(QStringLiteral("Line.Width"), 0), 3);

  const auto water = IniLayerNamed(QStringLiteral("Water"));
  project->SetGroup(water.get());
  EXPECT_EQ(project->Section(), QStringLiteral("VarovEDE Group1"));
  EXPECT_TRUE(project->SetGroupSection(1));
  EXPECT_EQ(project->ReadColor(QStringLiteral("Area.Color"), clRed), clBlue);
  EXPECT_FALSE(project->SetGroupSection(2));

  // AddSubLayer writes the stored name straight into the text.
  const auto slashed = IniLayerNamed(QStringLiteral("a/b\\c"));
  project->AddSubLayer(slashed.get(), 1, 2);
  EXPECT_EQ(project->IniObj()->ReadString(QStringLiteral("VarovEDE Layer1.2"), QStringLiteral("Name"), QString()),
            QStringLiteral("abc"));
  EXPECT_FALSE(project->MustSave());
}

TEST(GisIni, ClearsExtraSectionsUpToTheFirstEmptyOne)
{
  const auto ini = IniFromLines({"[VarovEDE Layer]", "a=1", "[VarovEDE Layer 1]", "b=1", "[VarovEDE Layer 2]", "c=1",
                         "[VarovEDE Layer 3]", "[VarovEDE Layer 4]", "d=1"});
  ini->ClearSections();
  EXPECT_EQ(IniContent(*ini), (QStringList{"[VarovEDE Layer]", "a=1", "", "[VarovEDE Layer 3]", "",
                                         "[VarovEDE Layer 4]", "d=1", ""}));
  EXPECT_TRUE(ini->MustSave());

  // A project's main section is every index of family 0, and is never erased.
  const auto project = IniFromLines<TGIS_IniProject>({"[VarovEDE]", "k=v", "[VarovEDE Layer1]", "Path=x"});
  project->ClearSections();
  project->ClearSubSections();
  EXPECT_EQ(IniContent(*project), (QStringList{"[VarovEDE]", "k=v", "", "[VarovEDE Layer1]", "Path=x", ""}));
  EXPECT_TRUE(project->SetSection(0));
  EXPECT_FALSE(project->SetSection(1));  // at most one section in family 0
  EXPECT_EQ(project->Section(), QStringLiteral("VarovEDE"));
}

TEST(GisIni, ValuesEqualToTheirDefaultAreNotWritten)
{
  const auto ini = IniFromLines({"[VarovEDE Layer]", "Active=NO"});
  ini->WriteBoolean(QStringLiteral("Active"), true, true);
  EXPECT_TRUE(ini->MustSave());
  EXPECT_EQ(IniContent(*ini), (QStringList{"[VarovEDE Layer]", ""}));

  ini->ClearSave();
  ini->SetWriteFull(true);
  ini->WriteBoolean(QStringLiteral("Active"), true, true);
  EXPECT_TRUE(ini->MustSave());
  EXPECT_EQ(IniContent(*ini), (QStringList{"[VarovEDE Layer]", "Active=YES", ""}));

  // No section: nothing written, nothing marked.
  ini->ClearSave();
  ini->SetSection(QString());
  ini->WriteString(QStringLiteral("k"), QStringLiteral("v"), QString());
  EXPECT_EQ(ini->ReadString(QStringLiteral("Active"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(ini->ReadRawValue(QStringLiteral("Active")), QStringLiteral("nil"));
  EXPECT_FALSE(ini->MustSave());
}

TEST(GisIni, TypedValuesGoThroughTheirCodecs)
{
  const auto ini = IniFromLines({"[VarovEDE Layer]"});
  ini->WriteAlignment(QStringLiteral("Alignment"), gisLabelAlignmentCenter, gisLabelAlignmentSingle);
  ini->WriteBoolean(QStringLiteral("Boolean"), false, true);
  ini->WriteColor(QStringLiteral("Color"), clRed, clBlack);
  ini->WriteDormant(QStringLiteral("Dormant"), gisLayerDormantOff, gisLayerDormantStandard);
  ini->WriteFontStyle(QStringLiteral("FontStyle"), fsBold | fsItalic, TFontStyles());
  ini->WriteFontCharset(QStringLiteral("FontCharset"), 204, 1);
  ini->WriteInteger(QStringLiteral("Integer"), -12, 0);
  ini->WritePosition(QStringLiteral("Position"), gisLabelPositionUpLeft | gisLabelPositionFlow, gisLabelPositionDownRight);
  ini->WritePattern(QStringLiteral("Pattern"), bsCross, bsSolid);
  ini->WritePen(QStringLiteral("Pen"), psDash, psSolid);
  ini->WriteChart(QStringLiteral("Chart"), gisChartStyleBar, gisChartStylePie);
  ini->WriteMarker(QStringLiteral("Marker"), gisMarkerStyleCross, gisMarkerStyleBox);
  ini->WriteFloat(QStringLiteral("Float"), 0.5, 0);
  ini->WriteGround(QStringLiteral("Ground"), gis3DGroundTypeOnDem, gis3DGroundTypeAboveZero);
  ini->WriteBasement(QStringLiteral("Basement"), gis3DBasementTypeLowest, gis3DBasementTypeOff);
  ini->Write3DLayerType(QStringLiteral("Layer3D"), gis3DLayerTypeDem, gis3DLayerTypeOff);
  EXPECT_EQ(IniContent(*ini), (QStringList{
                               "[VarovEDE Layer]", "Alignment=CENTER", "Basement=Lowest", "Boolean=NO",
                               "Chart=BAR", "Color=RED", "Dormant=OFF", "Float=0.5", "FontCharset=RUSSIAN",
                               "FontStyle=BOLD:ITALIC", "Ground=OnDem", "Integer=-12", "Layer3D=Dem",
                               "Marker=CROSS", "Pattern=CROSS", "Pen=DASH", "Position=UPLEFT:FLOW", ""}));

  EXPECT_EQ(ini->ReadAlignment(QStringLiteral("Alignment"), gisLabelAlignmentSingle), gisLabelAlignmentCenter);
  EXPECT_FALSE(ini->ReadBoolean(QStringLiteral("Boolean"), true));
  EXPECT_EQ(ini->ReadColor(QStringLiteral("Color"), clBlack), clRed);
  EXPECT_EQ(ini->ReadDormant(QStringLiteral("Dormant"), gisLayerDormantStandard), gisLayerDormantOff);
  EXPECT_EQ(ini->ReadFontStyle(QStringLiteral("FontStyle"), TFontStyles()), fsBold | fsItalic);
  EXPECT_EQ(ini->ReadFontCharset(QStringLiteral("FontCharset"), 1), 204);
  EXPECT_EQ(ini->ReadInteger(QStringLiteral("Integer"), 0), -12);
  EXPECT_EQ(ini->ReadPosition(QStringLiteral("Position"), {}), gisLabelPositionUpLeft | gisLabelPositionFlow);
  EXPECT_EQ(ini->ReadPattern(QStringLiteral("Pattern"), bsSolid), bsCross);
  EXPECT_EQ(ini->ReadPen(QStringLiteral("Pen"), psSolid), psDash);
  EXPECT_EQ(ini->ReadChart(QStringLiteral("Chart"), gisChartStylePie), gisChartStyleBar);
  EXPECT_EQ(ini->ReadMarker(QStringLiteral("Marker"), gisMarkerStyleBox), gisMarkerStyleCross);
  EXPECT_EQ(ini->ReadFloat(QStringLiteral("Float"), 0), 0.5);
  EXPECT_EQ(ini->ReadGround(QStringLiteral("Ground"), gis3DGroundTypeAboveZero), gis3DGroundTypeOnDem);
  EXPECT_EQ(ini->ReadBasement(QStringLiteral("Basement"), gis3DBasementTypeOff), gis3DBasementTypeLowest);
  EXPECT_EQ(ini->Read3DLayerType(QStringLiteral("Layer3D"), gis3DLayerTypeOff), gis3DLayerTypeDem);
}

TEST(GisIni, NilAndAbsentKeysReadAsTheDefault)
{
  const auto ini = IniFromLines({"[VarovEDE Layer]", "Integer=nil", "Color=nil", "Text=nil", "Empty=", "Bad=12x"});
  for (const char *key : {"Integer", "Absent", "Bad"})
    EXPECT_EQ(ini->ReadInteger(QLatin1String(key), 42), 42) << key;
  EXPECT_EQ(ini->ReadColor(QStringLiteral("Color"), clTeal), clTeal);
  EXPECT_EQ(ini->ReadString(QStringLiteral("Text"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(ini->ReadString(QStringLiteral("Empty"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(ini->ReadInteger(QStringLiteral("Empty"), 42), 0);
}

TEST(GisIni, StringsAreEscaped)
{
  struct Case { const char *stored; const char *read; };
  const Case cases[] = {
      {"a\\nb", "a\r\nb"},
      {"c:\\\\data\\\\new", "c:\\data\\new"},
      {"keep\\t", "keep\\t"},
      {"end\\", "end\\"},
      {"@raw\\n\\\\", "raw\\n\\\\"},  // the verbatim mark
  };
  const auto ini = IniFromLines({"[VarovEDE Layer]"});
  for (const Case &c : cases) {
    ini->IniObj()->WriteString(QStringLiteral("VarovEDE Layer"), QStringLiteral("k"), QString::fromUtf8(c.stored));
    EXPECT_EQ(ini->ReadString(QStringLiteral("k"), QString()), QString::fromUtf8(c.read)) << c.stored;
  }
  // Every text comes back as written, the ones that look like escapes or like "nil" too.
  for (const char *text : {"two\r\nlines", "c:\\new", "nil", "@home", "\\\\"}) {
    ini->WriteString(QStringLiteral("k"), QString::fromUtf8(text), QString());
    EXPECT_EQ(ini->ReadString(QStringLiteral("k"), QStringLiteral("d")), QString::fromUtf8(text)) << text;
  }
}

TEST(GisIni, LockKeepsAnIdenticalRewriteFromCounting)
{
  const auto rewrite = [](TGIS_Ini &ini, int32_t width) {
    ini.Lock();
    ini.SetLayer(nullptr);
    ini.ClearSections();
    ini.SetSection(0);
    ini.WriteInteger(QStringLiteral("Width"), width, 0);
    ini.WriteBoolean(QStringLiteral("Active"), true, true);
    ini.SetSection(1);
    ini.WriteString(QStringLiteral("Style"), QStringLiteral("detail"), QString());
    ini.Unlock();
  };
  const QStringList text{"[VarovEDE Layer]", "Width=2", "[VarovEDE Layer 1]", "Style=detail"};
  struct Case { int32_t width; bool mustSave; };
  for (const Case c : {Case{2, false}, Case{3, true}}) {
    const auto ini = IniFromLines(text);
    rewrite(*ini, c.width);
    EXPECT_EQ(ini->MustSave(), c.mustSave) << c.width;
  }

  // An empty text is a snapshot like any other.
  const auto empty = IniFromLines({});
  empty->Lock();
  empty->WriteBoolean(QStringLiteral("Active"), true, true);
  empty->Unlock();
  EXPECT_FALSE(empty->MustSave());

  // With MustSave already set, Lock takes no snapshot and the mark stays.
  const auto marked = IniFromLines(text);
  marked->WriteInteger(QStringLiteral("Width"), 2, 0);
  rewrite(*marked, 2);
  EXPECT_TRUE(marked->MustSave());
}

TEST(GisIni, ZonesRoundTrip)
{
  const auto ini = IniFromLines({"[VarovEDE Layer]", "Zone1=old", "Zone2=old", "Zone10=old", "zone9=old", "Zone0=keep",
                         "ZoneX=keep", "Zones=keep"});
  TStringList items{QStringLiteral("A"), QStringLiteral("B"), QString(), QStringLiteral("C")};
  ini->WriteZone(QStringLiteral("Zone"), items, TStringList());
  EXPECT_EQ(IniContent(*ini), (QStringList{"[VarovEDE Layer]", "Zone0=keep", "Zone1=A", "Zone2=B", "Zones=keep",
                                         "ZoneX=keep", ""}));

  // Items holding backslashes and line breaks come back unchanged.
  const TStringList tricky{QStringLiteral("c:\\new\\table"), QStringLiteral("two\r\nlines"), QStringLiteral("nil")};
  ini->WriteZone(QStringLiteral("Zone"), tricky, TStringList());
  TStringList read{QStringLiteral("stale")};
  ini->ReadZone(QStringLiteral("Zone"), read);
  EXPECT_EQ(read.Lines(), tricky.Lines());

  // Without <key>1 the list stays as it was.
  TStringList untouched{QStringLiteral("x")};
  ini->ReadZone(QStringLiteral("Other"), untouched);
  EXPECT_EQ(untouched.Lines(), QStringList{"x"});

  // Emptying a zone is a change too.
  ini->ClearSave();
  ini->WriteZone(QStringLiteral("Zone"), TStringList(), TStringList());
  EXPECT_TRUE(ini->MustSave());
  ini->ReadZone(QStringLiteral("Zone"), untouched);
  EXPECT_EQ(untouched.Lines(), QStringList{"x"});
}

class GisIniOnDisk : public ::testing::Test
{
protected:
  QString PathOf(const QString &name) const { return dir.filePath(name); }

  QTemporaryDir dir;
};

TEST_F(GisIniOnDisk, PathsAreRelativeToTheIniFolder)
{
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data")));
  WriteBytes(PathOf(QStringLiteral("data/roads.shp")), "x");
  const TGIS_Ini ini(nullptr, PathOf(QStringLiteral("city.ini")));

  struct Case { const char *path; QString absolute; };
  const Case cases[] = {
      {"data/roads.shp", PathOf(QStringLiteral("data/roads.shp"))},
      {"data\\roads.shp", PathOf(QStringLiteral("data/roads.shp"))},
      {"data", PathOf(QStringLiteral("data"))},
      {"data/roads.shp?DK-SHP", PathOf(QStringLiteral("data/roads.shp?DK-SHP"))},  // the query is no part of the test
      {"data/missing.shp", QStringLiteral("data/missing.shp")},
      {"nil", QStringLiteral("nil")},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ini.GetAbsolutePath(QString::fromUtf8(c.path)), c.absolute) << c.path;

  TGIS_Ini relative(nullptr, PathOf(QStringLiteral("city.ini")));
  EXPECT_EQ(relative.GetRelativePath(PathOf(QStringLiteral("data/roads.shp"))), QStringLiteral("data/roads.shp"));
  relative.SetUseRelativePath(false);
  EXPECT_EQ(relative.GetRelativePath(PathOf(QStringLiteral("data/roads.shp"))), PathOf(QStringLiteral("data/roads.shp")));
}

TEST_F(GisIniOnDisk, BitmapsAreStoredByRelativePath)
{
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pics")));
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(PathOf(QStringLiteral("pics/fill.png")), "PNG"));
  TGIS_Bitmap bitmap;
  bitmap.LoadFromFile(PathOf(QStringLiteral("pics/fill.png")));

  TGIS_Ini ini(nullptr, PathOf(QStringLiteral("layer.ini")));
  ini.WriteBitmap(QStringLiteral("Area.Bitmap"), &bitmap, nullptr);
  EXPECT_EQ(ini.ReadRawValue(QStringLiteral("Area.Bitmap")), QStringLiteral("pics/fill.png"));
  const std::unique_ptr<TGIS_Bitmap> read = ini.ReadBitmap(QStringLiteral("Area.Bitmap"), nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Path(), PathOf(QStringLiteral("pics/fill.png")));

  // The default is compared in the same form: equal to it, the key goes.
  ini.WriteBitmap(QStringLiteral("Area.Bitmap"), &bitmap, &bitmap);
  EXPECT_EQ(ini.ReadRawValue(QStringLiteral("Area.Bitmap")), QStringLiteral("nil"));
  EXPECT_EQ(ini.ReadBitmap(QStringLiteral("Area.Bitmap"), nullptr), nullptr);
  ini.WriteBitmap(QStringLiteral("Area.Bitmap"), nullptr, &bitmap);
  EXPECT_EQ(ini.ReadRawValue(QStringLiteral("Area.Bitmap")), QString());
  EXPECT_EQ(ini.ReadBitmap(QStringLiteral("Area.Bitmap"), &bitmap), nullptr);
}

TEST_F(GisIniOnDisk, SaveKeepsABackupAndReplacesTheFile)
{
  const QString path = PathOf(QStringLiteral("city.dezed"));
  const QByteArray old = SavedBytes({"", "[VarovEDE]", "Title=old", ""});
  WriteBytes(path, old);
  WriteBytes(PathOf(QStringLiteral("city.~dezed")), "stale backup");
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

  TGIS_IniProject project(nullptr, path);
  project.Save();  // nothing to save
  EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("city.~dezed"))), QByteArray("stale backup"));

  project.WriteString(QStringLiteral("Title"), QStringLiteral("new"), QString());
  project.Save();
  EXPECT_FALSE(project.MustSave());
  EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("city.~dezed"))), old);
  EXPECT_EQ(ReadBytes(path), SavedBytes({"", "[VarovEDE]", "Title=new", ""}));
  const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
                                            QFileDevice::ExeOther;
  EXPECT_EQ(QFile::permissions(path) & modeBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"city.dezed", "city.~dezed"}));
}

TEST_F(GisIniOnDisk, SaveWithoutAFileOrWithAFailureKeepsTheMark)
{
  TGIS_IniProject text(nullptr, QString());
  text.WriteString(QStringLiteral("k"), QStringLiteral("v"), QString());
  text.Save();
  EXPECT_TRUE(text.MustSave());

  WriteBytes(PathOf(QStringLiteral("file")), "x");
  TGIS_IniProject unwritable(nullptr, PathOf(QStringLiteral("file/city.dezed")));
  unwritable.WriteString(QStringLiteral("k"), QStringLiteral("v"), QString());
  EXPECT_THROW(unwritable.Save(), EGIS_Exception);
  EXPECT_TRUE(unwritable.MustSave());
  EXPECT_EQ(unwritable.ReadString(QStringLiteral("k"), QString()), QStringLiteral("v"));
}

TEST_F(GisIniOnDisk, RereadDropsUnsavedChanges)
{
  const QString path = PathOf(QStringLiteral("layer.ini"));
  WriteBytes(path, SavedBytes({"", "[VarovEDE Layer]", "Width=1", ""}));
  TGIS_Ini ini(nullptr, path);
  ini.WriteInteger(QStringLiteral("Width"), 5, 0);
  ini.Reread();
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Width"), 0), 1);
  EXPECT_TRUE(ini.MustSave());

  // A file that no longer parses leaves the text in memory as it was.
  WriteBytes(path, "[VarovEDE Layer]\r\nWidth=2\r\nwidth=3\r\n");
  EXPECT_THROW(ini.Reread(), EListError);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Width"), 0), 1);
}
