#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The LZW codes of a GIF image, read as the indices they stand for, a run at a time: codes least
// significant bit first, starting one bit wider than the minimum code size and growing a bit each
// time the table fills the width, up to 12 bits; clear codes reset the table, the end code ends the
// indices. A code the table does not hold yet (beyond the next free code, or a string code right
// after a clear) is damage: the indices end there and Damage() says where.
class TGIS_GifLzwReader
{
public:
  // _data: the image's data sub-blocks joined, without their length bytes. _minimumCodeSize 1 to 8.
  TGIS_GifLzwReader(const uint8_t *_data, std::size_t _size, int _minimumCodeSize);

  // Up to _count indices into _out: fewer only when the end code, the end of the data or damage
  // came first.
  int Read(uint8_t *_out, int _count);

  // True once the end code was read.
  bool Ended() const { return ended; }
  // Why the codes are damaged; empty while they are not.
  const QString &Damage() const { return damage; }

private:
  int nextCode();
  void reset();
  // Puts the string of _code in pending (reversed, as the table chains it).
  void pushString(int _code);

  const uint8_t *data;
  std::size_t size;
  std::size_t at = 0;
  uint32_t bits = 0;
  int bitCount = 0;

  int minimumCodeSize;
  int clearCode;
  int endCode;
  int nextFree = 0;
  int codeWidth = 0;
  int previous = -1;
  bool ended = false;
  QString damage;

  std::vector<uint16_t> prefix;
  std::vector<uint8_t> suffix;
  std::vector<uint8_t> first;
  // The rest of the last code's string, last index first.
  std::vector<uint8_t> pending;
};
