/*
 * Opens or closes a connection only when GetConnected() shows the other state, and raises a
 * simulated link failure when a fault strikes.
 */
#include "platform/db/Connection.h"

#include "platform/system/FaultInjection.h"

void CheckStatementFault()
{
  if (FaultStrikes(TFaultKind::Statement) || FaultStrikes(TFaultKind::StatementKeepingTransaction))
    throw EDatabaseError(QStringLiteral("[08S01] Communication link failure"));
}

void TCustomConnection::Open()
{
  if (GetConnected())
    return;
  DoConnect();
  // Not reached when DoConnect() throws.
  if (AfterConnect)
    AfterConnect(*this);
}

void TCustomConnection::Close()
{
  if (GetConnected())
    DoDisconnect();
}
