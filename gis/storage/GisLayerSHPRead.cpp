#include "gis/storage/GisLayerSHP.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/storage/GisFileDBF.h"
#include "gis/storage/GisFileSHP.h"
#include "gis/storage/GisShapeRecordDimension.h"
#include "gis/storage/GisShapeTypeCodes.h"
#include "gis/core/GisLogging.h"
#include "gis/viewer/GisViewer.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"

#include <QFileInfo>

// Reading records into the cursors' reusable shapes, and the cursor primitives of a search.

TGIS_Shape *TGIS_LayerSHP::reusableShapeOf(const T_cursorShp &state, TGIS_ShapeType kind)
{
  switch (kind) {
  case gisShapeTypePoint: return state.curShapePoint.get();
  case gisShapeTypeMultiPoint: return state.curShapeMultipoint.get();
  case gisShapeTypeArc: return state.curShapeArc.get();
  case gisShapeTypePolygon: return state.curShapePolygon.get();
  case gisShapeTypeMultiPatch: return state.curShapeMultiPatch.get();
  default: return nullptr;
  }
}

std::int64_t TGIS_LayerSHP::nextRecordPosition(std::int32_t cursor, std::int64_t position)
{
  shapeFile->Seek(position, soBeginning);
  const TGIS_RecordSHP &rec = shapeFile->ReadRecord(cursor);
  const std::int64_t next = position + 8 + 2 * std::int64_t(rec.ContentLength);
  // A record holds at least its type code (2 words).
  if (rec.ContentLength < 2 || next > shapeFile->Size())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT), shapeFilePath, 0);
  return next;
}

bool TGIS_LayerSHP::recordFitsAt(std::int32_t cursor, std::int64_t position)
{
  // The record header and the type code.
  if (position < TGIS_FileSHPInternal::HeaderSize || position + 12 > shapeFile->Size())
    return false;
  shapeFile->Seek(position, soBeginning);
  const TGIS_RecordSHP &rec = shapeFile->ReadRecord(cursor);
  shapeFile->Seek(position, soBeginning);
  return position + 8 + 2 * std::int64_t(rec.ContentLength) <= shapeFile->Size();
}

TGIS_Shape *TGIS_LayerSHP::reusableShapeWithoutGeometry(const T_cursorShp &state) const
{
  // The rows of a file of null records carry only attributes: an empty shape of any kind holds
  // them.
  if (shapeFile->ShapeType == GisShapeTypeNullCode)
    return state.curShapePoint.get();
  return reusableShapeOf(state, GisShapeTypeFromCode(shapeFile->ShapeType).Kind);
}

TGIS_Shape *TGIS_LayerSHP::shapeWithoutGeometry(std::int32_t cursor, std::int32_t uid)
{
  TGIS_Shape *shape = reusableShapeWithoutGeometry(cursorShp[std::size_t(cursor)]);
  if (!shape)
    return nullptr;
  shape->Recreate(nullptr, TGIS_GeometryBlock{}, true, uid, this, DefaultDimension());
  shape->SetCursor(cursor);
  return GetEditedShape(shape);
}

void TGIS_LayerSHP::noteDamagedRecord(std::int32_t uid, const QString &reason)
{
  if (!damagedRecords.insert(uid).second)
    return;
  const QString note = QStringLiteral("record %1 of \"%2\" is damaged and has no geometry")
                           .arg(uid)
                           .arg(QFileInfo(shapeFilePath).fileName());
  qCWarning(GisLog).noquote() << QStringLiteral("%1: %2").arg(note, reason);
  // The notice names the first few; the log has every one.
  if (damagedRecords.size() <= MaxDamagedRecordsNoted)
    damageNote = damageNote.isEmpty() ? note : damageNote + QStringLiteral("; ") + note;
}

TGIS_Shape *TGIS_LayerSHP::shapeOfRecord(std::int32_t cursor, std::int32_t uid)
{
  T_cursorShp &state = cursorShp[std::size_t(cursor)];
  const TGIS_RecordSHP &rec = shapeFile->ReadRecord(cursor);
  state.curShapeType = rec.ShapeType;
  TGIS_Shape *shape = reusableShapeOf(state, rec.ShapeType);
  if (!shape)
    return shapeWithoutGeometry(cursor, uid);

  // A record whose content does not match its type costs only itself: it has no geometry, and
  // the records after it are read.
  try {
    const std::span<const std::uint8_t> body = shapeFile->ReadOffset(cursor);
    if (GisShapeRecordIsPointWithoutPlace(rec.ShapeType, body))
      return shapeWithoutGeometry(cursor, uid);
    TGIS_DimensionType dim = GisShapeRecordDimension(rec.ShapeType, rec.Dimension, body);
    // Measures that are all "no data" are none.
    if (GisShapeRecordMeasuresAreNoData(rec.ShapeType, dim, body))
      dim = GisDimensionHasZ(dim) ? gisDimensionXYZ : gisDimensionXY;
    // The first record tells what the whole file holds.
    if (dim != rec.Dimension && uid == 1) {
      SetSupportedDimensions(GisDimensionSetOf(dim));
      SetDefaultDimension(dim);
    }
    shape->Recreate(nullptr, TGIS_GeometryBlock{body, shapeFilePath}, true, uid, this, dim);
  } catch (const EGIS_Exception &e) {
    noteDamagedRecord(uid, e.Message());
    return shapeWithoutGeometry(cursor, uid);
  }
  shape->SetCursor(cursor);
  return GetEditedShape(shape);
}

bool TGIS_LayerSHP::readRecord(std::int32_t cursor, std::int32_t uid, TGIS_Shape *&shape)
{
  shape = nullptr;
  if (!shapeFile || uid < 1)
    return false;
  T_cursorShp &state = shpCursor(cursor);

  if (indexFile) {
    if (uid > indexFile->RecordsCount())
      return false;
    const TGIS_RecordSHX entry = indexFile->ReadRecord(uid, cursor);
    state.curUid = uid;
    const std::int64_t position = indexedRecordPosition(cursor, uid, entry);
    if (position < 0) {
      shape = shapeWithoutGeometry(cursor, uid);
      return true;
    }
    shapeFile->Seek(position, soBeginning);
    shape = shapeOfRecord(cursor, uid);
    return true;
  }

  // Sequential reading from this cursor's own place (from the first record when the uid lies
  // behind it), so that other cursors' reads in between change nothing.
  std::int32_t at = 1;
  std::int64_t position = TGIS_FileSHPInternal::HeaderSize;
  if (uid > state.curUid && state.curNextPos >= position) {
    at = state.curUid + 1;
    position = state.curNextPos;
  }
  for (; at < uid; ++at) {
    if (position >= shapeFile->Size())
      return false;
    position = nextRecordPosition(cursor, position);
    state.curUid = at;
    state.curNextPos = position;
  }
  if (position >= shapeFile->Size())
    return false;
  // The last record of a main file cut short ends the file part; its damage was noted at opening.
  if (!DamageNote().isEmpty() && !recordFitsAt(cursor, position))
    return false;
  const std::int64_t next = nextRecordPosition(cursor, position);
  shapeFile->Seek(position, soBeginning);
  shape = shapeOfRecord(cursor, uid);
  state.curUid = uid;
  state.curNextPos = next;
  return true;
}

bool TGIS_LayerSHP::ShapeMatchesCursor(TGIS_Shape *shape, std::int32_t cursor)
{
  // A record the table flags deleted is no shape of the layer, as dBASE and GDAL read the table.
  if (shape && shape->Layer() == this && recordDeleted(shape->Uid()))
    return false;
  if (!shape || !shape->IsEmpty() || shape->Layer() != this || !IsCursorValid(cursor))
    return TGIS_LayerVector::ShapeMatchesCursor(shape, cursor);
  // A record without geometry is found by every search over the whole layer (the attribute grid,
  // an export), as other readers list it; drawing and searches of a place pass it over.
  const T_cursorState &state = CursorState(cursor);
  const TGIS_Viewer *viewer = Viewer();
  if (state.curQueryFailed || state.curRelShape || (viewer && viewer->InPaint()) || !SearchCoversLayer(state.curExtent))
    return false;
  return ShapeMatchesCursorQuery(shape, cursor);
}

bool TGIS_LayerSHP::SearchCoversLayer(const TGIS_Extent &search) const
{
  if (GisIsNoExtent(search))
    return false;
  return GisIsWholeWorldExtent(search) || GisIsNoExtent(Extent()) || GisExtentContainsExtent(search, Extent());
}

void TGIS_LayerSHP::CursorFirstInternal(std::int32_t cursor, bool viewerCS, const TGIS_Extent &extent,
                                        const QString &query, TGIS_Shape *shape, const QString &de9im,
                                        bool skipDeleted)
{
  T_cursorShp &state = shpCursor(cursor);
  state.curShape = nullptr;
  state.curUid = 0;
  state.curNextPos = TGIS_FileSHPInternal::HeaderSize;
  state.curFileOver = !shapeFile;
  TGIS_LayerVector::CursorFirstInternal(cursor, viewerCS, extent, query, shape, de9im, skipDeleted);
  // Files are read afresh from their headers by every search.
  if (shapeFile) {
    shapeFile->FlushBuffer();
    shapeFile->ReadHeader(cursor);
  }
  if (dataFile)
    dataFile->FlushBuffer();
  if (indexFile) {
    indexFile->FlushBuffer();
    indexFile->ReadHeader(cursor);
  }
}

void TGIS_LayerSHP::CursorNextInternal(std::int32_t cursor)
{
  T_cursorShp &state = shpCursor(cursor);
  state.curShape = nullptr;
  while (!state.curFileOver) {
    TGIS_Shape *shape = nullptr;
    if (!readRecord(cursor, state.curUid + 1, shape)) {
      state.curFileOver = true;
      break;
    }
    // A record without geometry comes as an empty shape; one of a file of a kind not known is
    // passed over, counting as a uid.
    if (shape) {
      state.curShape = shape;
      return;
    }
  }

  // Past the files: the shapes added in memory.
  const T_cursorState &search = CursorState(cursor);
  const TGIS_ShapeList &items = Items();
  do
    TGIS_LayerVector::CursorNextInternal(cursor);
  while (search.curPos < std::int32_t(items.size()) && !items[std::size_t(search.curPos)]->IsNewShape());
  if (search.curPos < std::int32_t(items.size()))
    state.curShape = items[std::size_t(search.curPos)].get();
}

bool TGIS_LayerSHP::CursorEofInternal(std::int32_t cursor) { return !shpCursor(cursor).curShape; }

TGIS_Shape *TGIS_LayerSHP::CursorShapeInternal(std::int32_t cursor)
{
  if (!IsCursorValid(cursor))
    return nullptr;
  if (TGIS_Shape *current = shpCursor(cursor).curShape)
    return current;
  return TGIS_LayerVector::CursorShapeInternal(cursor);
}
