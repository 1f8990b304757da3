/*
 * Reads symbol data into memory within a size limit and turns program text into the form a line
 * program reads.
 */
#include "gis/render/GisSymbolSources.h"

#include "gis/core/GisException.h"
#include "gis/core/GisUtilsFiles.h"
#include "platform/rtl/Stream.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Symbols are small; a larger file or stream is refused rather than read into memory.
constexpr qint64 MaxSymbolBytes = 64LL * 1024 * 1024;

QString TooLarge(qint64 size)
{
  return QStringLiteral("The symbol data is too large (%1 bytes)").arg(size);
}

} // namespace

QByteArray GisSymbolStreamBytes(TStream *stream)
{
  const std::int64_t saved = stream->Position();
  const std::int64_t size = stream->Size();
  // Checked before any seek, so a refused stream stays where it was; the limit also keeps the size
  // within the 32-bit count passed to Read.
  if (size > MaxSymbolBytes)
    throw Exception(TooLarge(size));
  QByteArray bytes;
  if (size > 0) {
    bytes.resize(static_cast<qsizetype>(size));
    stream->Seek(0, soBeginning);
    // Shrinks the array to the bytes actually read.
    bytes.resize(stream->Read(bytes.data(), static_cast<std::int32_t>(size)));
  }
  stream->Seek(saved, soBeginning);
  return bytes;
}

QByteArray GisSymbolFileBytes(const QString &path)
{
  QFile file(GisLocateFile(path));
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
  if (file.size() > MaxSymbolBytes)
    throw Exception(TooLarge(file.size()));
  return file.readAll();
}

QString GisSymbolProgramText(const QByteArray &bytes)
{
  // The pair comes first so that it counts as one break, not two.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = QString::fromUtf8(bytes).split(lineBreak);
  // Drops only one final break, so a blank line before it is kept; empty input gives "&" alone.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return QStringLiteral("&") + lines.join(QStringLiteral("\r\n"));
}
