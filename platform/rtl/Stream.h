#pragma once

#include "platform/rtl/Exception.h"

#include <cstdint>
#include <memory>

// Where a seek offset counts from.
enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// Failures of streams. Read and Write never raise at the end of data (they return the count that
// moved); only the exact transfers ReadBuffer and WriteBuffer raise EReadError and EWriteError when
// fewer bytes move than asked.
class EStreamError : public Exception
{
public:
  using Exception::Exception;
};

class EReadError : public EStreamError
{
public:
  EReadError();
  using EStreamError::EStreamError;
};

class EWriteError : public EStreamError
{
public:
  EWriteError();
  using EStreamError::EStreamError;
};

// A file that cannot be opened or created; OSErrorCode is the errno of the failure.
class EFOpenError : public EStreamError
{
public:
  EFOpenError(const QString &message, int osErrorCode) : EStreamError(message), OSErrorCode(osErrorCode) {}
  int OSErrorCode = 0;
};

class EFCreateError : public EFOpenError
{
public:
  using EFOpenError::EFOpenError;
};

// The general stream: a sequence of bytes with a position. Counts of single transfers are 32-bit, as
// the stored formats and the read/write notifications count them; positions and sizes are 64-bit.
class TStream
{
public:
  TStream() = default;
  TStream(const TStream &) = delete;
  TStream &operator=(const TStream &) = delete;
  virtual ~TStream();

  // Up to count bytes; the number that moved (0 at the end of data or for count < 1).
  virtual int32_t Read(void *_buffer, int32_t _count) = 0;
  virtual int32_t Write(const void *_buffer, int32_t _count) = 0;
  // The new position. A target before the start raises EStreamError.
  virtual int64_t Seek(int64_t _offset, TSeekOrigin _origin) = 0;

  virtual int64_t Position();
  void SetPosition(int64_t value) { Seek(value, soBeginning); }
  virtual int64_t Size();
  // Streams that cannot change their size raise EStreamError.
  virtual void SetSize(int64_t value);

  // Ends the writing: what the stream still holds goes out, a file's data to the disk, and the
  // file is closed, so that a failure only these steps report (a full quota, a network file
  // system refusing a cached write) raises EWriteError naming the file, where a destructor would
  // have to swallow it. Writers call it before a written file is switched in; nothing but
  // destruction may follow. A stream with nothing to end does nothing.
  virtual void Finish() {}

  // Exactly count bytes, or EReadError / EWriteError.
  void ReadBuffer(void *_buffer, int64_t _count);
  void WriteBuffer(const void *_buffer, int64_t _count);

  // Lives exactly as long as the stream. Whoever refers to a stream it does not own keeps this weakly,
  // so that a stream destroyed meanwhile is a failure of the next call, never a dangling access.
  std::weak_ptr<const void> Lifetime() const;

private:
  // Made on first request: most streams are never referred to this way. Like the stream itself it
  // belongs to one user at a time.
  mutable std::shared_ptr<const char> FLifetime;
};

// Rejects a seek target before the start of a stream.
int64_t CheckedSeekTarget(int64_t target);
