#pragma once

#include "platform/rtl/Exception.h"

#include <QString>

#include <functional>

// The message of the failure a call raises, "(no message)" for a failure without one, or an empty
// text when the call completes: the shape every all-or-nothing write test asserts on.
inline QString FailureMessageOf(const std::function<void()> &call)
{
  try {
    call();
  } catch (const Exception &failure) {
    return failure.Message().isEmpty() ? QStringLiteral("(no message)") : failure.Message();
  }
  return {};
}
