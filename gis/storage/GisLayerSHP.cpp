/*
 * Manages the shapefile layer's side-file names and the slots holding each cursor's reusable
 * shapes. A cursor number from the vector layer indexes the slot list and is passed on to the main
 * and index files when they are open, so all of them must open and close it together. Closing the
 * files resets reading places but keeps the slots usable.
 */
#include "gis/storage/GisLayerSHP.h"

#include "gis/core/GisUtilsFileNames.h"
#include "gis/storage/GisFileDBF.h"
#include "gis/storage/GisFileSHP.h"
#include "gis/storage/GisShapefileWriter.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"

// The shapefile layer's life, side-file names and cursor slots.

TGIS_LayerSHP::TGIS_LayerSHP()
{
  FSubType |= gisLayerSubTypePersistent;
  FSubType |= gisLayerSubTypeExportable;
  FCodePage = 65001;
  // Slot 0 was opened by the vector layer's constructor, before this kind's cursors existed.
  makeReusableShapes(shpCursor(0));
}

TGIS_LayerSHP::~TGIS_LayerSHP()
{
  // A direct write never finalized leaves no temporary file behind.
  directWriter.reset();
  // Shapes first: they point into the main file's record buffers.
  cursorShp.clear();
  closeFiles();
}

void TGIS_LayerSHP::closeFiles()
{
  // Only the reading place is cleared; curInUse and the reusable shapes stay, so open cursors
  // survive closing the files.
  for (T_cursorShp &state : cursorShp) {
    state.curShape = nullptr;
    state.curUid = 0;
    state.curNextPos = 0;
    state.curFileOver = false;
  }
  dataFile.reset();
  indexFile.reset();
  shapeFile.reset();
  // The walked positions describe the file just closed and would mislead reads of the next one.
  walkedPositions.clear();
  positionsWalked = false;
  indexDisagreementTold = false;
}

// Added to the full name, so roads.shp leads to roads.shp.rtree, whereas the .dbf name replaces
// the extension: roads.dbf.
QString TGIS_LayerSHP::GetPathRTree() const { return GisRTreeFilePath(Path() + QStringLiteral(".rtree")); }

QString TGIS_LayerSHP::GetPathFLD() const { return Path() + GetExtFLD(); }

QString TGIS_LayerSHP::GetPathDBF() const { return GisPathWithoutExt(Path()) + GetExtDBF(); }

QString TGIS_LayerSHP::GetPathSHX() const { return GisPathWithoutExt(Path()) + GetExtSHX(); }

QString TGIS_LayerSHP::GetPathPRJ() const { return GisPathWithoutExt(Path()) + GetExtPRJ(); }

QString TGIS_LayerSHP::GetPathCPG() const { return GisPathWithoutExt(Path()) + GetExtCPG(); }

TGIS_LayerSHP::T_cursorShp &TGIS_LayerSHP::shpCursor(std::int32_t cursor)
{
  // Growing the list may move its slots, so a reference returned earlier must not be used after a
  // call with a higher cursor.
  if (std::size_t(cursor) >= cursorShp.size())
    cursorShp.resize(std::size_t(cursor) + 1);
  return cursorShp[std::size_t(cursor)];
}

void TGIS_LayerSHP::makeReusableShapes(T_cursorShp &state)
{
  state = T_cursorShp{};
  // Marks the slot as taken, which keeps CursorClose from trimming it.
  state.curInUse = true;
  state.curShapePoint = std::make_unique<TGIS_ShapePoint>();
  state.curShapeArc = std::make_unique<TGIS_ShapeArc>();
  state.curShapePolygon = std::make_unique<TGIS_ShapePolygon>();
  state.curShapeMultiPatch = std::make_unique<TGIS_ShapeMultiPatch>();
  state.curShapeMultipoint = std::make_unique<TGIS_ShapeMultiPoint>();
}

std::int32_t TGIS_LayerSHP::CursorOpen()
{
  const std::int32_t cursor = TGIS_LayerVector::CursorOpen();
  makeReusableShapes(shpCursor(cursor));
  if (shapeFile)
    shapeFile->CursorOpen(cursor);
  if (indexFile)
    indexFile->CursorOpen(cursor);
  return cursor;
}

void TGIS_LayerSHP::CursorClose(std::int32_t cursor)
{
  if (cursor >= 0 && std::size_t(cursor) < cursorShp.size()) {
    // The slot's shapes go before the file's cursor is closed below, as they point into its record
    // buffer.
    cursorShp[std::size_t(cursor)] = T_cursorShp{};
    // Only free slots at the end are dropped, because a slot's index is its cursor number. With 0
    // to 3 open, closing 2 leaves four slots; closing 3 then leaves two.
    while (!cursorShp.empty() && !cursorShp.back().curInUse)
      cursorShp.pop_back();
  }
  TGIS_LayerVector::CursorClose(cursor);
  if (shapeFile)
    shapeFile->CursorClose(cursor);
  if (indexFile)
    indexFile->CursorClose(cursor);
}
