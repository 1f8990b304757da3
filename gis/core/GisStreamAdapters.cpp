/*
 * Bridges two stream styles in opposite directions over a QIODevice that neither side owns.
 * TGIS_OleStream fetches the device through Stream on each call and turns failures into
 * exceptions. TGIS_StreamAdapter is itself a QIODevice: Qt's read and write arrive in readData and
 * writeData, which use Placed to bring the wrapped stream to this device's position first. Both
 * hold a QPointer, which becomes null when the device is destroyed, so that case can be tested.
 */
#include "gis/core/GisStreamAdapters.h"

#include <QDateTime>

namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeOfUnixEpoch = 116444736000000000;

TFileTime LocalFileTimeNow()
{
  // The local wall-clock time counted as if it were UTC, as local file times are.
  const QDateTime now = QDateTime::currentDateTime();
  // The offset is in seconds: at one hour ahead of UTC, 3,600,000 ms are added. A millisecond then
  // makes 10,000 ticks.
  const int64_t localMs = now.toMSecsSinceEpoch() + int64_t(now.offsetFromUtc()) * 1000;
  const uint64_t ticks = uint64_t(localMs * 10000 + kFileTimeOfUnixEpoch);
  return TFileTime{uint32_t(ticks), uint32_t(ticks >> 32)};
}

[[noreturn]] void RaiseOle(const QIODevice *stream, HRESULT code)
{
  // The device's own message is preferred. Without a device the text is built from the code, shown
  // as eight hexadecimal digits; the unsigned cast keeps a failure code from printing as a
  // negative number.
  QString text = stream ? stream->errorString() : QString();
  if (text.isEmpty())
    text = QStringLiteral("OLE error %1").arg(uint32_t(code), 8, 16, QLatin1Char('0')).toUpper();
  throw EOleSysError(text, code);
}

} // namespace

TGIS_OleStream::TGIS_OleStream(QIODevice &stream) : FStream(&stream) {}

TGIS_OleStream::~TGIS_OleStream() = default;

QIODevice &TGIS_OleStream::Stream() const
{
  if (!FStream)
    RaiseOle(nullptr, E_UNEXPECTED);
  return *FStream;
}

int32_t TGIS_OleStream::Read(void *buffer, int32_t count)
{
  // Fetched before the count is tested, so a destroyed stream raises even when nothing is to be
  // read.
  QIODevice &stream = Stream();
  if (count < 1)
    return 0;
  const qint64 n = stream.read(static_cast<char *>(buffer), count);
  if (n < 0)
    RaiseOle(&stream, STG_E_READFAULT);
  return int32_t(n);
}

int32_t TGIS_OleStream::Write(const void *buffer, int32_t count)
{
  QIODevice &stream = Stream();
  if (count < 1)
    return 0;
  const qint64 n = stream.write(static_cast<const char *>(buffer), count);
  if (n < 0)
    RaiseOle(&stream, STG_E_WRITEFAULT);
  return int32_t(n);
}

int32_t TGIS_OleStream::Seek(int32_t offset, uint16_t origin)
{
  QIODevice &stream = Stream();
  qint64 base;
  switch (origin) {
  case 0: base = 0; break;
  case 1: base = stream.pos(); break;
  case 2: base = stream.size(); break;
  default: RaiseOle(nullptr, STG_E_INVALIDFUNCTION);
  }
  // Added in 64 bits: with a size of 100, origin 2 and offset -10 the target is 90. A negative
  // target is refused before the stream is moved.
  const qint64 target = base + offset;
  if (target < 0)
    RaiseOle(nullptr, STG_E_INVALIDFUNCTION);
  if (!stream.seek(target))
    RaiseOle(&stream, STG_E_SEEKERROR);
  // A position of 4,294,967,301 comes back as 5.
  return int32_t(uint32_t(uint64_t(stream.pos())));
}

TGIS_StreamAdapter::TGIS_StreamAdapter(QIODevice &stream) : FStream(&stream)
{
  if (!stream.isOpen())
    return;
  // Unbuffered: a read-ahead would move the wrapped stream beyond what was asked.
  open(stream.openMode() | QIODevice::Unbuffered);
  // The base version is called on purpose: it sets this device's position, which opening left
  // elsewhere, without moving the wrapped stream. A stream wrapped at byte 10 is thus continued
  // from there.
  if (!stream.isSequential())
    QIODevice::seek(stream.pos());
}

TGIS_StreamAdapter::~TGIS_StreamAdapter() = default;

HRESULT TGIS_StreamAdapter::Stat(TStatStg *statstg, uint32_t /*grfStatFlag*/)
{
  if (!statstg)
    return S_OK;
  // Failures must leave as a result code, so nothing may be thrown out of here. The record is
  // cleared first and stays blank when the stream is gone.
  try {
    *statstg = TStatStg{};
    if (!FStream)
      return E_UNEXPECTED;
    statstg->dwType = STGTY_STREAM;
    statstg->cbSize = uint64_t(std::max<qint64>(FStream->size(), 0));
    const TFileTime now = LocalFileTimeNow();
    statstg->mtime = now;
    statstg->ctime = now;
    statstg->atime = now;
    statstg->grfLocksSupported = LOCK_WRITE;
    return S_OK;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

bool TGIS_StreamAdapter::isSequential() const
{
  return !FStream || FStream->isSequential();
}

qint64 TGIS_StreamAdapter::size() const
{
  return FStream ? FStream->size() : 0;
}

bool TGIS_StreamAdapter::seek(qint64 pos)
{
  // The base call updates this device's own position, as Qt requires of an override; the wrapped
  // stream follows.
  if (!FStream || !QIODevice::seek(pos))
    return false;
  return FStream->isSequential() || FStream->seek(pos);
}

QIODevice *TGIS_StreamAdapter::Placed()
{
  if (!FStream)
    return nullptr;
  // Others may have moved the wrapped stream since the last call. If this device stands at 40 and
  // the stream at 0, it is sought to 40 first; a failed seek also gives null.
  if (!FStream->isSequential() && FStream->pos() != pos() && !FStream->seek(pos()))
    return nullptr;
  return FStream;
}

qint64 TGIS_StreamAdapter::readData(char *data, qint64 maxSize)
{
  QIODevice *stream = Placed();
  // Qt takes -1 from here as a read error, whereas 0 would mean that no data came.
  return stream ? stream->read(data, maxSize) : -1;
}

qint64 TGIS_StreamAdapter::writeData(const char *data, qint64 maxSize)
{
  QIODevice *stream = Placed();
  return stream ? stream->write(data, maxSize) : -1;
}
