/*
 * Keeps the process's event log sink in a mutex-guarded slot and creates the syslog sink on first
 * demand.
 */
#include "platform/eventlog/EventLogSink.h"

#include "platform/eventlog/SyslogEventLogSink.h"

#include <mutex>

TEventLogSink::~TEventLogSink() = default;

namespace {

struct SinkSlot
{
  std::mutex Lock;
  std::shared_ptr<TEventLogSink> Sink;
};

SinkSlot &Slot()
{
  static SinkSlot slot;
  return slot;
}

} // namespace

std::shared_ptr<TEventLogSink> CurrentEventLogSink()
{
  SinkSlot &slot = Slot();
  std::lock_guard<std::mutex> guard(slot.Lock);
  if (!slot.Sink)
    slot.Sink = std::make_shared<TSyslogEventLogSink>();
  // Returning a shared_ptr copy keeps the sink alive for its holder after SetEventLogSink replaces
  // it.
  return slot.Sink;
}

void SetEventLogSink(std::shared_ptr<TEventLogSink> sink)
{
  SinkSlot &slot = Slot();
  std::lock_guard<std::mutex> guard(slot.Lock);
  slot.Sink = std::move(sink);
}
