#include "platform/db/Connection.h"

void TCustomConnection::Open()
{
  if (GetConnected())
    return;
  DoConnect();
  if (AfterConnect)
    AfterConnect(*this);
}

void TCustomConnection::Close()
{
  if (GetConnected())
    DoDisconnect();
}
