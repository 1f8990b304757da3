/*
 * Opens web-tile layers from connector entries and compares what the layer reports with what the
 * entries asked for. Entries go through WebTilesLayer into a layer, Open parses them into
 * templates, levels and properties, and TileUrl and RequestUrl then build addresses from that
 * state. Bad entries have to surface as exceptions from Open. The registry test takes the other
 * way in, from connector files on disk whose Storage value decides the layer kind.
 */
#include "tests/gis/sources/web/WebTilesTestSupport.h"

#include "gis/core/GisException.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/viewer/GisLayerRegistry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

// Web connectors read into web-tile layers: keys, levels, bad values.

namespace {

// Hands the layer over already opened, so a bad entry throws here; tests that expect the error or
// look at the unopened layer call WebTilesLayer themselves.
std::unique_ptr<TGIS_LayerWebTiles> OpenWebTiles(const QStringList &_entries)
{
  auto layer = WebTilesLayer(_entries);
  layer->Open();
  return layer;
}

TEST(WebTilesConnector, TypesGiveTheirTemplatesLevelsAndRowOrder)
{
  // GOOGLE is listed in both cases because the type's name is matched without regard to case.
  const struct
  {
    const char *Type;
    const char *Suffix;
    int32_t Order;
  } cases[] = {
      {"GOOGLE", "{level}-{col}-{row}.{ext}", 1},
      {"TMS", "{level}/{col}/{row}.{ext}", 0},
      {"google", "{level}-{col}-{row}.{ext}", 1},
  };
  for (const auto &c : cases) {
    // Url2 is left out on purpose: a gap in the numbering does not end the list, and Url3 becomes
    // the second template.
    auto layer = OpenWebTiles({QStringLiteral("Url1=http://127.0.0.1/base/"), QStringLiteral("Url3=http://127.0.0.1/other/"),
                               QStringLiteral("Type=%1").arg(QLatin1String(c.Type))});
    ASSERT_EQ(layer->UrlTemplates().size(), 2) << c.Type;
    EXPECT_EQ(layer->UrlTemplates()[0], QStringLiteral("http://127.0.0.1/base/") + QLatin1String(c.Suffix));
    EXPECT_EQ(layer->UrlTemplates()[1], QStringLiteral("http://127.0.0.1/other/") + QLatin1String(c.Suffix));
    // A named type brings its own level limit: levels 0 to 17 make 18.
    EXPECT_EQ(layer->Levels().size(), 18u) << c.Type;
    EXPECT_EQ(layer->EndLevel(), 17);
    EXPECT_EQ(layer->TileSize().X, 256);
    EXPECT_EQ(layer->TileSize().Y, 256);
    EXPECT_EQ(layer->TilesOrder(), c.Order) << c.Type;
  }
  // A custom type keeps the template as written and the default 20 levels.
  auto custom = OpenWebTiles({QStringLiteral("Url1=http://127.0.0.1/t/{level}/{col}/{row}.jpg")});
  EXPECT_EQ(custom->UrlTemplates()[0], QStringLiteral("http://127.0.0.1/t/{level}/{col}/{row}.jpg"));
  // Levels 0 to 20, both ends included, make 21.
  EXPECT_EQ(custom->Levels().size(), 21u);
  EXPECT_EQ(custom->ImageFormat(), 0);
}

TEST(WebTilesConnector, WgsSpaceWithTwoColumns)
{
  auto layer = OpenWebTiles({QStringLiteral("Url1=http://127.0.0.1/t"), QStringLiteral("Space=WGS"),
                             QStringLiteral("TilesColumns=2"), QStringLiteral("TilesRows=1"),
                             QStringLiteral("EndLevel=6"), QStringLiteral("EPSG=4326")});
  // No area is given in the entries, so these bounds come from Space=WGS.
  const TGIS_Extent area = layer->TilesArea();
  EXPECT_EQ(area.XMin, -180);
  EXPECT_EQ(area.YMax, 90);
  ASSERT_EQ(layer->Levels().size(), 7u);
  for (int level = 0; level <= 6; ++level) {
    const TGIS_LayerWebTileLod &lod = layer->Levels()[std::size_t(level)];
    // The range starts at 0, so its last column plus one is the number of columns: 2 at level 0
    // and 128 at level 6.
    EXPECT_EQ(lod.TilesRange.Right + 1, 1 << (level + 1));
    EXPECT_EQ(lod.TilesRange.Bottom + 1, 1 << level);
    EXPECT_DOUBLE_EQ(lod.Resolution, 360.0 / (256.0 * std::ldexp(1.0, level + 1)));
  }
  EXPECT_EQ(layer->Extent().XMax, 180);
  EXPECT_EQ(layer->CS()->EPSG(), 4326);
}

TEST(WebTilesConnector, LevelLimits)
{
  // Two columns are cut at level 16, the same limit GisWebTileComputedLevels applies, and EndLevel
  // reports the lowered value instead of the 20 asked for.
  auto twoColumns = OpenWebTiles({QStringLiteral("Url1=http://127.0.0.1/t"), QStringLiteral("TilesColumns=2"),
                                  QStringLiteral("EndLevel=20")});
  EXPECT_EQ(twoColumns->EndLevel(), 16);
  EXPECT_EQ(twoColumns->Levels().size(), 17u);

  auto deep = OpenWebTiles({QStringLiteral("Url1=http://127.0.0.1/t"), QStringLiteral("EndLevel=40")});
  EXPECT_EQ(deep->EndLevel(), 31);
  // Level 31 has 2^31 columns, whose last index is the largest 32-bit signed number.
  EXPECT_EQ(deep->Levels().back().TilesRange.Right, 2147483647);
  // The pyramid's size in pixels stays within 32 bits.
  EXPECT_EQ(deep->BitWidth(), 2147483647);

  // Explicit levels are read until the first missing number: Lod3 is absent, so Lod4 is not taken
  // and three levels remain. This differs from the Url entries, where a gap is skipped.
  auto explicitLevels = OpenWebTiles({QStringLiteral("Url1=http://127.0.0.1/t"),
                                      QStringLiteral("Lod0.Resolution=1000"), QStringLiteral("Lod1.Resolution=500"),
                                      QStringLiteral("Lod2.Resolution=250"), QStringLiteral("Lod4.Resolution=60")});
  ASSERT_EQ(explicitLevels->Levels().size(), 3u);
  EXPECT_EQ(explicitLevels->Levels()[0].Id, QStringLiteral("0"));
  EXPECT_EQ(explicitLevels->Levels()[2].Id, QStringLiteral("2"));
  EXPECT_EQ(explicitLevels->Levels()[2].Resolution, 250);
  // Columns of the explicit level: the tiles area's width from the corner in tiles.
  EXPECT_EQ(explicitLevels->Levels()[0].TilesRange.Right,
            int32_t(std::trunc(2 * 20037508.342789244 / 1000 / 256)));
}

TEST(WebTilesConnector, KeysOfTheDownloadsAndTheFileInformation)
{
  auto layer = OpenWebTiles({QStringLiteral("Url1=http://127.0.0.1/t?a=1?b=2"), QStringLiteral("ProxyUrl=http://proxy/get"),
                             QStringLiteral("UserAgent=Agent 7"), QStringLiteral("TimeOut=1500"),
                             QStringLiteral("Name=Streets"), QStringLiteral("Caption=Streets of the world"),
                             QStringLiteral("Info=Tiles of the test"), QStringLiteral("Copyright=(c) Nobody"),
                             QStringLiteral("Format=PNG")});
  // A second question mark in an address is turned into an ampersand, so that the query stays one
  // list of parameters.
  EXPECT_EQ(layer->UrlTemplates()[0], QStringLiteral("http://127.0.0.1/t?a=1&b=2"));
  // The target address is appended straight to the proxy's, so a missing question mark is added;
  // the layer named ending below shows that an existing one is not doubled.
  EXPECT_EQ(layer->ProxyUrl(), QStringLiteral("http://proxy/get?"));
  EXPECT_EQ(layer->UserAgent(), QStringLiteral("Agent 7"));
  EXPECT_EQ(layer->TimeOut(), 1500);
  EXPECT_EQ(layer->Name(), QStringLiteral("Streets"));
  EXPECT_EQ(layer->Caption(), QStringLiteral("Streets of the world"));
  EXPECT_EQ(layer->FileInfo(), QStringLiteral("Web Tiles\r\n\r\nTiles of the test\r\n\r\n(c) Nobody"));
  EXPECT_EQ(layer->FileCopyrights(), QStringLiteral("(c) Nobody"));
  EXPECT_EQ(layer->ImageFormat(), 1);
  // No EPSG entry is given, so this is the default coordinate system.
  EXPECT_EQ(layer->CS()->EPSG(), 3785);

  auto ending = OpenWebTiles({QStringLiteral("Url1=http://127.0.0.1/t"), QStringLiteral("ProxyUrl=http://proxy/get?")});
  EXPECT_EQ(ending->ProxyUrl(), QStringLiteral("http://proxy/get?"));
  auto plain = OpenWebTiles({QStringLiteral("Url1=http://127.0.0.1/t")});
  EXPECT_EQ(plain->FileInfo(), QStringLiteral("Web Tiles"));
  EXPECT_TRUE(plain->ProxyUrl().isEmpty());
  EXPECT_TRUE(plain->UserAgent().endsWith(QStringLiteral("ruvUZ)")));
  EXPECT_TRUE(plain->IsPersistent());
  EXPECT_TRUE(plain->IncrementalPaint());
}

TEST(WebTilesConnector, BadValuesRaiseTheLayerErrorNamingTheKey)
{
  // The cases cover unknown words, numbers with trailing letters, and sizes out of range at either
  // end. Entry goes into the connector, and Reference is the text the message must quote.
  const struct
  {
    const char *Entry;
    const char *Reference;
  } cases[] = {
      {"Format=gif", "Format=gif"},
      {"Space=MARS", "Space=MARS"},
      {"Type=BING", "Type=BING"},
      {"TilesOrder=SIDEWAYS", "TilesOrder=SIDEWAYS"},
      {"StartLevel=two", "StartLevel=two"},
      {"OffsetRow=1x", "OffsetRow=1x"},
      {"XMin=west", "XMin=west"},
      {"Lod0.Resolution=fine", "Lod0.Resolution=fine"},
      {"TileWidth=0", "TileWidth=0"},
      {"TileHeight=5000", "TileHeight=5000"},
      {"EPSG=3857x", "EPSG=3857x"},
  };
  for (const auto &c : cases) {
    auto layer = WebTilesLayer({QStringLiteral("Url1=http://127.0.0.1/t/{level}"), QString::fromLatin1(c.Entry)});
    try {
      // Open has to throw; if it returns, the failure is recorded and the loop goes on with the
      // next case.
      layer->Open();
      ADD_FAILURE() << c.Entry << " opened";
    } catch (const EGIS_Exception &e) {
      // The layer error carries the cause inside its own message, so both codes are looked for in
      // one text.
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0084"))) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("0110"))) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("\"") + QLatin1String(c.Reference) + QStringLiteral("\"")))
          << e.Message().toStdString();
      // The reference of the layer error: its name, as the connector is no file.
      EXPECT_TRUE(e.Message().contains(QStringLiteral("\"tiles\""))) << e.Message().toStdString();
    }
  }
  // No template at all.
  auto empty = WebTilesLayer({QStringLiteral("Url2= ")});
  try {
    empty->Open();
    ADD_FAILURE() << "a connector without templates opened";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Url1=\""))) << e.Message().toStdString();
  }
}

TEST(WebTilesConnector, RegistryOpensWebTileConnectorFilesOnly)
{
  // The kinds have to be registered before CreateLayerForPath can pick one for a path.
  RegisterBuiltinLayerKinds();
  QTemporaryDir folder;
  // Writes a connector file and returns its path. The file object closes at the end of each call,
  // so the content is on disk before a layer reads it. Both files share an extension and differ in
  // Storage, which leaves the content to decide the kind.
  const auto write = [&](const char *_name, const QByteArray &_storage) {
    const QString path = folder.filePath(QLatin1String(_name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[VarovEDE Layer]\nStorage=" + _storage + "\nUrl1=tiles/{level}/{col}/{row}.png\nFormat=png\n");
    return path;
  };
  const QString tiles = write("tiles.ruvuz", "WEBTILES");
  const QString wms = write("map.ruvuz", "WMS");

  std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QStringLiteral("tiles"), tiles);
  auto *webTiles = dynamic_cast<TGIS_LayerWebTiles *>(layer.get());
  // Stops the test here when another kind was created, as the lines below use the pointer.
  ASSERT_NE(webTiles, nullptr);
  webTiles->Open();
  // A relative folder of tiles is taken against the connector file's folder.
  const TGIS_LayerWebTileLod &lod = webTiles->Levels()[2];
  EXPECT_EQ(webTiles->TileUrl(2, 1, 3, GisWebTileExtent(lod, 1, 3), lod.TileSize),
            folder.path() + QStringLiteral("/tiles/2/1/3.png"));

  std::unique_ptr<TGIS_LayerAbstract> other = CreateLayerForPath(QStringLiteral("map"), wms);
  // A cast of null is null too, so this holds whether another kind of layer or none was created.
  EXPECT_EQ(dynamic_cast<TGIS_LayerWebTiles *>(other.get()), nullptr);

  QString replacement;
  TGIS_LayerWebTiles probe;
  // Recognition accepts the connector's text itself, not just a path to a file.
  EXPECT_TRUE(probe.PreRecognize(WebTilesConnector({QStringLiteral("Url1=x")}), replacement));
  EXPECT_FALSE(probe.PreRecognize(QStringLiteral("Storage=webtiles\\nUrl1=x"), replacement));
  EXPECT_FALSE(probe.PreRecognize(wms, replacement));
}

TEST(WebTilesConnector, TileAddressesFillEveryToken)
{
  auto layer = OpenWebTiles({QStringLiteral("Url1=http://127.0.0.1/a/{LEVEL}/{col}/{row}/{quads}.{ext}"),
                             QStringLiteral("Url2=http://127.0.0.1/b/{width}x{height}/{xmin},{ymin},{xmax},{ymax}/{epsg}"),
                             QStringLiteral("OffsetColumn=1"), QStringLiteral("OffsetRow=2"), QStringLiteral("Format=Png"),
                             QStringLiteral("EPSG=3857")});
  const TGIS_LayerWebTileLod &lod = layer->Levels()[3];
  // The offsets are subtracted first: column 4 - 1 = 3 and row 7 - 2 = 5, and the quad key 031 is
  // built from these results. Token names match in either case, while the extension keeps the
  // spelling of the Format entry.
  EXPECT_EQ(layer->TileUrl(3, 4, 7, {0, 0, 1, 1}, lod.TileSize),
            QStringLiteral("http://127.0.0.1/a/3/3/5/031.Png"));
  // The neighbouring column is served by the second template, as tiles are shared out among the
  // templates. Coordinates are written without trailing zeros, in the order of the tokens.
  EXPECT_EQ(layer->TileUrl(3, 5, 7, {-0.5, 1, 2.25, 3}, lod.TileSize),
            QStringLiteral("http://127.0.0.1/b/256x256/-0.5,1,2.25,3/3857"));
}

TEST(WebTilesConnector, PasswordTokensReachOnlyTheRequest)
{
  auto layer = OpenWebTiles({QStringLiteral("Url1=http://127.0.0.1/t/{level}?key=<#apikey#>")});
  const QString url = layer->TileUrl(1, 0, 0, {0, 0, 1, 1}, {256, 256});
  // The token stays unresolved in the tile's address, so the password does not appear in it.
  EXPECT_EQ(url, QStringLiteral("http://127.0.0.1/t/1?key=<#apikey#>"));
  // Without a handler the token is replaced by its own name.
  EXPECT_EQ(layer->RequestUrl(url), QStringLiteral("http://127.0.0.1/t/1?key=apikey"));
  // RequestUrl asks the handler at the time of the call, so one set after Open still takes effect.
  layer->OnPassword = [](TGIS_Object *, const QString &_token) {
    return _token == QLatin1String("apikey") ? QStringLiteral("s3cret") : QString();
  };
  EXPECT_EQ(layer->RequestUrl(url), QStringLiteral("http://127.0.0.1/t/1?key=s3cret"));
  layer->SetProxyUrl(QStringLiteral("http://proxy/?"));
  // The proxy goes in front of the address after the token has been filled in.
  EXPECT_EQ(layer->RequestUrl(url), QStringLiteral("http://proxy/?http://127.0.0.1/t/1?key=s3cret"));
}

} // namespace
