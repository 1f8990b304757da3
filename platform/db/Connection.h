#pragma once

#include "platform/rtl/Exception.h"

#include <QObject>
#include <QString>

#include <functional>

// A failure of a database connection or statement, with the driver's own text.
class EDatabaseError : public Exception
{
public:
  using Exception::Exception;
};

// Raises the error a driver reports for a lost connection when a statement fault is armed through
// the fault seam and strikes; statements call it right before they reach the server.
void CheckStatementFault();

// The common base of the connection kinds (ODBC-backed ADO and dbExpress stand-ins, and the SQLite
// connection over the program's own engine). Open and Close are idempotent; a failing open raises
// EDatabaseError and leaves the connection closed. Connections are used on one thread.
class TCustomConnection : public QObject
{
public:
  TCustomConnection() = default;
  ~TCustomConnection() override = default;
  TCustomConnection(const TCustomConnection &) = delete;
  TCustomConnection &operator=(const TCustomConnection &) = delete;

  void Open();
  void Close();
  bool Connected() const { return GetConnected(); }

  // Called after each open that connected.
  std::function<void(TCustomConnection &)> AfterConnect;

protected:
  virtual void DoConnect() = 0;
  virtual void DoDisconnect() = 0;
  virtual bool GetConnected() const = 0;
};
