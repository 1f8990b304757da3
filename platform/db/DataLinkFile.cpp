/*
 * Writes and reads the small text files that hold connection settings. Both readers get their
 * bytes from ReadDataLinkBytes(), which enforces the size limit, and then walk the lines while
 * tracking whether they are inside the wanted section. One returns the first usable line as a
 * connection string, the other collects key and value items. Each failure ends in
 * RaiseDataLinkError(), so the message names the file.
 */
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
  // The limit is applied again to what is really read, since the file may have grown after its
  // size was asked. One byte more than allowed is requested: a file of exactly 65536 bytes passes,
  // and a 65537th byte shows that it is too large.
  const QByteArray bytes = file.read(kDataLinkFileMaxBytes + 1);
  if (bytes.size() > kDataLinkFileMaxBytes)
    RaiseDataLinkError(APath, QStringLiteral("is too large"));
  if (bytes.isEmpty())
    RaiseDataLinkError(APath, QStringLiteral("is empty"));
  return bytes;
}

// Every surrogate in a pair.
bool IsWellFormedUtf16(const QString &AText)
{
  for (qsizetype i = 0; i < AText.size(); ++i) {
    // A high surrogate followed by a low one is stepped over as a pair; any surrogate met
    // otherwise stands alone and makes the text malformed.
    if (AText[i].isHighSurrogate() && i + 1 < AText.size() && AText[i + 1].isLowSurrogate())
      ++i;
    else if (AText[i].isSurrogate())
      return false;
  }
  return true;
}

} // namespace

QByteArray DataLinkFileBytes(const QString &AConnectionString)
{
  const QString text = QStringLiteral("[oledb]\r\n") + QLatin1String(kDataLinkComment) + QStringLiteral("\r\n") +
                       AConnectionString + QStringLiteral("\r\n");
  QByteArray bytes("\xFF\xFE", 2);
  for (const QChar c : text) {
    // The low byte goes first, as the byte-order mark announces: "A" (U+0041) is written as 41 00.
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

QString ReadDataLinkFile(const QString &APath)
{
  const QByteArray bytes = ReadDataLinkBytes(APath);
  // UTF-16 uses two bytes per unit, so an odd length means a cut or different file.
  if (!bytes.startsWith(QByteArray("\xFF\xFE", 2)) || bytes.size() % 2 != 0)
    RaiseDataLinkError(APath, QStringLiteral("is not UTF-16 text"));
  QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
  // The byte-order mark is skipped. Assigning to a QString is what runs the decoder, so hasError()
  // has a meaning only after this line.
  const QString text = decoder(bytes.mid(2));
  if (decoder.hasError() || text.contains(QChar(0)) || !IsWellFormedUtf16(text))
    RaiseDataLinkError(APath, QStringLiteral("is not UTF-16 text"));
  bool inSection = false;
  for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
    // Trimming also removes the carriage return that splitting at the line feed leaves behind.
    const QString line = rawLine.trimmed();
    if (line.isEmpty())
      continue;
    if (line.startsWith(QLatin1Char('['))) {
      // Any other section header switches this off again, so lines of foreign sections are
      // ignored.
      inSection = line.compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) == 0;
      continue;
    }
    // The comment line that DataLinkFileBytes() writes starts with ";" and is passed over; the
    // first line after it is the result, and further ones are not read.
    if (inSection && !line.startsWith(QLatin1Char(';')))
      return line;
  }
  RaiseDataLinkError(APath, QStringLiteral("holds no connection string"));
}

QList<QPair<QString, QString>> ReadOdbcDataSourceFile(const QString &APath)
{
  const QString text = QString::fromUtf8(ReadDataLinkBytes(APath));
  QList<QPair<QString, QString>> items;
  bool inSection = false;
  bool namesSource = false;
  for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
    const QString line = rawLine.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      inSection = line.compare(QLatin1String("[ODBC]"), Qt::CaseInsensitive) == 0;
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // A position of 0 means an empty key and -1 no "=" at all; both kinds of line are skipped.
    if (!inSection || equals <= 0 || line.startsWith(QLatin1Char(';')))
      continue;
    const QString key = line.left(equals).trimmed();
    namesSource = namesSource || key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0 ||
                  key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0;
    // Only the first "=" separates, so "PWD=a=b" gives the key "PWD" and the value "a=b".
    items.append({key, line.mid(equals + 1).trimmed()});
  }
  // Without a DRIVER or DSN item the other settings would not say what to connect with.
  if (!namesSource)
    RaiseDataLinkError(APath, QStringLiteral("holds no [ODBC] section naming a driver"));
  return items;
}
