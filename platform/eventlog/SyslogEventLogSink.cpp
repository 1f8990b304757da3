/*
 * Writes event-log entries to syslog. Report turns an entry into one UTF-8 line, then switches the
 * log's identity if the entry comes from another source than the last one. Register and Deregister
 * do nothing, since the identity is set on demand.
 */
#include "platform/eventlog/SyslogEventLogSink.h"

#include <mutex>
#include <syslog.h>

namespace {

// openlog keeps the identity pointer, so the text lives here, and changes only under the lock.
std::mutex IdentityLock;
QByteArray Identity;

} // namespace

void TSyslogEventLogSink::Register(const QString &) {}

void TSyslogEventLogSink::Deregister(const QString &) {}

int TSyslogEventLogSink::Priority(TEventLogEntryType type)
{
  switch (type) {
  case EVENTLOG_ERROR_TYPE: return LOG_ERR;
  case EVENTLOG_WARNING_TYPE: return LOG_WARNING;
  case EVENTLOG_INFORMATION_TYPE: return LOG_INFO;
  case EVENTLOG_SUCCESS: break;
  }
  return LOG_DEBUG;
}

QString TSyslogEventLogSink::Text(const TEventLogEntry &entry)
{
  QString text = QStringLiteral("[event %1, category %2").arg(entry.EventId).arg(entry.Category);
  // Appended rather than passed to arg, so a "%1" in a user name or message stays as written.
  if (!entry.UserName.isEmpty())
    text += QStringLiteral(", user ") + entry.UserName;
  return text + QStringLiteral("] ") + entry.Message;
}

void TSyslogEventLogSink::Report(const TEventLogEntry &entry)
{
  const QByteArray text = Text(entry).toUtf8();
  std::lock_guard<std::mutex> guard(IdentityLock);
  const QByteArray identity = entry.Source.toUtf8();
  if (identity != Identity) {
    // Closed before the assignment, which can free the text openlog was given.
    closelog();
    Identity = identity;
    openlog(Identity.constData(), LOG_PID, LOG_USER);
  }
  // Sent under the lock, so another thread cannot change the identity first.
  syslog(Priority(entry.Type), "%s", text.constData());
}
