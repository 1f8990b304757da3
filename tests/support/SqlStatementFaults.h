#pragma once

#include "platform/system/FaultInjection.h"

// The two ways SQLite fails a statement on a full disk (FaultInjection.h): every all-or-nothing
// SQL write is walked through both.
struct TSqlStatementFault
{
  TFaultKind Kind;
  const char *Name;
};

inline constexpr TSqlStatementFault kSqlStatementFaults[] = {
    {TFaultKind::Statement, "the engine ends the transaction"},
    {TFaultKind::StatementKeepingTransaction, "the transaction goes on"},
};

// The words SQLite reports a full disk with, which a failure caused by one must pass on.
inline constexpr const char *SqlDiskFullText = "database or disk is full";
