// Where a record lies by its index entry: the entry is trusted while the record it points at
// carries the entry's number; one that disagrees is checked against the records' own order.

#include "gis/storage/GisLayerSHP.h"

#include "gis/core/GisLogging.h"
#include "gis/storage/GisFileSHP.h"

#include <QFileInfo>

namespace {

// A record header and its type code.
constexpr std::int64_t ShpRecordHeadSize = 12;

} // namespace

const std::vector<std::int64_t> &TGIS_LayerSHP::walkedRecordPositions(std::int32_t cursor)
{
  if (positionsWalked)
    return walkedPositions;
  positionsWalked = true;
  walkedPositions.clear();
  const std::int64_t size = shapeFile->Size();
  for (std::int64_t position = TGIS_FileSHPInternal::HeaderSize; position + ShpRecordHeadSize <= size;) {
    shapeFile->Seek(position, soBeginning);
    const TGIS_RecordSHP &rec = shapeFile->ReadRecord(cursor);
    const std::int64_t next = position + 8 + 2 * std::int64_t(rec.ContentLength);
    // A record holds at least its type code; one running outside the file ends the walk.
    if (rec.ContentLength < 2 || next > size)
      break;
    walkedPositions.push_back(position);
    position = next;
  }
  return walkedPositions;
}

std::int64_t TGIS_LayerSHP::indexedRecordPosition(std::int32_t cursor, std::int32_t uid, const TGIS_RecordSHX &entry)
{
  // The record is read by its own header: some writers give index entries longer than their
  // records. One beyond the end of a main file cut short has no geometry (the opening noted the
  // damage), so the records that are there are still read.
  const bool entryInside = entry.Offset >= TGIS_FileSHPInternal::HeaderSize && entry.ContentLength >= 0 &&
                           entry.Offset + 8 + 2 * std::int64_t(entry.ContentLength) <= shapeFile->Size();
  if (!entryInside && !recordFitsAt(cursor, entry.Offset))
    return -1;
  shapeFile->Seek(entry.Offset, soBeginning);
  if (shapeFile->ReadRecord(cursor).RecordNumber == uid)
    return entry.Offset;

  const std::vector<std::int64_t> &walked = walkedRecordPositions(cursor);
  if (std::size_t(uid) <= walked.size()) {
    const std::int64_t position = walked[std::size_t(uid) - 1];
    // A file that numbers its records its own way, with a sound index.
    if (position == entry.Offset)
      return position;
    shapeFile->Seek(position, soBeginning);
    if (shapeFile->ReadRecord(cursor).RecordNumber == uid) {
      if (!indexDisagreementTold) {
        indexDisagreementTold = true;
        qCWarning(GisLog).noquote() << QStringLiteral("\"%1\" has entries that point away from their records; those "
                                                      "records are read in their order in \"%2\"")
                                           .arg(QFileInfo(indexFile->FilePath()).fileName(),
                                                QFileInfo(shapeFilePath).fileName());
      }
      return position;
    }
  }
  noteDamagedRecord(uid, QStringLiteral("its index entry points at no record of its number"));
  return -1;
}
