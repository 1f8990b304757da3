#pragma once

#include <cstdint>
#include <functional>

class TGIS_Stream;

// A notification of a transfer: the stream, the position where the transfer starts (cut to 32 bits),
// the bytes and the count asked for. A handler may change the bytes in place. Layers hand theirs to
// every file they open, so both use this one type.
using TGIS_ReadWriteEvent = std::function<void(TGIS_Stream *_sender, int32_t _pos, void *_buffer, int32_t _count)>;
