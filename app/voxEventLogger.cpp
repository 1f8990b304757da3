/*
 * Sends log entries to the process's event-log sink under one source name. Registration is lazy:
 * the first entry that passes the kind filter registers the source, and a held sink means
 * "registered" throughout the class. Renaming the source or destroying the logger deregisters it
 * from that same sink. Failures while registering or reporting reach the caller as
 * EvoxEventLogException.
 */
#include "app/voxEventLogger.h"

#include "app/voxLocalUser.h"
#include "app/voxProgramFile.h"
#include "platform/eventlog/EventLogSink.h"
#include "platform/rtl/SysUtils.h"
#include "platform/security/SecretMasking.h"

namespace {

[[noreturn]] void RaiseEventLogError(const Exception &reason)
{
  throw EvoxEventLogException(QStringLiteral("Event logging error: '") + reason.Message() + QStringLiteral("'!"));
}

} // namespace

TvoxEventLogger::TvoxEventLogger() : TvoxEventLogger(ActualExeNameWoExt()) {}

TvoxEventLogger::TvoxEventLogger(const QString &eventSource) : FEventSource(eventSource) {}

TvoxEventLogger::~TvoxEventLogger()
{
  // An exception leaving a destructor would end the program.
  try {
    Deregister();
  } catch (const Exception &) {
    // Nothing is left to report to once the logger goes.
  }
}

void TvoxEventLogger::Register()
{
  std::shared_ptr<TEventLogSink> sink = CurrentEventLogSink();
  try {
    sink->Register(FEventSource);
  } catch (const Exception &e) {
    RaiseEventLogError(e);
  }
  // Stored only after registration succeeded, so after a failure the next entry tries again.
  FSink = std::move(sink);
}

void TvoxEventLogger::Deregister()
{
  if (!FSink)
    return;
  // Moving the pointer out empties FSink first, so the logger counts as unregistered even if the
  // sink throws below.
  std::shared_ptr<TEventLogSink> sink = std::move(FSink);
  sink->Deregister(FEventSource);
}

void TvoxEventLogger::SetEventSource(const QString &value)
{
  if (FSink && FEventSource == value)
    return;
  // Must be read before Deregister, which clears FSink. An unregistered logger just takes the new
  // name and registers it with its next entry.
  const bool registered = FSink != nullptr;
  Deregister();
  FEventSource = value;
  if (registered)
    Register();
}

void TvoxEventLogger::SetWithLocalUser(bool value)
{
  FWithLocalUser = value;
  if (!value)
    FLocalUser.reset();
}

void TvoxEventLogger::LogMessage(const QString &message, uint32_t messageId, TvoxEventType eventType,
                                 uint16_t category)
{
  // Comes before registration, so a dropped entry never registers the source.
  if (!FLoggedEventTypes.Contains(eventType))
    return;
  if (!FSink)
    Register();
  TEventLogEntry entry;
  entry.Source = FEventSource;
  entry.Category = category;
  switch (eventType) {
  case etDebug:
    entry.Type = EVENTLOG_SUCCESS;
    // Replaces the category the caller passed.
    entry.Category = 1;
    break;
  case etInformation: entry.Type = EVENTLOG_INFORMATION_TYPE; break;
  case etWarning: entry.Type = EVENTLOG_WARNING_TYPE; break;
  case etError: entry.Type = EVENTLOG_ERROR_TYPE; break;
  }
  entry.EventId = messageId;
  entry.Message = MaskSecrets(message);
  try {
    if (FWithLocalUser) {
      // Created on first use and kept for later entries until SetWithLocalUser(false) drops it.
      if (!FLocalUser)
        FLocalUser = std::make_unique<TvoxLocalUser>();
      entry.UserName = FLocalUser->UserName();
    }
    FSink->Report(entry);
  } catch (const Exception &e) {
    RaiseEventLogError(e);
  }
}

void TvoxEventLogger::LogMessage(const QStringList &messages, uint32_t messageId, TvoxEventType eventType,
                                 uint16_t category)
{
  QString text;
  // The list {"a", "b"} becomes one entry with the text "a", CR LF, "b", CR LF.
  for (const QString &line : messages)
    text += line + sLineBreak;
  LogMessage(text, messageId, eventType, category);
}
