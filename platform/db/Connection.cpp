#include "platform/db/Connection.h"

void TCustomConnection::Open()
{
  if (!GetConnected())
    DoConnect();
}

void TCustomConnection::Close()
{
  if (GetConnected())
    DoDisconnect();
}
