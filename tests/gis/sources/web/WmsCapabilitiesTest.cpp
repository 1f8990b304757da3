/*
 * Feeds small capabilities documents, built as strings, to the WMS capabilities parser and checks
 * the values its accessors return. A test passes its XML through LoadCapabilitiesText into a
 * TGIS_FileWMS and then reads the service fields, the flat layer lists or the layer tree.
 * CapabilitiesWith supplies a minimal 1.1.1 frame when just the service or layer part matters. The
 * address test differs: it fills a T_wmsCapabilities by hand and loads no document. Most parse
 * failures are expected in Error(), with no layer tree, while a malformed number is expected as an
 * exception.
 */
#include "gis/sources/web/GisFileWMS.h"
#include "gis/sources/web/GisWmsCapabilities.h"
#include "gis/core/GisMemoryStream.h"
#include "platform/rtl/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

// Capabilities documents read from memory: what the parser takes from them, and what it refuses.

namespace {

// Reads _xml as the capabilities of a service at http://maps.example/wms.
void LoadCapabilitiesText(TGIS_FileWMS &_wms, const QByteArray &_xml)
{
  // The stream dies when this function returns, while the tests query _wms afterwards, so Load
  // must have taken all it needs by then.
  TGIS_MemoryStream stream;
  stream.Write(_xml.constData(), int32_t(_xml.size()));
  _wms.Load(QStringLiteral("http://maps.example/wms"), &stream);
}

// Puts _service after the title inside Service and _layers after the Request inside Capability.
// Both are pasted in as raw XML without escaping, so they must be well formed unless a broken
// document is wanted. The frame declares no xlink prefix: layers that use xlink:href must declare
// it themselves.
QByteArray CapabilitiesWith(const QByteArray &_service, const QByteArray &_layers,
                            const QByteArray &_version = "1.1.1")
{
  return "<?xml version=\"1.0\"?><WMT_MS_Capabilities version=\"" + _version + "\"><Service><Title>T</Title>" +
         _service + "</Service><Capability><Request><GetMap><Format>image/png</Format></GetMap></Request>" +
         _layers + "</Capability></WMT_MS_Capabilities>";
}

// Takes the highest level number the parser stored in the tree, visiting all sublayers by
// recursion. The root has level 0, so -1 for a null tree stays distinct from a tree of one layer.
int DeepestLevel(const T_wmsLayer *_layer)
{
  int deepest = _layer ? _layer->level : -1;
  if (_layer)
    for (const auto &sub : _layer->subLayers)
      deepest = std::max(deepest, DeepestLevel(sub.get()));
  return deepest;
}

} // namespace

TEST(GisFileWMS, ReadsServiceFormatsAndTree)
{
  // The document mixes complete and incomplete entries on purpose: layers without a Name, layers
  // without a Title, a code list with several separators, and one box whose minimum exceeds its
  // maximum.
  const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<WMS_Capabilities version="1.3.0" xmlns="http://www.opengis.net/wms" xmlns:xlink="http://www.w3.org/1999/xlink">
  <Service><Name>WMS</Name><Title>Roads &amp; Rivers</Title><Abstract>A</Abstract><Fees>none</Fees>
    <AccessConstraints>open</AccessConstraints><MaxWidth>8000</MaxWidth></Service>
  <Capability>
    <Request>
      <GetMap><Format>image/png</Format><Format>image/jpeg</Format>
        <DCPType><HTTP><Get><OnlineResource xlink:href="http://maps.example/get?"/></Get>
        <Post><OnlineResource xlink:href="http://maps.example/post"/></Post></HTTP></DCPType></GetMap>
      <GetFeatureInfo><Format>text/plain</Format><Format>text/html</Format></GetFeatureInfo>
    </Request>
    <Layer>
      <Title>Root</Title>
      <CRS>EPSG:4326  EPSG:3857;EPSG:WGS84(DD),CRS:84</CRS>
      <EX_GeographicBoundingBox><westBoundLongitude>-10</westBoundLongitude><eastBoundLongitude>10</eastBoundLongitude>
        <southBoundLatitude>40</southBoundLatitude><northBoundLatitude>55</northBoundLatitude></EX_GeographicBoundingBox>
      <BoundingBox CRS="EPSG:4326" minx="40" miny="-10" maxx="55" maxy="10"/>
      <BoundingBox CRS="EPSG:3857" minx="5" miny="5" maxx="1" maxy="1"/>
      <Layer queryable="1">
        <Name>group</Name>
        <Style><LegendURL><Format>image/png</Format><OnlineResource xlink:href="http://maps.example/legend"/></LegendURL></Style>
        <Layer><Name>roads</Name><Title>Roads</Title></Layer>
        <Layer queryable="0"><Name>rivers</Name></Layer>
      </Layer>
      <Layer queryable="no"><Title>Untitled group without a name</Title><Layer><Name>lakes</Name><Title>Lakes</Title></Layer></Layer>
    </Layer>
  </Capability>
</WMS_Capabilities>)";
  TGIS_FileWMS wms(nullptr, nullptr);
  LoadCapabilitiesText(wms, xml);
  EXPECT_EQ(wms.Error(), QString());
  EXPECT_EQ(wms.ServiceTitle(), QStringLiteral("Roads & Rivers"));
  EXPECT_EQ(wms.ServiceAccessConstraints(), QStringLiteral("open"));
  EXPECT_EQ(wms.Version(), QStringLiteral("1.3.0"));
  // The announced 8000 is cut to the ceiling of 4096; the height is not announced at all and gets
  // the default 1999.
  EXPECT_EQ(wms.MaxWidth(), 4096);
  EXPECT_EQ(wms.MaxHeight(), 1999);
  EXPECT_EQ(wms.ImageFormats().Lines(), QStringList({"image/png", "image/jpeg"}));
  EXPECT_EQ(wms.GetMapMethods().Lines(), QStringList({"Get=http://maps.example/get?", "Post=http://maps.example/post"}));
  // Layers without a Name are left out of the flat lists but still count as levels: lakes sits
  // below an unnamed group below the root, hence level 2.
  EXPECT_EQ(wms.AllLayers().Lines(), QStringList({"group", "roads", "rivers", "lakes"}));
  EXPECT_EQ(wms.AllLayersLevels(), (std::vector<int32_t>{1, 2, 2, 2}));
  // A layer without a Title is captioned with its name, as group and rivers are here.
  EXPECT_EQ(wms.AllLayersCaptions().Lines(), QStringList({"group", "Roads", "rivers", "Lakes"}));
  // Codes are split at spaces, semicolons and commas, and the double space yields no empty entry.
  // EPSG:WGS84(DD) is turned into EPSG:4326 and stays as a second copy; the sublayers inherit
  // these codes without adding further copies.
  EXPECT_EQ(wms.AllSRS().Lines(), QStringList({"EPSG:4326", "EPSG:3857", "EPSG:4326", "CRS:84"}));
  EXPECT_EQ(wms.DefaultSRS(), QStringLiteral("EPSG:4326"));
  // The first named layer in the document is group, but the default is roads, the first named
  // layer without sublayers.
  EXPECT_EQ(wms.DefaultLayer(), QStringLiteral("roads"));

  const T_wmsLayer *root = wms.LayerTree();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->boundingBox.size(), 1u);  // the inverted box is dropped
  EXPECT_EQ(root->subLayers[0]->legend.url, QStringLiteral("http://maps.example/legend"));
  EXPECT_EQ(root->subLayers[0]->legend.format, QStringLiteral("image/png"));

  // A 1.3.0 box in EPSG:4326 is latitude first; the extent is given longitude first.
  const TGIS_Extent extent = wms.GetExtent(QStringLiteral("EPSG:4326"));
  // The document's minx 40 and maxx 55 are latitudes and become YMin and YMax; its miny -10 and
  // maxy 10 become XMin and XMax.
  EXPECT_DOUBLE_EQ(extent.XMin, -10);
  EXPECT_DOUBLE_EQ(extent.YMin, 40);
  EXPECT_DOUBLE_EQ(extent.XMax, 10);
  EXPECT_DOUBLE_EQ(extent.YMax, 55);
  // Without a box for the code, the geographic box projected.
  const TGIS_Extent mercator = wms.GetExtent(QStringLiteral("EPSG:3857"));
  // Ten degrees of longitude are 10 * 111319.49 = 1113194.9 metres in EPSG:3857, and latitude 55
  // lies near 7.36 million metres.
  EXPECT_NEAR(mercator.XMax, 1113194.9, 1.0);
  EXPECT_NEAR(mercator.XMin, -1113194.9, 1.0);
  EXPECT_GT(mercator.YMax, 7000000);
  // Codes are compared without regard to case. EPSG:3857 is in AllSRS yet fails here: its only box
  // was the inverted one, so no layer holds a box for it.
  EXPECT_TRUE(wms.VerifySRS(QStringLiteral("epsg:4326")));
  EXPECT_FALSE(wms.VerifySRS(QStringLiteral("EPSG:3857")));

  const auto copy = wms.GetLayers();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->SubLayers.size(), 2u);
  EXPECT_EQ(copy->SubLayers[0]->SubLayers[0]->Name, QStringLiteral("roads"));
  EXPECT_EQ(copy->CRS, QStringLiteral("EPSG:4326"));
  const auto found = wms.FindLayer(QStringLiteral("group"));
  ASSERT_NE(found, nullptr);
  // FindLayer describes the one layer without its children, although group has two in the
  // document.
  EXPECT_TRUE(found->SubLayers.empty());
  EXPECT_EQ(wms.FindLayer(QStringLiteral("nosuch")), nullptr);

  TStringList hierarchy, names, categories;
  wms.GetHierarchy(hierarchy, names, categories);
  // Keys are the titles from the root down, joined by a backslash. Since group has no Title, it
  // adds an empty part and its key ends in the separator. Within a key the names come in reverse
  // document order, each closed by a semicolon.
  EXPECT_EQ(hierarchy.Values(QStringLiteral("Root\\")), QStringLiteral("rivers;roads;"));
  EXPECT_EQ(hierarchy.Values(QStringLiteral("Root\\Untitled group without a name")), QStringLiteral("lakes;"));
  EXPECT_EQ(categories.Lines(), QStringList({"roads", "rivers", "lakes"}));
  // Unlike the captions, a missing Title stays empty here: rivers gets no text after the equals
  // sign.
  EXPECT_EQ(names.Lines(), QStringList({"roads=Roads", "rivers=", "lakes=Lakes"}));
}

TEST(GisFileWMS, ImageLimitsAndServiceExceptions)
{
  struct Case { QByteArray service; int32_t width; };
  // The cases cover a value above the ceiling, one below it that is kept, an empty element and a
  // missing one; the last two both give the default.
  const Case cases[] = {{"<MaxWidth>8000</MaxWidth>", 4096}, {"<MaxWidth>2048</MaxWidth>", 2048},
                        {"<MaxWidth></MaxWidth>", 1999}, {"", 1999}};
  for (const Case &c : cases) {
    TGIS_FileWMS wms(nullptr, nullptr);
    LoadCapabilitiesText(wms, CapabilitiesWith(c.service, ""));
    EXPECT_EQ(wms.MaxWidth(), c.width) << c.service.constData();
  }
  TGIS_FileWMS bad(nullptr, nullptr);
  // Text that is not a number does not end up in Error(): the conversion exception leaves Load, so
  // callers have to catch it.
  EXPECT_THROW(LoadCapabilitiesText(bad, CapabilitiesWith("<MaxHeight>abc</MaxHeight>", "")), EConvertError);

  TGIS_FileWMS exception(nullptr, nullptr);
  LoadCapabilitiesText(exception, "<ServiceExceptionReport><ServiceException code=\"x\">Layer nosuch is not "
                                  "defined</ServiceException></ServiceExceptionReport>");
  EXPECT_EQ(exception.Error(), QStringLiteral("Layer nosuch is not defined"));
  TGIS_FileWMS unknown(nullptr, nullptr);
  LoadCapabilitiesText(unknown, "<Other/>");
  EXPECT_EQ(unknown.Error(), QStringLiteral("Unrecognized service type"));
}

TEST(GisFileWMS, BadDocumentsGiveErrorsNotLayers)
{
  const QByteArray valid = CapabilitiesWith("", "<Layer><Name>a</Name></Layer>");
  // Entity a holds 10 characters and each later one repeats its predecessor ten times, so i would
  // expand to 10^9 characters.
  const QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY a \"aaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                          "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                          "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                          "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>"
                          "<WMT_MS_Capabilities><Service><Title>&i;</Title></Service></WMT_MS_Capabilities>";
  // Half of the valid document ends after the complete Service element and before the layer, so a
  // parser that stops midway has already seen usable content.
  const QByteArray cases[] = {"<WMT_MS_Capabilities><Service>", valid.left(valid.size() / 2), "not xml at all", ""};
  for (const QByteArray &xml : cases) {
    TGIS_FileWMS wms(nullptr, nullptr);
    LoadCapabilitiesText(wms, xml);
    EXPECT_FALSE(wms.Error().isEmpty()) << xml.constData();
    EXPECT_EQ(wms.LayerTree(), nullptr) << xml.constData();
    EXPECT_TRUE(wms.AllLayers().IsEmpty());
  }
  // An entity bomb is refused by the parser's limits, or read without its expansion.
  TGIS_FileWMS bombed(nullptr, nullptr);
  LoadCapabilitiesText(bombed, bomb);
  // Error() is left unchecked because refusal and reading without expansion are both accepted; the
  // bound only rules out an expanded title.
  EXPECT_LT(bombed.ServiceTitle().size(), 1000);
}

TEST(GisFileWMS, ExternalEntitiesAreNeverRead)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile secret(dir.filePath(QStringLiteral("secret.txt")));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("TOP-SECRET-CONTENT");
  // Closing flushes the text to disk; otherwise the parser could find an empty file and the checks
  // would pass without proving anything.
  secret.close();
  const QByteArray url = QUrl::fromLocalFile(secret.fileName()).toEncoded();
  // The entity is used as a whole title, in the middle of other text and as a layer name, since
  // each of these reaches the caller through a different accessor.
  const QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE WMT_MS_Capabilities [<!ENTITY leak SYSTEM \"" + url +
                         "\">]><WMT_MS_Capabilities version=\"1.1.1\"><Service><Title>&leak;</Title>"
                         "<Abstract>x&leak;y</Abstract></Service><Capability><Layer><Name>&leak;</Name>"
                         "<Title>t</Title></Layer></Capability></WMT_MS_Capabilities>";
  TGIS_FileWMS wms(nullptr, nullptr);
  LoadCapabilitiesText(wms, xml);
  EXPECT_FALSE(wms.ServiceTitle().contains(QStringLiteral("TOP-SECRET")));
  EXPECT_FALSE(wms.ServiceAbstract().contains(QStringLiteral("TOP-SECRET")));
  for (const QString &name : wms.AllLayers())
    EXPECT_FALSE(name.contains(QStringLiteral("TOP-SECRET")));
  // The error text is checked too, because a parser message may quote part of its input.
  EXPECT_FALSE(wms.Error().contains(QStringLiteral("TOP-SECRET")));
}

TEST(GisFileWMS, DeepTreesAreCut)
{
  struct Case { int depth; int deepest; };
  // Levels count from 0, so 10 nested layers reach level 9. Trees are kept down to level 63, which
  // is 64 layers, however deep the document goes.
  const Case cases[] = {{10, 9}, {100, 63}, {1000, 63}};
  for (const Case &c : cases) {
    QByteArray layers;
    for (int i = 0; i < c.depth; ++i)
      layers += "<Layer><Name>l" + QByteArray::number(i) + "</Name>";
    for (int i = 0; i < c.depth; ++i)
      layers += "</Layer>";
    TGIS_FileWMS wms(nullptr, nullptr);
    LoadCapabilitiesText(wms, CapabilitiesWith("", layers));
    // A document deeper than the parser's own limit is refused as a whole.
    if (!wms.Error().isEmpty()) {
      EXPECT_EQ(wms.LayerTree(), nullptr);
      // Refusal is accepted only for the 1000-layer case; the depths 10 and 100 have to be parsed,
      // or this line fails.
      EXPECT_GT(c.depth, 200);
      continue;
    }
    EXPECT_EQ(DeepestLevel(wms.LayerTree()), c.deepest) << c.depth;
    // Each level holds exactly one named layer, so a cut at level 63 leaves 64 names.
    EXPECT_EQ(wms.AllLayers().Count(), c.deepest + 1);
  }
}

// Requests go to the address the service announces only when it is a web address: a local path,
// a file address or another scheme in a server's answer leaves the requests on the service's own
// address, so that no answer makes the client read a file of this machine.
TEST(GisFileWMS, AnnouncedAddressesAreFollowedOnlyOverTheWeb)
{
  struct TCase
  {
    const char *announced;
    const char *used;
  };
  const QString service = QStringLiteral("http://maps.example/wms");
  // The upper-case HTTPS shows that the scheme is matched without regard to case and that the
  // address is returned unchanged. The last case is an entry with nothing after "Get=".
  const TCase cases[] = {
      {"http://other.example/wms?", "http://other.example/wms?"},
      {"HTTPS://other.example/wms?", "HTTPS://other.example/wms?"},
      {"/etc/hostname", "http://maps.example/wms"},
      {"file:///etc/hostname", "http://maps.example/wms"},
      {"ftp://other.example/wms", "http://maps.example/wms"},
      {"C:\\maps\\map.png", "http://maps.example/wms"},
      {"", "http://maps.example/wms"},
  };
  for (const TCase &c : cases) {
    T_wmsCapabilities capabilities(nullptr, nullptr);
    // sPath is the fallback address, and the entry below has the same "Get=address" form that the
    // parser stores.
    capabilities.sPath = service;
    capabilities.oGetMapMethods.Add(QStringLiteral("Get=") + QString::fromLatin1(c.announced));
    EXPECT_EQ(capabilities.ServiceAddress(capabilities.oGetMapMethods), QString::fromLatin1(c.used)) << c.announced;
  }
}

// A layer takes from its parent what both WMS versions make inheritable: codes are added to its
// own, a geographic box, the bounding box of a code it does not state and the legend of a style are
// the parent's when it has none; its queryable attribute replaces the parent's.
TEST(GisFileWMS, LayersInheritCodesBoxesStylesAndQueryable)
{
  const QByteArray xml = CapabilitiesWith("", R"(
    <Layer queryable="1" xmlns:xlink="http://www.w3.org/1999/xlink"><Title>Root</Title><SRS>EPSG:4326 EPSG:3857</SRS>
      <LatLonBoundingBox minx="-10" miny="40" maxx="10" maxy="55"/>
      <BoundingBox SRS="EPSG:4326" minx="-10" miny="40" maxx="10" maxy="55"/>
      <BoundingBox SRS="EPSG:3857" minx="-1" miny="4" maxx="1" maxy="5"/>
      <Style><LegendURL><Format>image/png</Format><OnlineResource xlink:href="http://maps.example/root"/></LegendURL></Style>
      <Layer><Name>a</Name><SRS>EPSG:31370 epsg:4326</SRS>
        <BoundingBox SRS="EPSG:4326" minx="2" miny="49" maxx="6" maxy="52"/>
        <Layer queryable="0"><Name>b</Name>
          <Style><LegendURL><Format>image/gif</Format><OnlineResource xlink:href="http://maps.example/b"/></LegendURL></Style>
          <Layer><Name>c</Name></Layer>
        </Layer>
      </Layer>
    </Layer>)");
  TGIS_FileWMS wms(nullptr, nullptr);
  LoadCapabilitiesText(wms, xml);
  ASSERT_EQ(wms.Error(), QString());
  const T_wmsLayer *root = wms.LayerTree();
  ASSERT_NE(root, nullptr);
  const T_wmsLayer &a = *root->subLayers.at(0);
  const T_wmsLayer &b = *a.subLayers.at(0);
  const T_wmsLayer &c = *b.subLayers.at(0);
  // The layer's own codes come first in their own spelling. The parent's EPSG:4326 matches
  // epsg:4326 and is not added again, so only EPSG:3857 is appended.
  EXPECT_EQ(a.srs.Lines(), QStringList({"EPSG:31370", "epsg:4326", "EPSG:3857"}));
  EXPECT_EQ(c.srs.Lines(), a.srs.Lines());
  // The service-wide list, by contrast, keeps both spellings of 4326.
  EXPECT_EQ(wms.AllSRS().Lines(), QStringList({"EPSG:4326", "EPSG:3857", "EPSG:31370", "epsg:4326"}));
  EXPECT_DOUBLE_EQ(c.latLonBndBox.XMin, -10);
  ASSERT_EQ(a.boundingBox.size(), 2u);
  EXPECT_DOUBLE_EQ(a.boundingBox[0].boundingBox.XMin, 2);  // its own box for EPSG:4326
  EXPECT_EQ(a.boundingBox[1].srs, QStringLiteral("EPSG:3857"));
  EXPECT_DOUBLE_EQ(a.boundingBox[1].boundingBox.XMin, -1);
  // c states no box, so both reach it through b: the one a states for EPSG:4326 and the root's for
  // EPSG:3857.
  EXPECT_EQ(c.boundingBox.size(), 2u);
  EXPECT_EQ(a.legend.url, QStringLiteral("http://maps.example/root"));
  EXPECT_EQ(b.legend.url, QStringLiteral("http://maps.example/b"));
  // The nearest ancestor wins: c gets the legend of b, not that of the root.
  EXPECT_EQ(c.legend.url, QStringLiteral("http://maps.example/b"));
  // The first code of a layer is its own; its box there comes from the parent when it states none.
  const auto found = wms.FindLayer(QStringLiteral("c"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->CRS, QStringLiteral("EPSG:31370"));
  // No layer states a box for EPSG:31370, so there is none to inherit, and the box of another code
  // is not put in its place.
  EXPECT_TRUE(GisIsNoExtent(found->CRSBBox));
  EXPECT_DOUBLE_EQ(wms.GetExtent(QStringLiteral("EPSG:3857"), QStringLiteral("c")).XMin, -1);
  EXPECT_DOUBLE_EQ(wms.GetExtent(QStringLiteral("EPSG:4326"), QStringLiteral("a")).XMin, 2);
  // Without a layer name the root's box answers, giving -10 where a's own box gave 2.
  EXPECT_DOUBLE_EQ(wms.GetExtent(QStringLiteral("EPSG:4326")).XMin, -10);
  // a inherits the root's queryable; b says no, and c inherits b's answer.
  EXPECT_EQ(wms.QueryableLayers().Lines(), QStringList({"a"}));
}
