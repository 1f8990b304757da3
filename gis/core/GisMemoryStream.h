#pragma once

#include "platform/rtl/MemoryStream.h"

// The kernel's memory stream.
class TGIS_MemoryStream : public TMemoryStream
{
};
