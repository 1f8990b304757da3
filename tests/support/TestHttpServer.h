#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 for tests of code that fetches: each path has a canned answer,
// written as it is (status line, headers and body), or no answer at all (the connection stays open
// and silent). It serves from a thread of its own with Qt's blocking socket calls, so the code
// under test may block its own thread while it waits.

struct TTestHttpAnswer
{
  QByteArray Raw;  // the whole answer
  bool Silent = false;
};

// An answer with a status, a body and (unless empty) a Content-Type, and further header lines.
inline TTestHttpAnswer HttpAnswer(int _status, const QByteArray &_body,
                                  const QByteArray &_content_type = QByteArrayLiteral("text/plain"),
                                  const QByteArray &_headers = QByteArray())
{
  QByteArray raw = "HTTP/1.1 " + QByteArray::number(_status) + " Status\r\n";
  if (!_content_type.isEmpty())
    raw += "Content-Type: " + _content_type + "\r\n";
  raw += "Content-Length: " + QByteArray::number(_body.size()) + "\r\nConnection: close\r\n" + _headers + "\r\n" +
         _body;
  return {raw};
}

inline TTestHttpAnswer HttpRedirect(const QByteArray &_location)
{
  return HttpAnswer(302, QByteArray(), QByteArrayLiteral("text/plain"), "Location: " + _location + "\r\n");
}

class TTestHttpServer
{
public:
  TTestHttpServer()
  {
    std::promise<quint16> port;
    std::future<quint16> ready = port.get_future();
    FThread = std::thread([this, &port] { Serve(port); });
    FPort = ready.get();
  }

  ~TTestHttpServer()
  {
    FStop = true;
    FThread.join();
  }

  TTestHttpServer(const TTestHttpServer &) = delete;
  TTestHttpServer &operator=(const TTestHttpServer &) = delete;

  // Set before the requests that use them.
  void Answer(const QByteArray &_path, TTestHttpAnswer _answer)
  {
    std::lock_guard<std::mutex> lock(FLock);
    FAnswers[_path] = std::move(_answer);
  }

  // An answer for the path whatever query follows it (an exact answer wins).
  void AnswerAnyQuery(const QByteArray &_path, TTestHttpAnswer _answer)
  {
    std::lock_guard<std::mutex> lock(FLock);
    FQueryAnswers[_path] = std::move(_answer);
  }

  QString Url(const QString &_path) const
  {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(_path);
  }
  quint16 Port() const { return FPort; }

  // The requests received so far, each its request line and headers.
  std::vector<QByteArray> Requests() const
  {
    std::lock_guard<std::mutex> lock(FLock);
    return FRequests;
  }

  int RequestsFor(const QByteArray &_path) const
  {
    int count = 0;
    for (const QByteArray &request : Requests())
      count += request.startsWith("GET " + _path + " ");
    return count;
  }

private:
  void Serve(std::promise<quint16> &_port)
  {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    _port.set_value(server.serverPort());
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    while (!FStop) {
      if (!server.waitForNewConnection(20))
        continue;
      std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
      if (!socket)
        continue;
      QByteArray request;
      while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(2000))
        request += socket->readAll();
      TTestHttpAnswer answer = HttpAnswer(404, QByteArrayLiteral("no such path"));
      {
        std::lock_guard<std::mutex> lock(FLock);
        FRequests.push_back(request);
        const QByteArray path = request.split(' ').value(1);
        if (const auto found = FAnswers.find(path); found != FAnswers.end())
          answer = found->second;
        else if (const auto any = FQueryAnswers.find(path.split('?').value(0)); any != FQueryAnswers.end())
          answer = any->second;
      }
      if (answer.Silent) {
        silent.push_back(std::move(socket));
        continue;
      }
      socket->write(answer.Raw);
      while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(2000)) {
      }
      socket->disconnectFromHost();
      if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(2000);
    }
  }

  mutable std::mutex FLock;
  std::map<QByteArray, TTestHttpAnswer> FAnswers;
  std::map<QByteArray, TTestHttpAnswer> FQueryAnswers;
  std::vector<QByteArray> FRequests;
  std::atomic<bool> FStop{false};
  quint16 FPort = 0;
  std::thread FThread;
};
