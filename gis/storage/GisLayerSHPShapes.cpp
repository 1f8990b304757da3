#include "gis/storage/GisLayerSHP.h"

#include "gis/storage/GisFileDBF.h"
#include "gis/storage/GisFileSHP.h"
#include "gis/vector/GisShape.h"

#include <algorithm>

// Shapes by uid, the uids in use, and the attribute values of stored shapes.

TGIS_Shape *TGIS_LayerSHP::GetShape(std::int32_t uid, std::int32_t cursor)
{
  if (uid <= 0 || !IsCursorValid(cursor))
    return nullptr;
  std::int32_t index = 0;
  if (FindItemByUid(uid, index))
    return Items()[std::size_t(index)].get();
  if (!shapeFile || recordDeleted(uid))
    return nullptr;

  const T_cursorShp &state = shpCursor(cursor);
  if (state.curShape && state.curShape->Uid() == uid)
    return state.curShape;
  if (state.curUid == uid) {
    TGIS_Shape *last = reusableShapeOf(state, state.curShapeType);
    if (last && last->Uid() == uid)
      return last;
  }
  TGIS_Shape *shape = nullptr;
  readRecord(cursor, uid, shape);
  return shape;
}

bool TGIS_LayerSHP::recordDeleted(std::int32_t uid)
{
  if (!dataFile || !dataFile->IsRecordDeleted(uid))
    return false;
  std::int32_t index = 0;
  return !FindItemByUid(uid, index);
}

std::int32_t TGIS_LayerSHP::countRecords()
{
  if (!shapeFile)
    return 0;
  if (indexFile)
    return indexFile->RecordsCount();
  // Only the record headers are read, on slot 0's file cursor; no cursor's place moves.
  std::int32_t count = 0;
  for (std::int64_t position = TGIS_FileSHPInternal::HeaderSize; position < shapeFile->Size(); ++count) {
    // A main file cut short counts the records that are whole; its damage was noted at opening.
    if (!damageNote.isEmpty() && !recordFitsAt(0, position))
      break;
    position = nextRecordPosition(0, position);
  }
  return count;
}

std::int32_t TGIS_LayerSHP::GetLastUid()
{
  if (indexFile)
    lastUid = std::max(TGIS_LayerVector::GetLastUid(), indexFile->RecordsCount());
  else if (lastUid == -1)
    lastUid = std::max(TGIS_LayerVector::GetLastUid(), countRecords());
  return lastUid;
}

std::int32_t TGIS_LayerSHP::GetNewUid()
{
  GetLastUid();
  return ++lastUid;
}

Variant TGIS_LayerSHP::ReadFieldValue(std::int32_t uid, const QString &name, std::int32_t)
{
  return dataFile ? dataFile->GetField(uid, name, 0) : Variant();
}

Variant TGIS_LayerSHP::ReadBoundFieldValue(TGIS_Shape *shape, std::int32_t binding, std::int32_t)
{
  if (!shape || !dataFile)
    return Variant();
  return dataFile->GetField(shape->Uid(), QString(), binding - std::max(bindOffset, 0));
}
