#include "gis/core/GisStreamAdapters.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeOfUnixEpoch = 116444736000000000;

TFileTime LocalFileTimeNow()
{
  // The local wall-clock time counted as if it were UTC, as local file times are.
  const QDateTime now = QDateTime::currentDateTime();
  const int64_t localMs = now.toMSecsSinceEpoch() + int64_t(now.offsetFromUtc()) * 1000;
  const uint64_t ticks = uint64_t(localMs * 10000 + kFileTimeOfUnixEpoch);
  return TFileTime{uint32_t(ticks), uint32_t(ticks >> 32)};
}

[[noreturn]] void RaiseOle(const QIODevice *stream, HRESULT code)
{
  QString text = stream ? stream->errorString() : QString();
  if (text.isEmpty())
    text = QStringLiteral("OLE error %1").arg(uint32_t(code), 8, 16, QLatin1Char('0')).toUpper();
  throw EOleSysError(text, code);
}

// A transfer of up to the given count as the platform stream moves them: at most 2 GiB at a time.
int32_t Chunk(qint64 count)
{
  return int32_t(std::min<qint64>(count, std::numeric_limits<int32_t>::max()));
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

int64_t TGIS_OleStream::Seek(int64_t offset, TSeekOrigin origin)
{
  QIODevice &stream = Stream();
  qint64 base;
  switch (origin) {
  case soBeginning: base = 0; break;
  case soCurrent: base = stream.pos(); break;
  case soEnd: base = stream.size(); break;
  default: RaiseOle(nullptr, STG_E_INVALIDFUNCTION);
  }
  const qint64 target = base + offset;
  if (target < 0)
    RaiseOle(nullptr, STG_E_INVALIDFUNCTION);
  // Asking for the position is no move, so it works on sequential streams too.
  if (target != stream.pos() && !stream.seek(target))
    RaiseOle(&stream, STG_E_SEEKERROR);
  return stream.pos();
}

int32_t TGIS_OleStream::Seek(int32_t offset, uint16_t origin)
{
  if (origin > soEnd)
    RaiseOle(nullptr, STG_E_INVALIDFUNCTION);
  return int32_t(uint32_t(uint64_t(Seek(int64_t(offset), TSeekOrigin(origin)))));
}

TGIS_StreamAdapter::TGIS_StreamAdapter(TStream &stream) : FStream(&stream), FLifetime(stream.Lifetime())
{
  // Unbuffered: a read-ahead would move the wrapped stream beyond what was asked.
  open(QIODevice::ReadWrite | QIODevice::Unbuffered);
  QIODevice::seek(stream.Position());
}

TGIS_StreamAdapter::~TGIS_StreamAdapter() = default;

TStream &TGIS_StreamAdapter::Stream() const
{
  if (FLifetime.expired())
    throw EStreamError(QStringLiteral("The stream is gone"));
  return *FStream;
}

TStream &TGIS_StreamAdapter::Placed()
{
  TStream &stream = Stream();
  if (stream.Position() != pos())
    stream.Seek(pos(), soBeginning);
  return stream;
}

template <typename R, typename F>
R TGIS_StreamAdapter::Guarded(R failed, F call) const
{
  try {
    return call();
  } catch (...) {
    if (!FFailure)
      FFailure = std::current_exception();
    return failed;
  }
}

void TGIS_StreamAdapter::RaiseStreamFailure() const
{
  if (FFailure)
    std::rethrow_exception(FFailure);
}

HRESULT TGIS_StreamAdapter::Stat(TStatStg *statstg, uint32_t /*grfStatFlag*/)
{
  if (!statstg)
    return S_OK;
  try {
    *statstg = TStatStg{};
    statstg->dwType = STGTY_STREAM;
    statstg->cbSize = uint64_t(std::max<int64_t>(Stream().Size(), 0));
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
  return false;
}

qint64 TGIS_StreamAdapter::size() const
{
  return Guarded(qint64(0), [this] { return qint64(Stream().Size()); });
}

bool TGIS_StreamAdapter::seek(qint64 pos)
{
  return QIODevice::seek(pos) && Guarded(false, [this, pos] { return Stream().Seek(pos, soBeginning) == pos; });
}

qint64 TGIS_StreamAdapter::readData(char *data, qint64 maxSize)
{
  return Guarded(qint64(-1), [&] { return qint64(Placed().Read(data, Chunk(maxSize))); });
}

qint64 TGIS_StreamAdapter::writeData(const char *data, qint64 maxSize)
{
  return Guarded(qint64(-1), [&] { return qint64(Placed().Write(data, Chunk(maxSize))); });
}
