/*
 * Provides a byte hash that is the same on every platform and the case-insensitive comparer built
 * on it. The container functors pass their work to the shared Ordinal comparer, which folds a-z
 * and hashes the characters as bytes. Equality and hash must fold the same letters, or a
 * dictionary would miss keys it holds.
 */
#include "gis/core/GisUtilsText.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <vector>

namespace {

// k must stay between 1 and 31, as a shift by 32 is undefined.
constexpr uint32_t Rot(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

inline void Mix(uint32_t &a, uint32_t &b, uint32_t &c)
{
  a -= c; a ^= Rot(c, 4);  c += b;
  b -= a; b ^= Rot(a, 6);  a += c;
  c -= b; c ^= Rot(b, 8);  b += a;
  a -= c; a ^= Rot(c, 16); c += b;
  b -= a; b ^= Rot(a, 19); a += c;
  c -= b; c ^= Rot(b, 4);  b += a;
}

inline void Final(uint32_t &a, uint32_t &b, uint32_t &c)
{
  c ^= b; c -= Rot(b, 14);
  a ^= c; a -= Rot(c, 11);
  b ^= a; b -= Rot(a, 25);
  c ^= b; c -= Rot(b, 16);
  a ^= c; a -= Rot(c, 4);
  b ^= a; b -= Rot(a, 14);
  c ^= b; c -= Rot(b, 24);
}

// Up to four bytes as a little-endian word.
inline uint32_t Word(const uint8_t *k, size_t count)
{
  uint32_t w = 0;
  for (size_t i = 0; i < count; ++i)
    w |= uint32_t(k[i]) << (8 * i);
  return w;
}

} // namespace

uint32_t GisHashLittle(const void *data, size_t length, uint32_t initval)
{
  const uint8_t *k = static_cast<const uint8_t *>(data);
  uint32_t a = 0xdeadbeef + uint32_t(length) + initval;
  uint32_t b = a;
  uint32_t c = a;
  // A block of exactly 12 bytes is left for Final: 12 bytes run no Mix, 13 run one and leave 1.
  while (length > 12) {
    a += Word(k, 4);
    b += Word(k + 4, 4);
    c += Word(k + 8, 4);
    Mix(a, b, c);
    length -= 12;
    k += 12;
  }
  // Only an empty input gets here with 0, so data is not read and may then be null.
  if (length == 0)
    return c;
  // The last block, 1 to 12 bytes: missing bytes count as zeros.
  a += Word(k, std::min<size_t>(length, 4));
  if (length > 4)
    b += Word(k + 4, std::min<size_t>(length - 4, 4));
  if (length > 8)
    c += Word(k + 8, length - 8);
  Final(a, b, c);
  return c;
}

TIStringComparer::~TIStringComparer() = default;

const TIStringComparer &TIStringComparer::Ordinal()
{
  static const TOrdinalIStringComparer comparer;
  return comparer;
}

bool TOrdinalIStringComparer::Equals(const QString &a, const QString &b) const
{
  return SameText(a, b);
}

int32_t TOrdinalIStringComparer::GetHashCode(const QString &text) const
{
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t(text.size()) * 2);
  for (const QChar ch : text) {
    char16_t c = ch.unicode();
    if (c >= u'a' && c <= u'z')
      c = char16_t(c - 32);
    // Low byte first whatever the machine: "a" is folded to "A" and adds the bytes 0x41, 0x00.
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  return int32_t(GisHashLittle(bytes.data(), bytes.size(), 0));
}

size_t TGIS_OrdinalIHash::operator()(const QString &text) const
{
  // Going through uint32_t keeps a negative hash from being sign-extended: -1 becomes 4294967295.
  return size_t(uint32_t(TIStringComparer::Ordinal().GetHashCode(text)));
}

bool TGIS_OrdinalIEqual::operator()(const QString &a, const QString &b) const
{
  return TIStringComparer::Ordinal().Equals(a, b);
}
