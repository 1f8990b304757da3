#pragma once

#include "platform/rtl/MemoryStream.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Small files for symbol tests, made in a temporary folder.
struct SymbolFixtureFolder
{
  QString Path(const QString &name) const { return QDir(Folder.path()).filePath(name); }

  // A picture of one colour in the format of the name's extension.
  QString Picture(const QString &name, int width, int height, QColor color = Qt::red) const
  {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    image.save(Path(name));
    return Path(name);
  }

  QString Text(const QString &name, const QByteArray &content) const
  {
    QFile file(Path(name));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return Path(name);
  }

  QTemporaryDir Folder;
};

// A memory stream holding the bytes, positioned at position.
inline std::unique_ptr<TMemoryStream> StreamOf(const QByteArray &bytes, std::int64_t position = 0)
{
  auto stream = std::make_unique<TMemoryStream>();
  stream->Write(bytes.constData(), static_cast<std::int32_t>(bytes.size()));
  stream->Seek(position, soBeginning);
  return stream;
}

inline QByteArray PngBytes(int width, int height)
{
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}
