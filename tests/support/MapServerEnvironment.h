#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include "tests/support/TestServerProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// The WMS service of the tests: MapServer's CGI program behind lighttpd on 127.0.0.1, serving the
// sample data through the mapfile tests/fixtures/wms/naturalearth.map. Everything lives in a
// temporary folder: the server configurations, MapServer's configuration file, a self-signed
// certificate, the password file and the access logs.
//
// Two lighttpd processes, started on first use and stopped by process id when the program ends
// (also after a failed test; a killed test program takes them along, as they die with it):
// - plain http on a free port;
// - TLS with the self-signed certificate on a second port, and on a third a TLS server that
//   demands a client certificate.
// Each serves "/wms" (MapServer), "/basic/..." and "/digest/..." (the same, behind Basic or Digest
// authentication of the user "alice", password "secret") and the files of its document folder.
// Nothing is installed here: a missing program fails the test, naming the package of
// scripts/deps.sh that brings it.

inline const char *const kWmsTestUser = "alice";
inline const char *const kWmsTestPassword = "secret";

// One lighttpd process.
class TLighttpdInstance
{
public:
  TLighttpdInstance() = default;
  TLighttpdInstance(const TLighttpdInstance &) = delete;
  TLighttpdInstance &operator=(const TLighttpdInstance &) = delete;
  ~TLighttpdInstance() { Stop(); }

  // Starts "lighttpd -D -f _config" and waits until _port accepts connections; the empty text on
  // success, else why not.
  QString Start(const QString &_lighttpd, const QString &_config, const QString &_output, quint16 _port)
  {
    // The server ends with the test program, however that ends.
    FPid = GisTestSpawn(_lighttpd, {QStringLiteral("-D"), QStringLiteral("-f"), _config}, _output, SIGTERM);
    if (FPid < 0)
      return QStringLiteral("fork failed");
    for (int attempt = 0; attempt < 200; ++attempt) {
      int status = 0;
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        QFile log(_output);
        log.open(QIODevice::ReadOnly);
        return QStringLiteral("lighttpd ended at start: ") + QString::fromLocal8Bit(log.readAll());
      }
      QTcpSocket probe;
      probe.connectToHost(QHostAddress::LocalHost, _port);
      if (probe.waitForConnected(50))
        return QString();
      QThread::msleep(50);
    }
    Stop();
    return QStringLiteral("lighttpd did not listen on port %1").arg(_port);
  }

  void Stop() { GisTestStopProcess(FPid, SIGTERM, 2000); }

  pid_t Pid() const { return FPid; }

private:
  pid_t FPid = -1;
};

class TMapServerEnvironment : public ::testing::Environment
{
public:
  // The one environment of the program, registered with GoogleTest on first use.
  static TMapServerEnvironment &Get()
  {
    static TMapServerEnvironment *environment = [] {
      auto *made = new TMapServerEnvironment;
      ::testing::AddGlobalTestEnvironment(made);  // GoogleTest owns it and calls TearDown at the end
      return made;
    }();
    return *environment;
  }

  void TearDown() override
  {
    FPlain.Stop();
    FSecure.Stop();
  }

  // Starts the servers unless they run; the empty text when they do, else why not.
  QString Start()
  {
    if (FStarted)
      return FStartError;
    FStarted = true;
    FStartError = StartServers();
    if (!FStartError.isEmpty())
      TearDown();
    return FStartError;
  }

  quint16 PlainPort() const { return FPlainPort; }
  quint16 SecurePort() const { return FSecurePort; }
  quint16 ClientCertificatePort() const { return FClientCertificatePort; }
  QString PlainUrl(const QString &_path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPlainPort).arg(_path); }
  QString SecureUrl(const QString &_path) const
  {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(FSecurePort).arg(_path);
  }
  QString ClientCertificateUrl(const QString &_path) const
  {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(FClientCertificatePort).arg(_path);
  }
  // The server's self-signed certificate (PEM).
  QByteArray Certificate() const { return FCertificate; }
  QString Folder() const { return FDir->path(); }

  // A file served by both servers at "/" + _path (also below "basic/" and "digest/").
  void WriteDocument(const QString &_path, const QByteArray &_content) const
  {
    const QString path = FDir->filePath(QStringLiteral("docs/") + _path);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(_content);
  }

  // The lines of the plain server's access log ("request line" status "auth=" Authorization
  // header), complete up to this call: a marker request is sent and awaited in the log, which
  // lighttpd writes about once a second. The markers themselves are left out.
  std::vector<QString> PlainAccessLog()
  {
    const QByteArray marker = "/access-log-mark-" + QByteArray::number(++FMarkers);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, FPlainPort);
    if (socket.waitForConnected(2000)) {
      socket.write("GET " + marker + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
      socket.waitForBytesWritten(2000);
      while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(2000))
        socket.readAll();
    }
    std::vector<QString> lines;
    // Up to 30 seconds: a loaded machine may hold the server back for a while.
    for (int attempt = 0; attempt < 600; ++attempt) {
      QFile log(FDir->filePath(QStringLiteral("plain-access.log")));
      if (log.open(QIODevice::ReadOnly)) {
        const QByteArray text = log.readAll();
        if (text.contains(marker + " ")) {
          for (const QByteArray &line : text.split('\n'))
            if (!line.isEmpty() && !line.contains(" /access-log-mark-"))
              lines.push_back(QString::fromUtf8(line));
          return lines;
        }
      }
      QThread::msleep(50);
    }
    ADD_FAILURE() << "the access log did not show the marker request";
    return lines;
  }

  // The lines of the plain access log whose request line contains _text.
  int CountPlainRequests(const QString &_text)
  {
    int count = 0;
    for (const QString &line : PlainAccessLog())
      count += line.contains(_text);
    return count;
  }

private:
  TMapServerEnvironment() = default;

  static QString FindProgram(const QString &_name)
  {
    QString found = QStandardPaths::findExecutable(_name);
    if (found.isEmpty())
      found = QStandardPaths::findExecutable(_name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                     QStringLiteral("/usr/lib/cgi-bin")});
    return found;
  }

  static quint16 FreePort()
  {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
  }

  bool WriteFile(const QString &_name, const QByteArray &_content) const
  {
    QFile file(FDir->filePath(_name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(_content) == _content.size();
  }

  // The configuration both servers share: MapServer as a CGI program, authentication, access log.
  QByteArray CommonConfig(const QString &_mapserv, const QString &_name, quint16 _port) const
  {
    const QByteArray folder = QFile::encodeName(FDir->path());
    const QByteArray mapserv = QFile::encodeName(_mapserv);
    return "server.bind = \"127.0.0.1\"\n"
           "server.port = " + QByteArray::number(_port) + "\n"
           "server.document-root = \"" + folder + "/docs\"\n"
           "server.errorlog = \"" + folder + "/" + _name.toUtf8() + "-error.log\"\n"
           "server.modules = (\"mod_auth\", \"mod_authn_file\", \"mod_alias\", \"mod_setenv\", \"mod_cgi\", "
           "\"mod_accesslog\")\n"
           "mimetype.assign = (\".html\" => \"text/html\", \".xml\" => \"text/xml\", \".png\" => \"image/png\", "
           "\"\" => \"application/octet-stream\")\n"
           "accesslog.filename = \"" + folder + "/" + _name.toUtf8() + "-access.log\"\n"
           "accesslog.format = \"%r %>s auth=%{Authorization}i\"\n"
           "setenv.add-environment = (\"MAPSERVER_CONFIG_FILE\" => \"" + folder + "/mapserver.conf\")\n"
           "alias.url = (\"/wms\" => \"" + mapserv + "\", \"/basic/wms\" => \"" + mapserv + "\", "
           "\"/digest/wms\" => \"" + mapserv + "\")\n"
           "$HTTP[\"url\"] =~ \"^/(basic/|digest/)?wms\" { cgi.assign = (\"\" => \"\") }\n"
           "auth.backend = \"plain\"\n"
           "auth.backend.plain.userfile = \"" + folder + "/users\"\n"
           "auth.require = (\"/basic/\" => (\"method\" => \"basic\", \"realm\" => \"wms\", \"require\" => \"valid-user\"),\n"
           "                \"/digest/\" => (\"method\" => \"digest\", \"realm\" => \"wms\", \"require\" => \"valid-user\"))\n";
  }

  QString StartServers()
  {
    const QString lighttpd = FindProgram(QStringLiteral("lighttpd"));
    if (lighttpd.isEmpty())
      return QStringLiteral("lighttpd is missing: install the package lighttpd (scripts/deps.sh)");
    const QString mapserv = FindProgram(QStringLiteral("mapserv"));
    if (mapserv.isEmpty())
      return QStringLiteral("mapserv is missing: install the package cgi-mapserver (scripts/deps.sh)");
    const QString openssl = FindProgram(QStringLiteral("openssl"));
    if (openssl.isEmpty())
      return QStringLiteral("openssl is missing: install the package openssl (scripts/deps.sh)");
    if (!QFile::exists(QStringLiteral("/usr/lib/lighttpd/mod_openssl.so")))
      return QStringLiteral("lighttpd's TLS module is missing: install the package lighttpd-mod-openssl "
                            "(scripts/deps.sh)");

    FDir = std::make_unique<QTemporaryDir>();
    if (!FDir->isValid())
      return QStringLiteral("no temporary folder");
    QDir(FDir->path()).mkpath(QStringLiteral("docs/basic"));
    QDir(FDir->path()).mkpath(QStringLiteral("docs/digest"));
    const QByteArray mapfile =
        QFile::encodeName(QDir(QStringLiteral(CARTEVA_SOURCE_DIR "/tests/fixtures/wms")).absoluteFilePath(
            QStringLiteral("naturalearth.map")));
    // MapServer 8 reads its configuration file first; without one it refuses every request.
    if (!WriteFile(QStringLiteral("mapserver.conf"), "CONFIG\n  ENV\n    MS_MAPFILE \"" + mapfile + "\"\n  END\nEND\n") ||
        !WriteFile(QStringLiteral("users"), QByteArray(kWmsTestUser) + ":" + kWmsTestPassword + "\n"))
      return QStringLiteral("cannot write the server files");

    const QString opensslLog = FDir->filePath(QStringLiteral("openssl.log"));
    const int made = GisTestRun(
        openssl,
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-keyout"), FDir->filePath(QStringLiteral("key.pem")),
         QStringLiteral("-out"), FDir->filePath(QStringLiteral("cert.pem")), QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
         QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-addext"),
         QStringLiteral("basicConstraints=critical,CA:TRUE")},
        opensslLog, 60000);
    if (made != 0) {
      QFile log(opensslLog);
      log.open(QIODevice::ReadOnly);
      return QStringLiteral("openssl made no certificate: ") + QString::fromLocal8Bit(log.readAll());
    }
    QFile cert(FDir->filePath(QStringLiteral("cert.pem")));
    QFile key(FDir->filePath(QStringLiteral("key.pem")));
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
      return QStringLiteral("no certificate");
    FCertificate = cert.readAll();
    if (!WriteFile(QStringLiteral("server.pem"), FCertificate + key.readAll()))
      return QStringLiteral("cannot write the certificate");

    FPlainPort = FreePort();
    if (!WriteFile(QStringLiteral("plain.conf"), CommonConfig(mapserv, QStringLiteral("plain"), FPlainPort)))
      return QStringLiteral("cannot write the server configuration");
    QString error = FPlain.Start(lighttpd, FDir->filePath(QStringLiteral("plain.conf")),
                                 FDir->filePath(QStringLiteral("plain-output.txt")), FPlainPort);
    if (!error.isEmpty())
      return error;

    FSecurePort = FreePort();
    FClientCertificatePort = FreePort();
    const QByteArray folder = QFile::encodeName(FDir->path());
    const QByteArray tls =
        "server.modules += (\"mod_openssl\")\n"
        "ssl.engine = \"enable\"\n"
        "ssl.pemfile = \"" + folder + "/server.pem\"\n"
        "$SERVER[\"socket\"] == \"127.0.0.1:" + QByteArray::number(FClientCertificatePort) + "\" {\n"
        "  ssl.engine = \"enable\"\n"
        "  ssl.pemfile = \"" + folder + "/server.pem\"\n"
        "  ssl.ca-file = \"" + folder + "/cert.pem\"\n"
        "  ssl.verifyclient.activate = \"enable\"\n"
        "  ssl.verifyclient.enforce = \"enable\"\n"
        "}\n";
    if (!WriteFile(QStringLiteral("secure.conf"), CommonConfig(mapserv, QStringLiteral("secure"), FSecurePort) + tls))
      return QStringLiteral("cannot write the server configuration");
    error = FSecure.Start(lighttpd, FDir->filePath(QStringLiteral("secure.conf")),
                          FDir->filePath(QStringLiteral("secure-output.txt")), FSecurePort);
    return error;
  }

  std::unique_ptr<QTemporaryDir> FDir;
  TLighttpdInstance FPlain;
  TLighttpdInstance FSecure;
  quint16 FPlainPort = 0;
  quint16 FSecurePort = 0;
  quint16 FClientCertificatePort = 0;
  QByteArray FCertificate;
  bool FStarted = false;
  QString FStartError;
  int FMarkers = 0;
};
