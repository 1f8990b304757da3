/*
 * Reads the binary form of a CGM file as a run of elements. NextElement skips what is left of the
 * current element and decodes the next header; the value readers then take big-endian bytes and
 * count them off in remaining, so that they cannot run into the following element. A value that
 * does not fit reads as 0 and sets shortRead, while running past the end of the data sets
 * exhausted, after which NextElement returns -1.
 */
#include "gis/render/GisCgmSource.h"

#include <cstring>

namespace {

class CgmBinarySource : public TGIS_CgmSource
{
public:
  explicit CgmBinarySource(const QByteArray &bytes) : data(bytes) {}

  bool Binary() const override { return true; }

  int NextElement() override
  {
    SkipElement();
    if (exhausted)
      return -1;
    std::uint32_t header = 0;
    if (!readRaw(2, header))
      return -1;
    // The header packs 4 bits of class, 7 of id and 5 of length: 0x4022 is class 4, id 1 and 2
    // bytes, returned as 401.
    const int elementClass = int(header >> 12);
    const int id = int((header >> 5) & 0x7F);
    std::uint32_t length = header & 0x1F;
    if (length == 31) {
      std::uint32_t longForm = 0;
      if (!readRaw(2, longForm))
        return -1;
      // Partitioned parameter lists are not read: the element ends the drawing here.
      if (longForm & 0x8000) {
        exhausted = true;
        return -1;
      }
      length = longForm & 0x7FFF;
    }
    // Parameters are padded to an even length. The pad byte counts as part of the element, so a
    // list of 7 bytes leaves one byte after its last value.
    if (length % 2 == 1)
      ++length;
    remaining = qsizetype(length);
    endMarker = remaining == 0;
    return elementClass * 100 + id;
  }

  int SmallValue() override { return int(unsignedValue(2)); }

  std::uint32_t ColourComponent(int bits) override
  {
    const int bytes = bits == 8 || bits == 16 || bits == 24 || bits == 32 ? bits / 8 : 1;
    return unsignedValue(bytes);
  }

  int ByteValue() override { return int(unsignedValue(1)); }

  double Integer(int precision) override
  {
    if (precision != 8 && precision != 16 && precision != 24 && precision != 32)
      return unreadable();
    const int bytes = precision / 8;
    const std::uint32_t raw = unsignedValue(bytes);
    // Sign-extends from the precision's top bit.
    const std::uint32_t sign = std::uint32_t(1) << (precision - 1);
    // For precision 16, raw 0xFFFE becomes 0x7FFE after the xor, and 32766 - 32768 gives -2.
    return double(std::int64_t(raw ^ sign) - std::int64_t(sign));
  }

  double Real(int precisionCode) override
  {
    switch (precisionCode) {
    case 9: {
      const std::uint32_t raw = unsignedValue(4);
      float value;
      std::memcpy(&value, &raw, sizeof value);
      return value;
    }
    case 12: {
      const std::uint64_t high = unsignedValue(4);
      const std::uint64_t raw = (high << 32) | unsignedValue(4);
      double value;
      std::memcpy(&value, &raw, sizeof value);
      return value;
    }
    case 16: {
      // Only the whole part is signed and the fraction is added to it: -1 and 0x8000 make -0.5.
      const double whole = double(std::int16_t(std::uint16_t(unsignedValue(2))));
      return whole + double(unsignedValue(2)) / 65536.0;
    }
    case 32: {
      const double whole = double(std::int32_t(unsignedValue(4)));
      return whole + double(unsignedValue(4)) / 4294967296.0;
    }
    default:
      return unreadable();
    }
  }

  QString Word() override { return QString(); }

  QByteArray RemainingBytes() override
  {
    // A cut-off file can hold fewer bytes than the header promised. The copy is taken before
    // SkipElement moves the position on.
    const qsizetype available = std::min<qsizetype>(remaining, data.size() - position);
    const QByteArray bytes = data.mid(position, available);
    SkipElement();
    return bytes;
  }

  void SkipElement() override
  {
    if (remaining > data.size() - position) {
      position = data.size();
      exhausted = true;
    } else {
      position += remaining;
    }
    remaining = 0;
    endMarker = true;
  }

private:
  QByteArray data;
  qsizetype position = 0;
  qsizetype remaining = 0;  // bytes of the current element not yet read

  double unreadable()
  {
    // A precision the reader does not know consumes nothing: the element ends here.
    endMarker = true;
    shortRead = true;
    return 0;
  }

  // Big-endian bytes outside any element; a short read exhausts the source.
  bool readRaw(int count, std::uint32_t &value)
  {
    if (data.size() - position < count) {
      position = data.size();
      exhausted = true;
      endMarker = true;
      return false;
    }
    value = 0;
    for (int i = 0; i < count; ++i)
      value = (value << 8) | std::uint8_t(data[position + i]);
    position += count;
    return true;
  }

  // Big-endian bytes of the current element; 0 when it has fewer left, 0 and the end of the source
  // when the file is cut short.
  std::uint32_t unsignedValue(int count)
  {
    // Nothing is consumed here, so the leftover bytes stay counted in remaining until SkipElement
    // passes them.
    if (endMarker || remaining < count) {
      endMarker = true;
      shortRead = true;
      return 0;
    }
    std::uint32_t value = 0;
    if (!readRaw(count, value)) {
      shortRead = true;
      return 0;
    }
    remaining -= count;
    endMarker = remaining == 0;
    return value;
  }
};

} // namespace

std::unique_ptr<TGIS_CgmSource> GisNewCgmBinarySource(const QByteArray &bytes)
{
  return std::make_unique<CgmBinarySource>(bytes);
}
