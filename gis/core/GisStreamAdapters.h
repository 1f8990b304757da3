#pragma once

#include "platform/rtl/ComStream.h"

#include <QIODevice>
#include <QPointer>

#include <cstdint>

// The two bridges between the kernel's streams and the streams that picture and drawing
// libraries take. Both hold their stream by reference and never own it; a stream destroyed
// while referenced is a failure of the next call, never a dangling access.

// A platform stream over a COM stream (a QIODevice here). Every call goes to the wrapped stream;
// a failing call raises EOleSysError.
// TODO(streams): derive from the platform stream class once it is in the tree.
class TGIS_OleStream
{
public:
  explicit TGIS_OleStream(QIODevice &stream);
  TGIS_OleStream(const TGIS_OleStream &) = delete;
  TGIS_OleStream &operator=(const TGIS_OleStream &) = delete;
  virtual ~TGIS_OleStream();

  // The number of bytes read or written (0 for a count below 1).
  virtual int32_t Read(void *buffer, int32_t count);
  virtual int32_t Write(const void *buffer, int32_t count);
  // Moves by the offset (sign-extended) from the origin: 0 the beginning, 1 the current
  // position, 2 the end. Returns the low 32 bits of the new position. A target before the
  // beginning, or any other origin, raises.
  virtual int32_t Seek(int32_t offset, uint16_t origin);

private:
  QIODevice &Stream() const;

  QPointer<QIODevice> FStream;
};

// Exposes a stream as a COM stream, that is as a QIODevice, so that a picture held in memory
// can be handed to a picture reader. Reads and writes go to the wrapped stream at this device's
// position; the wrapped stream must be open, and this device opens with its mode.
// TODO(streams): wrap the platform stream class once it is in the tree.
class TGIS_StreamAdapter : public QIODevice
{
public:
  explicit TGIS_StreamAdapter(QIODevice &stream);
  ~TGIS_StreamAdapter() override;

  // Fills the status record: type STGTY_STREAM, the wrapped stream's size, the current local
  // time as modification, creation and access time, write locks supported; the name is never
  // filled, whatever the flags ask. A nil record is S_OK without effect; any failure
  // (the wrapped stream gone) gives E_UNEXPECTED.
  HRESULT Stat(TStatStg *statstg, uint32_t grfStatFlag);

  bool isSequential() const override;
  qint64 size() const override;
  bool seek(qint64 pos) override;

protected:
  qint64 readData(char *data, qint64 maxSize) override;
  qint64 writeData(const char *data, qint64 maxSize) override;

private:
  // The wrapped stream placed at this device's position; nil when it is gone.
  QIODevice *Placed();

  QPointer<QIODevice> FStream;
};
