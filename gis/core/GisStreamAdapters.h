#pragma once

#include "platform/rtl/ComStream.h"
#include "platform/rtl/Stream.h"

#include <QIODevice>
#include <QPointer>

#include <cstdint>
#include <exception>
#include <memory>

// The two bridges between the platform's streams and the streams that picture and drawing
// libraries take. Both hold their stream by reference and never own it; a stream destroyed
// while referenced is a failure of the next call, never a dangling access.

// A platform stream over a COM stream (a QIODevice here). Every call goes to the wrapped stream;
// a failing call raises EOleSysError, a seek before the beginning included.
class TGIS_OleStream : public TStream
{
public:
  explicit TGIS_OleStream(QIODevice &stream);
  ~TGIS_OleStream() override;

  // The number of bytes read or written (0 for a count below 1).
  int32_t Read(void *buffer, int32_t count) override;
  int32_t Write(const void *buffer, int32_t count) override;
  // The new position; a target past the end is allowed, as the wrapped stream allows it.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // The 32-bit form: moves by the offset (sign-extended) from the origin: 0 the beginning, 1 the
  // current position, 2 the end. Returns the low 32 bits of the new position. Any other origin
  // raises.
  int32_t Seek(int32_t offset, uint16_t origin);

private:
  QIODevice &Stream() const;

  QPointer<QIODevice> FStream;
};

// Exposes a platform stream as a COM stream, that is as a QIODevice open for reading and
// writing, so that a picture held in memory can be handed to a picture reader. Reads and writes
// go to the wrapped stream at this device's position, which starts at the stream's.
//
// Qt's readers take no exceptions: a failure of the wrapped stream makes the transfer fail, and
// the first such failure is kept to be raised again by RaiseStreamFailure once the reader is done.
class TGIS_StreamAdapter : public QIODevice
{
public:
  explicit TGIS_StreamAdapter(TStream &stream);
  ~TGIS_StreamAdapter() override;

  // Fills the status record: type STGTY_STREAM, the wrapped stream's size, the current local
  // time as modification, creation and access time, write locks supported; the name is never
  // filled, whatever the flags ask. A nil record is S_OK without effect; any failure
  // (the wrapped stream gone) gives E_UNEXPECTED.
  HRESULT Stat(TStatStg *statstg, uint32_t grfStatFlag);

  // Raises the first failure of the wrapped stream met while serving this device (a stream gone
  // raises EStreamError); nothing when there was none.
  void RaiseStreamFailure() const;

  bool isSequential() const override;
  qint64 size() const override;
  bool seek(qint64 pos) override;

protected:
  qint64 readData(char *data, qint64 maxSize) override;
  qint64 writeData(const char *data, qint64 maxSize) override;

private:
  // The wrapped stream; raises EStreamError when it is gone.
  TStream &Stream() const;
  // The wrapped stream moved to this device's position.
  TStream &Placed();
  // The call's result; when it raises, the failure is kept and the answer is failed.
  template <typename R, typename F>
  R Guarded(R failed, F call) const;

  TStream *FStream;
  std::weak_ptr<const void> FLifetime;
  mutable std::exception_ptr FFailure;
};
