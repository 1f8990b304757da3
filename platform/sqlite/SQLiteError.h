#pragma once

#include "platform/rtl/Exception.h"

// A failure of the SQLite engine: its message (never the statement text, never a key).
class ESQLiteError : public Exception
{
public:
  using Exception::Exception;
};
