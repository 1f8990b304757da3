#pragma once

#include "gis/core/GisException.h"
#include "platform/db/Connection.h"

// The failures of the engines over ODBC drivers (ADO and dbExpress), with the driver's text and
// any password in it masked: 0171 for a failed statement, 0085 for a failed connection.
EGIS_Exception GisDbServerError(const QString &_text);
EGIS_Exception GisDbConnectError(const QString &_text);

// Runs a call of the driver layer; its failure becomes the engine's 0171.
template <typename TCall>
auto GisDbDriverGuarded(TCall _call) -> decltype(_call())
{
  try {
    return _call();
  } catch (const EDatabaseError &error) {
    throw GisDbServerError(error.Message());
  }
}
