#pragma once

#include "platform/eventlog/EventLogSink.h"

#include <QByteArray>

// Event-log entries as syslog messages: the source is the identity, the type picks the
// priority, and the event identifier, category and user lead the text, as in
// "[event 1, category 0, user ann] Database driver not found: ...".
class TSyslogEventLogSink final : public TEventLogSink
{
public:
  void Register(const QString &source) override;
  void Report(const TEventLogEntry &entry) override;
  void Deregister(const QString &source) override;

  static int Priority(TEventLogEntryType type);
  static QString Text(const TEventLogEntry &entry);
};
