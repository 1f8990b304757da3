#include "gis/render/GisSymbolSources.h"

#include "gis/core/GisException.h"
#include "gis/core/GisUtilsFiles.h"
#include "platform/rtl/Stream.h"

#include <QFile>
#include <QRegularExpression>

QByteArray GisSymbolStreamBytes(TStream *stream)
{
  const std::int64_t saved = stream->Position();
  const std::int64_t size = stream->Size();
  QByteArray bytes;
  if (size > 0 && size < std::numeric_limits<int>::max()) {
    bytes.resize(static_cast<qsizetype>(size));
    stream->Seek(0, soBeginning);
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
  return file.readAll();
}

QString GisSymbolProgramText(const QByteArray &bytes)
{
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = QString::fromUtf8(bytes).split(lineBreak);
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return QStringLiteral("&") + lines.join(QStringLiteral("\r\n"));
}
