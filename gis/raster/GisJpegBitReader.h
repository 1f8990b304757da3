#pragma once

#include "gis/raster/GisJpegHuffman.h"

#include <cstdint>
#include <cstring>
#include <memory>

class TStream;

// The compressed bytes being read: from a start offset of the stream up to a limit (the next
// strip's recorded start, or the stream's end). A stream whose bytes lie in memory is read where
// they lie, the whole piece at once; any other is held a piece at a time, growing in chunks, with
// sixteen zero bytes after the data.
class T_jpegPiece
{
public:
  // Another stream forgets the bytes held from the one before. bytes, when given, are the
  // stream's own (Size() of them), read in place.
  void Attach(TStream *stream, const uint8_t *bytes = nullptr)
  {
    if (stream != FStream || bytes != FBytes)
      FLength = FHead = 0;
    FStream = stream;
    FBytes = bytes;
  }
  // Starts a piece at the offset; limit < 0 means the stream's end. Bytes already held from the
  // offset on (the rest of the strip before, read ahead) are kept rather than read again.
  void Start(int64_t offset, int64_t limit, int64_t chunk);
  // Drops the bytes before p and appends the next chunk; p and end then point into the new data.
  // False when nothing more can be had (the limit or the stream's end; always for bytes read in
  // place, which the piece holds whole from its start).
  bool Grow(const uint8_t *&p, const uint8_t *&end);
  const uint8_t *Begin() const { return (FBytes ? FBytes : FData.get()) + FHead; }
  const uint8_t *End() const { return Begin() + FLength; }
  int64_t OffsetOf(const uint8_t *p) const { return FStart + (p - Begin()); }

private:
  // Room for length bytes and the spare ones, keeping the data; never cleared beyond the spare.
  void Reserve(int64_t length);
  // The end of the bytes a piece may take: the stream's end or the limit, whichever comes first.
  int64_t Limit() const;

  TStream *FStream = nullptr;
  const uint8_t *FBytes = nullptr;
  std::unique_ptr<uint8_t[]> FData;
  int64_t FCapacity = 0;
  int64_t FHead = 0;   // where the piece begins in its bytes (FData, or FBytes read in place)
  int64_t FStart = 0;  // the stream offset of the piece's first byte
  int64_t FLength = 0;
  int64_t FLimit = -1;
  int64_t FChunk = 4096;
};

// What a bit reader holds between two bytes: restored at a checkpoint.
struct T_jpegBitState
{
  uint64_t Code = 0;
  int Size = 0;
  int Phantom = 0;
  bool Exhausted = false;
};

// Reads the entropy-coded bits of a scan: the next bit is the top bit of Code. It stops at any
// marker and at the end of the data and gives zero bits from there on ("phantom" bits, counted
// so that a block that used them is known). Stuffed zero bytes after FF are removed.
struct T_jpegBitReader
{
  const uint8_t *P = nullptr;
  const uint8_t *End = nullptr;
  T_jpegPiece *Piece = nullptr;
  uint64_t Code = 0;
  int Size = 0;
  int Phantom = 0;
  bool Exhausted = false;

  void Open(T_jpegPiece &piece)
  {
    Piece = &piece;
    P = piece.Begin();
    End = piece.End();
  }

  inline void Fill()
  {
    // Whole bytes at once while eight bytes without FF lie ahead. The bits of the byte only
    // partly taken sit below Size and are ORed in again, identically, by the next fill.
    if (End - P >= 8) {
      uint64_t word;
      std::memcpy(&word, P, 8);
      word = __builtin_bswap64(word);
      const uint64_t inverse = ~word;
      if (((inverse - 0x0101010101010101u) & ~inverse & 0x8080808080808080u) == 0) {
        Code |= word >> Size;
        const int bytes = (63 - Size) >> 3;
        P += bytes;
        Size += bytes * 8;
        return;
      }
    }
    while (Size <= 56) {
      if (P < End && *P != 0xFF) {
        Code |= uint64_t(*P++) << (56 - Size);
        Size += 8;
      } else if (!FillSlow()) {
        return;
      }
    }
  }
  inline void Ensure(int bits)
  {
    if (Size < bits)
      Fill();
  }
  inline uint32_t Peek(int bits) const { return uint32_t(Code >> (64 - bits)); }
  inline void Skip(int bits)
  {
    Code <<= bits;
    Size -= bits;
  }
  // n bits (1 to 16) as an unsigned value; Ensure first.
  inline int Take(int bits)
  {
    const int value = int(Code >> (64 - bits));
    Skip(bits);
    return value;
  }
  // n extra bits (0 to 16) as a signed value (T.81 F.2.2.1, EXTEND); Ensure first.
  inline int Receive(int bits)
  {
    if (bits == 0)
      return 0;
    int value = Take(bits);
    if (value < (1 << (bits - 1)))
      value -= (1 << bits) - 1;
    return value;
  }
  inline int Bit()
  {
    Ensure(1);
    return Take(1);
  }
  inline int Decode(const T_stHuffman &table)
  {
    const uint16_t entry = table.Fast[Peek(T_stHuffman::FastBits)];
    if (entry) {
      Skip(entry >> 8);
      return entry & 0xFF;
    }
    return DecodeLong(table);
  }
  // True once a phantom bit has been used: the data ran out before the decoding did.
  bool RanDry() const { return Exhausted || Size < Phantom; }
  void ClearBits()
  {
    Code = 0;
    Size = 0;
    Phantom = 0;
    Exhausted = false;
  }
  T_jpegBitState State() const { return {Code, Size, Phantom, Exhausted}; }
  void SetState(const T_jpegBitState &state)
  {
    Code = state.Code;
    Size = state.Size;
    Phantom = state.Phantom;
    Exhausted = state.Exhausted;
  }
  int64_t Offset() const { return Piece->OffsetOf(P); }

  // Reads a marker at the current byte after the bits were cleared: FF, fill FFs, the code.
  // -1 when no FF stands there.
  int ReadMarker();

private:
  bool FillSlow();
  int DecodeLong(const T_stHuffman &table);
};
