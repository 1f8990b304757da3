#pragma once

#include "platform/rtl/MemoryStream.h"

// A stream whose reads fail as a device error would, with the message "device gone".
class TFailingStream : public TMemoryStream
{
public:
  int32_t Read(void *, int32_t) override { throw EReadError(QStringLiteral("device gone")); }
};
