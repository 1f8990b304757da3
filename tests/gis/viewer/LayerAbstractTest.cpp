/*
 * Checks the base layer class alone, attached to a test viewer, and as the parent of member
 * layers. Two local layer types set the subtype flags on which saving depends, and one of them
 * also starts with an unsaved configuration value. Errors are told apart by the number at the
 * start of their message, so the rest of the wording may vary. Several tests carry the state of
 * one layer from one expectation to the next, so the order of calls inside them matters.
 */
#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/core/GisException.h"
#include "gis/viewer/GisIni.h"
#include "gis/cs/GisCsUnknown.h"
#include "platform/rtl/AbstractError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Persistent but not exportable, so MustSave stays false even with IsModified set.
class TPersistentLayer : public TGIS_LayerAbstract
{
public:
  TPersistentLayer() { FSubType = gisLayerSubTypePersistent; }
};

// An exportable layer whose configuration file is given by the test.
class TConfiguredLayer : public TTestLayer
{
public:
  explicit TConfiguredLayer(const QString &_configPath)
  {
    FSubType = gisLayerSubTypePersistent | gisLayerSubTypeExportable;
    SetConfigName(_configPath);
    // SetConfigName opens a configuration only when its file exists, so the object is created
    // directly here for a path that has no file yet.
    FConfigFile = std::make_unique<TGIS_Ini>(nullptr, _configPath);
    FConfigFile->SetSection(QStringLiteral("VarovEDE Layer"));
    // This write leaves an unsaved change in the configuration, so MustSave is true although the
    // layer's own data is untouched.
    FConfigFile->WriteString(QStringLiteral("Caption"), QStringLiteral("changed"), QString());
  }
  // Counts calls instead of writing, which lets a test tell a saved configuration from saved layer
  // data.
  void SaveData() override { ++Saved; }
  int Saved = 0;
};

// The number a kernel message begins with ("0080 Layer ..." gives 80); 0 when nothing is raised.
int LayerErrorNumber(const std::function<void()> &_call)
{
  try {
    _call();
  } catch (const EGIS_Exception &e) {
    // Only the first four characters are converted, so "0082 ..." gives 82. Text that is not a
    // number also gives 0, and exceptions of other types pass through to the test.
    return e.Message().left(4).toInt();
  }
  return 0;
}

} // namespace

TEST(GisLayerAbstract, SplitsTheDriverFromFilePaths)
{
  struct Case { const char *value; const char *path; const char *driver; };
  // The rows run in order on one layer, so the driver column includes what earlier rows left
  // behind: row two keeps DK-SHP and the last two keep b?c. The split is at the first question
  // mark, hence a?b?c becomes path a and driver b?c. Web addresses and Key=Value texts stay whole;
  // the latter holds a backslash and the letter n, not a line break.
  const Case cases[] = {
      {"/data/roads.shp?DK-SHP", "/data/roads.shp", "DK-SHP"},
      {"/data/roads.shp", "/data/roads.shp", "DK-SHP"},  // a path without "?" leaves the driver
      {"a?b?c", "a", "b?c"},
      {"https://maps.example.org/wms?SERVICE=WMS", "https://maps.example.org/wms?SERVICE=WMS", "b?c"},
      {"Storage=Native\\nLayer=a?b", "Storage=Native\\nLayer=a?b", "b?c"},
  };
  TGIS_LayerAbstract layer;
  for (const Case &c : cases) {
    layer.SetPath(QString::fromUtf8(c.value));
    EXPECT_EQ(layer.Path(), QString::fromUtf8(c.path)) << c.value;
    EXPECT_EQ(layer.Driver(), QString::fromUtf8(c.driver)) << c.value;
  }
  // Joining restores the question mark, while a layer with neither part gives an empty text rather
  // than a lone separator.
  layer.SetPath(QStringLiteral("/data/roads.shp?DK-SHP"));
  EXPECT_EQ(layer.PathWithDriver(), QStringLiteral("/data/roads.shp?DK-SHP"));
  EXPECT_EQ(TGIS_LayerAbstract().PathWithDriver(), QString());
}

TEST(GisLayerAbstract, DefaultsAndClampedProperties)
{
  TGIS_LayerAbstract layer;
  EXPECT_TRUE(layer.Active());
  EXPECT_TRUE(layer.LabelsOnTop());
  EXPECT_TRUE(layer.CachedPaint());
  EXPECT_EQ(layer.Transparency(), 100);
  EXPECT_EQ(layer.DormantMode(), gisLayerDormantStandard);
  EXPECT_TRUE(GisIsSameExtent(layer.Extent(), GisNoExtent()));
  EXPECT_EQ(layer.MaxTileSize().X, 2147483647);
  EXPECT_TRUE(dynamic_cast<TGIS_CSUnknownCoordinateSystem *>(layer.CS()));
  // Outside a viewer there is no stack to count in, so both orders report -1.
  EXPECT_EQ(layer.ZOrder(), -1);
  EXPECT_EQ(layer.ZOrderEx(), -1);

  // Values outside 0 to 100 are clamped, not refused: 150 becomes 100 and -1 becomes 0. Addition
  // follows the same range.
  layer.SetTransparency(150);
  EXPECT_EQ(layer.Transparency(), 100);
  layer.SetTransparency(-1);
  EXPECT_EQ(layer.Transparency(), 0);
  layer.SetAddition(-5);
  EXPECT_EQ(layer.Addition(), 0);
  layer.SetAddition(101);
  EXPECT_EQ(layer.Addition(), 100);

  // Without a code page of its own or a viewer, the system's ANSI code page.
  EXPECT_EQ(layer.CodePage(), 1252);
  TTestViewer viewer;
  // The viewer's 1250 applies only while the layer has no code page of its own; 1257 set on the
  // layer then takes precedence.
  viewer.SetCodePage(1250);
  layer.SetViewer(&viewer);
  EXPECT_EQ(layer.CodePage(), 1250);
  layer.SetCodePage(1257);
  EXPECT_EQ(layer.CodePage(), 1257);
  // The viewer is declared after the layer and so is destroyed first. Detaching keeps the layer
  // from holding the address of a destroyed viewer.
  layer.SetViewer(nullptr);

  EXPECT_THROW(layer.Paint(), EAbstractError);
}

TEST(GisLayerAbstract, ExtentSettersKeepTheirCompanions)
{
  TGIS_LayerAbstract layer;
  // The flat extent also updates the projected extent and the X and Y bounds of the 3D one.
  layer.SetExtent(GisMakeExtent(1, 2, 3, 4));
  EXPECT_TRUE(GisIsSameExtent(layer.ProjectedExtent(), GisMakeExtent(1, 2, 3, 4)));
  EXPECT_EQ(layer.Extent3D().XMax, 3);
  EXPECT_EQ(layer.Extent3D().ZMin, 0);  // the inverted Z range of the no extent became 0
  EXPECT_EQ(layer.Extent3D().ZMax, 0);
  layer.SetExtent3D(GisMakeExtent3D(0, 0, -5, 0, 10, 10, 5, 0));
  EXPECT_TRUE(GisIsSameExtent(layer.Extent(), GisMakeExtent(0, 0, 10, 10)));
  EXPECT_EQ(layer.Extent3D().ZMin, -5);
}

TEST(GisLayerAbstract, SameCodeKeepsTheSystem)
{
  TTestViewer viewer;
  TGIS_LayerAbstract *layer = viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("a"), GisMakeExtent(0, 0, 1, 1)));
  layer->SetCS(nullptr);
  EXPECT_TRUE(dynamic_cast<TGIS_CSUnknownCoordinateSystem *>(layer->CS()));
  layer->SetCSByEPSG(4326);
  // Kept to compare identity: an assignment with an equal code must leave this very object in
  // place and raise no extent change.
  TGIS_CSCoordinateSystem *system = layer->CS();
  int extentChanges = 0;
  viewer.OnExtentChange = [&](TGIS_Object *) { ++extentChanges; };
  TGIS_CSUnknownCoordinateSystem other(4326, QStringLiteral("another object of code 4326"));
  layer->SetCS(&other);
  EXPECT_EQ(layer->CS(), system);
  EXPECT_EQ(extentChanges, 0);
}

TEST(GisLayerAbstract, BadExtentRaisesAndReleasesTheViewer)
{
  TTestViewer viewer;
  TTestLayer layer(QStringLiteral("broken"), GisMakeExtent(0, 0, 1e101, 10));
  layer.SetViewer(&viewer);
  EXPECT_EQ(LayerErrorNumber([&] { layer.Open(); }), 82);
  // The exception leaves Open while a viewer is attached, so any lock taken on the way has to be
  // released for the viewer to remain usable.
  EXPECT_FALSE(viewer.IsLocked());
  EXPECT_TRUE(layer.IsOpened());

  // Three refused shapes: a bound that is not a number, an X range running from 5 down to 1, and a
  // Y minimum beyond -1e100.
  const TGIS_Extent bad[] = {{std::nan(""), 0, 1, 1}, {5, 0, 1, 1}, {0, -2e100, 1, 1}};
  for (const TGIS_Extent &extent : bad) {
    TTestLayer other(QStringLiteral("other"), extent);
    EXPECT_EQ(LayerErrorNumber([&] { other.Open(); }), 82) << extent.XMin << " " << extent.YMin;
  }
  // Bounds of exactly 1e100 in either direction are still accepted, whereas 1e101 above was
  // refused.
  TTestLayer fine(QStringLiteral("fine"), GisMakeExtent(-1e100, 0, 1e100, 1));
  EXPECT_EQ(LayerErrorNumber([&] { fine.Open(); }), 0);
}

TEST(GisLayerAbstract, PrjSideFileWinsOverTheConfiguredSystem)
{
  EnsureProjectedTestRows();
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("roads.shp"));
  // The side file is named after the whole path with .prj appended, roads.shp.prj, not roads.prj.
  ASSERT_TRUE(QFile::copy(QStringLiteral(CARTEVA_TEST_FIXTURES "/cs/32633_esri.prj"), path + QStringLiteral(".prj")));

  // Three systems compete here: 4326 declared by the source, 2180 set beforehand and 32633 from
  // the side file.
  TTestLayer layer(QStringLiteral("roads"), GisMakeExtent(400000, 5000000, 500000, 5100000), 4326);
  layer.SetPath(path);
  layer.SetCSByEPSG(2180);  // as a configuration would
  layer.Open();
  EXPECT_EQ(layer.CS()->EPSG(), 32633);

  // Without the side file the configured system wins over the one the source declares.
  TTestLayer configured(QStringLiteral("plain"), GisMakeExtent(0, 0, 1, 1), 4326);
  configured.SetPath(folder.filePath(QStringLiteral("plain.shp")));
  configured.SetCSByEPSG(2180);
  configured.Open();
  EXPECT_EQ(configured.CS()->EPSG(), 2180);

  // A missing .prj leaves the system as it is.
  configured.SetCSByWKTFile(folder.filePath(QStringLiteral("missing.prj")));
  EXPECT_EQ(configured.CS()->EPSG(), 2180);
}

TEST(GisLayerAbstract, MustSaveNeedsTheExportableFlag)
{
  TPersistentLayer layer;
  layer.IsModified = true;
  EXPECT_FALSE(layer.MustSave());

  QTemporaryDir folder;
  TConfiguredLayer configured(folder.filePath(QStringLiteral("roads.shp.ini")));
  EXPECT_TRUE(configured.MustSave());  // the configuration has unsaved changes
  configured.SaveAll();
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("roads.shp.ini"))));
  EXPECT_FALSE(configured.MustSave());
  // The first SaveAll wrote only the configuration, because IsModified was false. SaveData runs
  // once the flag is set.
  EXPECT_EQ(configured.Saved, 0);
  configured.IsModified = true;
  configured.SaveAll();
  EXPECT_EQ(configured.Saved, 1);
}

TEST(GisLayerAbstract, FailedConfigurationSaveIsReportedAndKept)
{
  QTemporaryDir folder;
  // The folder "gone" is never created, so writing the file must fail.
  const QString path = folder.filePath(QStringLiteral("gone/roads.shp.ini"));
  TConfiguredLayer layer(path);
  try {
    layer.SaveAll();
    ADD_FAILURE() << "no error";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0032 "))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
  }
  // A failed write must not clear the unsaved state, or a later save would skip the lost settings.
  EXPECT_TRUE(layer.ConfigFile()->MustSave());
  EXPECT_TRUE(layer.MustSave());
}

TEST(GisLayerAbstract, SubTypeAndMembers)
{
  TGIS_LayerAbstract plain;
  EXPECT_FALSE(plain.IsPersistent());
  // A layer without members has a null list, not an empty one, so callers test it before
  // iterating.
  EXPECT_EQ(plain.SubLayers(), nullptr);
  EXPECT_EQ(plain.Viewer(), nullptr);

  TTestCompound group(QStringLiteral("group"), {QStringLiteral("a"), QStringLiteral("b")});
  TGIS_LayerAbstract *a = group.SubLayers()->front().get();
  EXPECT_TRUE(a->IsSubLayer());
  EXPECT_EQ(a->RootLayer(), &group);
  EXPECT_FALSE(group.IsSubLayer());

  std::vector<QString> visited;
  // The visit starts with the layer itself and then follows the members in list order.
  group.ForEachSubLayer([&](TGIS_LayerAbstract *_layer, bool &) { visited.push_back(_layer->Name()); });
  EXPECT_EQ(visited, (std::vector<QString>{QStringLiteral("group"), QStringLiteral("a"), QStringLiteral("b")}));
  visited.clear();
  group.ForEachSubLayer([&](TGIS_LayerAbstract *_layer, bool &_abort) {
    visited.push_back(_layer->Name());
    // Abort takes effect right after the call that sets it, so neither member is reached.
    _abort = true;
  });
  EXPECT_EQ(visited, (std::vector<QString>{QStringLiteral("group")}));
}
