#pragma once

#include "gis/core/GisStream.h"

#include <memory>

// A stream with a 4,096-byte read buffer and a 4,096-byte write buffer in front of another stream, so
// that the many small reads and writes of headers, records and fields cost no call of the underlying
// stream each. Reads of 4,096 bytes or more and writes of 2,731 bytes or more go straight through.
// A scan that keeps reading on from where the last block ended (a pass over every record, skipping
// their bodies) gets ever larger blocks, up to 64 KB, so that it costs a sixteenth of the calls; a
// seek elsewhere goes back to 4,096-byte blocks, which suit reading one record at random.
//
// The underlying stream is not owned and must outlive this one; pending bytes are written to it when
// this stream is destroyed (a failure there cannot be reported: Finish writes them and raises).
// Reading, seeking and FlushBuffer write pending bytes first. The position is logical: the
// underlying stream's position after the last block read, less the bytes of the block not yet read.
class TGIS_BufferedStream : public TGIS_Stream
{
public:
  explicit TGIS_BufferedStream(TStream *_stream, TGIS_ReadWriteEvent _onread = {}, TGIS_ReadWriteEvent _onwrite = {});
  ~TGIS_BufferedStream() override;

  // OnRead sees the position before the read and the count asked for; a read that meets the end of
  // data inside the buffered path returns what it got without the notification.
  int32_t Read(void *_buffer, int32_t _count) override;
  // OnWrite sees a copy of the bytes, and what it leaves there is written.
  int32_t Write(const void *_buffer, int32_t _count) override;
  // From the beginning, the logical position or the end (Size); EStreamError before the start.
  int64_t Seek(int64_t _offset, TSeekOrigin _origin) override;
  int64_t Position() override;
  int64_t Size() override { return FSize; }
  bool Eof() override;

  // Writes pending bytes and moves to the start.
  virtual void FlushBuffer();
  // Writes pending bytes and ends the stream this one owns; a stream buffered for another owner
  // is that owner's to end.
  void Finish() override;

  static constexpr int32_t BufferSize = 4096;
  static constexpr int32_t ReadAheadLimit = 65536;
  static constexpr int32_t DirectWriteSize = 2731;

protected:
  // For a stream that owns what it buffers.
  TGIS_BufferedStream(std::unique_ptr<TStream> _owned, TGIS_ReadWriteEvent _onread, TGIS_ReadWriteEvent _onwrite);

  BufferedBytes PeekBuffered() override;
  void SkipBuffered(int32_t count) override { iReadBufferPos += count; }

private:
  bool Refill();
  void WritePending();
  void Append(const char *bytes, int32_t count);

  std::unique_ptr<TStream> FOwnedStream;
  TStream *FStream;
  int64_t FPosition;
  int64_t FSize;
  int64_t oldPosition = -1;  // where the last write ended; -1 after a read
  int32_t iReadBufferPos = 0;
  int32_t iReadBufferSize = 0;
  int32_t iWriteBufferSize = 0;
  int64_t iLastBlockEnd = -1;            // where the last block read ended
  int32_t iBlockSize = BufferSize;       // the size of the last block read
  bool bReadAheadBuffer = false;         // the buffer holds ReadAheadLimit bytes
  std::unique_ptr<char[]> arReadBuffer;
  std::unique_ptr<char[]> arWriteBuffer;
};
