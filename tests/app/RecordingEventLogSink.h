#pragma once

#include "platform/eventlog/EventLogSink.h"
#include "platform/rtl/Exception.h"

#include <QStringList>

#include <memory>
#include <vector>

// Takes the event log's entries for a test (the machine's log is never written), and puts the
// previous sink back when the test ends.
class RecordingEventLogSink : public TEventLogSink
{
public:
  void Register(const QString &source) override
  {
    if (!FailWith.isEmpty())
      throw Exception(FailWith);
    Registered << source;
  }
  void Report(const TEventLogEntry &entry) override
  {
    if (!FailWith.isEmpty())
      throw Exception(FailWith);
    Entries.push_back(entry);
  }
  void Deregister(const QString &source) override { Deregistered << source; }

  QStringList Registered;
  QStringList Deregistered;
  std::vector<TEventLogEntry> Entries;
  // Set to make every operation fail with this reason.
  QString FailWith;
};

class InstalledEventLogSink
{
public:
  InstalledEventLogSink() : Sink(std::make_shared<RecordingEventLogSink>()) { SetEventLogSink(Sink); }
  ~InstalledEventLogSink() { SetEventLogSink(nullptr); }
  RecordingEventLogSink *operator->() const { return Sink.get(); }

  std::shared_ptr<RecordingEventLogSink> Sink;
};
