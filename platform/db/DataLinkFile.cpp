#include "platform/db/DataLinkFile.h"

#include "platform/db/Connection.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

namespace {

const char *const kDataLinkComment = "; Everything after this line is an OLE DB initstring";

[[noreturn]] void RaiseDataLinkError(const QString &APath, const QString &AReason)
{
  throw EDatabaseError(QStringLiteral("The data link file \"%1\" %2.").arg(APath, AReason));
}

// The whole file, within the size limit; the errors for a missing, unreadable, empty or huge one.
QByteArray ReadDataLinkBytes(const QString &APath)
{
  const QFileInfo info(APath);
  if (!info.exists() || !info.isFile())
    RaiseDataLinkError(APath, QStringLiteral("does not exist"));
  if (info.size() > kDataLinkFileMaxBytes)
    RaiseDataLinkError(APath, QStringLiteral("is too large"));
  QFile file(APath);
  if (!file.open(QIODevice::ReadOnly))
    RaiseDataLinkError(APath, QStringLiteral("cannot be read: ") + file.errorString());
  const QByteArray bytes = file.read(kDataLinkFileMaxBytes + 1);
  if (bytes.size() > kDataLinkFileMaxBytes)
    RaiseDataLinkError(APath, QStringLiteral("is too large"));
  if (bytes.isEmpty())
    RaiseDataLinkError(APath, QStringLiteral("is empty"));
  return bytes;
}

} // namespace

QByteArray DataLinkFileBytes(const QString &AConnectionString)
{
  const QString text = QStringLiteral("[oledb]\r\n") + QLatin1String(kDataLinkComment) + QStringLiteral("\r\n") +
                       AConnectionString + QStringLiteral("\r\n");
  QByteArray bytes("\xFF\xFE", 2);
  for (const QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

QString ReadDataLinkFile(const QString &APath)
{
  const QByteArray bytes = ReadDataLinkBytes(APath);
  if (!bytes.startsWith(QByteArray("\xFF\xFE", 2)) || bytes.size() % 2 != 0)
    RaiseDataLinkError(APath, QStringLiteral("is not UTF-16 text"));
  QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
  const QString text = decoder(bytes.mid(2));
  if (decoder.hasError() || text.contains(QChar(0)))
    RaiseDataLinkError(APath, QStringLiteral("is not UTF-16 text"));
  bool inSection = false;
  for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty())
      continue;
    if (line.startsWith(QLatin1Char('['))) {
      inSection = line.compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) == 0;
      continue;
    }
    if (inSection && !line.startsWith(QLatin1Char(';')))
      return line;
  }
  RaiseDataLinkError(APath, QStringLiteral("holds no connection string"));
}

void CheckOdbcDataSourceFile(const QString &APath)
{
  const QByteArray bytes = ReadDataLinkBytes(APath);
  for (const QByteArray &rawLine : bytes.split('\n'))
    if (rawLine.trimmed().compare("[ODBC]", Qt::CaseInsensitive) == 0)
      return;
  RaiseDataLinkError(APath, QStringLiteral("holds no [ODBC] section"));
}
