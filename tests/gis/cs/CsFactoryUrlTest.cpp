/*
 * Checks that the factory accepts an http address in place of a definition, fetches it and
 * resolves the body as it would resolve the text itself. A local test server holds one prepared
 * answer per path, and each test registers its answers before asking the factory. Usable bodies
 * must lead to a catalogue code, while failed or refused ones must end as code 0 with an empty
 * authority.
 */
#include "tests/support/TestHttpServer.h"

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/core/GisHttpFetch.h"

#include <gtest/gtest.h>

namespace {

const QByteArray EsriWgs84Reply = QByteArrayLiteral(
    R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],)"
    R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])");

} // namespace

TEST(CsFactoryUrl, DefinitionsServedOverHttp)
{
  TTestHttpServer server;
  server.Answer("/wkt", HttpAnswer(200, EsriWgs84Reply));
  server.Answer("/code", HttpAnswer(200, "\xEF\xBB\xBF  EPSG:4258\r\n"));
  server.Answer("/urn", HttpAnswer(200, "urn:ogc:def:crs:EPSG::4269"));
  server.Answer("/moved", HttpRedirect("/wkt"));

  // The address keeps its case: the path is case-sensitive.
  const QString url = server.Url(QStringLiteral("/wkt")).replace(QStringLiteral("http:"), QStringLiteral("HTTP:"));
  EXPECT_EQ(TGIS_CSFactory::ByWKT(url)->EPSG(), 4326);
  // The authority names the system found, not the address it came from.
  EXPECT_EQ(TGIS_CSFactory::Authority(url), QStringLiteral("EPSG:4326"));
  EXPECT_EQ(TGIS_CSFactory::ByWKT(server.Url(QStringLiteral("/code")))->EPSG(), 4258);
  EXPECT_EQ(TGIS_CSFactory::ByWKT(server.Url(QStringLiteral("/urn")))->EPSG(), 4269);
  EXPECT_EQ(TGIS_CSFactory::ByWKT(server.Url(QStringLiteral("/moved")))->EPSG(), 4326);
}

TEST(CsFactoryUrl, FailedOrRefusedAnswersGiveTheUnknownSystem)
{
  TTestHttpServer server;
  server.Answer("/gone", HttpAnswer(404, EsriWgs84Reply));
  // The body is a valid definition padded past 1 MiB, so its size alone can be the reason for
  // refusal, just as the status is for /gone.
  server.Answer("/big", HttpAnswer(200, EsriWgs84Reply + QByteArray(1024 * 1024, ' ')));
  server.Answer("/silent", {QByteArray(), true});
  const QString self = server.Url(QStringLiteral("/self"));
  server.Answer("/self", HttpAnswer(200, self.toUtf8()));

  for (const char *path : {"/gone", "/big", "/self"}) {
    EXPECT_EQ(TGIS_CSFactory::ByWKT(server.Url(QString::fromLatin1(path)))->EPSG(), 0) << path;
    // This resolves the address a second time, which is why the count expected for /self below is
    // two: one request per call.
    EXPECT_EQ(TGIS_CSFactory::Authority(server.Url(QString::fromLatin1(path))), QString()) << path;
  }
  // A body naming an address is not fetched in turn.
  EXPECT_EQ(server.RequestsFor("/self"), 2);

  // The timeouts are defaults shared by the whole process, so they are saved here and put back at
  // the end. The check between uses EXPECT, which lets the restore run even when it fails.
  const int32_t connect = GisHttpDefaultConnectTimeout();
  const int32_t total = GisHttpDefaultTotalTimeout();
  GisHttpSetDefaultTimeouts(300, 600);
  EXPECT_EQ(TGIS_CSFactory::ByWKT(server.Url(QStringLiteral("/silent")))->EPSG(), 0);
  GisHttpSetDefaultTimeouts(connect, total);
}
