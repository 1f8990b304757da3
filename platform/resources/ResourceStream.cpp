#include "platform/resources/ResourceStream.h"

#include <QFile>

QByteArray ReadResource(const QString &name, const QString &resType)
{
  // A name with a separator would reach into another type's folder.
  if (name.isEmpty() || name.contains(QLatin1Char('/')))
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
  QFile file(QStringLiteral(":/") + resType + QLatin1Char('/') + name);
  if (!file.open(QIODevice::ReadOnly))
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
  return file.readAll();
}
