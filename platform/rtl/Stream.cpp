/*
 * Builds the general stream operations on the virtual Read, Write and Seek. Position and Size are
 * derived from Seek, and the exact transfers repeat Read or Write until everything has moved.
 * Derived classes may override Position and Size where they know the answer directly.
 */
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <limits>

EReadError::EReadError() : EStreamError(QStringLiteral("Stream read error")) {}

EWriteError::EWriteError() : EStreamError(QStringLiteral("Stream write error")) {}

TStream::~TStream() = default;

int64_t TStream::Position()
{
  return Seek(0, soCurrent);
}

int64_t TStream::Size()
{
  // Measuring moves the position to the end, so the old one is saved first and restored
  // afterwards.
  const int64_t position = Seek(0, soCurrent);
  const int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::SetSize(int64_t)
{
  throw EStreamError(QStringLiteral("Stream size cannot be changed"));
}

namespace {

// Held as 64 bits so that std::min compares like types; its result then always fits the 32-bit
// count.
constexpr int64_t MaxChunk = std::numeric_limits<int32_t>::max();

} // namespace

void TStream::ReadBuffer(void *_buffer, int64_t _count)
{
  auto *p = static_cast<char *>(_buffer);
  while (_count > 0) {
    const int32_t n = Read(p, int32_t(std::min(_count, MaxChunk)));
    // A short count is no failure, as the loop asks for the rest. Only zero or less ends it, and
    // bytes moved before that stay moved.
    if (n <= 0)
      throw EReadError();
    p += n;
    _count -= n;
  }
}

void TStream::WriteBuffer(const void *_buffer, int64_t _count)
{
  const auto *p = static_cast<const char *>(_buffer);
  while (_count > 0) {
    const int32_t n = Write(p, int32_t(std::min(_count, MaxChunk)));
    if (n <= 0)
      throw EWriteError();
    p += n;
    _count -= n;
  }
}

int64_t CheckedSeekTarget(int64_t target)
{
  if (target < 0)
    throw EStreamError(QStringLiteral("Invalid stream position %1").arg(target));
  return target;
}
