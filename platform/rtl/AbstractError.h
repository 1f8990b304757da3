#pragma once

#include "platform/rtl/Exception.h"

// A call of an operation that the object's class declares but does not implement ("Abstract
// Error"): the base class is still usable, only that operation is missing.
class EAbstractError : public Exception
{
public:
  EAbstractError();
};

// Raises EAbstractError; the body of every operation a base class leaves to its kinds.
[[noreturn]] void AbstractError();
