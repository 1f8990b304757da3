#pragma once

#include "platform/rtl/Stream.h"

#include <vector>

// A stream over a growable block of memory. The position may lie past the end: reading there gives
// nothing, writing there fills the gap with zero bytes.
class TMemoryStream : public TStream
{
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  int32_t Read(void *_buffer, int32_t _count) override;
  int32_t Write(const void *_buffer, int32_t _count) override;
  int64_t Seek(int64_t _offset, TSeekOrigin _origin) override;
  int64_t Position() override { return FPosition; }
  int64_t Size() override { return int64_t(FData.size()); }
  // Bytes gained are zero; a position past the new end moves to it.
  void SetSize(int64_t value) override;

  // The bytes; valid until the next write or resize.
  char *Memory() { return FData.data(); }
  const char *Memory() const { return FData.data(); }
  // Empties the stream and moves to its start.
  void Clear();

private:
  std::vector<char> FData;
  int64_t FPosition = 0;
};
