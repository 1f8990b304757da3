/*
 * Reads and writes text, fixed-width fields and byte arrays on top of the Read and Write of a
 * derived stream. Line and token reading scans the bytes exposed by PeekBuffered while no read
 * handler is set, and otherwise takes single bytes through Read. Pieces gather in the shared
 * arBuffer through Collect and are decoded once the end is found, so a character split between two
 * buffers stays whole. Encoding caches the converter for the current code page, and a byte after a
 * CR may wait in readLineNextChar for the next ReadLine.
 */
#include "gis/core/GisStream.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisVariant.h"
#include "platform/rtl/Encoding.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Lines and tokens are collected in a block that grows by this much whenever it is full; a token
// holds at most this many bytes.
constexpr qsizetype LineBlock = 16384;
constexpr qsizetype TokenMaximum = 16384;
// A stream that cannot tell its size is read in blocks of this many bytes.
constexpr int32_t ReadBlock = 1024 * 1024;

constexpr uint8_t NUL = 0;
constexpr uint8_t TAB = 9;
constexpr uint8_t LF = 10;
constexpr uint8_t CR = 13;
constexpr uint8_t CtrlZ = 26;

constexpr uint32_t Bit(uint8_t c) { return uint32_t(1) << c; }

inline bool EndsLine(uint8_t c)
{
  // The range test must come first: it keeps the shift in Bit below 32, beyond which a shift of a
  // 32-bit value is undefined.
  return c <= CtrlZ && (Bit(c) & (Bit(NUL) | Bit(LF) | Bit(CR) | Bit(CtrlZ)));
}

inline bool IsBlank(uint8_t c)
{
  return c == ' ' || (c <= CR && (Bit(c) & (Bit(NUL) | Bit(TAB) | Bit(LF) | Bit(CR))));
}

inline bool EndsToken(uint8_t c)
{
  return IsBlank(c) || c == CtrlZ;
}

// The index of the first byte in [from, size) that ends, 'size' when none does. Every delimiter lies
// below Bound, so with SSE2 sixteen bytes of ordinary text are skipped at a time; only the bytes
// below Bound are looked at one by one.
template <bool (*Ends)(uint8_t), uint8_t Bound>
inline int32_t FindEnd(const char *bytes, int32_t from, int32_t size)
{
  int32_t i = from;
#if defined(__SSE2__)
  // The minimum is unsigned, so bytes from 128 up, as in UTF-8 text, are not mistaken for small
  // values and are skipped with the ordinary ones.
  const __m128i highest = _mm_set1_epi8(char(Bound - 1));
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
    // A byte at or below Bound - 1 equals its minimum with it.
    auto candidates = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, highest), block)));
    // Each mask bit stands for one byte of the block, the lowest for the first, and every round
    // clears the lowest set bit. In a line search a TAB (9) is a candidate below 27, but Ends
    // refuses it and the scan goes on.
    for (; candidates != 0; candidates &= candidates - 1) {
      const int32_t j = i + std::countr_zero(candidates);
      if (Ends(uint8_t(bytes[j])))
        return j;
    }
  }
#endif
  // Takes the last bytes, fewer than sixteen, or the whole range without SSE2.
  while (i < size && !Ends(uint8_t(bytes[i])))
    ++i;
  return i;
}

} // namespace

TGIS_Stream::TGIS_Stream(TGIS_ReadWriteEvent _onread, TGIS_ReadWriteEvent _onwrite)
    : FOnRead(std::move(_onread)), FOnWrite(std::move(_onwrite)), arBuffer(LineBlock)
{
}

TGIS_Stream::~TGIS_Stream() = default;

const TEncoding &TGIS_Stream::Encoding()
{
  if (!layerEncoding || layerCodePage != FCodePage) {
    layerEncoding = TEncoding::GetEncoding(FCodePage);
    // The fallback is cached under the number that was asked for, so a code page without a table
    // is not looked up again on every call.
    if (!layerEncoding)
      layerEncoding = TEncoding::GetEncoding(0);
    if (!layerEncoding)
      throw EEncodingError::InvalidCodePage(GisSystemCodePage());
    layerCodePage = FCodePage;
  }
  return *layerEncoding;
}

QString TGIS_Stream::DecodeLine(const char *bytes, qsizetype count)
{
  QString text;
  if (Encoding().TryGetString(bytes, count, text))
    return text;
  // Changing FCodePage makes the next Encoding call replace its cached converter, so these same
  // bytes and all later text use the ANSI code page.
  FCodePage = GisSystemCodePage();
  return Encoding().GetString(bytes, count);
}

void TGIS_Stream::Collect(qsizetype &length, const char *bytes, qsizetype count)
{
  // Tested before the block grows, so a refused line costs no further memory.
  if (length + count > FMaxLineLength)
    throw EReadError(QStringLiteral("Line longer than %1 bytes").arg(FMaxLineLength));
  // Rounds up to whole blocks: 16,000 bytes held and 1,000 more need 17,000, which gives 32,768.
  if (length + count > qsizetype(arBuffer.size()))
    arBuffer.resize(size_t((length + count + LineBlock - 1) / LineBlock * LineBlock));
  std::memcpy(arBuffer.data() + length, bytes, size_t(count));
  length += count;
}

bool TGIS_Stream::ReadNextByte(uint8_t &value)
{
  if (!FOnRead) {
    const BufferedBytes buffered = PeekBuffered();
    if (buffered.Size > 0) {
      value = uint8_t(buffered.Data[0]);
      SkipBuffered(1);
      return true;
    }
  }
  return Read(&value, 1) == 1;
}

QString TGIS_Stream::ReadLine()
{
  qsizetype length = 0;
  // Zero means that no byte is waiting. The block has its first LineBlock bytes from the
  // constructor on, so index 0 exists.
  if (readLineNextChar != 0) {
    arBuffer[0] = char(readLineNextChar);
    length = 1;
    readLineNextChar = 0;
  }

  for (;;) {
    uint8_t c;
    const BufferedBytes buffered = FOnRead ? BufferedBytes() : PeekBuffered();
    if (buffered.Size > 0) {
      const char *bytes = buffered.Data;
      const int32_t i = FindEnd<EndsLine, CtrlZ + 1>(bytes, 0, buffered.Size);
      // No end in this buffer: its bytes are copied before the skip, because they lie in the
      // derived stream's own storage, and the loop then asks for more.
      if (i == buffered.Size) {
        Collect(length, bytes, i);
        SkipBuffered(i);
        continue;
      }
      c = uint8_t(bytes[i]);
      // A CR is left to the code below, since the byte after it must be looked at too.
      if (length == 0 && c != CR) {
        // The whole line lies in the buffer: decode it where it is.
        QString line = i == 0 ? QString() : DecodeLine(bytes, i);
        SkipBuffered(i + 1);
        return line;
      }
      Collect(length, bytes, i);
      SkipBuffered(i + 1);
    } else {
      // At the end of data the loop stops, and a last line without a line end is still returned
      // from what was collected.
      if (Read(&c, 1) != 1)
        break;
      if (!EndsLine(c)) {
        Collect(length, reinterpret_cast<const char *>(&c), 1);
        continue;
      }
    }
    // The byte after the CR has already been consumed and cannot be put back. For "A", CR, LF, "B"
    // the LF is dropped; for "A", CR, "B" the "B" is kept and starts the next line.
    if (c == CR) {
      uint8_t next;
      if (ReadNextByte(next) && next != LF && next != CR)
        readLineNextChar = next;
    }
    break;
  }
  return length == 0 ? QString() : DecodeLine(arBuffer.data(), length);
}

QString TGIS_Stream::ReadToken()
{
  qsizetype length = 0;
  while (length < TokenMaximum) {
    const BufferedBytes buffered = FOnRead ? BufferedBytes() : PeekBuffered();
    if (buffered.Size > 0) {
      const char *bytes = buffered.Data;
      int32_t i = 0;
      // Blanks are skipped only while the token is empty; after that a blank at the start of a new
      // buffer ends the token.
      if (length == 0)
        while (i < buffered.Size && IsBlank(uint8_t(bytes[i])))
          ++i;
      const int32_t start = i;
      // Caps the scan at the room left in the token: with 16,000 bytes collected and 1,000
      // buffered, 384 are scanned. If no end is among them, just those are skipped and the rest
      // waits for the next call.
      const int32_t limit = start + int32_t(std::min<qsizetype>(buffered.Size - start, TokenMaximum - length));
      i = FindEnd<EndsToken, ' ' + 1>(bytes, start, limit);
      Collect(length, bytes + start, i - start);
      if (i < limit) {
        SkipBuffered(i + 1);  // the byte that ended the token goes with it
        break;
      }
      SkipBuffered(i);
      continue;
    }
    uint8_t c;
    if (Read(&c, 1) != 1)
      break;
    if (IsBlank(c)) {
      if (length == 0)
        continue;
      break;
    }
    // This holds before the first byte of a token as well, and the result is then empty.
    if (c == CtrlZ)
      break;
    Collect(length, reinterpret_cast<const char *>(&c), 1);
  }
  return length == 0 ? QString() : Encoding().GetString(arBuffer.data(), length);
}

int32_t TGIS_Stream::ReadString(QString &_buf, int32_t _count)
{
  _buf.clear();
  if (_count < 1)
    return 0;
  // The bytes may stay uninitialized because only the n that were read are decoded.
  QByteArray bytes(_count, Qt::Uninitialized);
  const int32_t n = Read(bytes.data(), _count);
  if (n > 0)
    _buf = Encoding().GetString(bytes.constData(), n);
  return n;
}

int32_t TGIS_Stream::WriteLine(const QString &_buf)
{
  QByteArray bytes = Encoding().GetBytes(_buf);
  bytes.append("\r\n", 2);
  return Write(bytes.constData(), int32_t(bytes.size()));
}

int32_t TGIS_Stream::WriteString(const QString &_buf)
{
  if (_buf.isEmpty())
    return 0;
  const QByteArray bytes = Encoding().GetBytes(_buf);
  return Write(bytes.constData(), int32_t(bytes.size()));
}

int32_t TGIS_Stream::WriteStringCnt(const QString &_buf, int32_t _count)
{
  if (_count <= 0)
    return 0;
  QByteArray bytes = Encoding().GetBytes(_buf);
  // The width counts encoded bytes, not characters. With a count of 5, "abcdefg" becomes "abcde",
  // and "ab" gets three spaces.
  bytes.truncate(_count);
  bytes.replace('\0', ' ');
  bytes.append(_count - bytes.size(), ' ');
  WriteBuffer(bytes.constData(), _count);
  return _count;
}

int32_t TGIS_Stream::WriteVarAsString(const Variant &_buf, int32_t _count)
{
  return WriteStringCnt(GisVarToString(_buf), _count);
}

int32_t TGIS_Stream::ReadBytesCnt(QByteArray &_buf, int32_t _count)
{
  return ReadBytesCnt(_buf, _count, 0);
}

int32_t TGIS_Stream::ReadBytesCnt(QByteArray &_buf, int32_t _count, int32_t _offset)
{
  // The array must be sized beforehand; an empty one reads nothing. With 10 bytes, an offset of 8
  // and a count of 5, two bytes are asked for.
  if (_count <= 0 || _offset < 0 || _offset >= _buf.size())
    return 0;
  const auto count = int32_t(std::min<qsizetype>(_count, _buf.size() - _offset));
  return Read(_buf.data() + _offset, count);
}

int64_t TGIS_Stream::BytesLeft()
{
  try {
    // A position past the end gives 0, because a negative result is kept for an unknown size.
    return std::max<int64_t>(Size() - Position(), 0);
  } catch (const EStreamError &) {
    return -1;
  }
}

int32_t TGIS_Stream::ReadBytesSafe(QByteArray &_buf, int32_t _count)
{
  const int32_t count = std::max(_count, 0);
  const int64_t left = BytesLeft();
  // With 200 bytes left, a count of a billion allocates 200. With none left the array becomes
  // empty and the result is 0.
  if (left >= 0) {
    _buf = QByteArray(qsizetype(std::min<int64_t>(count, left)), '\0');
    return ReadBytesCnt(_buf, count, 0);
  }
  _buf.clear();
  int32_t total = 0;
  // A count of 2,500,000 asks for 1,048,576 bytes twice and then 402,848. The array grows by one
  // block at a time, so it never runs more than a block ahead of the data.
  while (total < count) {
    const int32_t block = std::min<int32_t>(count - total, ReadBlock);
    _buf.append(block, '\0');
    const int32_t read = Read(_buf.data() + total, block);
    total += std::max(read, 0);
    // A short block is taken as the end of the data; the truncation below then removes its unread
    // zero bytes.
    if (read < block)
      break;
  }
  _buf.truncate(total);
  return total;
}

void TGIS_Stream::WriteBytes(const QByteArray &_buf)
{
  WriteBuffer(_buf.constData(), _buf.size());
}

void TGIS_Stream::WriteBytesCnt(const QByteArray &_buf, int32_t _count)
{
  if (_count > 0)
    WriteBuffer(_buf.constData(), std::min<qsizetype>(_buf.size(), _count));
}
