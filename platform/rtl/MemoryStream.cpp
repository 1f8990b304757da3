/*
 * Implements a byte stream on a vector whose length is the stream's size. FPosition is held apart
 * from it and may exceed it, so reading and writing each compare the two before touching the
 * bytes.
 */
#include "platform/rtl/MemoryStream.h"

#include <algorithm>
#include <cstring>

TMemoryStream::~TMemoryStream() = default;

int32_t TMemoryStream::Read(void *_buffer, int32_t _count)
{
  const int64_t size = Size();
  if (_count <= 0 || FPosition >= size)
    return 0;
  const auto n = int32_t(std::min<int64_t>(_count, size - FPosition));
  std::memcpy(_buffer, FData.data() + FPosition, size_t(n));
  FPosition += n;
  return n;
}

int32_t TMemoryStream::Write(const void *_buffer, int32_t _count)
{
  if (_count <= 0)
    return 0;
  const int64_t end = FPosition + _count;
  if (end > Size()) {
    // Amortised growth: many small writes append without copying the block each time.
    if (size_t(end) > FData.capacity())
      FData.reserve(std::max(size_t(end), FData.capacity() * 2));
    // Resizing must come before the copy, as it may move the block. It also zeroes any gap:
    // writing 2 bytes at position 5 of a 3-byte stream clears bytes 3 and 4.
    FData.resize(size_t(end));
  }
  std::memcpy(FData.data() + FPosition, _buffer, size_t(_count));
  FPosition = end;
  return _count;
}

int64_t TMemoryStream::Seek(int64_t _offset, TSeekOrigin _origin)
{
  // CheckedSeekTarget throws before the assignment, so a rejected seek leaves the position
  // unchanged.
  switch (_origin) {
  case soBeginning: FPosition = CheckedSeekTarget(_offset); break;
  case soCurrent: FPosition = CheckedSeekTarget(FPosition + _offset); break;
  case soEnd: FPosition = CheckedSeekTarget(Size() + _offset); break;
  }
  return FPosition;
}

void TMemoryStream::SetSize(int64_t value)
{
  FData.resize(size_t(CheckedSeekTarget(value)));
  FPosition = std::min(FPosition, value);
}

void TMemoryStream::Clear()
{
  FData.clear();
  // clear() alone keeps the capacity; this asks for the memory to be given back.
  FData.shrink_to_fit();
  FPosition = 0;
}
