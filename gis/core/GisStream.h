#pragma once

#include "gis/core/GisReadWriteEvent.h"
#include "platform/rtl/Stream.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class TEncoding;
class TGIS_Stream;
class Variant;


// The root of the kernel's own streams.
class TGIS_BaseStream : public TStream
{
};

// A kernel stream: text lines and tokens decoded in a code page, fixed-width text fields, byte arrays,
// and read and write notifications (which derived streams raise).
//
// Texts are decoded and encoded with CodePage (Windows numbering; 0 is the system's ANSI code page,
// 65001 UTF-8); a code page without a table works as the ANSI code page while keeping its number.
class TGIS_Stream : public TGIS_BaseStream
{
public:
  explicit TGIS_Stream(TGIS_ReadWriteEvent _onread = {}, TGIS_ReadWriteEvent _onwrite = {});
  ~TGIS_Stream() override;

  // The next line: ended by LF, CR (a following LF or second CR belongs to it; any other following
  // byte is kept as the first byte of the next line), a zero byte or Ctrl-Z, or the end of data, which
  // gives "". Bytes that are not valid in the code page switch the stream to the ANSI code page for
  // good and are decoded again. A line longer than MaxLineLength bytes raises EReadError: no text
  // file holds one, and an endless source must not take all memory.
  QString ReadLine();
  // 64 MiB unless set.
  qsizetype MaxLineLength() const { return FMaxLineLength; }
  void SetMaxLineLength(qsizetype value) { FMaxLineLength = value; }
  // The next token: blanks (0, TAB, LF, CR, space) before it are skipped and the first one after it
  // ends it; Ctrl-Z ends it at once. A token holds at most 16,384 bytes; the rest of a longer one
  // comes with the next call.
  QString ReadToken();
  // Up to count bytes decoded; the number of bytes read.
  int32_t ReadString(QString &_buf, int32_t _count);

  // The encoded text and CR LF; the number of bytes written.
  int32_t WriteLine(const QString &_buf);
  int32_t WriteString(const QString &_buf);
  // Exactly count bytes: the encoded text cut to count, zero bytes in it as spaces, spaces after it.
  // Nothing, and 0, for count <= 0; otherwise count.
  int32_t WriteStringCnt(const QString &_buf, int32_t _count);
  // WriteStringCnt of the value's text; null and unassigned values give only spaces.
  int32_t WriteVarAsString(const Variant &_buf, int32_t _count);

  // Reads into the array from its start (or from offset), never past its end; the count read.
  int32_t ReadBytesCnt(QByteArray &_buf, int32_t _count);
  int32_t ReadBytesCnt(QByteArray &_buf, int32_t _count, int32_t _offset);
  // Sizes the array to count first, zero-filled, but never beyond the bytes the stream still holds:
  // a damaged count allocates no more than the data can fill. A stream that cannot tell its size
  // is read in blocks, and the array ends with the last byte read.
  int32_t ReadBytesSafe(QByteArray &_buf, int32_t _count);
  // Exact transfers of the whole array, or of its first count bytes.
  void WriteBytes(const QByteArray &_buf);
  void WriteBytesCnt(const QByteArray &_buf, int32_t _count);

  virtual bool Eof() = 0;

  int32_t CodePage() const { return FCodePage; }
  void SetCodePage(int32_t value) { FCodePage = value; }
  // Kept for the stream's users; the stream itself converts with CodePage.
  int32_t OutCodePage() const { return FOutCodePage; }
  void SetOutCodePage(int32_t value) { FOutCodePage = value; }

  const TGIS_ReadWriteEvent &OnRead() const { return FOnRead; }
  void SetOnRead(TGIS_ReadWriteEvent value) { FOnRead = std::move(value); }
  const TGIS_ReadWriteEvent &OnWrite() const { return FOnWrite; }
  void SetOnWrite(TGIS_ReadWriteEvent value) { FOnWrite = std::move(value); }

protected:
  // Bytes a derived stream holds ahead of its position. Lines and tokens scan them in place instead of
  // reading a byte at a time, which gives the same result; they do so only while no OnRead handler is
  // set, because a handler must see (and may change) every byte read.
  struct BufferedBytes
  {
    const char *Data = nullptr;
    int32_t Size = 0;
  };
  virtual BufferedBytes PeekBuffered() { return {}; }
  // Moves the position past count of the bytes PeekBuffered gave.
  virtual void SkipBuffered(int32_t) {}

  TGIS_ReadWriteEvent FOnRead;
  TGIS_ReadWriteEvent FOnWrite;

private:
  const TEncoding &Encoding();
  QString DecodeLine(const char *bytes, qsizetype count);
  bool ReadNextByte(uint8_t &value);
  void Collect(qsizetype &length, const char *bytes, qsizetype count);
  // Size minus position; -1 when the stream cannot tell.
  int64_t BytesLeft();

  uint8_t readLineNextChar = 0;
  std::vector<char> arBuffer;
  int32_t layerCodePage = 0;
  const TEncoding *layerEncoding = nullptr;
  int32_t FCodePage = 0;
  int32_t FOutCodePage = 0;
  qsizetype FMaxLineLength = 64 * 1024 * 1024;
};
