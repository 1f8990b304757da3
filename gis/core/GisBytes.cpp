/*
 * Reads and writes numbers in a block of bytes that is either borrowed from the caller or held in
 * the object's own vector. FMemory points at the block in use, and FOwned holds bytes only in the
 * second case, so comparing the two pointers tells which case applies. Typed reads and writes get
 * a checked address from At and then convert between little-endian and the machine's byte order.
 * Position is a base that the caller moves; reading, writing and copying leave it where it is.
 */
#include "gis/core/GisBytes.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

const QString &ReferenceText()
{
  static const QString text = QStringLiteral("TGIS_Bytes");
  return text;
}

[[noreturn]] void RaiseBadParameter(const QString &what)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), what, 0);
}

template <typename T>
T LoadLittleEndian(const uint8_t *at)
{
  T value;
  // The address may have any alignment, so the bytes are copied into a variable instead of being
  // read through a cast pointer.
  std::memcpy(&value, at, sizeof(T));
  return qFromLittleEndian(value);
}

template <typename T>
void StoreLittleEndian(uint8_t *at, T value)
{
  value = qToLittleEndian(value);
  std::memcpy(at, &value, sizeof(T));
}

} // namespace

TGIS_Bytes::TGIS_Bytes(void *memory, int32_t position, int32_t size)
{
  if (size < 0)
    RaiseBadParameter(QStringLiteral("Size=%1").arg(size));
  if (!memory && size > 0)
    RaiseBadParameter(QStringLiteral("Memory=nil"));
  FMemory = static_cast<uint8_t *>(memory);
  FPosition = position;
  FLength = size;
}

TGIS_Bytes::TGIS_Bytes(int32_t size)
{
  ReallocMem(size);
  FPosition = 0;
}

TGIS_Bytes::~TGIS_Bytes() = default;

void TGIS_Bytes::ReallocMem(int32_t size)
{
  if (size < 0)
    RaiseBadParameter(QStringLiteral("Size=%1").arg(size));
  // A borrowed block is copied up to the smaller length: a view of 10 bytes resized to 4 keeps 4,
  // resized to 16 keeps 10 and gains 6 zeros. Position is not adjusted to the new size.
  if (FMemory && FMemory != FOwned.data()) {
    std::vector<uint8_t> copy(size_t(size), 0);
    std::memcpy(copy.data(), FMemory, size_t(std::min(size, FLength)));
    FOwned = std::move(copy);
  } else {
    FOwned.resize(size_t(size), 0);
  }
  // Resizing can move the vector's storage, so the pointer is taken again afterwards.
  FMemory = FOwned.data();
  FLength = size;
}

void TGIS_Bytes::Reset()
{
  // A fresh vector is assigned because clear() would keep the capacity allocated.
  FOwned = std::vector<uint8_t>();
  FMemory = nullptr;
  FPosition = -1;
  FLength = 0;
}

uint8_t *TGIS_Bytes::At(int32_t offset, int32_t width, bool forWriting) const
{
  // The sum is 64-bit so that a large Position and offset cannot wrap past the test. In a block of
  // 10 bytes, 4 bytes at 6 end exactly at 10 and pass; at 7 they raise.
  const int64_t start = int64_t(FPosition) + offset;
  if (start < 0 || start + width > FLength)
    throw EGIS_Exception(GisLocalizedText(forWriting ? GIS_RS_ERR_FILEWRITE : GIS_RS_ERR_FILEBADFORMAT),
                         ReferenceText(), int32_t(std::clamp<int64_t>(start, INT32_MIN, INT32_MAX)));
  return FMemory + start;
}

uint8_t TGIS_Bytes::ReadByte(int32_t offset) const
{
  return *At(offset, 1, false);
}

uint16_t TGIS_Bytes::ReadWord(int32_t offset) const
{
  return LoadLittleEndian<uint16_t>(At(offset, 2, false));
}

int32_t TGIS_Bytes::ReadInt32(int32_t offset) const
{
  return LoadLittleEndian<int32_t>(At(offset, 4, false));
}

uint32_t TGIS_Bytes::ReadUInt32(int32_t offset) const
{
  return LoadLittleEndian<uint32_t>(At(offset, 4, false));
}

double TGIS_Bytes::ReadDouble(int32_t offset) const
{
  return std::bit_cast<double>(LoadLittleEndian<uint64_t>(At(offset, 8, false)));
}

float TGIS_Bytes::ReadSingle(int32_t offset) const
{
  return std::bit_cast<float>(LoadLittleEndian<uint32_t>(At(offset, 4, false)));
}

void TGIS_Bytes::WriteInt32(int32_t offset, int32_t value)
{
  StoreLittleEndian<int32_t>(At(offset, 4, true), value);
}

void TGIS_Bytes::WriteDouble(int32_t offset, double value)
{
  StoreLittleEndian<uint64_t>(At(offset, 8, true), std::bit_cast<uint64_t>(value));
}

void TGIS_Bytes::CopyTo(void *destination, int32_t destinationOffset, int32_t count,
                        int32_t sourceOffset) const
{
  // With Size 10, Position 4 and sourceOffset 2, 4 bytes are available, so a count of 6 copies 4.
  const int64_t available = int64_t(FLength) - FPosition - sourceOffset;
  const int64_t n = std::min<int64_t>(count, available);
  if (n <= 0)
    return;
  if (!destination)
    RaiseBadParameter(QStringLiteral("Destination=nil"));
  if (destinationOffset < 0)
    RaiseBadParameter(QStringLiteral("DestinationOffset=%1").arg(destinationOffset));
  // At catches a source start before the block, which the count above does not exclude.
  const uint8_t *source = At(sourceOffset, int32_t(n), false);
  std::memcpy(static_cast<uint8_t *>(destination) + destinationOffset, source, size_t(n));
}
