#pragma once

#include "platform/rtl/Exception.h"

// A file or folder operation of the run-time library failed.
class EInOutError : public Exception
{
public:
  using Exception::Exception;
};

// A folder that is needed does not exist and could not be made.
class EDirectoryNotFoundException : public EInOutError
{
public:
  using EInOutError::EInOutError;
};
