/*
 * Pins how a layer path is sorted into kinds and what is read from it: the layer's stored name,
 * its read-only state and its one-line caption. The path tests run on real files in a temporary
 * folder, because the answer for a connector file depends on its text as well as on its extension.
 * Each path goes through a whole list of yes/no tests whose answers are packed into one number, so
 * a wrong yes fails as surely as a wrong no. The later tests put similar paths on a layer object
 * and ask the layer helpers instead, with no viewer involved.
 */
#include "services/voxLayerKinds.h"

#include "gis/core/GisThreadStorage.h"
#include "gis/core/GisAliasList.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerProject.h"
#include "tests/gis/viewer/ViewerTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// The files the path tests look at, in a folder of their own.
class LayerPathFixtures : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Stops the setup here if the folder could not be made, since every file below is written into
    // it.
    ASSERT_TRUE(folder.isValid());
    Write("sql.divez", "[VarovEDE Layer]\r\nStorage=Native\r\nLayer=roads\r\n");
    Write("store.dudiz", "[VarovEDE Layer]\nStorage=PixelStore2\nLayer=photo\n");
    Write("nostorage.divez", "[VarovEDE Layer]\nLayer=roads\n");
    Write("web.zazwv", "[VarovEDE Layer]\nUrl1=https://maps.example.org/wms\n");
    Write("tiles.ruvuz", "[VarovEDE Layer]\nStorage=WebTiles\nUrl1=file:///srv/tiles/{z}/{x}/{y}.png\n");
    Write("remote.ruvuz", "[VarovEDE Layer]\nStorage=WEBTILES\nUrl1=http://tiles.example.org/{z}/{x}/{y}.png\n");
    // The length must be given: the first byte is zero, so without it the array would be empty.
    // The 16 bytes are two control bytes and the 14 characters of "Storage=Native". The storage
    // text is present but the section header is not, and the table below expects a plain file.
    Write("garbage.divez", QByteArray("\x00\x01Storage=Native\x00\xff\xfe", 16));
    Write("map.dezed", "[VarovEDE]\n");
    // The alias must exist before a path that starts with <#CSTEXTDATA#> is tested. It points at
    // this fixture's own folder, so the aliased row reaches the same sql.divez as the direct one.
    GisThreadAliasList().Add(QStringLiteral("CSTEXTDATA"), folder.path());
  }

  // Opened without the Text flag, so "\r\n" and "\n" reach the disk exactly as given on every
  // platform. The file is closed, and its data flushed, when the local QFile goes out of scope.
  // The function returns void because ASSERT_TRUE needs that.
  void Write(const char *AName, const QByteArray &ABytes)
  {
    QFile file(folder.filePath(QString::fromLatin1(AName)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
  }

  // Only joins the names. The file need not exist, which the rows for missing files rely on.
  QString Path(const char *AName) const { return folder.filePath(QString::fromLatin1(AName)); }

  // A new fixture object is made for each test, so each gets its own folder, removed again with
  // the object.
  QTemporaryDir folder;
};

// One row of expectations: which of the path tests say yes.
enum TPathAnswer : unsigned {
  // One bit per test, so that answers can be joined with | and compared as one number. For example
  // paFile | paLocalFile is 2 + 4 = 6.
  paEmpty = 1u << 0,
  paFile = 1u << 1,
  paLocalFile = 1u << 2,
  paSql = 1u << 3,
  paSqlFile = 1u << 4,
  paSqlEmbedded = 1u << 5,
  paInternet = 1u << 6,
  paDirectUrl = 1u << 7,
  paWebFile = 1u << 8,
  paWebEmbedded = 1u << 9,
  paWebTiles = 1u << 10,
  paWebTilesFile = 1u << 11,
  paWebTilesEmbedded = 1u << 12,
  paProject = 1u << 13,
  paHasFileConnector = 1u << 14,
  paHasEmbeddedConnector = 1u << 15,
};

// Runs every test on the path, without stopping at the first yes, and sets the bit of each that
// agrees. A new path test needs both a flag and a row here; without the row its bit would never be
// set.
unsigned PathAnswers(const QString &APath)
{
  const std::pair<bool (*)(const QString &), TPathAnswer> tests[] = {
      {IsEmptyLayerPath, paEmpty},
      {IsFileLayerPath, paFile},
      {IsLocalFileLayerPath, paLocalFile},
      {IsSQLServerLayerPath, paSql},
      {IsSQLConnectorFilePath, paSqlFile},
      {IsEmbeddedSQLConnectorPath, paSqlEmbedded},
      {IsInternetLayerPath, paInternet},
      {IsDirectUrlLayerPath, paDirectUrl},
      {IsWebConnectorFilePath, paWebFile},
      {IsEmbeddedWebConnectorPath, paWebEmbedded},
      {IsWebTilesConnectorPath, paWebTiles},
      {IsWebTilesConnectorFilePath, paWebTilesFile},
      {IsEmbeddedWebTilesConnectorPath, paWebTilesEmbedded},
      {IsProjectFilePath, paProject},
      {HasFileBasedConnectorPath, paHasFileConnector},
      {HasEmbeddedConnectorPath, paHasEmbeddedConnector},
  };
  unsigned answers = 0;
  for (const auto &[test, flag] : tests)
    if (test(APath))
      answers |= flag;
  return answers;
}

} // namespace

TEST_F(LayerPathFixtures, EveryPathKind)
{
  struct TCase
  {
    QString Path;
    unsigned Expected;
  };
  // A name of more than 5000 characters is longer than common file systems allow, so no such file
  // can exist. It is expected to be judged like any missing connector file.
  const QString longPath = folder.path() + QLatin1Char('/') + QString(5000, QLatin1Char('x')) + QStringLiteral(".divez");
  // In the embedded rows "\\n" is a backslash and an n, not a line break, and the extension at the
  // very end tells the kind of connector. A bare "?OGR" counts as empty, while after a file name
  // it changes nothing. The SQL.DIVEZ row needs the file to be found whatever its case. Web tiles
  // go by their address: a file URL or a local path gives paWebTiles, an http one gives
  // paInternet. Projects are known by extension alone, so even a missing one is a project.
  const TCase cases[] = {
      {QString(), paEmpty},
      {QStringLiteral("?OGR"), paEmpty},
      {QStringLiteral("?gdal"), paEmpty},
      {Path("roads.shp"), paFile | paLocalFile},
      {Path("roads.shp") + QStringLiteral("?OGR"), paFile | paLocalFile},
      // A connector file name whose file is missing is taken for a plain file.
      {Path("missing.divez"), paFile | paLocalFile},
      {Path("nostorage.divez"), paFile | paLocalFile},
      {Path("garbage.divez"), paFile | paLocalFile},
      {longPath, paFile | paLocalFile},
      {Path("sql.divez"), paSql | paSqlFile | paLocalFile | paHasFileConnector},
      {Path("SQL.DIVEZ"), paSql | paSqlFile | paLocalFile | paHasFileConnector},
      {QStringLiteral("<#CSTEXTDATA#>/sql.divez"), paSql | paSqlFile | paLocalFile | paHasFileConnector},
      {Path("store.dudiz"), paSql | paSqlFile | paLocalFile | paHasFileConnector},
      {QStringLiteral("[VarovEDE Layer]\\nStorage=Native\\nLayer=roads\\nLoginPrompt=0\\n.divez"),
       paSql | paSqlEmbedded | paHasEmbeddedConnector},
      {QStringLiteral("[VarovEDE Layer]\\nStorage=PixelStore2\\nLayer=photo\\n.dudiz"),
       paSql | paSqlEmbedded | paHasEmbeddedConnector},
      // "=" but no storage: neither an SQL connector nor a file the services open.
      {QStringLiteral("[VarovEDE Layer]\\nLayer=roads\\n.divez"), paFile | paLocalFile},
      {Path("web.zazwv"), paInternet | paWebFile | paLocalFile | paHasFileConnector},
      {QStringLiteral("[VarovEDE Layer]\\nUrl1=https://maps.example.org/wms\\n.zazwv"),
       paInternet | paWebEmbedded | paHasEmbeddedConnector},
      {QStringLiteral("https://maps.example.org/wms?SERVICE=WMS"), paInternet | paDirectUrl},
      {QStringLiteral("HTTP://maps.example.org/tile.png"), paInternet | paDirectUrl},
      {Path("tiles.ruvuz"), paFile | paLocalFile | paWebTiles | paWebTilesFile | paHasFileConnector},
      {Path("remote.ruvuz"), paInternet | paWebFile | paLocalFile | paHasFileConnector},
      {QStringLiteral("[VarovEDE Layer]\\nStorage=WEBTILES\\nUrl1=/srv/tiles/{z}/{x}/{y}.png\\n.ruvuz"),
       paFile | paLocalFile | paWebTiles | paWebTilesEmbedded | paHasEmbeddedConnector},
      // Served by a web server: an internet source, not local web tiles.
      {QStringLiteral("[VarovEDE Layer]\\nStorage=WEBTILES\\nUrl1=http://tiles.example.org/{z}.png\\n.ruvuz"),
       paInternet | paWebEmbedded | paHasEmbeddedConnector},
      {Path("map.dezed"), paProject | paLocalFile | paHasFileConnector},
      {Path("missing.DEZED"), paProject | paLocalFile | paHasFileConnector},
  };
  // The path is cut to 120 characters to keep the very long one from flooding the message. A
  // failure shows two numbers; the bits in which they differ name the tests that disagree.
  for (const TCase &c : cases)
    EXPECT_EQ(PathAnswers(c.Path), c.Expected) << c.Path.left(120).toStdString();
}

// IsHttpPath looks for the scheme anywhere in the text, not just at the start. IsLocalUrl takes
// both a file URL and a bare path with a leading slash, but no other scheme, such as ftp.
TEST(LayerPathParts, SchemesAndSigns)
{
  EXPECT_TRUE(PathHasEqualsSign(QStringLiteral("a=b")));
  EXPECT_FALSE(PathHasEqualsSign(QStringLiteral("a.shp")));
  EXPECT_TRUE(PathHasScheme(QStringLiteral("ftp://x")));
  EXPECT_TRUE(IsHttpPath(QStringLiteral("see https://x")));
  EXPECT_FALSE(IsHttpPath(QStringLiteral("ftp://x")));
  EXPECT_TRUE(IsLocalUrl(QStringLiteral("file:///tiles")));
  EXPECT_TRUE(IsLocalUrl(QStringLiteral("/tiles")));
  EXPECT_FALSE(IsLocalUrl(QStringLiteral("ftp://x")));
}

TEST(LayerKinds, SQLLayerTypeTexts)
{
  const std::pair<TSQLLayerType, const char *> names[] = {
      {sltLayerTypeAll, "all"}, {sltLayerTypeVector, "vector"}, {sltLayerTypePixel, "pixel"}, {sltLayerTypeGrid, "grid"}};
  // Checked in both directions, so the two conversions cannot drift apart for a named kind.
  for (const auto &[type, name] : names) {
    EXPECT_EQ(SQLLayerTypeToText(type), QString::fromLatin1(name));
    EXPECT_EQ(TextToSQLLayerType(QString::fromLatin1(name)), type);
  }
  EXPECT_EQ(SQLLayerTypeToText(sltLayerTypeUnknown), QStringLiteral("unknown"));
  EXPECT_EQ(SQLLayerTypeToText(TSQLLayerType(9)), QStringLiteral("unknown"));
  // A set holds kinds, not the bits of their numbers: vector and pixel are not "all".
  TSQLLayerTypes stored{sltLayerTypeVector, sltLayerTypePixel};
  EXPECT_TRUE(stored.Contains(sltLayerTypePixel));
  EXPECT_FALSE(stored.Contains(sltLayerTypeAll));
  EXPECT_FALSE(stored.Contains(sltLayerTypeGrid));
  stored.Exclude(sltLayerTypeVector);
  stored.Exclude(sltLayerTypePixel);
  EXPECT_TRUE(stored.IsEmpty());

  // The match is exact: other letter case or a leading space is not forgiven. "unknown" gives the
  // same value as text that is not recognised.
  for (const char *text : {"Vector", "VECTOR", " vector", "unknown", ""})
    EXPECT_EQ(TextToSQLLayerType(QString::fromLatin1(text)), sltLayerTypeUnknown) << text;
}

namespace {
// A layer whose read-only flag the test sets.
class TKindsReadOnlyLayer : public TTestLayer
{
public:
  // Both settings are made during construction, so the tests can then hold the layer as const.
  // Without APersistent the set of subtypes is empty.
  TKindsReadOnlyLayer(bool AReadOnly, bool APersistent)
  {
    FIsReadOnly = AReadOnly;
    SetSubTypes(APersistent ? TGIS_LayerSubTypeSet(gisLayerSubTypePersistent) : TGIS_LayerSubTypeSet());
  }
};
} // namespace

TEST(LayerKinds, ClassesAndEditing)
{
  using namespace TGIS_LayerAbstractHelper;
  TGIS_LayerVector vector;
  TGIS_LayerProject project;
  TTestLayer other;
  EXPECT_TRUE(voxIsVectorLayer(vector));
  EXPECT_FALSE(voxIsVectorLayer(project));
  EXPECT_TRUE(voxIsProjectLayer(project));
  EXPECT_FALSE(voxIsProjectLayer(other));
  EXPECT_FALSE(voxIsPixelLayer(other));
  EXPECT_FALSE(voxIsGridLayer(other));
  EXPECT_FALSE(voxIsPixelButNotGridLayer(other));
  // A layer that was never given a path counts as memory based and as unknown based at once; the
  // two answers do not exclude each other.
  EXPECT_TRUE(voxIsMemoryBased(other));
  EXPECT_TRUE(voxIsUnknownBased(other));
  EXPECT_FALSE(voxIsSubLayer(other));

  const TKindsReadOnlyLayer readOnlyStored(true, true);
  const TKindsReadOnlyLayer writableStored(false, true);
  EXPECT_TRUE(voxIsReadOnly(readOnlyStored));
  EXPECT_FALSE(voxIsReadOnly(writableStored));
  EXPECT_TRUE(voxLayerEditable(writableStored));
  // This layer is writable and stored, just like writableStored, so only its being inactive makes
  // it read-only.
  TKindsReadOnlyLayer inactive(false, true);
  inactive.SetActive(false);
  EXPECT_TRUE(voxIsReadOnly(inactive));
}

TEST(LayerKinds, LayerPathsAndTheirStoreName)
{
  using namespace TGIS_LayerAbstractHelper;
  TTestLayer layer;
  struct TCase
  {
    const char *Path;
    const char *Name;
    bool Embedded;
  };
  // The same connector text in three spellings: backslash and n, real line breaks, and a quoted
  // Pascal string with #$D#$A. The name is found in all three, without the quotes around 'roads',
  // but the third has no connector extension and so is not embedded. A plain file gives an empty
  // name.
  const TCase cases[] = {
      {"[VarovEDE Layer]\\nStorage=Native\\nLayer='roads'\\n.divez", "roads", true},
      {"[VarovEDE Layer]\r\nStorage=Native\r\nLayer=rivers\r\n.divez", "rivers", true},
      {"'[VarovEDE Layer]'#$D#$A'Storage=Native'#$D#$A'Layer=lakes'", "lakes", false},
      {"roads.shp", "", false},
  };
  for (const TCase &c : cases) {
    // One layer serves all rows, so each answer must follow the current path and not a name kept
    // from the row before.
    layer.SetPath(QString::fromLatin1(c.Path));
    EXPECT_EQ(GetLayerOriginalName(layer), QString::fromLatin1(c.Name)) << c.Path;
    EXPECT_EQ(LayerOriginalName(layer), QString::fromLatin1(c.Name)) << c.Path;
    EXPECT_EQ(voxIsSQLServerBasedWithEmbeddedConnector(layer), c.Embedded) << c.Path;
    EXPECT_EQ(voxHasEmbeddedConnector(layer), c.Embedded) << c.Path;
  }
  layer.SetPath(QStringLiteral("https://maps.example.org/wms"));
  EXPECT_TRUE(voxIsInternetServerBased(layer));
  EXPECT_TRUE(voxIsInternetServerBasedWithDirectUrl(layer));
  EXPECT_FALSE(voxIsFileBased(layer));
}

// A legend row shows one line: a connector is captioned with the name of its layer, or with its
// lines joined; file paths and addresses stay as they are, and no secret is shown.
TEST(LayerKinds, PathCaptionsShowOneLineWithoutSecrets)
{
  TTestLayer layer;
  // The first row has a semicolon in its layer name, which must not end the name. The third has no
  // Layer line, so its lines are joined with spaces and the password value becomes ***. The
  // Windows path contains "\n" twice, in "\new" and "\nations", and must not be split there
  // because it is no connector.
  const struct
  {
    const char *Path;
    const char *Caption;
  } cases[] = {
      {"[VarovEDE Layer]\\nStorage=Native\\nLayer=roads;other\\nADO=Provider=MSDASQL;PWD=Hidden1;\\n.divez", "roads;other"},
      {"[VarovEDE Layer]\r\nStorage=PixelStore2\r\nLayer=photo\r\n.dudiz", "photo"},
      {"[VarovEDE Layer]\\nStorage=WMS\\nUrl1=https://maps.example.org/wms\\nPassword=Hidden1\\n.zazwv",
       "[VarovEDE Layer] Storage=WMS Url1=https://maps.example.org/wms Password=*** .zazwv"},
      {"C:\\data\\new\\nations.shp", "C:\\data\\new\\nations.shp"},
      {"https://maps.example.org/wms?LAYERS=roads", "https://maps.example.org/wms?LAYERS=roads"},
  };
  for (const auto &c : cases) {
    layer.SetPath(QString::fromLatin1(c.Path));
    const QString caption = TGIS_LayerAbstractHelper::voxPathCaption(layer);
    EXPECT_EQ(caption, QString::fromLatin1(c.Caption)) << c.Path;
    // Checked apart from the expected text, so a caption changed later on both sides still cannot
    // let the password through.
    EXPECT_FALSE(caption.contains(QLatin1String("Hidden1"))) << c.Path;
  }
}
