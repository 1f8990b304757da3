/*
 * Checks how event log entries become syslog lines and how the process-wide sink is swapped. Text
 * and Priority are static and can be tested without writing to the system log. The sink is shared
 * by the whole process, so a test that replaces it has to put the default back.
 */
#include "platform/eventlog/EventLogSink.h"
#include "platform/eventlog/SyslogEventLogSink.h"

#include <gtest/gtest.h>

#include <syslog.h>

TEST(EventLogSink, SyslogEntriesCarryIdentifierCategoryAndUser)
{
  TEventLogEntry entry;
  entry.Source = QStringLiteral("carteva");
  entry.EventId = 1;
  entry.Category = 0;
  entry.Message = QStringLiteral("carteva started.");
  EXPECT_EQ(TSyslogEventLogSink::Text(entry), QStringLiteral("[event 1, category 0] carteva started."));
  entry.UserName = QStringLiteral("ann");
  // The user part appears only once a name is set.
  EXPECT_EQ(TSyslogEventLogSink::Text(entry), QStringLiteral("[event 1, category 0, user ann] carteva started."));

  EXPECT_EQ(TSyslogEventLogSink::Priority(EVENTLOG_ERROR_TYPE), LOG_ERR);
  EXPECT_EQ(TSyslogEventLogSink::Priority(EVENTLOG_WARNING_TYPE), LOG_WARNING);
  EXPECT_EQ(TSyslogEventLogSink::Priority(EVENTLOG_INFORMATION_TYPE), LOG_INFO);
  EXPECT_EQ(TSyslogEventLogSink::Priority(EVENTLOG_SUCCESS), LOG_DEBUG);
}

TEST(EventLogSink, TheProcessSinkCanBeReplacedAndRestored)
{
  EXPECT_NE(dynamic_cast<TSyslogEventLogSink *>(CurrentEventLogSink().get()), nullptr);
  auto replacement = std::make_shared<TSyslogEventLogSink>();
  SetEventLogSink(replacement);
  EXPECT_EQ(CurrentEventLogSink(), replacement);
  // Null does not leave the process without a sink: a syslog sink takes over again.
  SetEventLogSink(nullptr);
  EXPECT_NE(CurrentEventLogSink(), replacement);
  EXPECT_NE(dynamic_cast<TSyslogEventLogSink *>(CurrentEventLogSink().get()), nullptr);
}
