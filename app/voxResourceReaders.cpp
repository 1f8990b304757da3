#include "app/voxResourceReaders.h"

#include "platform/resources/ResourceStream.h"

#include <QBuffer>

bool LoadResourceToStream(const QString &name, const QString &resType, QBuffer *stream)
{
  if (name.isEmpty() || resType.isEmpty() || !stream)
    return false;
  const QByteArray content = ReadResource(name, resType);
  if (stream->isOpen())
    stream->close();
  stream->setData(content);
  stream->open(QIODevice::ReadWrite);
  stream->seek(0);
  return true;
}

bool LoadResourceToString(const QString &name, const QString &resType, QString &text)
{
  text.clear();
  QBuffer stream;
  if (!LoadResourceToStream(name, resType, &stream))
    return false;
  // The resources are ASCII texts; Latin-1 keeps every other byte as a character of its own.
  text = QString::fromLatin1(stream.data());
  return true;
}
