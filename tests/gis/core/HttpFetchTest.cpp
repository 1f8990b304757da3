#include "tests/support/TestHttpServer.h"
#include "tests/support/TestKeepAliveServer.h"

#include "gis/core/GisUtilsUrl.h"
#include "gis/core/GisFileFetch.h"
#include "gis/core/GisHttpFetch.h"
#include "gis/core/GisMemoryStream.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

QByteArray BodyOf(const TGIS_HttpResponse &_response)
{
  QByteArray body(qsizetype(_response.Stream->Size()), Qt::Uninitialized);
  _response.Stream->SetPosition(0);
  _response.Stream->ReadBuffer(body.data(), body.size());
  return body;
}

TGIS_HttpResponse Fetch(const QString &_url, int64_t _max_size = GIS_HTTP_MAX_BODY)
{
  return GisHttpFetch(_url, nullptr, true, TGIS_BusyEvent(), 0, QString(), QString(), QString(), _max_size);
}

// Shorter default time-outs for the duration of a test.
class TShortTimeouts
{
public:
  TShortTimeouts() : FConnect(GisHttpDefaultConnectTimeout()), FTotal(GisHttpDefaultTotalTimeout())
  {
    GisHttpSetDefaultTimeouts(300, 600);
  }
  ~TShortTimeouts() { GisHttpSetDefaultTimeouts(FConnect, FTotal); }

private:
  int32_t FConnect;
  int32_t FTotal;
};

} // namespace

TEST(GisHttpFetch, StartsWithTenAndThirtySecondTimeouts)
{
  EXPECT_EQ(GisHttpDefaultConnectTimeout(), 10000);
  EXPECT_EQ(GisHttpDefaultTotalTimeout(), 30000);
}

TEST(GisHttpFetch, AnswersAndTheirStatus)
{
  TTestHttpServer server;
  server.Answer("/ok", HttpAnswer(200, "body text", "text/plain; charset=utf-8"));
  server.Answer("/missing", HttpAnswer(404, "not here"));
  server.Answer("/untyped", HttpAnswer(200, "no type", QByteArray()));
  QByteArray shortBody = HttpAnswer(200, QByteArray(100, 'x')).Raw;
  shortBody.chop(50);
  server.Answer("/short", {shortBody});

  TGIS_HttpResponse ok = Fetch(server.Url(QStringLiteral("/ok")));
  EXPECT_EQ(ok.Status, 200);
  EXPECT_EQ(ok.ContentType, QStringLiteral("text/plain; charset=utf-8"));
  EXPECT_EQ(ok.ContentLength, 9);
  ASSERT_NE(ok.Stream, nullptr);
  EXPECT_EQ(ok.Stream, ok.OwnedStream.get());
  EXPECT_EQ(ok.Stream->Position(), 0);
  EXPECT_EQ(BodyOf(ok), QByteArray("body text"));

  // An error page is the server's status, with its body.
  TGIS_HttpResponse missing = Fetch(server.Url(QStringLiteral("/missing")));
  EXPECT_EQ(missing.Status, 404);
  EXPECT_EQ(BodyOf(missing), QByteArray("not here"));

  EXPECT_EQ(Fetch(server.Url(QStringLiteral("/untyped"))).Status, 1);
  EXPECT_EQ(Fetch(server.Url(QStringLiteral("/short"))).Status, 3);

  // Into the caller's stream, from its position on.
  TGIS_MemoryStream mine;
  mine.Write("ab", 2);
  TGIS_HttpResponse into = GisHttpFetch(server.Url(QStringLiteral("/ok")), &mine, false, TGIS_BusyEvent(), 0,
                                        QString(), QString(), QString());
  EXPECT_EQ(into.Stream, &mine);
  EXPECT_EQ(into.OwnedStream, nullptr);
  EXPECT_EQ(BodyOf(into), QByteArray("abbody text"));
}

TEST(GisHttpFetch, LimitsOfSizeRedirectsAndSchemes)
{
  TTestHttpServer server;
  server.Answer("/big", HttpAnswer(200, QByteArray(1000, 'b')));
  for (int hop = 1; hop <= 4; ++hop)
    server.Answer("/hop" + QByteArray::number(hop), HttpRedirect("/hop" + QByteArray::number(hop + 1)));
  server.Answer("/hop5", HttpAnswer(200, "arrived"));
  server.Answer("/to_file", HttpRedirect("file:///etc/hostname"));
  server.Answer("/to_https", HttpRedirect("https://127.0.0.1:" + QByteArray::number(server.Port()) + "/hop5"));

  EXPECT_EQ(Fetch(server.Url(QStringLiteral("/big")), 1000).Status, 200);
  EXPECT_EQ(Fetch(server.Url(QStringLiteral("/big")), 999).Status, 1);
  // Three redirects are followed, a fourth is not.
  TGIS_HttpResponse three = Fetch(server.Url(QStringLiteral("/hop2")));
  EXPECT_EQ(three.Status, 200);
  EXPECT_EQ(BodyOf(three), QByteArray("arrived"));
  EXPECT_EQ(Fetch(server.Url(QStringLiteral("/hop1"))).Status, 1);
  // Redirects keep to the scheme of the address.
  EXPECT_EQ(Fetch(server.Url(QStringLiteral("/to_file"))).Status, 1);
  EXPECT_EQ(Fetch(server.Url(QStringLiteral("/to_https"))).Status, 1);
  EXPECT_EQ(Fetch(QStringLiteral("ftp://127.0.0.1/x")).Status, 1);
  // Nothing listens there.
  EXPECT_EQ(Fetch(QStringLiteral("http://127.0.0.1:1/x")).Status, 1);
}

TEST(GisHttpFetch, SilentServersTimeOut)
{
  TTestHttpServer server;
  server.Answer("/silent", {QByteArray(), true});
  EXPECT_EQ(GisHttpFetch(server.Url(QStringLiteral("/silent")), nullptr, true, TGIS_BusyEvent(), 300, QString(),
                         QString(), QString())
                .Status,
            2);
  TShortTimeouts shortTimeouts;
  EXPECT_EQ(Fetch(server.Url(QStringLiteral("/silent"))).Status, 2);
}

TEST(GisHttpFetch, AgentAndBusyEvent)
{
  TTestHttpServer server;
  server.Answer("/ok", HttpAnswer(200, "fine"));
  std::vector<int32_t> positions;
  // The event is also asked while the transfer waits; each stage is recorded once.
  const TGIS_BusyEvent record = [&](TGIS_Object *, int32_t _pos, int32_t _end, bool &) {
    if (positions.empty() || positions.back() != _pos)
      positions.push_back(_pos);
    EXPECT_EQ(_end, 3);
  };
  EXPECT_EQ(GisHttpFetch(server.Url(QStringLiteral("/ok")), nullptr, true, record, 0, QString(), QString(),
                         QString())
                .Status,
            200);
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(server.Requests().back().contains("User-Agent: " + GisHttpUserAgent(QString()).toUtf8() + "\r\n"));

  GisHttpFetch(server.Url(QStringLiteral("/ok")), nullptr, true, TGIS_BusyEvent(), 0, QStringLiteral("Probe/1.0"),
               QString(), QString());
  EXPECT_TRUE(server.Requests().back().contains("User-Agent: Probe/1.0\r\n"));

  // Stopped before the request: nothing fetched, nothing sent.
  const std::size_t sent = server.Requests().size();
  const TGIS_BusyEvent stop = [](TGIS_Object *, int32_t, int32_t, bool &_abort) { _abort = true; };
  EXPECT_EQ(GisHttpFetch(server.Url(QStringLiteral("/ok")), nullptr, true, stop, 0, QString(), QString(), QString())
                .Status,
            0);
  EXPECT_EQ(server.Requests().size(), sent);
}

TEST(GisHttpFetch, EmptyAddressesAndLocalFiles)
{
  TGIS_MemoryStream stream;
  TGIS_HttpResponse empty = GisHttpFetch(QString(), &stream, true, TGIS_BusyEvent(), 0, QString(), QString(), QString());
  EXPECT_EQ(empty.Status, 0);
  EXPECT_EQ(empty.Stream, nullptr);
  EXPECT_EQ(GisFileFetch(QString(), &stream).Stream, nullptr);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("picture.PNG"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("\x89PNG data");
  file.close();
  // A local file has its own entry, and the texts the user gives reach it through the chooser.
  for (const TGIS_HttpResponse &local :
       {GisFileFetch(path, nullptr),
        GisFetchGivenAddress(path, nullptr, true, TGIS_BusyEvent(), 0, QString(), QString(), QString()),
        GisFetchGivenAddress(QUrl::fromLocalFile(path).toString(), nullptr, true, TGIS_BusyEvent(), 0, QString(),
                             QString(), QString())}) {
    EXPECT_EQ(local.Status, 200);
    EXPECT_EQ(local.ContentType, QStringLiteral("image/png"));
    EXPECT_EQ(local.ContentLength, 9);
    EXPECT_EQ(local.Stream->Position(), 9);
    EXPECT_EQ(BodyOf(local), QByteArray("\x89PNG data"));
  }
  EXPECT_EQ(GisFileFetch(dir.filePath(QStringLiteral("none.txt")), nullptr).Status, 404);
  EXPECT_EQ(GisFileFetch(path, nullptr, 8).Status, 1);

  // The fetch of addresses reads no local file, whatever names it: an address from a server's
  // answer reaches no file of this machine.
  for (const QString &notAnAddress : {path, QStringLiteral("file://") + path, QStringLiteral("/etc/hostname")}) {
    const TGIS_HttpResponse refused = Fetch(notAnAddress);
    EXPECT_EQ(refused.Status, 1) << notAnAddress.toStdString();
    EXPECT_EQ(refused.Stream->Size(), 0) << notAnAddress.toStdString();
    EXPECT_TRUE(refused.ErrorText.startsWith(QLatin1String("Only http and https addresses are fetched")))
        << refused.ErrorText.toStdString();
  }
}

TEST(GisHttpFetch, LocalFilesTypedByExtension)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case { const char *name; const char *type; };
  const Case cases[] = {{"page.html", "text/html"}, {"page.HTM", "text/html"}, {"a.gif", "image/gif"},
                        {"a.jpg", "image/jpeg"}, {"notes.xml", "text/plain"}};
  for (const Case &c : cases) {
    QFile file(dir.filePath(QString::fromLatin1(c.name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    EXPECT_EQ(GisFileFetch(file.fileName(), nullptr).ContentType, QString::fromLatin1(c.type)) << c.name;
  }
}

TEST(GisHttpFetch, AbortEndsASilentServerSoon)
{
  TTestHttpServer server;
  server.Answer("/silent", {QByteArray(), true});
  const auto started = std::chrono::steady_clock::now();
  // Stops a quarter of a second into the wait; the time-out is far away.
  const TGIS_BusyEvent stopLater = [&](TGIS_Object *, int32_t, int32_t, bool &_abort) {
    _abort = std::chrono::steady_clock::now() - started > std::chrono::milliseconds(250);
  };
  TGIS_HttpResponse stopped = GisHttpFetch(server.Url(QStringLiteral("/silent")), nullptr, true, stopLater, 20000,
                                           QString(), QString(), QString());
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(stopped.Status, 0);
  EXPECT_LT(elapsed, std::chrono::seconds(5));  // far below the time-out of 20 s
}

TEST(GisHttpFetch, FailuresCarryATextWithoutPasswords)
{
  TGIS_HttpResponse refused = Fetch(QStringLiteral("http://127.0.0.1:1/x"));
  EXPECT_EQ(refused.Status, 1);
  EXPECT_FALSE(refused.ErrorText.isEmpty());

  TGIS_HttpResponse scheme = Fetch(QStringLiteral("ftp://user:secret@127.0.0.1/x?PASS=hidden&a=1"));
  EXPECT_EQ(scheme.Status, 1);
  EXPECT_TRUE(scheme.ErrorText.contains(QStringLiteral("ftp://user:***@127.0.0.1/x?PASS=***&a=1")))
      << scheme.ErrorText.toStdString();
  EXPECT_FALSE(scheme.ErrorText.contains(QStringLiteral("secret")));

  TTestHttpServer server;
  server.Answer("/ok", HttpAnswer(200, "fine"));
  TGIS_HttpResponse ok = Fetch(server.Url(QStringLiteral("/ok")));
  EXPECT_EQ(ok.Status, 200);
  EXPECT_TRUE(ok.ErrorText.isEmpty());
}

// Credentials go only where a server asks for them, and over http never as Basic.
TEST(GisHttpFetch, CredentialsAnswerOnlyAChallenge)
{
  TTestHttpServer server;
  server.Answer("/basic", HttpAnswer(401, "who?", "text/plain", "WWW-Authenticate: Basic realm=\"x\"\r\n"));
  server.Answer("/open", HttpAnswer(200, "open"));
  EXPECT_EQ(GisHttpFetch(server.Url(QStringLiteral("/basic")), nullptr, true, TGIS_BusyEvent(), 0, QString(),
                         QStringLiteral("alice"), QStringLiteral("secret"))
                .Status,
            401);
  EXPECT_EQ(GisHttpFetch(server.Url(QStringLiteral("/open")), nullptr, true, TGIS_BusyEvent(), 0, QString(),
                         QStringLiteral("alice"), QStringLiteral("secret"))
                .Status,
            200);
  for (const QByteArray &request : server.Requests())
    EXPECT_FALSE(request.toLower().contains("authorization:")) << request.constData();
}

// A fetch leaves its connection open for the next fetch from the same server, whichever thread it
// runs on; nothing else of one fetch reaches the next (here its user agent), and new trusted
// authorities close the connections kept under the old ones.
TEST(GisHttpFetch, LaterFetchesReuseTheOpenConnection)
{
  TTestKeepAliveServer server;
  server.Answer("/a", "first", "text/plain");
  server.Answer("/b", "second", "text/plain");
  const TGIS_HttpResponse agent = GisHttpFetch(server.Url(QStringLiteral("/a")), nullptr, true, TGIS_BusyEvent(), 0,
                                               QStringLiteral("ReuseProbe/1.0"), QString(), QString());
  EXPECT_EQ(BodyOf(agent), "first");
  EXPECT_EQ(BodyOf(Fetch(server.Url(QStringLiteral("/a")))), "first");
  QByteArray fromThread;
  std::thread other([&] { fromThread = BodyOf(Fetch(server.Url(QStringLiteral("/b")))); });
  other.join();
  EXPECT_EQ(fromThread, "second");
  EXPECT_EQ(server.Requests(), 3);
  EXPECT_EQ(server.Connections(), 1);
  const std::vector<QByteArray> requests = server.RequestTexts();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[0].contains("ReuseProbe/1.0"));
  EXPECT_FALSE(requests[1].contains("ReuseProbe/1.0")) << requests[1].constData();

  GisHttpSetExtraAuthorities(QByteArray());
  EXPECT_EQ(BodyOf(Fetch(server.Url(QStringLiteral("/b")))), "second");
  EXPECT_EQ(server.Connections(), 2);
}
