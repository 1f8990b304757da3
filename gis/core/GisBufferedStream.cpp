#include "gis/core/GisBufferedStream.h"

#include <algorithm>
#include <cstring>

TGIS_BufferedStream::TGIS_BufferedStream(TStream *_stream, TGIS_ReadWriteEvent _onread, TGIS_ReadWriteEvent _onwrite)
    : TGIS_Stream(std::move(_onread), std::move(_onwrite)),
      FStream(_stream),
      FPosition(_stream->Position()),
      FSize(_stream->Size())
{
}

TGIS_BufferedStream::TGIS_BufferedStream(std::unique_ptr<TStream> _owned, TGIS_ReadWriteEvent _onread,
                                         TGIS_ReadWriteEvent _onwrite)
    : TGIS_BufferedStream(_owned.get(), std::move(_onread), std::move(_onwrite))
{
  FOwnedStream = std::move(_owned);
}

TGIS_BufferedStream::~TGIS_BufferedStream()
{
  try {
    WritePending();
  } catch (const std::exception &) {
    // Nowhere to report from a destructor; callers that must know write pending bytes first.
  }
}

void TGIS_BufferedStream::WritePending()
{
  if (iWriteBufferSize == 0)
    return;
  // Emptied first: after a failure the same bytes must not be written again at a later position.
  const int32_t count = iWriteBufferSize;
  iWriteBufferSize = 0;
  FStream->WriteBuffer(arWriteBuffer.get(), count);
}

void TGIS_BufferedStream::Finish()
{
  WritePending();
  if (FOwnedStream)
    FOwnedStream->Finish();
}

bool TGIS_BufferedStream::Refill()
{
  // Reading on from the last block's end, or a little past it, is a scan: the blocks grow.
  const bool scanning = iLastBlockEnd >= 0 && FPosition >= iLastBlockEnd && FPosition - iLastBlockEnd <= iBlockSize;
  const int32_t blockSize = scanning ? std::min(iBlockSize * 2, ReadAheadLimit) : BufferSize;
  // Refilled only when emptied, so the buffer can be remade; once a scan begins it is made at its
  // largest, and growing further never copies.
  if (!arReadBuffer || (blockSize > BufferSize && !bReadAheadBuffer)) {
    bReadAheadBuffer = blockSize > BufferSize;
    arReadBuffer = std::make_unique<char[]>(bReadAheadBuffer ? ReadAheadLimit : BufferSize);
  }
  iBlockSize = blockSize;
  const int32_t n = std::max(FStream->Read(arReadBuffer.get(), blockSize), 0);
  iReadBufferPos = 0;
  iReadBufferSize = n;
  FPosition += n;
  iLastBlockEnd = FPosition;
  return n > 0;
}

int64_t TGIS_BufferedStream::Position()
{
  return FPosition - (iReadBufferSize - iReadBufferPos);
}

bool TGIS_BufferedStream::Eof()
{
  return Position() >= FSize;
}

int32_t TGIS_BufferedStream::Read(void *_buffer, int32_t _count)
{
  WritePending();
  oldPosition = -1;  // the next write positions the underlying stream again
  if (_count <= 0)
    return 0;

  const int64_t start = Position();
  auto *out = static_cast<char *>(_buffer);
  int32_t result;
  if (_count == 1) {
    if (iReadBufferPos >= iReadBufferSize && !Refill())
      return 0;
    *out = arReadBuffer[iReadBufferPos++];
    result = 1;
  } else if (_count < BufferSize) {
    result = 0;
    while (result < _count) {
      if (iReadBufferPos >= iReadBufferSize && !Refill())
        return result;
      const int32_t n = std::min(_count - result, iReadBufferSize - iReadBufferPos);
      std::memcpy(out + result, arReadBuffer.get() + iReadBufferPos, size_t(n));
      iReadBufferPos += n;
      result += n;
    }
  } else {
    FStream->Seek(start, soBeginning);
    result = std::max(FStream->Read(out, _count), 0);
    FPosition = start + result;
    iReadBufferPos = 0;
    iReadBufferSize = 0;
  }
  if (FOnRead)
    FOnRead(this, int32_t(start), _buffer, _count);
  return result;
}

void TGIS_BufferedStream::Append(const char *bytes, int32_t count)
{
  if (!arWriteBuffer)
    arWriteBuffer = std::make_unique<char[]>(BufferSize);
  // Below the direct-write size, what does not fit fills at most two thirds of the emptied buffer.
  const int32_t first = std::min(count, BufferSize - iWriteBufferSize);
  std::memcpy(arWriteBuffer.get() + iWriteBufferSize, bytes, size_t(first));
  iWriteBufferSize += first;
  if (iWriteBufferSize == BufferSize) {
    WritePending();
    std::memcpy(arWriteBuffer.get(), bytes + first, size_t(count - first));
    iWriteBufferSize = count - first;
  }
}

int32_t TGIS_BufferedStream::Write(const void *_buffer, int32_t _count)
{
  if (_count <= 0)
    return 0;
  const int64_t start = Position();
  if (oldPosition != start) {
    WritePending();
    iReadBufferPos = 0;
    iReadBufferSize = 0;
    FPosition = start;
    FStream->Seek(start, soBeginning);
  }

  const char *bytes = static_cast<const char *>(_buffer);
  QByteArray copy;
  if (FOnWrite) {
    copy = QByteArray(bytes, _count);
    FOnWrite(this, int32_t(start), copy.data(), _count);
    bytes = copy.constData();
  }

  int32_t written = _count;
  if (_count >= DirectWriteSize) {
    WritePending();
    written = std::max(FStream->Write(bytes, _count), 0);
  } else {
    Append(bytes, _count);
  }

  FPosition = start + written;
  FSize = std::max(FSize, FPosition);
  oldPosition = FPosition;
  return written;
}

int64_t TGIS_BufferedStream::Seek(int64_t _offset, TSeekOrigin _origin)
{
  int64_t target = _offset;
  if (_origin == soCurrent)
    target += Position();
  else if (_origin == soEnd)
    target += FSize;
  CheckedSeekTarget(target);

  WritePending();
  const int64_t blockStart = FPosition - iReadBufferSize;
  if (target >= blockStart && target <= FPosition) {
    iReadBufferPos = int32_t(target - blockStart);
  } else {
    FStream->Seek(target, soBeginning);
    iReadBufferPos = 0;
    iReadBufferSize = 0;
    FPosition = target;
  }
  return target;
}

void TGIS_BufferedStream::FlushBuffer()
{
  WritePending();
  FStream->Seek(0, soBeginning);
  iReadBufferPos = 0;
  iReadBufferSize = 0;
  FPosition = 0;
  oldPosition = -1;
}

TGIS_Stream::BufferedBytes TGIS_BufferedStream::PeekBuffered()
{
  // As a one-byte read would: pending bytes go out first.
  WritePending();
  oldPosition = -1;
  return {arReadBuffer.get() + iReadBufferPos, iReadBufferSize - iReadBufferPos};
}
