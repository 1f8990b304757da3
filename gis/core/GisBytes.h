#pragma once

#include "gis/core/GisBaseObject.h"

#include <cstdint>
#include <vector>

// A view over a block of bytes with typed little-endian reads and writes, addressed relative to
// Memory + Position. Blobs of database layers travel in it, so every access is checked against
// the block: a read outside it raises the kernel's wrong-format error (GIS_RS_ERR_FILEBADFORMAT),
// a write outside it the write error (GIS_RS_ERR_FILEWRITE), both with "TGIS_Bytes" as reference
// text and the offending offset from Memory as reference code.
class TGIS_Bytes : public TGIS_Object
{
public:
  // A view over a block that the caller owns and keeps alive; the object never frees it. A nil
  // block is accepted only with size 0; a negative size raises the invalid-parameter error.
  TGIS_Bytes(void *memory, int32_t position, int32_t size);
  // A block of its own of size bytes, zero-filled, Position 0.
  explicit TGIS_Bytes(int32_t size);
  ~TGIS_Bytes() override;

  // Resizes the block, keeping what fits; new bytes are zero. A view becomes a block of its own
  // (the caller's block is copied, never reallocated).
  void ReallocMem(int32_t size);
  // Frees the block: Memory nil, Position -1, Size 0.
  void Reset();

  uint8_t *Memory() const { return FMemory; }
  int32_t Position() const { return FPosition; }
  void SetPosition(int32_t value) { FPosition = value; }
  // The length of the block from Memory.
  int32_t Size() const { return FLength; }

  uint8_t ReadByte(int32_t offset) const;
  uint16_t ReadWord(int32_t offset) const;
  int32_t ReadInt32(int32_t offset) const;
  uint32_t ReadUInt32(int32_t offset) const;
  double ReadDouble(int32_t offset) const;
  float ReadSingle(int32_t offset) const;
  void WriteInt32(int32_t offset, int32_t value);
  void WriteDouble(int32_t offset, double value);

  // Copies min(count, Size - Position - sourceOffset) bytes from Memory + Position + sourceOffset
  // to destination + destinationOffset; nothing when that number is not positive. A source start
  // before the block raises the wrong-format error; a nil destination or a negative destination
  // offset raises the invalid-parameter error when there is something to copy.
  void CopyTo(void *destination, int32_t destinationOffset, int32_t count, int32_t sourceOffset) const;

private:
  // The address of width bytes at Position + offset, or the read or write error.
  uint8_t *At(int32_t offset, int32_t width, bool forWriting) const;

  std::vector<uint8_t> FOwned;
  uint8_t *FMemory = nullptr;
  int32_t FPosition = 0;
  int32_t FLength = 0;
};
