#pragma once

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

// Raised by instance handling.
class EvoxAppInstanceException : public Exception
{
public:
  using Exception::Exception;
};

// Raised when the group's first instance is alive but does not take a later one's call in time (it
// is stopped, or its main thread is busy for seconds), or another start holds the group's joining
// lock that long: the start can neither hand over nor take the group's place.
class EvoxAppInstanceBusy : public Exception
{
public:
  using Exception::Exception;
};

// Raised when the group cannot be made at all (its lock file cannot be made in the runtime folder,
// no socket can listen there) and no instance answers: nothing runs that a second program would
// stand beside, so the start may run alone.
class EvoxAppInstanceUnavailable : public Exception
{
public:
  using Exception::Exception;
};

// The group of the running instances of one product, per user: the first process to join holds
// a local socket named after the group's GUID, and later processes find it there. A later
// process can ask the first one to come forward by sending it the fixed activation message;
// the first one accepts nothing else on its socket.
//
// A process joins one group, once; it stays in it until Release (at the latest when the
// application object goes), which frees the socket for the next process to start. A socket file
// whose process ended (nobody listens: the connection is refused) is taken over; the socket of a
// process that is alive is never removed, however long it takes to answer.
class TvoxAppInstances
{
public:
  // The process's group, joined on the first call. EvoxAppInstanceException "AppInstances
  // created with different instance Guid" when the process is in a group of another GUID
  // (GUIDs compare without regard to case); EvoxAppInstanceBusy when the first instance or
  // another start does not answer in time; EvoxAppInstanceUnavailable when the group cannot be
  // made (the lock file cannot be made, no socket can listen) and no instance answers; Exception
  // with the reason, naming the file, when something else stands in the group's place (its socket
  // file is no socket, its lock file cannot be opened).
  static TvoxAppInstances &Join(const QString &instanceGuid);
  // The process's group, nullptr before it joined one.
  static TvoxAppInstances *Current();
  // Leaves the group.
  static void Release();

  ~TvoxAppInstances();
  TvoxAppInstances(const TvoxAppInstances &) = delete;
  TvoxAppInstances &operator=(const TvoxAppInstances &) = delete;

  const QString &InstanceGuid() const { return FInstanceGuid; }
  // Whether this process holds the group.
  bool IsFirstInstance() const { return FServer != nullptr; }
  // 1 for the first instance; 2 for a later one (the first one and this process; further
  // instances are not counted).
  int InstanceCount() const { return IsFirstInstance() ? 1 : 2; }

  // In a later instance, sends the activation message to the first one; false when it could
  // not be delivered (ActivationError says why). In the first instance, calls OnActivationRequest
  // itself.
  bool ActivateFirstInstance();
  const QString &ActivationError() const { return FActivationError; }
  // Called in the first instance when another instance asks it to come forward.
  std::function<void()> OnActivationRequest;

  // The local socket of a group: a per-user path made from the GUID.
  static QString ServerName(const QString &instanceGuid);
  // The file that makes joining one step for all starts of the user: ServerName + ".joining".
  static QString JoiningLockName(const QString &instanceGuid);
  static QByteArray ActivationMessage();

private:
  explicit TvoxAppInstances(const QString &instanceGuid);
  void Listen();
  void Accept();
  // Whether a first instance answers on the socket (true), or there is none (false, a socket
  // left by an ended process removed); raises as Join says otherwise.
  bool FirstInstanceAnswers();

  QString FInstanceGuid;
  QString FServerName;
  QString FActivationError;
  std::unique_ptr<QLocalServer> FServer;
};
