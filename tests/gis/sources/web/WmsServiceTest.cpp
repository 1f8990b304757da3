/*
 * Runs TGIS_FileWMS against a local HTTP server that answers under exact request targets. The
 * tests register the capabilities answers first, then call Load, which fetches and reads them, and
 * GetMap, whose requests depend on the version, layers and address that Load found. The map
 * requests get no registered answer, since only their text is checked. A failed fetch shows in
 * Error, while an address naming another service raises EAbort.
 */
#include "tests/support/TestHttpServer.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/sources/web/GisFileWMS.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

// The requests a WMS service receives, seen by a small server on 127.0.0.1 that records them.

namespace {

// Builds a layer "a" with two children, one of them with an "&" in its name. The version given
// here is the one later map requests carry. The address is pasted into an XML attribute as it
// stands, so the caller must pass it already escaped.
QByteArray SmallCapabilities(const QByteArray &_version, const QByteArray &_get_address = QByteArray())
{
  QByteArray methods;
  // Without an address the whole DCPType element is left out, and map requests then go to the
  // address the service was loaded from.
  if (!_get_address.isEmpty())
    methods = "<DCPType><HTTP><Get><OnlineResource xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"" +
              _get_address + "\"/></Get></HTTP></DCPType>";
  return "<?xml version=\"1.0\"?><WMS_Capabilities version=\"" + _version +
         "\"><Service><Title>Small</Title></Service><Capability><Request><GetMap><Format>image/png</Format>" + methods +
         "</GetMap></Request><Layer queryable=\"1\"><Name>a</Name><Title>A</Title><Layer><Name>b</Name></Layer>"
         "<Layer><Name>Roads &amp; Rivers</Name></Layer></Layer></Capability></WMS_Capabilities>";
}

// The request line of the last request whose target starts with _path.
QByteArray LastRequestTo(const TTestHttpServer &_server, const QByteArray &_path)
{
  // There is no break in the loop, so a later match replaces an earlier one; this matters because
  // the capabilities request can share the prefix. The result stays empty when nothing matched,
  // and otherwise ends in " HTTP/1.1".
  QByteArray found;
  for (const QByteArray &request : _server.Requests())
    if (request.startsWith("GET " + _path))
      found = request.left(request.indexOf("\r\n"));
  return found;
}

} // namespace

TEST(GisFileWMS, ForeignParametersTravelWithEveryRequest)
{
  TTestHttpServer server;
  // This target only matches if Load takes SERVICE, VERSION and LAYERS out of the address, keeps
  // foo=1 and appends its own parameters after it.
  server.Answer("/wms?foo=1&VERSION=1.3.0&SERVICE=WMS&REQUEST=GetCapabilities",
                HttpAnswer(200, SmallCapabilities("1.3.0"), "text/xml"));
  TGIS_FileWMS wms(nullptr, nullptr);
  wms.Load(server.Url(QStringLiteral("/wms?foo=1&SERVICE=WMS&VERSION=1.3.0&LAYERS=a,b")), nullptr);
  EXPECT_EQ(wms.Error(), QString());
  EXPECT_EQ(server.RequestsFor("/wms?foo=1&VERSION=1.3.0&SERVICE=WMS&REQUEST=GetCapabilities"), 1);
  // The address's LAYERS value ends up here, while AllLayers comes from the capabilities, parent
  // before children.
  EXPECT_EQ(wms.PredefinedLayers().Lines(), QStringList({"a", "b"}));
  EXPECT_EQ(wms.AllLayers().Lines(), QStringList({"a", "b", "Roads & Rivers"}));

  // Set before GetMap, because the selected system decides both the CRS parameter and the order of
  // the box.
  wms.SetSelectedSRS(QStringLiteral("EPSG:4326"));
  wms.GetMap({-10, 40, 10, 55}, QStringLiteral("image/png"), 20, 15, {QStringLiteral("Roads & Rivers")});
  const QByteArray geographic = LastRequestTo(server, "/wms?");
  // The closing space is the one before "HTTP/1.1", so LAYERS is the last parameter and the
  // address's own a,b does not follow it.
  EXPECT_TRUE(geographic.contains("&foo=1&LAYERS=Roads%20%26%20Rivers ")) << geographic.constData();
  // Version 1.3.0 writes a geographic box latitude first.
  EXPECT_TRUE(geographic.contains("BBOX=40,-10,55,10&")) << geographic.constData();
  EXPECT_TRUE(geographic.contains("&CRS=EPSG:4326&")) << geographic.constData();

  wms.SetSelectedSRS(QStringLiteral("EPSG:3857"));
  wms.GetMap({-1000, 4000, 1000, 5500}, QStringLiteral("image/png; mode=24bit"), 20, 15, {QStringLiteral("a")});
  const QByteArray projected = LastRequestTo(server, "/wms?");
  // EPSG:3857 is written X first even under 1.3.0, unlike the geographic box above.
  EXPECT_TRUE(projected.contains("BBOX=-1000,4000,1000,5500&")) << projected.constData();
  EXPECT_TRUE(projected.contains("FORMAT=image/png%3b%20mode%3d24bit&")) << projected.constData();
}

TEST(GisFileWMS, AnnouncedAddressesLoseWhatRequestsSetAgain)
{
  TTestHttpServer server;
  // The "&amp;" is XML escaping: once parsed, the address reads /map?VERSION=1.1.1&map=x.map& with
  // a trailing separator.
  const QByteArray announced = server.Url(QStringLiteral("/map?VERSION=1.1.1&amp;map=x.map&amp;")).toUtf8();
  // The address names no version, so 1.1.0 is asked for; the answer says 1.1.1, and the map
  // request below uses that.
  server.Answer("/wms?VERSION=1.1.0&SERVICE=WMS&REQUEST=GetCapabilities",
                HttpAnswer(200, SmallCapabilities("1.1.1", announced), "text/xml"));
  TGIS_FileWMS wms(nullptr, nullptr);
  wms.Load(server.Url(QStringLiteral("/wms")), nullptr);
  ASSERT_EQ(wms.Error(), QString());
  wms.GetMap({0, 0, 1, 1}, QStringLiteral("image/png"), 10, 10, {});
  const QByteArray request = LastRequestTo(server, "/map?");
  // The announced VERSION is dropped, map=x.map stays in front, and the trailing "&" leaves no
  // empty parameter behind.
  EXPECT_TRUE(request.startsWith("GET /map?map=x.map&VERSION=1.1.1&SERVICE=WMS&REQUEST=GetMap&BBOX=0,0,1,1&"))
      << request.constData();
  EXPECT_EQ(request.count("VERSION="), 1);
  // All layers when none is named; version 1.1.1 keeps the geographic box as it is.
  EXPECT_TRUE(request.endsWith("LAYERS=a,b,Roads%20%26%20Rivers HTTP/1.1")) << request.constData();

  // Ignoring the announced address keeps to the service's own.
  wms.SetIgnoreInternalURI(true);
  // No second Load is needed: the setting applies to the next GetMap. The earlier map request went
  // to /map, so a GetMap under /wms can only come from this call.
  wms.GetMap({0, 0, 2, 2}, QStringLiteral("image/png"), 10, 10, {});
  EXPECT_FALSE(LastRequestTo(server, "/wms?VERSION=1.1.1&SERVICE=WMS&REQUEST=GetMap").isEmpty());
}

TEST(GisFileWMS, CredentialsOfTheAddressNeverShow)
{
  TTestHttpServer server;
  server.Answer("/wms?VERSION=1.1.0&SERVICE=WMS&REQUEST=GetCapabilities",
                HttpAnswer(200, SmallCapabilities("1.1.1"), "text/xml"));
  TGIS_FileWMS wms(nullptr, nullptr);
  QStringList asked;
  // Must be set before Load, which is where the name is asked for.
  wms.SetOnPassword([&](TGIS_Object *, const QString &_name) {
    asked.append(_name);
    return QStringLiteral("resolved");
  });
  wms.Load(server.Url(QStringLiteral("/wms?USER=alice&PASS=<#wmspass#>&PASSWORD=other")), nullptr);
  // Asked once, with the bare name between the <# and #> marks; the plain PASSWORD value raises no
  // question.
  EXPECT_EQ(asked, QStringList({"wmspass"}));
  EXPECT_EQ(wms.Error(), QString());
  wms.GetMap({0, 0, 1, 1}, QStringLiteral("image/png"), 10, 10, {});
  for (const QByteArray &request : server.Requests()) {
    // This also covers PASSWORD, which contains the same four letters.
    EXPECT_FALSE(request.contains("PASS")) << request.constData();
    EXPECT_FALSE(request.contains("resolved")) << request.constData();
  }
  EXPECT_FALSE(wms.LastUrl().contains(QStringLiteral("PASS")));

  // A capabilities address is fetched as given, but without the credentials.
  server.Answer("/wms?SERVICE=WMS&REQUEST=GetCapabilities", HttpAnswer(200, SmallCapabilities("1.1.1"), "text/xml"));
  TGIS_FileWMS given(nullptr, nullptr);
  given.Load(server.Url(QStringLiteral("/wms?SERVICE=WMS&USER=alice&REQUEST=GetCapabilities&PASS=secret")), nullptr);
  EXPECT_EQ(given.Error(), QString());
  // The exact target shows that the order of the parameters is kept and that no VERSION is added
  // when the address already asks for capabilities.
  EXPECT_EQ(server.RequestsFor("/wms?SERVICE=WMS&REQUEST=GetCapabilities"), 1);
  for (const QByteArray &request : server.Requests())
    EXPECT_FALSE(request.contains("secret")) << request.constData();
}

TEST(GisFileWMS, FailedCapabilitiesSetTheError)
{
  TTestHttpServer server;
  server.Answer("/to_file?VERSION=1.1.0&SERVICE=WMS&REQUEST=GetCapabilities", HttpRedirect("file:///etc/passwd"));
  server.Answer("/locked?VERSION=1.1.0&SERVICE=WMS&REQUEST=GetCapabilities", HttpAnswer(401, "no"));
  server.Answer("/broken?VERSION=1.1.0&SERVICE=WMS&REQUEST=GetCapabilities", HttpAnswer(500, "oops"));
  // A body of 104857600 spaces, which the test expects to be more than the client accepts.
  QByteArray huge = HttpAnswer(200, QByteArray(100 * 1024 * 1024, ' '), "text/xml").Raw;
  server.Answer("/huge?VERSION=1.1.0&SERVICE=WMS&REQUEST=GetCapabilities", {huge});
  huge.clear();

  // The reference is the text put into the message; a null one stands for the full capabilities
  // address. So /broken expects "500", and /missing, for which no answer is registered, expects
  // its own URL with the query appended.
  struct Case { const char *path; TGIS_MessageId message; const char *reference; };
  const Case cases[] = {
      {"/missing", GIS_RS_ERR_SERVER_WRONGURL, nullptr},
      {"/locked", GIS_RS_ERR_SERVER_AUTHORIZATIONREQ, nullptr},
      {"/broken", GIS_RS_ERR_SERVER_ERROR, "500"},
  };
  for (const Case &c : cases) {
    TGIS_FileWMS wms(nullptr, nullptr);
    const QString url = server.Url(QString::fromLatin1(c.path));
    wms.Load(url, nullptr);
    const QString reference = c.reference ? QString::fromLatin1(c.reference)
                                          : url + QStringLiteral("?VERSION=1.1.0&SERVICE=WMS&REQUEST=GetCapabilities");
    EXPECT_EQ(wms.Error(), GisFormatExceptionMessage(GisLocalizedText(c.message), reference, 0)) << c.path;
    EXPECT_EQ(wms.LayerTree(), nullptr);
  }
  // A redirect to a file and an oversized answer are failures with libcurl's reason.
  for (const char *path : {"/to_file", "/huge"}) {
    TGIS_FileWMS wms(nullptr, nullptr);
    wms.Load(server.Url(QString::fromLatin1(path)), nullptr);
    // Only the first four characters are compared, because the rest of the message varies with the
    // reason.
    EXPECT_TRUE(wms.Error().startsWith(GisLocalizedText(GIS_RS_ERR_SERVER_ERROR).left(4))) << wms.Error().toStdString();
    // "root:" would turn up here if the redirect had led to the file's contents being read.
    EXPECT_FALSE(wms.Error().contains(QStringLiteral("root:")));
    EXPECT_EQ(wms.LayerTree(), nullptr);
  }
  TGIS_FileWMS empty(nullptr, nullptr);
  empty.Load(QString(), nullptr);
  EXPECT_EQ(empty.Error(), GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_SERVER_WRONGURL), QString(), 0));

  TGIS_FileWMS other(nullptr, nullptr);
  // A different service in the address is not reported through Error: Load throws.
  EXPECT_THROW(other.Load(server.Url(QStringLiteral("/wfs?SERVICE=WFS")), nullptr), EAbort);
}
