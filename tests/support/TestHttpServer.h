#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 for tests of code that fetches: each path has a canned answer,
// written as it is (status line, headers and body), given after a delay (the server takes further
// connections meanwhile), or no answer at all (the connection stays open and silent). It serves
// from a thread of its own with Qt's blocking socket calls, so the code under test may block its
// own thread while it waits. It counts the connections open at once.

struct TTestHttpAnswer
{
  QByteArray Raw;  // the whole answer
  bool Silent = false;
  int DelayMs = 0;  // the answer is written this long after the request
};

inline TTestHttpAnswer HttpDelayed(TTestHttpAnswer _answer, int _milliseconds)
{
  _answer.DelayMs = _milliseconds;
  return _answer;
}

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

  // The most connections that were open at once (delayed and silent ones still waiting, and the
  // one being read).
  int MaxSimultaneous() const { return FMaxOpen.load(); }
  // Connections open now.
  int OpenNow() const { return FOpenNow.load(); }

  int RequestsFor(const QByteArray &_path) const
  {
    int count = 0;
    for (const QByteArray &request : Requests())
      count += request.startsWith("GET " + _path + " ");
    return count;
  }

private:
  struct THeldConnection
  {
    std::unique_ptr<QTcpSocket> Socket;
    TTestHttpAnswer Answer;
    std::chrono::steady_clock::time_point Due;
  };

  static void WriteAnswer(QTcpSocket &_socket, const TTestHttpAnswer &_answer)
  {
    _socket.write(_answer.Raw);
    while (_socket.bytesToWrite() > 0 && _socket.waitForBytesWritten(2000)) {
    }
    _socket.disconnectFromHost();
    if (_socket.state() != QAbstractSocket::UnconnectedState)
      _socket.waitForDisconnected(2000);
  }

  // Answers the held connections that are due and forgets those the client closed.
  void ServeHeld(std::vector<THeldConnection> &_held)
  {
    const auto now = std::chrono::steady_clock::now();
    for (auto held = _held.begin(); held != _held.end();) {
      held->Socket->waitForReadyRead(0);
      const bool closed = held->Socket->state() != QAbstractSocket::ConnectedState;
      const bool due = !held->Answer.Silent && held->Due <= now;
      if (!closed && !due) {
        ++held;
        continue;
      }
      if (!closed)
        WriteAnswer(*held->Socket, held->Answer);
      held = _held.erase(held);
    }
    FOpenNow = int(_held.size());
  }

  void Serve(std::promise<quint16> &_port)
  {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    _port.set_value(server.serverPort());
    std::vector<THeldConnection> held;
    while (!FStop) {
      ServeHeld(held);
      // Connections that arrived together wait in the server's own list: the socket shows no more.
      if (!server.hasPendingConnections() && !server.waitForNewConnection(held.empty() ? 20 : 2))
        continue;
      std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
      if (!socket)
        continue;
      FOpenNow = int(held.size()) + 1;
      FMaxOpen = std::max(FMaxOpen.load(), FOpenNow.load());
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
      if (answer.Silent || answer.DelayMs > 0) {
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.DelayMs);
        held.push_back({std::move(socket), std::move(answer), due});
        continue;
      }
      WriteAnswer(*socket, answer);
      FOpenNow = int(held.size());
    }
  }

  mutable std::mutex FLock;
  std::map<QByteArray, TTestHttpAnswer> FAnswers;
  std::map<QByteArray, TTestHttpAnswer> FQueryAnswers;
  std::vector<QByteArray> FRequests;
  std::atomic<bool> FStop{false};
  std::atomic<int> FMaxOpen{0};
  std::atomic<int> FOpenNow{0};
  quint16 FPort = 0;
  std::thread FThread;
};
