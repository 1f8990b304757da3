#include "gis/core/GisLayerPaths.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>

namespace {

// What the registry asked, in order: "<kind>:<path>".
QStringList registryProbeLog;
// Paths each test kind takes: kind -> accepted file names (file part as given); a kind missing
// here takes everything.
std::map<QString, QStringList> registryAcceptedPaths;
// What a declining kind names instead.
std::map<QString, QString> registryReplacementPaths;

// A layer of a named test kind; its answer to PreRecognize comes from the tables above.
class TRegistryTestLayer : public TGIS_LayerAbstract
{
public:
  explicit TRegistryTestLayer(const QString &_kind) : Kind(_kind) {}

  bool PreRecognize(const QString &_path, QString &_replacement) override
  {
    registryProbeLog << Kind + QLatin1Char(':') + _path;
    _replacement.clear();
    const auto accepted = registryAcceptedPaths.find(Kind);
    if (accepted == registryAcceptedPaths.end() || accepted->second.contains(_path))
      return true;
    const auto replacement = registryReplacementPaths.find(Kind);
    if (replacement != registryReplacementPaths.end())
      _replacement = replacement->second;
    return false;
  }

  const QString Kind;
  QString RasterTablePath;
};

TGIS_RegisteredLayerAbstract registryTestKind(const QString &_kind)
{
  TGIS_RegisteredLayerAbstract kind;
  kind.Create = [_kind] { return std::make_unique<TRegistryTestLayer>(_kind); };
  kind.SetRasterTablePath = [](TGIS_LayerAbstract *_layer, const QString &_table) {
    static_cast<TRegistryTestLayer *>(_layer)->RasterTablePath = _table;
  };
  return kind;
}

constexpr TGIS_RegisteredOperations registryOpenOnly = gisRegisteredOperationOpen;
constexpr TGIS_RegisteredOperations registryOpenSave = gisRegisteredOperationOpen | gisRegisteredOperationSave;

struct TRegistryTableRow
{
  const char *driver;
  const char *info;
  const char *kind;
  const char *extensions;
  TGIS_RegisteredLayerType type;
  TGIS_RegisteredFormatType format;
  TGIS_RegisteredOperations operations;
  bool common;
  int32_t priority;
};

// The system's kinds as they register, each with a test class named after the real one.
const TRegistryTableRow registrySystemKinds[] = {
    {"DK-SHP", "ArcView Shape Files", "SHP", ".shp", gisRegisteredLayerTypeVector, gisRegisteredFormatTypeLocal,
     registryOpenSave, true, 1},
    {"DK-DIVEZ", "SQL Layer Connector", "SqlSqlite", ".divez", gisRegisteredLayerTypeVector,
     gisRegisteredFormatTypeServer, registryOpenSave, true, 100},
    {"DK-DIVEZ", "SQL Layer Connector", "SqlAdo", ".divez", gisRegisteredLayerTypeVector,
     gisRegisteredFormatTypeServer, registryOpenSave, true, 100},
    {"DK-DUDIZ", "VarovEDE PixelStore", "PixelStoreAdo2", ".dudiz", gisRegisteredLayerTypePixel,
     gisRegisteredFormatTypeServer, registryOpenSave, true, 100},
    {"DK-DUDIZ", "VarovEDE PixelStore", "PixelStoreSqlite2", ".dudiz", gisRegisteredLayerTypePixel,
     gisRegisteredFormatTypeServer, registryOpenSave, true, 100},
    {"DK-RUVUZ", "Protocol Layer Connector", "WMS", ".ruvuz", gisRegisteredLayerTypePixel,
     gisRegisteredFormatTypeProtocol, registryOpenOnly, false, 110},
    {"DK-RUVUZ", "Protocol Layer Connector", "WebTiles", ".ruvuz", gisRegisteredLayerTypePixel,
     gisRegisteredFormatTypeProtocol, registryOpenOnly, false, 110},
    {"DK-GRD_AI", "Arcinfo Ascii Grid", "GRD-asc", ".asc", gisRegisteredLayerTypeGrid, gisRegisteredFormatTypeLocal,
     registryOpenOnly, true, 100},
    {"DK-GRD_AI", "Arcinfo Ascii Grid", "GRD-ai", ".grd;.agr", gisRegisteredLayerTypeGrid,
     gisRegisteredFormatTypeLocal, registryOpenSave, false, 110},
    {"DK-GRD_GSS", "Golden Software Surfer Grid", "GRD-gss", ".grd", gisRegisteredLayerTypeGrid,
     gisRegisteredFormatTypeLocal, registryOpenOnly, true, 100},
    {"DK-JPEG", "JPEG File Interchange Format", "JPG", ".jpg;.jpeg", gisRegisteredLayerTypePixel,
     gisRegisteredFormatTypeLocal, registryOpenSave, true, 100},
    {"DK-PSI", "Pictometry Oblique Images", "PSI", ".psi", gisRegisteredLayerTypePixel, gisRegisteredFormatTypeLocal,
     registryOpenOnly, false, 110},
    {"DK-GIF", "Graphic Interchange Format", "GIF", ".gif", gisRegisteredLayerTypePixel, gisRegisteredFormatTypeLocal,
     registryOpenOnly, true, 100},
    {"DK-PNG", "Portable Network Graphic", "PNG", ".png", gisRegisteredLayerTypePixel, gisRegisteredFormatTypeLocal,
     registryOpenSave, true, 100},
    {"DK-DEZED", "Generic Project Layer", "Project", ".dezed", gisRegisteredLayerTypeProject,
     gisRegisteredFormatTypeLocal, registryOpenSave, true, 100},
};

void registerRegistryRow(const TRegistryTableRow &_row)
{
  const int32_t defaultPriority = _row.common ? 100 : 110;
  if (_row.priority == defaultPriority)
    RegisterLayerClass(QString::fromUtf8(_row.driver), QString::fromUtf8(_row.info),
                       registryTestKind(QString::fromUtf8(_row.kind)), QString::fromUtf8(_row.extensions), _row.type,
                       _row.format, _row.operations, _row.common);
  else
    RegisterLayerClassEx(QString::fromUtf8(_row.driver), QString::fromUtf8(_row.info),
                         registryTestKind(QString::fromUtf8(_row.kind)), QString::fromUtf8(_row.extensions),
                         _row.type, _row.format, _row.operations, _row.priority, _row.common);
}

// Each test starts from the system's kinds as test kinds, and leaves the real ones behind.
class LayerRegistryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    UnregisterAllLayerClasses();
    registryProbeLog.clear();
    registryAcceptedPaths.clear();
    registryReplacementPaths.clear();
    for (const TRegistryTableRow &row : registrySystemKinds)
      registerRegistryRow(row);
  }
  void TearDown() override
  {
    UnregisterAllLayerClasses();
    RegisterBuiltinLayerKinds();
  }

  static QString kindOf(const std::unique_ptr<TGIS_LayerAbstract> &_layer)
  {
    return _layer ? static_cast<TRegistryTestLayer *>(_layer.get())->Kind : QStringLiteral("<nil>");
  }
  static QString absolute(const char *_path) { return GisAbsolutePath(QString(), QString::fromUtf8(_path)); }
};

TEST_F(LayerRegistryTest, ListIsSortedByPriorityThenCommonThenExtensions)
{
  RegisterLayerClassEx(QStringLiteral("DK-T1"), QStringLiteral("t"), registryTestKind(QStringLiteral("T1")),
                       QStringLiteral(".ZZZ"), gisRegisteredLayerTypeVector, gisRegisteredFormatTypeLocal,
                       registryOpenOnly, 100, false);
  RegisterLayerClassEx(QStringLiteral("DK-T2"), QStringLiteral("t"), registryTestKind(QStringLiteral("T2")),
                       QStringLiteral(".aaa"), gisRegisteredLayerTypeVector, gisRegisteredFormatTypeLocal,
                       registryOpenOnly, 100, false);
  QStringList order;
  for (const auto &entry : GisRegisteredLayers())
    order << entry->Extensions;
  const QStringList expected{".shp",  ".asc", ".dezed",    ".divez", ".divez", ".dudiz", ".dudiz", ".gif",
                             ".grd",  ".jpg;.jpeg", ".png", ".aaa",   ".ZZZ",   ".grd;.agr", ".psi", ".ruvuz",
                             ".ruvuz"};
  EXPECT_EQ(order, expected);
}

TEST_F(LayerRegistryTest, DriverSuffixPicksTheKindAndKeepsTheDriver)
{
  std::unique_ptr<TGIS_LayerAbstract> layer =
      CreateLayerForPath(QStringLiteral("roads"), QStringLiteral("data/roads.shp?DK-SHP"));
  ASSERT_TRUE(layer);
  EXPECT_EQ(kindOf(layer), QStringLiteral("SHP"));
  EXPECT_EQ(layer->Path(), absolute("data/roads.shp"));
  EXPECT_EQ(layer->Driver(), QStringLiteral("DK-SHP"));
  EXPECT_EQ(layer->Name(), QStringLiteral("roads"));
  EXPECT_FALSE(layer->IsOpened());

  // Another extension under the same driver: the driver's kind is asked first.
  registryProbeLog.clear();
  layer = CreateLayerForPath(QStringLiteral("t"), QStringLiteral("table.dbf?dk-shp"));
  ASSERT_FALSE(registryProbeLog.isEmpty());
  EXPECT_EQ(registryProbeLog.first(), QStringLiteral("SHP:table.dbf"));
}

TEST_F(LayerRegistryTest, DeclinedOrUnknownDriverFallsBackToTheExtension)
{
  std::unique_ptr<TGIS_LayerAbstract> layer =
      CreateLayerForPath(QStringLiteral("r"), QStringLiteral("roads.shp?DK-NOSUCH"));
  ASSERT_TRUE(layer);
  EXPECT_EQ(kindOf(layer), QStringLiteral("SHP"));
  EXPECT_EQ(layer->Path(), absolute("roads.shp"));
  EXPECT_EQ(layer->Driver(), QStringLiteral("DK-NOSUCH"));
  // The kind probing by extension is given the whole text, suffix included.
  EXPECT_EQ(registryProbeLog, QStringList{QStringLiteral("SHP:roads.shp?DK-NOSUCH")});

  // The driver's kinds decline: the PNG kind is found by the extension of the file part.
  registryProbeLog.clear();
  registryAcceptedPaths[QStringLiteral("JPG")] = {};
  layer = CreateLayerForPath(QStringLiteral("p"), QStringLiteral("photo.png?DK-JPEG"));
  EXPECT_EQ(kindOf(layer), QStringLiteral("PNG"));
  EXPECT_EQ(registryProbeLog, (QStringList{QStringLiteral("JPG:photo.png"), QStringLiteral("PNG:photo.png?DK-JPEG")}));
}

TEST_F(LayerRegistryTest, GridIsProbedByPriorityAndCachedKindStaysCached)
{
  registryAcceptedPaths[QStringLiteral("GRD-gss")] = {QStringLiteral("b.GRD")};
  registryAcceptedPaths[QStringLiteral("GRD-ai")] = {QStringLiteral("a.grd"), QStringLiteral("c.grd")};

  std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QStringLiteral("a"), QStringLiteral("a.grd"));
  EXPECT_EQ(kindOf(layer), QStringLiteral("GRD-ai"));
  EXPECT_EQ(registryProbeLog, (QStringList{QStringLiteral("GRD-gss:a.grd"), QStringLiteral("GRD-ai:a.grd")}));

  // The cached ASCII kind declines: the full probe runs, the cache keeps its entry.
  registryProbeLog.clear();
  layer = CreateLayerForPath(QStringLiteral("b"), QStringLiteral("b.GRD"));
  EXPECT_EQ(kindOf(layer), QStringLiteral("GRD-gss"));
  EXPECT_EQ(registryProbeLog, (QStringList{QStringLiteral("GRD-ai:b.GRD"), QStringLiteral("GRD-gss:b.GRD")}));

  registryProbeLog.clear();
  layer = CreateLayerForPath(QStringLiteral("c"), QStringLiteral("c.grd"));
  EXPECT_EQ(kindOf(layer), QStringLiteral("GRD-ai"));
  EXPECT_EQ(registryProbeLog, QStringList{QStringLiteral("GRD-ai:c.grd")});
}

TEST_F(LayerRegistryTest, RasterTableOpensTheImageItNames)
{
  RegisterLayerClass(QStringLiteral("DK-TAB"), QStringLiteral("Raster table"), registryTestKind(QStringLiteral("TAB")),
                     QStringLiteral(".tab"), gisRegisteredLayerTypePixel, gisRegisteredFormatTypeLocal,
                     registryOpenOnly, false);
  registryAcceptedPaths[QStringLiteral("TAB")] = {};
  registryReplacementPaths[QStringLiteral("TAB")] = QStringLiteral("maps/photo.jpg");

  std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QStringLiteral("t"), QStringLiteral("maps/photo.TAB"));
  ASSERT_TRUE(layer);
  EXPECT_EQ(kindOf(layer), QStringLiteral("JPG"));
  EXPECT_EQ(layer->Path(), absolute("maps/photo.jpg"));
  EXPECT_EQ(static_cast<TRegistryTestLayer *>(layer.get())->RasterTablePath, absolute("maps/photo.TAB"));

  // The image's kind declines too: nothing opens.
  registryAcceptedPaths[QStringLiteral("JPG")] = {};
  EXPECT_FALSE(CreateLayerForPath(QStringLiteral("t"), QStringLiteral("maps/photo.tab")));
}

TEST_F(LayerRegistryTest, WebAddressesFallBackToTheWebKind)
{
  registryAcceptedPaths[QStringLiteral("WMS")] = {};
  for (const char *address : {"HTTP://host/x", "https://host/wms?SERVICE=WMS"}) {
    std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QStringLiteral("w"), QString::fromUtf8(address));
    EXPECT_EQ(kindOf(layer), QStringLiteral("WMS")) << address;
  }
  EXPECT_FALSE(CreateLayerForPath(QStringLiteral("f"), QStringLiteral("ftp://host/x")));

  UnregisterAllLayerClasses();
  EXPECT_FALSE(CreateLayerForPath(QStringLiteral("w"), QStringLiteral("http://host/x")));
}

TEST_F(LayerRegistryTest, FileWithoutExtensionMatchesWholeNameOrEverything)
{
  struct TCase
  {
    const char *extensions;
    const char *path;
    bool matches;
  };
  const TCase cases[] = {
      {"README", "docs/readme", true}, {".*", "docs/readme", true},   {".shp", "docs/readme", false},
      {"readme.txt", "docs/readme", false}, {"README", "docs/readme.txt", false}, {".*", "x.anything", true},
  };
  for (const TCase &c : cases) {
    UnregisterAllLayerClasses();
    RegisterLayerClass(QStringLiteral("DK-X"), QStringLiteral("x"), registryTestKind(QStringLiteral("X")),
                       QString::fromUtf8(c.extensions), gisRegisteredLayerTypeVector, gisRegisteredFormatTypeLocal,
                       registryOpenOnly, true);
    EXPECT_EQ(bool(CreateLayerForPath(QStringLiteral("n"), QString::fromUtf8(c.path))), c.matches)
        << c.extensions << " " << c.path;
  }
}

TEST_F(LayerRegistryTest, NothingAcceptsGivesNil)
{
  registryAcceptedPaths[QStringLiteral("SHP")] = {};
  EXPECT_FALSE(CreateLayerForPath(QStringLiteral("r"), QStringLiteral("roads.shp")));
  EXPECT_FALSE(CreateLayerForPath(QStringLiteral("r"), QStringLiteral("roads.unknown")));
}

TEST_F(LayerRegistryTest, FilterTexts)
{
  struct TCase
  {
    std::uint8_t mask;
    bool saving;
    const char *text;
  };
  const TCase cases[] = {
      {16, false,
       "Common files|*.asc;*.grd|All Files (*.*)|*.*|All Grid Files|*.asc;*.grd|"
       "Arcinfo Ascii Grid (*.asc)|*.asc|Golden Software Surfer Grid (*.grd)|*.grd|"},
      {2, false,
       "Common files|*.dezed|All Files (*.*)|*.*|All Project Files|*.dezed|"
       "VarovEDE Project File (*.dezed)|*.dezed|"},
      {1, false,
       "Common files|*.asc;*.dezed;*.divez;*.dudiz;*.gif;*.grd;*.jpeg;*.jpg;*.png;*.shp|"
       "All Files (*.*)|*.*|All Project Files|*.dezed|All Vector Files|*.divez;*.shp|"
       "All Grid Files|*.asc;*.grd|All Pixel Files|*.dudiz;*.gif;*.jpeg;*.jpg;*.png;*.psi;*.ruvuz|"
       "Arcinfo Ascii Grid (*.asc)|*.asc|ArcView Shape Files (*.shp)|*.shp|"
       "Golden Software Surfer Grid (*.grd)|*.grd|Graphic Interchange Format (*.gif)|*.gif|"
       "JPEG File Interchange Format (*.jpg;*.jpeg)|*.jpg;*.jpeg|Pictometry Oblique Images (*.psi)|*.psi|"
       "Portable Network Graphic (*.png)|*.png|Protocol Layer Connector (*.ruvuz)|*.ruvuz|"
       "SQL Layer Connector (*.divez)|*.divez|VarovEDE PixelStore (*.dudiz)|*.dudiz|"
       "VarovEDE Project File (*.dezed)|*.dezed|"},
      {4, true, "ArcView Shape Files (*.shp)|*.shp|SQL Layer Connector (*.divez)|*.divez|"},
      {16, true, "Arcinfo Ascii Grid (*.grd;*.agr)|*.grd;*.agr|"},
      {2, true, "VarovEDE Project File (*.dezed)|*.dezed|"},
  };
  for (const TCase &c : cases) {
    QString text;
    BuildLayerFileFilter(c.mask, c.saving, false, text);
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << int(c.mask) << (c.saving ? " save" : " open");
  }
}

TEST_F(LayerRegistryTest, FilterPairs)
{
  QString text;
  BuildLayerFileFilter(2, false, true, text);
  EXPECT_EQ(text, QStringLiteral(".DEZED=VarovEDE Project File|\r\n"));
  BuildLayerFileFilter(8, true, true, text);
  EXPECT_EQ(text, QStringLiteral(".DUDIZ=VarovEDE PixelStore|\r\n.JPG=JPEG File Interchange Format|\r\n"
                                 ".JPEG=JPEG File Interchange Format|\r\n.PNG=Portable Network Graphic|\r\n"));
}

} // namespace
