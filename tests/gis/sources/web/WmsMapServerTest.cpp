/*
 * Tests GisHttpFetch and TGIS_FileWMS by sending real requests and comparing the answers with
 * those of other tools, with fixed values and with the server's access log. The fixture starts one
 * shared server environment before each test, and the parameterised tests run once per WMS
 * version. Most tests load a service, select a coordinate system, ask for a map or feature
 * information and then look at the response, LastUrl() or the logged requests. Helpers run the
 * tools, rewind response streams and bring both sides into one comparable form. The extra
 * certificate authority is set outside the test objects, so a scope guard clears it.
 */
#include "tests/support/MapServerEnvironment.h"
#include "tests/support/TestHttpServer.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/sources/web/GisFileWMS.h"
#include "gis/sources/web/GisWmsCapabilities.h"
#include "gis/core/GisMemoryStream.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The fetch and the WMS client against MapServer behind lighttpd on 127.0.0.1, with curl, xmllint
// and GDAL's WMS driver as independent clients of the same server.

namespace {

// The comma expression calls Get() for its effect and yields true; the constant is only a means to
// run that call during static initialisation, ahead of any test body, and is marked maybe_unused
// because nothing reads it.
[[maybe_unused]] const bool kMapServerEnvironmentRegistered = (TMapServerEnvironment::Get(), true);

const TGIS_Extent kAroundFrance{-10, 40, 10, 55};
constexpr int32_t kMapWidth = 200;
constexpr int32_t kMapHeight = 150;

struct TToolRun
{
  // Stays -1 when the tool is missing and is set to -1 when it ends abnormally, so a check for 0
  // fails in both cases.
  int ExitCode = -1;
  QByteArray Output;
  QByteArray Errors;
};

// Runs a command-line tool; a missing one fails the test with the package that brings it.
TToolRun RunWmsTool(const QString &_program, const QString &_package, const QStringList &_arguments)
{
  TToolRun run;
  const QString program = QStandardPaths::findExecutable(_program);
  if (program.isEmpty()) {
    // ADD_FAILURE is used because the ASSERT macros need a void function. The caller therefore
    // goes on, with ExitCode -1 and empty output.
    ADD_FAILURE() << _program.toStdString() << " is missing: install the package " << _package.toStdString()
                  << " (scripts/deps.sh)";
    return run;
  }
  QProcess process;
  process.start(program, _arguments);
  // A tool still running after 120 seconds is killed. The second wait lets the process end before
  // its status and output are read and before the QProcess is destroyed.
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
  }
  run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Output = process.readAllStandardOutput();
  run.Errors = process.readAllStandardError();
  return run;
}

// Copies the whole body out of the response stream. It rewinds first, so the same response can be
// read again, as FeatureInfoInFrance does for its failure message; a response without a stream
// gives an empty array. The size passes through int32_t, so bodies have to stay below 2 GiB.
QByteArray WmsBodyOf(const TGIS_HttpResponse &_response)
{
  if (!_response.Stream)
    return QByteArray();
  QByteArray body(qsizetype(_response.Stream->Size()), Qt::Uninitialized);
  _response.Stream->SetPosition(0);
  _response.Stream->ReadBuffer(body.data(), int32_t(body.size()));
  return body;
}

// Without a user and password, fromLatin1(nullptr) gives null strings, so the same helper serves
// both plain and authenticated fetches.
TGIS_HttpResponse FetchWithCredentials(const QString &_url, const char *_user = nullptr, const char *_password = nullptr)
{
  return GisHttpFetch(_url, nullptr, true, TGIS_BusyEvent(), 20000, QString(), QString::fromLatin1(_user),
                      QString::fromLatin1(_password));
}

// What curl reports for an address: status, content type and size, as "-w" writes them.
QString CurlFigures(const QString &_url, const QStringList &_extra = {})
{
  // The body goes to /dev/null and -s silences the progress meter, which leaves only the -w text
  // on standard output. Extra options go in front, such as --cacert for the secure server. If curl
  // is missing the result is empty and cannot equal OurFigures.
  return QString::fromUtf8(RunWmsTool(QStringLiteral("curl"), QStringLiteral("curl"),
                                      _extra + QStringList{QStringLiteral("-s"), QStringLiteral("-o"),
                                                           QStringLiteral("/dev/null"), QStringLiteral("-w"),
                                                           QStringLiteral("%{http_code} %{content_type} %{size_download}"),
                                                           _url})
                               .Output);
}

// Builds the text in the same layout as the -w format in CurlFigures, so the two compare as plain
// strings: the 30-byte test page gives "200 text/html 30". A response without a stream counts as
// size 0.
QString OurFigures(const TGIS_HttpResponse &_response)
{
  return QStringLiteral("%1 %2 %3")
      .arg(_response.Status)
      .arg(_response.ContentType)
      .arg(_response.Stream ? _response.Stream->Size() : 0);
}

// The extra authority (the test server's certificate) for one scope.
class TTrustTestServer
{
public:
  // The destructor sets an empty list, not the one that was there before. Guards must therefore
  // not be nested: the end of the inner one would take the authority away from the outer one too.
  explicit TTrustTestServer(const QByteArray &_pem) { GisHttpSetExtraAuthorities(_pem); }
  ~TTrustTestServer() { GisHttpSetExtraAuthorities(QByteArray()); }
};

// Premultiplying turns every fully transparent pixel into 0, whatever colour the PNG stored
// beneath it, so two images compare by what is visible. Data that is not a PNG gives a null image,
// which the size check in the caller catches.
QImage PremultipliedImage(const QByteArray &_png)
{
  return QImage::fromData(_png, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Start() is called before every test. A fatal failure in SetUp keeps the test body from running,
// so the bodies can take a started server for granted.
class WmsMapServer : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const QString error = Env().Start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  static TMapServerEnvironment &Env() { return TMapServerEnvironment::Get(); }

  // The service, read in one version.
  static void LoadService(TGIS_FileWMS &_wms, const QString &_version)
  {
    // The null stream makes Load fetch the address itself. Only VERSION is given here; the client
    // adds SERVICE and REQUEST, as the address in the error of UnknownLayersAndAddresses shows.
    _wms.Load(Env().PlainUrl(QStringLiteral("/wms?VERSION=") + _version), nullptr);
  }
};

class WmsMapServerVersions : public WmsMapServer, public ::testing::WithParamInterface<const char *>
{
protected:
  QString Version() const { return QString::fromLatin1(GetParam()); }
};

} // namespace

TEST_F(WmsMapServer, FetchFiguresMatchCurl)
{
  Env().WriteDocument(QStringLiteral("page.html"), "<html><body>page</body></html>");
  // A generated answer, a static file and an address for which no document is written, so the
  // figures of an error answer are compared as well.
  const QString urls[] = {Env().PlainUrl(QStringLiteral("/wms?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetCapabilities")),
                          Env().PlainUrl(QStringLiteral("/page.html")), Env().PlainUrl(QStringLiteral("/nothere.xml"))};
  for (const QString &url : urls)
    EXPECT_EQ(OurFigures(FetchWithCredentials(url)), CurlFigures(url)) << url.toStdString();

  // Declared after the plain fetches and alive until the test ends, so it covers each secure fetch
  // below.
  const TTrustTestServer trust(Env().Certificate());
  QTemporaryDir dir;
  QFile certificate(dir.filePath(QStringLiteral("cert.pem")));
  ASSERT_TRUE(certificate.open(QIODevice::WriteOnly));
  certificate.write(Env().Certificate());
  // Closing flushes the certificate to disk; curl is another process and reads it by name.
  certificate.close();
  const QString secure = Env().SecureUrl(QStringLiteral("/page.html"));
  EXPECT_EQ(OurFigures(FetchWithCredentials(secure)),
            CurlFigures(secure, {QStringLiteral("--cacert"), certificate.fileName()}));
  // Agreement with curl shows only that both see the same thing; this pins the type to a fixed
  // value.
  EXPECT_EQ(FetchWithCredentials(secure).ContentType, QStringLiteral("text/html"));
}

TEST_F(WmsMapServer, CredentialsFollowTheirScheme)
{
  Env().WriteDocument(QStringLiteral("basic/page.html"), "basic");
  Env().WriteDocument(QStringLiteral("digest/page.html"), "digest");
  struct Case { QString url; const char *password; int32_t status; };
  // The right password has to pass and a wrong one has to fail, since a 200 alone would not show
  // that the server asks for credentials at all. The third case does the same for an address with
  // a query string.
  const Case plainCases[] = {
      {Env().PlainUrl(QStringLiteral("/digest/page.html")), kWmsTestPassword, 200},
      {Env().PlainUrl(QStringLiteral("/digest/page.html")), "wrong", 401},
      {Env().PlainUrl(QStringLiteral("/digest/wms?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetCapabilities")), kWmsTestPassword, 200},
      // Basic would send the password in the clear: not offered over http.
      {Env().PlainUrl(QStringLiteral("/basic/page.html")), kWmsTestPassword, 401},
  };
  for (const Case &c : plainCases)
    EXPECT_EQ(FetchWithCredentials(c.url, kWmsTestUser, c.password).Status, c.status) << c.url.toStdString();
  // The 401 above would also come back if the password had been sent and refused, so the log has
  // to show that no credentials went out: "auth=-" ends each /basic/ line. The count keeps the
  // loop from passing on a log without such lines.
  int basicRequests = 0;
  for (const QString &line : Env().PlainAccessLog()) {
    if (!line.contains(QStringLiteral("/basic/")))
      continue;
    ++basicRequests;
    EXPECT_TRUE(line.endsWith(QStringLiteral("auth=-"))) << line.toStdString();
  }
  EXPECT_GE(basicRequests, 1);

  // Without the test authority the self-signed server does not verify.
  const TGIS_HttpResponse untrusted = FetchWithCredentials(Env().SecureUrl(QStringLiteral("/basic/page.html")),
                                                           kWmsTestUser, kWmsTestPassword);
  // Status 1 is no HTTP code: the fetch ended before any HTTP answer, and ErrorText carries the
  // reason.
  EXPECT_EQ(untrusted.Status, 1);
  EXPECT_TRUE(untrusted.ErrorText.contains(QStringLiteral("certificate"))) << untrusted.ErrorText.toStdString();

  // Has to come after the untrusted fetch above, which would otherwise succeed in verifying the
  // server.
  const TTrustTestServer trust(Env().Certificate());
  // The same Basic page that gave 401 over http is now expected to give 200, because the
  // connection is encrypted.
  const Case secureCases[] = {
      {Env().SecureUrl(QStringLiteral("/basic/page.html")), kWmsTestPassword, 200},
      {Env().SecureUrl(QStringLiteral("/basic/page.html")), "wrong", 401},
      {Env().SecureUrl(QStringLiteral("/digest/page.html")), kWmsTestPassword, 200},
      // A server that demands a client certificate.
      {Env().ClientCertificateUrl(QStringLiteral("/page.html")), kWmsTestPassword, 401},
  };
  for (const Case &c : secureCases)
    EXPECT_EQ(FetchWithCredentials(c.url, kWmsTestUser, c.password).Status, c.status) << c.url.toStdString();
  EXPECT_FALSE(FetchWithCredentials(Env().ClientCertificateUrl(QStringLiteral("/page.html"))).ErrorText.isEmpty());
}

TEST_P(WmsMapServerVersions, CapabilitiesAsMapServerStatesThem)
{
  const TGIS_HttpResponse raw = FetchWithCredentials(
      Env().PlainUrl(QStringLiteral("/wms?SERVICE=WMS&REQUEST=GetCapabilities&VERSION=") + Version()));
  ASSERT_EQ(raw.Status, 200);
  QTemporaryDir dir;
  QFile document(dir.filePath(QStringLiteral("capabilities.xml")));
  ASSERT_TRUE(document.open(QIODevice::WriteOnly));
  document.write(WmsBodyOf(raw));
  document.close();
  // Checks that the document is well formed, not that it is valid. --nonet keeps xmllint from
  // fetching a DTD over the network, and --noout drops the printed tree, leaving the exit code as
  // the result.
  const TToolRun lint = RunWmsTool(QStringLiteral("xmllint"), QStringLiteral("libxml2-utils"),
                                   {QStringLiteral("--noout"), QStringLiteral("--nonet"), document.fileName()});
  EXPECT_EQ(lint.ExitCode, 0) << lint.Errors.constData();

  TGIS_FileWMS wms(nullptr, nullptr);
  LoadService(wms, Version());
  ASSERT_EQ(wms.Error(), QString());
  EXPECT_EQ(wms.Version(), Version());
  EXPECT_EQ(wms.ServiceTitle(), QStringLiteral("Natural Earth"));
  EXPECT_EQ(wms.ServiceFees(), QStringLiteral("none"));
  EXPECT_EQ(wms.AllLayers().Lines(), QStringList({"naturalearth", "world", "countries", "disputed_borders"}));
  // Runs parallel to AllLayers, in depth-first order: naturalearth is the root at 0, world lies
  // below it at 1, and countries and disputed_borders are both at 2.
  EXPECT_EQ(wms.AllLayersLevels(), (std::vector<int32_t>{0, 1, 2, 2}));
  EXPECT_EQ(wms.AllLayersCaptions().Lines(), QStringList({"Natural Earth", "World", "Countries", "Disputed borders"}));
  EXPECT_EQ(wms.ImageFormats()[0], QStringLiteral("image/png"));
  EXPECT_GE(wms.ImageFormats().IndexOf(QStringLiteral("image/jpeg")), 0);
  // Only the first two codes are compared, so the service may list more after them.
  EXPECT_EQ(wms.AllSRS().Lines().mid(0, 2), QStringList({"EPSG:4326", "EPSG:3857"}));
  EXPECT_EQ(wms.DefaultLayer(), QStringLiteral("countries"));
  // MapServer states MaxWidth (its MAXSIZE, 1000) only in version 1.3.0; a limit above 4096 is
  // cut to 4096 (WmsCapabilitiesTest).
  const int32_t limit = Version() == QLatin1String("1.3.0") ? 1000 : 1999;
  EXPECT_EQ(wms.MaxWidth(), limit);
  EXPECT_EQ(wms.MaxHeight(), limit);

  const T_wmsLayer *root = wms.LayerTree();
  ASSERT_NE(root, nullptr);
  // These size checks are fatal because the lines after them index into subLayers.
  ASSERT_EQ(root->subLayers.size(), 1u);
  const T_wmsLayer &world = *root->subLayers[0];
  ASSERT_EQ(world.subLayers.size(), 2u);
  EXPECT_TRUE(world.subLayers[0]->isqueryable);   // countries has a template
  EXPECT_FALSE(world.subLayers[1]->isqueryable);  // disputed_borders has none
  EXPECT_TRUE(root->isqueryable);

  const auto countries = wms.FindLayer(QStringLiteral("countries"));
  ASSERT_NE(countries, nullptr);
  EXPECT_EQ(countries->CRS, QStringLiteral("EPSG:4326"));
  EXPECT_NEAR(countries->LatLonBBox.XMin, -179.9, 1e-9);
  EXPECT_NEAR(countries->LatLonBBox.YMax, 83.634101, 1e-9);
  // The layer's box in its code, longitude first although MapServer writes it latitude first in
  // 1.3.0.
  EXPECT_NEAR(countries->CRSBBox.XMin, -179.9, 1e-9);
  EXPECT_NEAR(countries->CRSBBox.XMax, 179.9, 1e-9);
  EXPECT_NEAR(countries->CRSBBox.YMin, -89.9, 1e-9);
  EXPECT_NEAR(countries->CRSBBox.YMax, 83.634101, 1e-9);
  // The service's extent is given longitude first in both.
  const TGIS_Extent extent = wms.GetExtent(QStringLiteral("EPSG:4326"));
  EXPECT_DOUBLE_EQ(extent.XMin, -180);
  EXPECT_DOUBLE_EQ(extent.YMin, -90);
  EXPECT_DOUBLE_EQ(extent.XMax, 180);
  EXPECT_DOUBLE_EQ(extent.YMax, 90);
}

// Compares one map three ways: the client's bytes with curl's bytes for the same address, then the
// client's pixels with those GDAL gets from a request of its own.
TEST_P(WmsMapServerVersions, GetMapGivesWhatCurlAndGdalGet)
{
  TGIS_FileWMS wms(nullptr, nullptr);
  LoadService(wms, Version());
  ASSERT_EQ(wms.Error(), QString());
  wms.SetSelectedSRS(QStringLiteral("EPSG:4326"));
  const TGIS_HttpResponse map =
      wms.GetMap(kAroundFrance, QStringLiteral("image/png"), kMapWidth, kMapHeight, {QStringLiteral("countries")});
  ASSERT_EQ(map.Status, 200);
  EXPECT_EQ(map.ContentType, QStringLiteral("image/png"));
  const QByteArray ours = WmsBodyOf(map);

  // LastUrl() is the address the client has just sent, so curl repeats that very request and the
  // bodies have to match byte for byte.
  const TToolRun curl = RunWmsTool(QStringLiteral("curl"), QStringLiteral("curl"), {QStringLiteral("-s"), wms.LastUrl()});
  EXPECT_EQ(curl.Output, ours);

  // GDAL asks in version 1.1.1, whose box is longitude first without exception: the same pixels
  // show that our box, swapped or not, names the same area.
  QTemporaryDir dir;
  // The window is kAroundFrance written from its corners: upper left (-10, 55), lower right (10,
  // 40). The block size equals the full size, so GDAL needs a single 200 x 150 block and not
  // several tiles drawn separately. Four bands keep the alpha channel in the comparison.
  const QByteArray service =
      "<GDAL_WMS><Service name=\"WMS\"><Version>1.1.1</Version><ServerUrl>" +
      Env().PlainUrl(QStringLiteral("/wms?")).toUtf8() + "</ServerUrl><SRS>EPSG:4326</SRS><ImageFormat>image/png</ImageFormat><Transparent>TRUE</Transparent><Layers>countries</Layers></Service>"
      "<DataWindow><UpperLeftX>-10</UpperLeftX><UpperLeftY>55</UpperLeftY><LowerRightX>10</LowerRightX>"
      "<LowerRightY>40</LowerRightY><SizeX>200</SizeX><SizeY>150</SizeY></DataWindow>"
      "<BlockSizeX>200</BlockSizeX><BlockSizeY>150</BlockSizeY><BandsCount>4</BandsCount></GDAL_WMS>";
  QFile description(dir.filePath(QStringLiteral("service.xml")));
  ASSERT_TRUE(description.open(QIODevice::WriteOnly));
  description.write(service);
  description.close();
  const QString gdalPng = dir.filePath(QStringLiteral("gdal.png"));
  const TToolRun gdal = RunWmsTool(QStringLiteral("gdal_translate"), QStringLiteral("gdal-bin"),
                                   {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("PNG"),
                                    description.fileName(), gdalPng});
  ASSERT_EQ(gdal.ExitCode, 0) << gdal.Errors.constData();
  QFile gdalFile(gdalPng);
  ASSERT_TRUE(gdalFile.open(QIODevice::ReadOnly));
  const QImage gdalImage = PremultipliedImage(gdalFile.readAll());
  const QImage ourImage = PremultipliedImage(ours);
  // Both sizes are settled before the loop, since pixel() may only be asked for positions inside
  // the image.
  ASSERT_EQ(ourImage.size(), QSize(kMapWidth, kMapHeight));
  ASSERT_EQ(gdalImage.size(), ourImage.size());
  // Each comparison adds 0 or 1, so a failure reports how many of the 30000 pixels differ.
  int differing = 0;
  for (int y = 0; y < ourImage.height(); ++y)
    for (int x = 0; x < ourImage.width(); ++x)
      differing += ourImage.pixel(x, y) != gdalImage.pixel(x, y);
  EXPECT_EQ(differing, 0);
  // The map is not empty: France is drawn in it.
  EXPECT_NE(ourImage.pixel(100, 75), ourImage.pixel(0, 0));
}

TEST_P(WmsMapServerVersions, FeatureInfoInFrance)
{
  TGIS_FileWMS wms(nullptr, nullptr);
  LoadService(wms, Version());
  ASSERT_EQ(wms.Error(), QString());
  wms.SetSelectedSRS(QStringLiteral("EPSG:4326"));
  // A named list and not a temporary, because GetFeatureInfo changes the list it is given; the
  // next test checks how.
  QStringList layers{QStringLiteral("countries")};
  // Pixel (80, 75) of the 200 x 150 map is 2 degrees west, 47.5 degrees north.
  const TGIS_HttpResponse info = wms.GetFeatureInfo(kAroundFrance, QStringLiteral("image/png"), kMapWidth,
                                                    kMapHeight, layers, QStringLiteral("text/plain"), 1, 80, 75);
  ASSERT_EQ(info.Status, 200);
  EXPECT_TRUE(WmsBodyOf(info).contains("NAME = 'France'")) << WmsBodyOf(info).constData();
}

// Only queryable layers are asked: disputed_borders has no template, so a question about it alone
// is not put to the server, and with countries beside it only countries is queried.
TEST_P(WmsMapServerVersions, FeatureInfoAsksQueryableLayersOnly)
{
  TGIS_FileWMS wms(nullptr, nullptr);
  LoadService(wms, Version());
  ASSERT_EQ(wms.Error(), QString());
  EXPECT_EQ(wms.QueryableLayers().Lines(), QStringList({"naturalearth", "world", "countries"}));
  wms.SetSelectedSRS(QStringLiteral("EPSG:4326"));
  // Holds the address left by loading the capabilities. If it is unchanged after the call, no new
  // request was made.
  const QString before = wms.LastUrl();
  QStringList borders{QStringLiteral("disputed_borders")};
  const TGIS_HttpResponse none = wms.GetFeatureInfo(kAroundFrance, QStringLiteral("image/png"), kMapWidth, kMapHeight,
                                                    borders, QStringLiteral("text/plain"), 1, 80, 75);
  // Status 0 together with a null stream is how the client reports that it asked nothing, as
  // opposed to an HTTP error.
  EXPECT_EQ(none.Status, 0);
  EXPECT_EQ(none.Stream, nullptr);
  EXPECT_EQ(wms.LastUrl(), before) << "nothing was fetched";
  // The caller's list is narrowed to the layers that were really asked about, here none.
  EXPECT_TRUE(borders.isEmpty());

  QStringList both{QStringLiteral("countries"), QStringLiteral("disputed_borders")};
  const TGIS_HttpResponse info = wms.GetFeatureInfo(kAroundFrance, QStringLiteral("image/png"), kMapWidth, kMapHeight,
                                                    both, QStringLiteral("text/plain"), 1, 80, 75);
  ASSERT_EQ(info.Status, 200);
  // LAYERS keeps both names, so the question refers to the same map; only QUERY_LAYERS is reduced
  // to the queryable one.
  EXPECT_TRUE(wms.LastUrl().endsWith(QStringLiteral("&LAYERS=countries,disputed_borders&QUERY_LAYERS=countries")))
      << wms.LastUrl().toStdString();
  EXPECT_EQ(both, QStringList({"countries"}));
}

TEST_P(WmsMapServerVersions, UnknownLayersAndAddresses)
{
  TGIS_FileWMS wms(nullptr, nullptr);
  LoadService(wms, Version());
  ASSERT_EQ(wms.Error(), QString());
  // Only the stream is required here: the report is in the body, and the status is left unchecked.
  const TGIS_HttpResponse exception =
      wms.GetMap(kAroundFrance, QStringLiteral("image/png"), kMapWidth, kMapHeight, {QStringLiteral("nosuch")});
  ASSERT_NE(exception.Stream, nullptr);
  // The answer is a service exception report; read as a document it sets the error.
  TGIS_FileWMS report(nullptr, nullptr);
  // With a stream given, Load reads that document, so the report already received is parsed.
  report.Load(Env().PlainUrl(QStringLiteral("/wms")), exception.Stream);
  EXPECT_TRUE(report.Error().contains(QStringLiteral("Invalid layer(s) given in the LAYERS parameter")))
      << report.Error().toStdString();

  TGIS_FileWMS missing(nullptr, nullptr);
  const QString url = Env().PlainUrl(QStringLiteral("/nowhere/wms"));
  missing.Load(url, nullptr);
  // The expected text holds the address as completed by the client: no VERSION was given, so 1.1.0
  // is put in, followed by SERVICE and REQUEST, after a "?" the address did not have.
  EXPECT_EQ(missing.Error(),
            GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_SERVER_WRONGURL),
                                      url + QStringLiteral("?VERSION=1.1.0&SERVICE=WMS&REQUEST=GetCapabilities"), 0));
}

// Runs each TEST_P above twice, with the suffix /0 for 1.1.1 and /1 for 1.3.0. The pair matters
// because 1.3.0 writes an EPSG:4326 box latitude first and 1.1.1 longitude first.
INSTANTIATE_TEST_SUITE_P(BothVersions, WmsMapServerVersions, ::testing::Values("1.1.1", "1.3.0"));

TEST_F(WmsMapServer, RequestsReachingTheServer)
{
  // A GetMap address is taken as it stands: no capabilities are asked for.
  const int capabilitiesBefore = Env().CountPlainRequests(QStringLiteral("REQUEST=GetCapabilities"));
  TGIS_FileWMS predefined(nullptr, nullptr);
  predefined.Load(Env().PlainUrl(QStringLiteral("/wms?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&LAYERS=countries"
                                                "&CRS=EPSG:4326&BBOX=40,-10,55,10&FORMAT=image/png&WIDTH=10&HEIGHT=10")),
                  nullptr);
  EXPECT_EQ(predefined.Error(), QString());
  EXPECT_EQ(predefined.AllLayers().Lines(), QStringList({"countries"}));
  // The coordinate system comes from the loaded address itself, as there are no capabilities to
  // choose one from.
  predefined.SetSelectedSRS(predefined.ForcedSRS());
  const TGIS_HttpResponse predefinedMap =
      predefined.GetMap(kAroundFrance, QStringLiteral("image/png"), 40, 30, {});
  EXPECT_EQ(predefinedMap.Status, 200);
  EXPECT_EQ(predefinedMap.ContentType, QStringLiteral("image/png"));
  EXPECT_EQ(Env().CountPlainRequests(QStringLiteral("REQUEST=GetCapabilities")), capabilitiesBefore);

  // Two identical GetMap requests in a row fetch once.
  TGIS_FileWMS wms(nullptr, nullptr);
  LoadService(wms, QStringLiteral("1.1.1"));
  ASSERT_EQ(wms.Error(), QString());
  // The odd size 123 x 77 marks these requests in the log, so the count below can be an absolute
  // 1. Another test using that size would upset it.
  const TGIS_HttpResponse first = wms.GetMap(kAroundFrance, QStringLiteral("image/png"), 123, 77, {});
  const TGIS_HttpResponse second = wms.GetMap(kAroundFrance, QStringLiteral("image/png"), 123, 77, {});
  EXPECT_EQ(first.Status, 200);
  // The repeated request gives no stream, so a caller has to keep the first image and must not
  // take the null for an empty map.
  EXPECT_EQ(second.Stream, nullptr);
  EXPECT_EQ(Env().CountPlainRequests(QStringLiteral("WIDTH=123&HEIGHT=77&")), 1);
  // Strictly greater than the map's body: the total covers more than this one picture.
  EXPECT_GT(wms.TransmittedBytes(), WmsBodyOf(first).size());
}

TEST_F(WmsMapServer, CredentialsStayWithTheServiceOrigin)
{
  // A second server with an address of its own, standing for a GetMap address that lies outside
  // the service's origin.
  TTestHttpServer elsewhere;
  // The answer is registered for this exact text and counted by it, so the order and spelling of
  // the parameters have to match what the client builds from "/get?".
  const QString getMap = QStringLiteral("/get?VERSION=1.1.1&SERVICE=WMS&REQUEST=GetMap&BBOX=-10,40,10,55&FORMAT=image/png"
                                        "&WIDTH=200&HEIGHT=150&SRS=EPSG:4326&TRANSPARENT=TRUE&STYLES=&LAYERS=countries");
  // A Digest challenge invites the client to send credentials; a bare 401 would not show that it
  // holds them back.
  elsewhere.Answer(getMap.toUtf8(), HttpAnswer(401, "who?", "text/plain",
                                               "WWW-Authenticate: Digest realm=\"wms\", nonce=\"abc\", qop=\"auth\"\r\n"));
  // A minimal 1.1.1 capabilities document whose GetMap address is the argument. The two files
  // written below differ only in that address.
  const auto capabilities = [](const QString &_get) {
    return "<?xml version=\"1.0\"?><WMT_MS_Capabilities version=\"1.1.1\"><Service><Title>Moved</Title></Service>"
           "<Capability><Request><GetMap><Format>image/png</Format><DCPType><HTTP><Get><OnlineResource "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"" +
           _get.toUtf8() +
           "\"/></Get></HTTP></DCPType></GetMap></Request><Layer queryable=\"1\"><Name>countries</Name>"
           "<Title>Countries</Title><SRS>EPSG:4326</SRS></Layer></Capability></WMT_MS_Capabilities>";
  };
  Env().WriteDocument(QStringLiteral("digest/moved.xml"), capabilities(elsewhere.Url(QStringLiteral("/get?"))));
  Env().WriteDocument(QStringLiteral("digest/same.xml"), capabilities(Env().PlainUrl(QStringLiteral("/digest/wms?"))));
  // The credentials travel in the load address as USER and PASS, and the client uses them to
  // answer the Digest challenge on the capabilities.
  const QString credentials = QStringLiteral("?USER=") + kWmsTestUser + QStringLiteral("&PASS=") + kWmsTestPassword;

  TGIS_FileWMS moved(nullptr, nullptr);
  moved.Load(Env().PlainUrl(QStringLiteral("/digest/moved.xml") + credentials), nullptr);
  ASSERT_EQ(moved.Error(), QString());
  moved.SetSelectedSRS(QStringLiteral("EPSG:4326"));
  EXPECT_EQ(moved.GetMap(kAroundFrance, QStringLiteral("image/png"), kMapWidth, kMapHeight, {QStringLiteral("countries")})
                .Status,
            401);
  // Exactly one request: the client took the 401 as final and did not try again.
  ASSERT_EQ(elsewhere.RequestsFor(getMap.toUtf8()), 1);
  // Looks at each request that server received, in lower case because header names may be written
  // in either case.
  for (const QByteArray &request : elsewhere.Requests())
    EXPECT_FALSE(request.toLower().contains("authorization:")) << request.constData();

  // On the service's own origin the credentials answer the challenge.
  TGIS_FileWMS same(nullptr, nullptr);
  same.Load(Env().PlainUrl(QStringLiteral("/digest/same.xml") + credentials), nullptr);
  ASSERT_EQ(same.Error(), QString());
  same.SetSelectedSRS(QStringLiteral("EPSG:4326"));
  const TGIS_HttpResponse map =
      same.GetMap(kAroundFrance, QStringLiteral("image/png"), kMapWidth, kMapHeight, {QStringLiteral("countries")});
  EXPECT_EQ(map.Status, 200);
  EXPECT_EQ(map.ContentType, QStringLiteral("image/png"));
  // Shows that the client did hold working credentials in the moved case, so their absence at the
  // other server means something. Only lines with status 200 count, as a first request that is
  // merely challenged is logged without them.
  for (const QString &line : Env().PlainAccessLog()) {
    if (line.contains(QStringLiteral("/digest/moved.xml")) && line.contains(QStringLiteral(" 200 "))) {
      EXPECT_TRUE(line.contains(QStringLiteral("auth=Digest"))) << line.toStdString();
    }
  }
}
