/*
 * Fills the coarser levels of a store, each from the level below it, then commits the whole write.
 * FinalizeWrite halves the scale on each pass (0.5, 0.25, 0.125), so a level must be stored before
 * the next one reads it. BuildPyramidLevel walks the parent tiles, gathers four children into the
 * work area, shrinks it and hands the result to WriteCell. Parent and child walks share the scope
 * fields and the tile in objBmp or objGrid, so the parent's walk is saved before the children are
 * read and restored before the write.
 */
#include "gis/sources/pixelstore/GisFilePixelStore2.h"

#include "gis/sources/pixelstore/GisPixelStoreGrid.h"
#include "gis/sources/pixelstore/GisPixelStoreTileEncode.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <cstring>

// The levels above 1: each parent tile rebuilt from its four children through a work area of
// 2 x 2 tiles.

namespace {

// Levels a store can hold: factors stay within 32 bits.
constexpr int32_t kPyramidMaxPasses = 31;
constexpr int32_t kPyramidWorkSide = 2 * TGIS_FilePixelStoreAbstract2::CellSize;

// The child tile into its quarter of the work image (what fits, when a stored tile has another size).
void CopyChildIntoWorkImage(const QImage &child, QImage &work, int32_t quarter)
{
  const int32_t side = TGIS_FilePixelStoreAbstract2::CellSize;
  const QImage source = child.format() == QImage::Format_BGR888 ? child : child.convertToFormat(QImage::Format_BGR888);
  // Quarters run row by row: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
  const int32_t left = (quarter % 2) * side;
  const int32_t top = (quarter / 2) * side;
  const int32_t rows = std::min(source.height(), side);
  const size_t bytes = size_t(std::min(source.width(), side)) * 3;
  for (int32_t r = 0; r < rows; ++r)
    std::memcpy(work.scanLine(top + r) + size_t(left) * 3, source.constScanLine(r), bytes);
}

} // namespace

int32_t TGIS_FilePixelStoreAbstract2::CountPyramidCells(const TGIS_PixelStoreCellRect &_rect)
{
  TGIS_PixelStoreCellRect rect = _rect;
  int64_t total = 0;
  for (int32_t pass = 0; pass < kPyramidMaxPasses; ++pass) {
    // Both ends are inclusive, so halving them gives the parents touched: columns 0..4 and rows
    // 0..2 give 3 x 2 tiles, then 2 x 1, then 1, which is 9 in all. A single tile still counts one
    // parent.
    rect = TGIS_PixelStoreCellRect{rect.Left / 2, rect.Top / 2, rect.Right / 2, rect.Bottom / 2};
    const int64_t count = (int64_t(rect.Right) - rect.Left + 1) * (int64_t(rect.Bottom) - rect.Top + 1);
    total += count;
    if (count <= 1)
      break;
  }
  return int32_t(std::min<int64_t>(total, INT32_MAX));
}

void TGIS_FilePixelStoreAbstract2::SetChildScope(const QPoint &_parent, double _scale)
{
  scopeFactor = int32_t(std::max<int64_t>(1, Round(1 / _scale)));
  // Parent (3, 5) has children 6 and 7 across, 10 and 11 down; right and bottom are exclusive. The
  // position starts one column left of the first child, ahead of the walk.
  scopeRect = TGIS_PixelStoreCellRect{2 * _parent.x(), 2 * _parent.y(), 2 * _parent.x() + 2, 2 * _parent.y() + 2};
  scopePos = QPoint(scopeRect.Left - 1, scopeRect.Top);
  scopeEof = false;
}

void TGIS_FilePixelStoreAbstract2::RestoreWalk(const TWalkState &_state)
{
  scopeRect = _state.Rect;
  scopePos = _state.Pos;
  scopeFactor = _state.Factor;
  scopeEof = _state.Eof;
}

bool TGIS_FilePixelStoreAbstract2::BuildPyramidLevel(double _scale, int32_t _total, int32_t &_done, int32_t &_count,
                                                     QImage &_workImage, TGIS_GridClass &_workGrid)
{
  SetScope(FExtent, -_scale);
  MoveFirst();
  while (!scopeEof) {
    const TWalkState parent = SaveWalk();
    SetChildScope(scopePos, 2 * _scale);
    MoveFirst();
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
      if (OnBusy) {
        bool abort = false;
        OnBusy(this, std::min(_done, _total), _total, abort);
        if (abort) {
          // A cancel falls between two children: the parent being gathered is not written, and
          // those before it stay.
          RestoreWalk(parent);
          return false;
        }
      }
      if (FIsGrid) {
        const int32_t left = (quarter % 2) * CellSize;
        const int32_t top = (quarter / 2) * CellSize;
        _workGrid.CopyRect(TRect{left, top, left + CellSize, top + CellSize}, objGrid->Grid(),
                           TRect{0, 0, objGrid->Height(), objGrid->Width()});
      } else {
        CopyChildIntoWorkImage(objBmp->Image(), _workImage, quarter);
      }
      MoveNext();
    }
    // WriteCell takes level and position from the scope, so the scope must be the parent's again
    // by then.
    RestoreWalk(parent);
    if (FIsGrid) {
      objGrid->Resize(CellSize, CellSize);
      objGrid->CopyRect(TRect{0, 0, CellSize, CellSize}, _workGrid.Grid(),
                        TRect{0, 0, kPyramidWorkSide, kPyramidWorkSide});
    } else {
      objBmp->Assign(GisPixelStoreHalveImage(_workImage));
    }
    WriteCell();
    ++_done;
    ++_count;
    MoveNext();
  }
  return true;
}

void TGIS_FilePixelStoreAbstract2::FinalizeWrite()
{
  // The negated test also catches a NaN size. Such a store gets its commit but no pyramid.
  if (isReadOnly || !(FPixelSize > 0)) {
    CommitStore();
    return;
  }
  QImage workImage(kPyramidWorkSide, kPyramidWorkSide, QImage::Format_BGR888);
  TGIS_GridClass workGrid(kPyramidWorkSide, kPyramidWorkSide);

  // The level-1 tiles of the store, as an inclusive rectangle.
  SetScope(FExtent, -1);
  int32_t total = 0;
  if (!scopeEof)
    total = CountPyramidCells(
        TGIS_PixelStoreCellRect{scopeRect.Left, scopeRect.Top, scopeRect.Right - 1, scopeRect.Bottom - 1});
  bool abort = false;
  if (OnBusy)
    OnBusy(this, 0, total, abort);

  double scale = 0.5;
  int32_t done = 0;
  int32_t count = 0;
  try {
    for (int32_t pass = 0; pass < kPyramidMaxPasses && !abort; ++pass) {
      const int32_t previous = count;
      count = 0;
      if (!BuildPyramidLevel(scale, total, done, count, workImage, workGrid))
        break;
      scale /= 2;
      // Ends at a single tile, or at a level as large as the one before, which no longer shrinks.
      if (count <= 1 || count == previous)
        break;
    }
  } catch (...) {
    // Undoes the whole open session, its level-1 tiles included.
    AbortWriteSession();
    throw;
  }
  // The store is complete (or stopped where asked): readers see it from here on.
  CommitStore();

  abort = true;
  if (OnBusy)
    OnBusy(this, -1, -1, abort);
}
