/*
 * Supplies compressed JPEG bytes in pieces and holds the slower paths of the bit reader. When
 * bytes run short, FillSlow and ReadMarker call Grow, which shifts or reallocates the held data
 * and hands back new P and End, so no other pointer into the piece survives the call.
 */
#include "gis/raster/GisJpegBitReader.h"

#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t SpareBytes = 16;

} // namespace

void T_jpegPiece::Reserve(int64_t length)
{
  if (length + SpareBytes <= FCapacity && FData)
    return;
  const int64_t capacity = std::max(length + SpareBytes, FCapacity * 2);
  std::unique_ptr<uint8_t[]> data(new uint8_t[size_t(capacity)]);
  // Copies from the front of the buffer, not from FHead, so Grow moves the data there before it
  // reserves.
  if (FData && FLength > 0)
    std::memcpy(data.get(), FData.get(), size_t(FLength));
  FData = std::move(data);
  FCapacity = capacity;
}

int64_t T_jpegPiece::Limit() const
{
  const int64_t size = FStream ? FStream->Size() : 0;
  return FLimit >= 0 ? std::min(size, FLimit) : size;
}

void T_jpegPiece::Start(int64_t offset, int64_t limit, int64_t chunk)
{
  if (FBytes) {
    FLimit = limit;
    const int64_t end = Limit();
    FStart = offset;
    FHead = std::min(offset, end);
    FLength = end - FHead;
    return;
  }
  FChunk = std::max<int64_t>(chunk, 256);
  // Held bytes may be kept only if they were read under a limit no looser than the new one;
  // otherwise the piece could reach past it.
  const bool held = FData && offset >= FStart && offset < FStart + FLength &&
                    (limit < 0 || (FLimit >= 0 && FLimit <= limit));
  if (held) {
    FHead += offset - FStart;
    FLength -= offset - FStart;
    FStart = offset;
    FLimit = limit;
    return;
  }
  FHead = 0;
  FStart = offset;
  FLength = 0;
  FLimit = limit;
  Reserve(0);
  std::memset(FData.get(), 0, size_t(SpareBytes));
  const uint8_t *p = FData.get();
  const uint8_t *end = p;
  Grow(p, end);
}

bool T_jpegPiece::Grow(const uint8_t *&p, const uint8_t *&end)
{
  if (FBytes)
    return false;
  const int64_t used = std::clamp<int64_t>(p - Begin(), 0, FLength);
  std::memmove(FData.get(), Begin() + used, size_t(FLength - used));
  FHead = 0;
  FStart += used;
  FLength -= used;
  const int64_t want = std::min(FChunk, Limit() - (FStart + FLength));
  int64_t got = 0;
  if (want > 0) {
    Reserve(FLength + want);
    FStream->Seek(FStart + FLength, soBeginning);
    got = std::max(0, FStream->Read(FData.get() + FLength, int32_t(want)));
    FLength += got;
  }
  Reserve(FLength);
  std::memset(FData.get() + FLength, 0, size_t(SpareBytes));
  p = FData.get();
  end = FData.get() + FLength;
  return got > 0;
}

bool T_jpegBitReader::FillSlow()
{
  // A lone FF at the end cannot be judged without its next byte, so it stays unread while Grow
  // fetches more.
  if (P >= End || (P[0] == 0xFF && P + 1 >= End)) {
    if (Piece && Piece->Grow(P, End))
      return true;
  } else if (P[1] == 0x00) {
    // A stuffed zero after FF: the FF is data.
    Code |= uint64_t(0xFF) << (56 - Size);
    Size += 8;
    P += 2;
    return true;
  }
  // A marker, or the end of the data: zero bits from here on.
  if (Size < Phantom)
    Exhausted = true;
  // Counts the made-up bits at the bottom of Code: with Size 10 and Phantom 0 it becomes 54, and
  // RanDry turns true once Size drops below that.
  Phantom = std::min(Phantom, Size) + (64 - Size);
  Size = 64;
  return false;
}

int T_jpegBitReader::DecodeLong(const T_stHuffman &table)
{
  for (int length = T_stHuffman::FastBits + 1; length <= 16; ++length) {
    const int32_t code = int32_t(Code >> (64 - length));
    if (code <= table.MaxCode[length]) {
      Skip(length);
      return table.cVal[(table.ValOffset[length] + code) & 0xFF];
    }
  }
  // No code of the table: length 0, symbol 0.
  return 0;
}

int T_jpegBitReader::ReadMarker()
{
  // Indexes count from P, which Grow keeps as the first byte, so they stay right when the buffer
  // moves.
  auto byteAt = [this](int64_t index) -> int {
    while (P + index >= End)
      if (!Piece || !Piece->Grow(P, End))
        return -1;
    return P[index];
  };
  if (byteAt(0) != 0xFF)
    return -1;
  int64_t index = 1;
  int code;
  while ((code = byteAt(index)) == 0xFF)
    ++index;
  if (code < 0) {
    P = End;
    return -1;
  }
  P += index + 1;
  return code;
}
