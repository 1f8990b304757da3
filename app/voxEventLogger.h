#pragma once

#include "app/voxEventTypes.h"
#include "app/voxLevelledLog.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TEventLogSink;
class TvoxLocalUser;

// Writing to the system event log failed.
class EvoxEventLogException : public Exception
{
public:
  using Exception::Exception;
};

// Writes entries of one event source to the system event log (the process's event-log sink).
// The source is registered with the first entry and deregistered when the logger goes.
// Secrets in connection texts are masked before an entry leaves. The Log<Kind>Message calls
// (TvoxLevelledLog) write one entry of their kind.
class TvoxEventLogger : public TvoxLevelledLog<TvoxEventLogger>
{
public:
  // The source is the program file's name without extension.
  TvoxEventLogger();
  explicit TvoxEventLogger(const QString &eventSource);
  ~TvoxEventLogger();
  TvoxEventLogger(const TvoxEventLogger &) = delete;
  TvoxEventLogger &operator=(const TvoxEventLogger &) = delete;

  // One entry; a list becomes one text, each line ending with CR LF. Kinds outside
  // LoggedEventTypes are dropped. A debug entry is a success entry of category 1.
  // EvoxEventLogException "Event logging error: '<reason>'!" when the log refuses.
  void LogMessage(const QString &message, uint32_t messageId, TvoxEventType eventType, uint16_t category);
  void LogMessage(const QStringList &messages, uint32_t messageId, TvoxEventType eventType, uint16_t category);

  const QString &EventSource() const { return FEventSource; }
  // Registers again under the new name when a source is registered under another one.
  void SetEventSource(const QString &value);
  TvoxEventTypes LoggedEventTypes() const { return FLoggedEventTypes; }
  void SetLoggedEventTypes(TvoxEventTypes value) { FLoggedEventTypes = value; }
  bool WithLocalUser() const { return FWithLocalUser; }
  void SetWithLocalUser(bool value);

private:
  void Register();
  void Deregister();

  QString FEventSource;
  TvoxEventTypes FLoggedEventTypes = TvoxEventTypes::All();
  bool FWithLocalUser = true;
  std::unique_ptr<TvoxLocalUser> FLocalUser;
  // The sink the source is registered with; none before the first entry.
  std::shared_ptr<TEventLogSink> FSink;
};
