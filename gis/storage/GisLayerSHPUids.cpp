// The uids of a shapefile search told from the index file and the records' first bytes: the kind,
// the box and the part and point counts, without reading the geometry into shapes.

#include "gis/storage/GisLayerSHP.h"

#include "gis/core/GisRawBytes.h"
#include "gis/storage/GisFileSHP.h"
#include "gis/storage/GisShapeRecordDimension.h"
#include "gis/storage/GisShapeTypeCodes.h"
#include "gis/vector/GisShape.h"

namespace {

// The box and the counts after the type code: 4 doubles, then the part and point counts (a
// multipoint has the point count alone).
constexpr std::int32_t ShpBoxAndCountsSize = 40;
constexpr std::int32_t ShpMultiPointBoxAndCountSize = 36;
constexpr std::int32_t ShpPointSize = 16;

// Whether an in-memory shape is one the search finds: not deleted when they are skipped, its box
// meeting the search's; an empty one only when the search covers the whole layer.
bool ShpItemFoundBySearch(const TGIS_Shape &AShape, const TGIS_Extent &ASearch, bool ASkipDeleted, bool AWholeLayer)
{
  if (ASkipDeleted && AShape.IsDeleted())
    return false;
  return AShape.IsEmpty() ? AWholeLayer : GisExtentsOverlap(AShape.Extent(), ASearch);
}

} // namespace

bool TGIS_LayerSHP::ListUidsByBoxes(const TGIS_Extent &AExtent, bool ASkipDeleted, std::vector<std::int32_t> &AUids)
{
  if (!shapeFile || !indexFile)
    return false;
  const double tolerance = SearchTolerance(AExtent, false);
  const TGIS_Extent search{AExtent.XMin - tolerance, AExtent.YMin - tolerance, AExtent.XMax + tolerance,
                           AExtent.YMax + tolerance};
  const std::int32_t cursor = CursorOpen();
  struct TShpCursorRelease
  {
    TGIS_LayerSHP &Layer;
    std::int32_t Cursor;
    ~TShpCursorRelease() { Layer.CursorClose(Cursor); }
  } release{*this, cursor};
  // As a search, from the files' headers afresh.
  shapeFile->FlushBuffer();
  shapeFile->ReadHeader(cursor);
  indexFile->FlushBuffer();
  indexFile->ReadHeader(cursor);

  const bool wholeLayer = SearchCoversLayer(search);
  // Records without geometry are found by a search of the whole layer of a file of a known kind.
  const bool withoutGeometry = wholeLayer && reusableShapeWithoutGeometry(shpCursor(cursor));
  const TGIS_ShapeList &items = Items();
  std::size_t item = 0;
  const std::int32_t count = indexFile->RecordsCount();
  std::vector<std::int32_t> found;
  found.reserve(std::size_t(count));
  std::uint8_t head[ShpBoxAndCountsSize];
  for (std::int32_t uid = 1; uid <= count; ++uid) {
    const TGIS_RecordSHX entry = indexFile->ReadRecord(uid, cursor);
    while (item < items.size() && items[item]->Uid() < uid)
      ++item;
    // A record the table flags deleted is no shape of the layer (a shape of its uid in memory is).
    if (recordDeleted(uid))
      continue;
    if (item < items.size() && items[item]->Uid() == uid) {
      if (ShpItemFoundBySearch(*items[item], search, ASkipDeleted, wholeLayer))
        found.push_back(uid);
      continue;
    }
    const std::int64_t position = indexedRecordPosition(cursor, uid, entry);
    if (position < 0) {
      if (withoutGeometry)
        found.push_back(uid);
      continue;
    }
    shapeFile->Seek(position, soBeginning);
    const TGIS_RecordSHP &rec = shapeFile->ReadRecord(cursor);
    std::int32_t needed = 0;
    switch (rec.ShapeType) {
    case gisShapeTypePoint: needed = ShpPointSize; break;
    case gisShapeTypeMultiPoint: needed = ShpMultiPointBoxAndCountSize; break;
    case gisShapeTypeArc:
    case gisShapeTypePolygon:
    case gisShapeTypeMultiPatch: needed = ShpBoxAndCountsSize; break;
    // Null records and kinds without a shape have no geometry.
    default:
      if (withoutGeometry)
        found.push_back(uid);
      continue;
    }
    // A record too short for its kind is left to the search, which reports it.
    if (2 * std::int64_t(rec.ContentLength) - 4 < needed || shapeFile->Read(head, needed) != needed)
      return false;
    TGIS_Extent box;
    if (GisShapeRecordIsPointWithoutPlace(rec.ShapeType, std::span<const std::uint8_t>(head, std::size_t(needed)))) {
      if (withoutGeometry)
        found.push_back(uid);
      continue;
    }
    if (rec.ShapeType == gisShapeTypePoint) {
      const double x = GisRawDouble(head);
      const double y = GisRawDouble(head + 8);
      box = {x, y, x, y};
    } else {
      box = {GisRawDouble(head), GisRawDouble(head + 8), GisRawDouble(head + 16), GisRawDouble(head + 24)};
      const bool empty = rec.ShapeType == gisShapeTypeMultiPoint
                             ? GisRawInt32(head + 32) == 0
                             : GisRawInt32(head + 32) == 0 || GisRawInt32(head + 36) == 0;
      if (empty) {
        if (withoutGeometry)
          found.push_back(uid);
        continue;
      }
    }
    if (GisExtentsOverlap(box, search))
      found.push_back(uid);
  }
  // Past the files: the shapes added in memory, in item order.
  for (const auto &shape : items)
    if (shape->IsNewShape() && ShpItemFoundBySearch(*shape, search, ASkipDeleted, wholeLayer))
      found.push_back(shape->Uid());
  AUids.insert(AUids.end(), found.begin(), found.end());
  return true;
}
