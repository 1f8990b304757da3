/*
 * Binds a listening socket to a port the kernel picks, then has one thread poll the listener and
 * the open clients, cut the incoming bytes into requests and answer each from a table keyed by
 * path. The test's thread fills that table and reads the recorded requests under the lock the
 * serving thread also takes; the counters and the stop flag are atomics. A path's answer has to be
 * set before it is requested, or the client gets the 404.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// An HTTP server on 127.0.0.1 that keeps connections open between requests (HTTP/1.1 keep-alive),
// for tests of connection reuse: it answers every GET at once on the connection it came on, with
// the body given for its path (404 otherwise), and counts the connections it accepted. It serves
// all connections from one thread of its own with poll().
class TTestKeepAliveServer
{
public:
  TTestKeepAliveServer()
  {
    FListener = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address leaves port 0, so the kernel chooses a free one, which getsockname reads
    // back for Url().
    bind(FListener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    listen(FListener, 64);
    socklen_t length = sizeof address;
    getsockname(FListener, reinterpret_cast<sockaddr *>(&address), &length);
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] { Serve(); });
  }

  ~TTestKeepAliveServer()
  {
    FStop = true;
    FThread.join();
    // Closed only after the join, as the thread polls the listener until it sees the flag, at most
    // 20 ms later when idle.
    close(FListener);
  }

  TTestKeepAliveServer(const TTestKeepAliveServer &) = delete;
  TTestKeepAliveServer &operator=(const TTestKeepAliveServer &) = delete;

  void Answer(const QByteArray &_path, const QByteArray &_body, const QByteArray &_content_type)
  {
    std::lock_guard<std::mutex> lock(FLock);
    FAnswers[_path] = {_body, _content_type};
  }

  QString Url(const QString &_path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(_path); }

  int Connections() const { return FConnections.load(); }
  int Requests() const { return FRequests.load(); }
  // The request lines and headers received so far.
  std::vector<QByteArray> RequestTexts() const
  {
    std::lock_guard<std::mutex> lock(FLock);
    return FRequestTexts;
  }

private:
  struct TClient
  {
    int Socket;
    QByteArray Pending;
  };

  QByteArray AnswerFor(const QByteArray &_request)
  {
    // The second word of the request line, query included: "GET /a?x=1 HTTP/1.1" looks up
    // "/a?x=1".
    const QByteArray path = _request.split(' ').value(1);
    std::lock_guard<std::mutex> lock(FLock);
    FRequestTexts.push_back(_request);
    const auto found = FAnswers.find(path);
    if (found == FAnswers.end())
      return "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 7\r\n\r\nmissing";
    return "HTTP/1.1 200 OK\r\nContent-Type: " + found->second.second +
           "\r\nContent-Length: " + QByteArray::number(found->second.first.size()) + "\r\n\r\n" +
           found->second.first;
  }

  static void WriteAll(int _socket, const QByteArray &_bytes)
  {
    for (qsizetype done = 0; done < _bytes.size();) {
      // send may take only part of the bytes. MSG_NOSIGNAL makes a client that has gone an error
      // return instead of a SIGPIPE, which would end the test program.
      const ssize_t written = send(_socket, _bytes.constData() + done, std::size_t(_bytes.size() - done), MSG_NOSIGNAL);
      if (written <= 0)
        return;
      done += written;
    }
  }

  // Answers every whole request the client sent; false when the client hung up.
  bool ServeClient(TClient &_client)
  {
    char buffer[65536];
    const ssize_t got = recv(_client.Socket, buffer, sizeof buffer, 0);
    if (got <= 0)
      return false;
    _client.Pending.append(buffer, got);
    // One read may bring part of a request or several: with one whole request and the start of a
    // second, the first is answered and the rest stays in Pending for the next read.
    for (qsizetype end; (end = _client.Pending.indexOf("\r\n\r\n")) >= 0;) {
      const QByteArray request = _client.Pending.left(end);
      _client.Pending.remove(0, end + 4);
      ++FRequests;
      WriteAll(_client.Socket, AnswerFor(request));
    }
    return true;
  }

  void Serve()
  {
    std::vector<TClient> clients;
    while (!FStop) {
      std::vector<pollfd> watched{{FListener, POLLIN, 0}};
      for (const TClient &client : clients)
        watched.push_back({client.Socket, POLLIN, 0});
      if (poll(watched.data(), watched.size(), 20) <= 0)
        continue;
      // watched[i] belongs to clients[i - 1], as the listener has slot 0. Going backwards, an
      // erase shifts only clients already handled, and new ones are added after the loop, so the
      // indices keep matching.
      for (std::size_t i = watched.size(); i-- > 1;) {
        if (!watched[i].revents)
          continue;
        if (!ServeClient(clients[i - 1])) {
          close(clients[i - 1].Socket);
          clients.erase(clients.begin() + std::ptrdiff_t(i - 1));
        }
      }
      if (watched[0].revents & POLLIN) {
        const int accepted = accept(FListener, nullptr, nullptr);
        if (accepted >= 0) {
          ++FConnections;
          clients.push_back({accepted, QByteArray()});
        }
      }
    }
    for (const TClient &client : clients)
      close(client.Socket);
  }

  int FListener = -1;
  quint16 FPort = 0;
  mutable std::mutex FLock;
  std::map<QByteArray, std::pair<QByteArray, QByteArray>> FAnswers;
  std::vector<QByteArray> FRequestTexts;
  std::atomic<bool> FStop{false};
  std::atomic<int> FConnections{0};
  std::atomic<int> FRequests{0};
  std::thread FThread;
};
