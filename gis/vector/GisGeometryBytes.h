#pragma once

#include <QByteArray>
#include <QtEndian>

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

// What the binary geometry readers and writers share: a cursor that reads numbers of either byte
// order and never steps outside its window of the bytes, and a sink that writes little-endian
// numbers into an array sized once for the whole geometry.

// Thrown by the cursor when the bytes end before what they declare; a reader turns it into its
// parse error at the cursor's position.
struct TGIS_GeometryBytesEnd
{
};

class TGIS_GeometryByteCursor
{
public:
  explicit TGIS_GeometryByteCursor(std::span<const std::uint8_t> bytes)
      : data(bytes.data()), end(bytes.size())
  {
  }

  std::size_t Position() const { return pos; }
  // A position past the window's end is kept, as a reader may jump to a declared offset; every
  // read from there stops, and nothing is left.
  void SetPosition(std::size_t value) { pos = value; }
  // The window ends here: a nested item is read within the bytes its length gives it.
  std::size_t End() const { return end; }
  void SetEnd(std::size_t value) { end = value; }
  std::size_t Left() const { return pos < end ? end - pos : 0; }

  [[noreturn]] static void Stop() { throw TGIS_GeometryBytesEnd{}; }

  void Need(std::size_t count) const
  {
    if (count > Left())
      Stop();
  }

  void Skip(std::size_t count)
  {
    Need(count);
    pos += count;
  }

  std::uint8_t Byte()
  {
    Need(1);
    return data[pos++];
  }

  // Values at a position known to be inside the window (Need first).
  std::uint8_t ByteAt(std::size_t at) const { return data[at]; }

  std::uint16_t UInt16At(std::size_t at) const
  {
    std::uint16_t value;
    std::memcpy(&value, data + at, 2);
    return qFromLittleEndian(value);
  }

  std::uint32_t UInt32At(std::size_t at, bool bigEndian = false) const
  {
    std::uint32_t value;
    std::memcpy(&value, data + at, 4);
    return bigEndian ? qFromBigEndian(value) : qFromLittleEndian(value);
  }

  double DoubleAt(std::size_t at, bool bigEndian = false) const
  {
    std::uint64_t value;
    std::memcpy(&value, data + at, 8);
    return std::bit_cast<double>(bigEndian ? qFromBigEndian(value) : qFromLittleEndian(value));
  }

  std::uint32_t UInt32(bool bigEndian = false)
  {
    Need(4);
    const std::uint32_t value = UInt32At(pos, bigEndian);
    pos += 4;
    return value;
  }

  double Double(bool bigEndian = false)
  {
    Need(8);
    const double value = DoubleAt(pos, bigEndian);
    pos += 8;
    return value;
  }

  // A count of items, each at least itemSize bytes long, checked against the bytes left before
  // anything is read or allocated for them.
  std::uint32_t Count(std::size_t itemSize, bool bigEndian = false)
  {
    const std::uint32_t count = UInt32(bigEndian);
    if (count > Left() / itemSize)
      Stop();
    return count;
  }

  // The bytes [at, at + count), known to be inside the window.
  QByteArray BytesAt(std::size_t at, std::size_t count) const
  {
    return QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(count));
  }

private:
  const std::uint8_t *data;
  std::size_t end;
  std::size_t pos = 0;
};

// Appends little-endian values to a byte array sized once for the whole geometry.
class TGIS_GeometryByteSink
{
public:
  TGIS_GeometryByteSink(QByteArray &bytes, std::size_t total)
  {
    bytes.resize(qsizetype(total));
    at = bytes.data();
  }

  void Byte(std::uint8_t value) { *at++ = char(value); }

  void UInt32(std::uint32_t value)
  {
    qToLittleEndian(value, at);
    at += 4;
  }

  void Real(double value)
  {
    qToLittleEndian(std::bit_cast<std::uint64_t>(value), at);
    at += 8;
  }

  void Raw(const char *value, std::size_t count)
  {
    std::memcpy(at, value, count);
    at += count;
  }

  void Raw(const QByteArray &value) { Raw(value.constData(), std::size_t(value.size())); }

private:
  char *at;
};
