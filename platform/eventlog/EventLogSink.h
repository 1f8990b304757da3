#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// The system event log: entries of a named source with a type, a category and an event
// identifier. The process writes through one replaceable sink; the default one is syslog.

// Entry types, numbered as the event log numbers them.
enum TEventLogEntryType : uint16_t {
  EVENTLOG_SUCCESS = 0x0000,
  EVENTLOG_ERROR_TYPE = 0x0001,
  EVENTLOG_WARNING_TYPE = 0x0002,
  EVENTLOG_INFORMATION_TYPE = 0x0004,
};

struct TEventLogEntry
{
  QString Source;
  TEventLogEntryType Type = EVENTLOG_INFORMATION_TYPE;
  uint16_t Category = 0;
  uint32_t EventId = 0;
  // The account the entry is attributed to; empty for none.
  QString UserName;
  QString Message;
};

// Where entries go. Each operation raises Exception with the system's reason when it fails.
class TEventLogSink
{
public:
  virtual ~TEventLogSink();
  // A source starts writing (before its first entry) and stops (when its writer goes).
  virtual void Register(const QString &source) = 0;
  virtual void Report(const TEventLogEntry &entry) = 0;
  virtual void Deregister(const QString &source) = 0;
};

// The process's sink. Writers take it when they register and keep it until they deregister.
std::shared_ptr<TEventLogSink> CurrentEventLogSink();
// Replaces the sink for writers that register from now on; nullptr restores syslog.
void SetEventLogSink(std::shared_ptr<TEventLogSink> sink);
