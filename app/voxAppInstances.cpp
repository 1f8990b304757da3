#include "app/voxAppInstances.h"

#include "app/voxBasicFunctions.h"
#include "platform/system/ExclusiveFileLock.h"
#include "platform/system/UserAccount.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>

namespace {

// How long a peer may take to connect, to send the message, or to finish it.
constexpr int PeerTimeoutMs = 3000;

std::unique_ptr<TvoxAppInstances> &Group()
{
  static std::unique_ptr<TvoxAppInstances> group;
  return group;
}

void ReleaseAtShutDown()
{
  TvoxAppInstances::Release();
}

} // namespace

TvoxAppInstances &TvoxAppInstances::Join(const QString &instanceGuid)
{
  std::unique_ptr<TvoxAppInstances> &group = Group();
  if (group) {
    if (group->FInstanceGuid.compare(instanceGuid, Qt::CaseInsensitive) != 0)
      throw EvoxAppInstanceException(QStringLiteral("AppInstances created with different instance Guid"));
    return *group;
  }
  std::unique_ptr<TvoxAppInstances> joined(new TvoxAppInstances(instanceGuid));
  joined->Listen();
  group = std::move(joined);
  // The socket must close while the application object (and its event dispatcher) still exists.
  qRemovePostRoutine(ReleaseAtShutDown);
  qAddPostRoutine(ReleaseAtShutDown);
  return *group;
}

TvoxAppInstances *TvoxAppInstances::Current()
{
  return Group().get();
}

void TvoxAppInstances::Release()
{
  Group().reset();
}

TvoxAppInstances::TvoxAppInstances(const QString &instanceGuid)
    : FInstanceGuid(instanceGuid), FServerName(ServerName(instanceGuid))
{
}

TvoxAppInstances::~TvoxAppInstances() = default;

QString TvoxAppInstances::ServerName(const QString &instanceGuid)
{
  QString id = CompactGUIDString(instanceGuid).toUpper();
  static const QRegularExpression plain(QStringLiteral("^[0-9A-Z]{1,64}$"));
  if (!plain.match(id).hasMatch())
    id = QString::fromLatin1(QCryptographicHash::hash(instanceGuid.toUtf8(), QCryptographicHash::Sha1).toHex());
  // The runtime folder belongs to the user alone; without one the user's id keeps names apart.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty())
    return runtime + QStringLiteral("/instance-") + id;
  return QDir::tempPath() + QStringLiteral("/instance-%1-").arg(CurrentUserId()) + id;
}

QByteArray TvoxAppInstances::ActivationMessage()
{
  return QByteArrayLiteral("Kelvo.ActivateInstance.1\n");
}

QString TvoxAppInstances::JoiningLockName(const QString &instanceGuid)
{
  // Named apart from the lock file earlier versions made and removed, whose lock they could not
  // take while this one's file stands.
  return ServerName(instanceGuid) + QStringLiteral(".joining");
}

void TvoxAppInstances::Listen()
{
  // Joining is one step for all processes of the user: look for a first instance, else become it.
  TExclusiveFileLock lock(JoiningLockName(FInstanceGuid));
  const bool locked = lock.TryLock(PeerTimeoutMs);
  if (!locked && lock.OpenError().isEmpty())
    throw EvoxAppInstanceBusy(
        QStringLiteral("Can't join the instance group: another start has held its lock file '%1' for %2 ms")
            .arg(lock.FileName())
            .arg(PeerTimeoutMs));
  const QString lockError = QStringLiteral("Can't open the instance group's lock file '%1': %2")
                                .arg(lock.FileName(), lock.OpenError());
  // Something other than a file standing where the lock file belongs is the reader's to move
  // away; a lock file that cannot be made or opened (the runtime folder is not writable) leaves
  // only the question whether an instance answers.
  const QFileInfo lockFile(lock.FileName());
  if (!locked && lockFile.exists() && !lockFile.isFile())
    throw Exception(lockError);
  if (FirstInstanceAnswers())
    return;
  if (!locked)
    throw EvoxAppInstanceUnavailable(lockError);
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(FServerName))
    throw EvoxAppInstanceUnavailable(
        QStringLiteral("Can't open the instance group '%1': %2").arg(FServerName, server->errorString()));
  QObject::connect(server.get(), &QLocalServer::newConnection, [this] { Accept(); });
  FServer = std::move(server);
}

bool TvoxAppInstances::FirstInstanceAnswers()
{
  // Anything else at the socket's place is not ours to remove (a connection to a plain file is
  // refused just as one to a socket that nobody listens on).
  struct stat info;
  const QByteArray path = QFile::encodeName(FServerName);
  if (::lstat(path.constData(), &info) == 0 && !S_ISSOCK(info.st_mode))
    throw Exception(QStringLiteral("Can't join the instance group: '%1' is not a socket").arg(FServerName));

  QLocalSocket probe;
  probe.connectToServer(FServerName);
  if (probe.waitForConnected(PeerTimeoutMs)) {
    probe.abort();
    return true;
  }
  switch (probe.error()) {
  case QLocalSocket::ServerNotFoundError:
    return false;
  case QLocalSocket::ConnectionRefusedError:
    // Nobody listens: the socket of a process that ended abruptly, taken over.
    QLocalServer::removeServer(FServerName);
    return false;
  case QLocalSocket::SocketAccessError:
    throw Exception(QStringLiteral("Can't join the instance group '%1': %2").arg(FServerName, probe.errorString()));
  default:
    // Still connecting when the time ran out: a live owner whose queue of calls is full (it is
    // stopped, or busy for seconds). Its socket stays; this start can do nothing.
    throw EvoxAppInstanceBusy(QStringLiteral("The running instance does not answer on '%1' within %2 ms")
                                  .arg(FServerName)
                                  .arg(PeerTimeoutMs));
  }
}

void TvoxAppInstances::Accept()
{
  // A peer is heard once it has closed its end: what it sent must then be exactly the
  // activation message. Anything else, or a peer that is too slow, is dropped unread.
  struct Peer
  {
    QByteArray Received;
    bool Rejected = false;
  };
  while (QLocalSocket *socket = FServer->nextPendingConnection()) {
    auto peer = std::make_shared<Peer>();
    const auto reject = [socket, peer] {
      peer->Rejected = true;
      socket->abort();
    };
    QTimer::singleShot(PeerTimeoutMs, socket, reject);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, peer, reject] {
      peer->Received += socket->readAll();
      if (!ActivationMessage().startsWith(peer->Received))
        reject();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket, peer] {
      socket->deleteLater();
      if (peer->Rejected)
        return;
      peer->Received += socket->readAll();
      if (peer->Received == ActivationMessage() && OnActivationRequest)
        OnActivationRequest();
    });
  }
}

bool TvoxAppInstances::ActivateFirstInstance()
{
  FActivationError.clear();
  if (IsFirstInstance()) {
    if (OnActivationRequest)
      OnActivationRequest();
    return true;
  }
  QLocalSocket socket;
  const auto failed = [&] {
    FActivationError = socket.state() == QLocalSocket::ConnectingState
                           ? QStringLiteral("no answer within %1 ms").arg(PeerTimeoutMs)
                           : socket.errorString();
    return false;
  };
  socket.connectToServer(FServerName);
  if (!socket.waitForConnected(PeerTimeoutMs))
    return failed();
  socket.write(ActivationMessage());
  if (!socket.waitForBytesWritten(PeerTimeoutMs))
    return failed();
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState)
    socket.waitForDisconnected(PeerTimeoutMs);
  return true;
}
