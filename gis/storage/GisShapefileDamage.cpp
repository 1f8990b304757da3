/*
 * Compares the length each header declares with the file's real size, then tests each index entry
 * against the size of the main file, and joins what it finds into one note. An entry is judged by
 * its own numbers first; the main file is consulted just for those that seem to run too far. A
 * main file that cannot be opened ends the check with an empty note, while an index file that
 * cannot be opened is skipped.
 */
#include "gis/storage/GisShapefileDamage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <cstdint>

namespace {

constexpr qint64 ShapefileHeaderSize = 100;
constexpr qint64 FileLengthOffset = 24;
constexpr qint64 RecordHeaderSize = 8;
constexpr qint64 IndexEntrySize = 8;

// The file length its header gives, in bytes (the header counts 16-bit words, big-endian); -1 when
// the header cannot be read.
qint64 DeclaredLength(QFile &AFile)
{
  unsigned char words[4];
  if (!AFile.seek(FileLengthOffset) || AFile.read(reinterpret_cast<char *>(words), 4) != 4)
    return -1;
  // The count is widened to 64 bits before doubling, since a large word count times two would
  // overflow 32 bits. A count of 50 gives 100 bytes, a bare header.
  return 2 * qint64(qFromBigEndian<std::int32_t>(words));
}

QString CutShortNote(const QString &AName, qint64 ASize, qint64 ADeclared)
{
  return QStringLiteral("\"%1\" ends after %2 of the %3 bytes its header gives").arg(AName).arg(ASize).arg(ADeclared);
}

// Whether the record at an offset lies inside the main file by the length its own header gives:
// some writers' index entries are longer than their records.
bool RecordLiesInside(QFile &AShp, qint64 AOffset, qint64 AShpSize)
{
  unsigned char head[RecordHeaderSize];
  if (AOffset < ShapefileHeaderSize || AOffset + RecordHeaderSize > AShpSize || !AShp.seek(AOffset) ||
      AShp.read(reinterpret_cast<char *>(head), RecordHeaderSize) != RecordHeaderSize)
    return false;
  // The content length leaves out the record header, so that is added: a record at 100 with 10
  // words of content ends at 100 + 8 + 20 = 128 and fits a file of 128 bytes.
  return AOffset + RecordHeaderSize + 2 * qint64(qFromBigEndian<std::int32_t>(head + 4)) <= AShpSize;
}

} // namespace

QString GisShapefileDamageNote(const QString &AShpPath, const QString &AShxPath)
{
  QStringList notes;
  QFile shp(AShpPath);
  if (!shp.open(QIODevice::ReadOnly))
    return QString();
  const qint64 shpSize = shp.size();
  const QString shpName = QFileInfo(AShpPath).fileName();
  if (const qint64 declared = DeclaredLength(shp); declared > shpSize)
    notes << CutShortNote(shpName, shpSize, declared);

  QFile shx(AShxPath);
  if (!AShxPath.isEmpty() && shx.open(QIODevice::ReadOnly)) {
    const QString shxName = QFileInfo(AShxPath).fileName();
    const qint64 shxSize = shx.size();
    if (const qint64 declared = DeclaredLength(shx); declared > shxSize)
      notes << CutShortNote(shxName, shxSize, declared);
    // The division drops an incomplete last entry: 129 bytes give 29 / 8 = 3 records. A file no
    // longer than its header counts none.
    const qint64 records = shxSize > ShapefileHeaderSize ? (shxSize - ShapefileHeaderSize) / IndexEntrySize : 0;
    shx.seek(ShapefileHeaderSize);
    const QByteArray entries = shx.read(records * IndexEntrySize);
    qint64 pastEnd = 0;
    // Bounded by the bytes really read, so a short read ends the loop early.
    for (qint64 at = 0; at + IndexEntrySize <= entries.size(); at += IndexEntrySize) {
      const auto *entry = reinterpret_cast<const unsigned char *>(entries.constData() + at);
      const qint64 offset = 2 * qint64(qFromBigEndian<std::uint32_t>(entry));
      const qint64 length = 2 * qint64(qFromBigEndian<std::int32_t>(entry + 4));
      if (offset + RecordHeaderSize + length > shpSize && !RecordLiesInside(shp, offset, shpSize))
        ++pastEnd;
    }
    if (pastEnd > 0)
      notes << QStringLiteral("\"%1\" points past the end of \"%2\" for %3 of its %4 records")
                   .arg(shxName, shpName)
                   .arg(pastEnd)
                   .arg(records);
  }
  return notes.join(QStringLiteral("; "));
}
