/*
 * Walks a vector layer's in-memory items through numbered cursors, each with its own extent,
 * query, relation shape and position. CursorOpen hands out a slot, CursorFirst prepares the search
 * and stops at the first match, CursorNext goes on until CursorEof, and CursorClose frees the
 * slot. Candidates pass ShapeMatchesCursor, which tries extent, layer and size before the query
 * and the spatial relation. The cursors share the item list, the join state and the binding
 * offset. Finding items by UID relies on the list being in ascending UID order.
 */
#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisSpatialIndex.h"
#include "gis/viewer/GisViewer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Cursor slots, the search start, the matching test and the iterations of the vector layer.

namespace {

// A user interruption is looked for once per this many visited items.
constexpr std::int32_t InterruptCheckInterval = 1000;

} // namespace

// Takes the lowest free slot after 0 and grows the array by one only when none is free. With slots
// 0, 1 and 3 in use the next cursor gets 2.
std::int32_t TGIS_LayerVector::CursorOpen()
{
  // Slot 0 is the layer's own and is taken by the constructor, when the array is still empty.
  std::size_t slot = cursorState.empty() ? 0 : 1;
  while (slot < cursorState.size() && cursorState[slot].curInUse)
    ++slot;
  if (slot >= cursorState.size())
    cursorState.resize(slot + 1);
  T_cursorState &state = cursorState[slot];
  state = T_cursorState{};
  state.curInUse = true;
  state.curSqlQuery = std::make_shared<TGIS_SqlQuery>();
  if (OnCursorOpen)
    OnCursorOpen(this, std::int32_t(slot));
  return std::int32_t(slot);
}

void TGIS_LayerVector::CursorClose(std::int32_t cursor)
{
  if (!IsCursorValid(cursor))
    return;
  cursorState[std::size_t(cursor)] = T_cursorState{};
  // Only free slots at the tail are removed, so the numbers of open cursors stay as they are. With
  // 0 to 3 open, closing 2 leaves a gap, and closing 3 then removes both.
  while (!cursorState.empty() && !cursorState.back().curInUse)
    cursorState.pop_back();
  // The number may be handed out again, so no item may keep the mark of the closed cursor; those
  // items go back to slot 0.
  if (cursor > 0)
    for (const auto &item : FItems)
      if (item->Cursor() == cursor)
        item->SetCursor(0);
  if (OnCursorClose)
    OnCursorClose(this, cursor);
}

// Margin added on each side of the search extent, so that a point or line without width still
// overlaps. Without a viewer conversion an extent of size 1000 gets 0.0000001, and one of size
// zero gets the fixed minimum.
double TGIS_LayerVector::SearchTolerance(const TGIS_Extent &extent, bool viewerCS) const
{
  const double size = std::max(extent.XMax - extent.XMin, extent.YMax - extent.YMin);
  if (!(Viewer() && viewerCS)) {
    const double tolerance = size / 10000000000.0;
    return tolerance == 0 ? 0.0000000001 : tolerance;
  }
  // From here the size only counts above a floor in the layer's units. In the last branch an
  // extent of size 5 gets 0.000005, and one of 0.5 gets the floor of 0.000001.
  double tolerance = size / 1000000.0;
  // Small enough not to matter on any map, large enough to catch a click on a hairline.
  if (const auto *geographic = dynamic_cast<const TGIS_CSGeographicCoordinateSystem *>(CS());
      geographic && geographic->Units())
    tolerance = std::max(tolerance, geographic->Units()->FromBase(std::numbers::pi / 8000000.0));
  else if (const auto *projected = dynamic_cast<const TGIS_CSProjectedCoordinateSystem *>(CS());
           projected && projected->Units())
    tolerance = std::max(tolerance, projected->Units()->FromBase(2.5));
  else
    tolerance = std::max(tolerance, 0.000001);
  return tolerance;
}

void TGIS_LayerVector::CursorFirstInternal(std::int32_t cursor, bool viewerCS, const TGIS_Extent &extent,
                                           const QString &query, TGIS_Shape *shape, const QString &de9im,
                                           bool skipDeleted)
{
  T_cursorState &state = CursorState(cursor);
  state.curProgress = 0;
  state.curInterrupted = false;
  // The join state and the binding offset belong to the layer, not to the cursor, so starting a
  // search on one cursor resets them for all. The negative offset makes GetFieldBinding work it
  // out again from the first field.
  rJoin.Reset = true;
  rJoin.LastUid = -1;
  rJoin.Primary = -1;
  bindOffset = -1;

  TGIS_Extent working = extent;
  if (GisIsWholeWorldExtent(working) && Viewer() && viewerCS && CS()->EPSG() != 0)
    working = ProjectedExtent();
  if (!GisIsSameExtent(FScopeExtent, GisNoExtent()))
    working = GisExtentIntersection(working, FScopeExtent);
  // Kept after the scope is applied but before any conversion or tolerance, unlike curExtent,
  // which gets both.
  state.curRawExtent = working;

  bool convertible = true;
  double tolerance = 0;
  if (working.XMin > working.XMax && working.YMin > working.YMax) {
    working = GisNoExtent();
  } else {
    if (Viewer() && viewerCS) {
      // The rotation is undone first because the conversion starts from the viewer's system, and
      // the layer's own transformation comes last, on coordinates already in the layer's system.
      working = Viewer()->UnrotatedExtent(working);
      working = CS()->ExtentFromCS(Viewer()->CS(), working);
      working = TransformExtent(false, working);
      convertible = CS()->Error() == 0;
    }
    tolerance = SearchTolerance(working, viewerCS);
  }
  // An extent that cannot be brought into the layer's system finds nothing: the inverted no
  // extent overlaps no shape.
  state.curExtent = convertible && !GisIsNoExtent(working)
                        ? TGIS_Extent{working.XMin - tolerance, working.YMin - tolerance, working.XMax + tolerance,
                                      working.YMax + tolerance}
                        : GisNoExtent();

  // The parentheses keep an OR on either side from escaping: scope "A > 1" and query "B = 2 OR C =
  // 3" give "(A > 1) AND (B = 2 OR C = 3)".
  if (FScope.isEmpty())
    state.curQuery = query;
  else if (query.isEmpty())
    state.curQuery = FScope;
  else
    state.curQuery = QStringLiteral("(%1) AND (%2)").arg(FScope, query);
  state.curRelShape = shape;
  state.curDE9IM = de9im;
  state.curSkipDeleted = skipDeleted;
  if (!state.curSqlQuery)
    state.curSqlQuery = std::make_shared<TGIS_SqlQuery>();
  state.curQueryFailed = false;
  const std::int32_t failedAt = state.curSqlQuery->Prepare(state.curQuery);

  state.curPos = -1;
  state.curShape = nullptr;
  // Leaves the cursor on the first new shape, or at the end when there is none. CursorFirst
  // overrides this position and scans from the start.
  for (std::size_t index = 0; index < FItems.size(); ++index)
    if (FItems[index]->IsNewShape()) {
      state.curPos = std::int32_t(index);
      state.curShape = FItems[index].get();
      break;
    }
  if (state.curPos < 0)
    state.curPos = std::int32_t(FItems.size());
  if (!convertible)
    state.curShape = nullptr;

  // Called once the search state is filled in, and also for a query that failed to compile, since
  // the exception is thrown only afterwards.
  if (OnCursorBeforeFetch)
    OnCursorBeforeFetch(this, cursor);

  // A query that does not compile would otherwise be evaluated up to its error: the search
  // matches nothing instead, and the caller learns where the text went wrong.
  if (failedAt >= 0 && !state.curQuery.isEmpty()) {
    // Both flags must be set before the throw: a caller that catches the exception and goes on
    // then sees CursorEof true and gets no shape.
    state.curQueryFailed = true;
    state.curInterrupted = true;
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SQLQUERY), state.curQuery, failedAt);
  }
}

// The position stops at the item count, so further calls past the end change nothing. With three
// items it runs from -1 through 0, 1 and 2 to 3 and stays there.
void TGIS_LayerVector::CursorNextInternal(std::int32_t cursor)
{
  T_cursorState &state = CursorState(cursor);
  if (state.curPos < std::int32_t(FItems.size()))
    ++state.curPos;
  state.curShape = state.curPos < std::int32_t(FItems.size()) ? FItems[std::size_t(state.curPos)].get() : nullptr;
}

bool TGIS_LayerVector::CursorEofInternal(std::int32_t cursor)
{
  return CursorState(cursor).curPos >= std::int32_t(FItems.size());
}

TGIS_Shape *TGIS_LayerVector::CursorShapeInternal(std::int32_t cursor)
{
  if (!IsCursorValid(cursor))
    return nullptr;
  T_cursorState &state = CursorState(cursor);
  if (state.curShape)
    return state.curShape;
  if (state.curPos >= 0 && std::size_t(state.curPos) < FItems.size())
    return FItems[std::size_t(state.curPos)].get();
  return nullptr;
}

bool TGIS_LayerVector::LeaveOutBelowSmartSize(const TGIS_Shape &shape)
{
  // Selected, the shape would have been drawn: what the pass drew depends on its selection.
  leftOutBelowSmartSize.push_back(shape.Uid());
  // The result is constant so that the caller can return it directly as its own "no match".
  return false;
}

bool TGIS_LayerVector::ShapeMatchesCursor(TGIS_Shape *shape, std::int32_t cursor)
{
  if (!shape || shape->IsEmpty() || !IsCursorValid(cursor))
    return false;
  T_cursorState &state = CursorState(cursor);
  if (state.curQueryFailed)
    return false;

  TGIS_Viewer *viewer = Viewer();
  const bool painting = viewer && viewer->InPaint();
  TGIS_Extent shapeExtent = shape->Extent();
  // In these paints a shape also counts when it lies within half the search extent of its edge.
  // With a search from 0 to 100, a shape from 120 to 130 is widened to 70 to 180 and overlaps.
  if (painting && (!viewer->FullPaint() || viewer->DrawMode() == gisDrawTop)) {
    const double growX = (state.curExtent.XMax - state.curExtent.XMin) / 2;
    const double growY = (state.curExtent.YMax - state.curExtent.YMin) / 2;
    shapeExtent = {shapeExtent.XMin - growX, shapeExtent.YMin - growY, shapeExtent.XMax + growX,
                   shapeExtent.YMax + growY};
  }
  if (GisIsNoExtent(state.curExtent) || !GisExtentsOverlap(shapeExtent, state.curExtent))
    return false;

  // Only a layer with a parent is tested for being active here, and only when there is a viewer.
  if (viewer && shape->Layer() && shape->Layer()->ParentLayer() && !shape->Layer()->Active())
    return false;

  // Width plus height, scaled to the zoom, is held against the shape's smart size in pixels.
  // Selected shapes and single points are never left out this way.
  if (painting && !shape->IsSelected() && shape->GetSmartSize() != 0) {
    const TGIS_ShapeType kind = shape->ShapeType();
    if (kind == gisShapeTypeMultiPoint) {
      // A multipoint whose points share one X or one Y has no area to judge by, so it is kept
      // whatever the zoom.
      const TGIS_Extent projected = shape->ProjectedExtent();
      if (projected.XMax - projected.XMin != 0 && projected.YMax - projected.YMin != 0 &&
          (shapeExtent.XMax - shapeExtent.XMin + shapeExtent.YMax - shapeExtent.YMin) * viewer->Zoom() *
                  findSmartSizeFactor <=
              viewer->TwipsToPixels(shape->GetSmartSize()))
        return LeaveOutBelowSmartSize(*shape);
    } else if (kind != gisShapeTypePoint) {
      if ((shapeExtent.XMax - shapeExtent.XMin + shapeExtent.YMax - shapeExtent.YMin) * viewer->Zoom() *
              findSmartSizeFactor <=
          viewer->TwipsToPixels(shape->GetSmartSize()))
        return LeaveOutBelowSmartSize(*shape);
    }
  }

  // The costly tests come last, so the query is evaluated only for shapes that passed all the
  // others.
  return ShapeMatchesCursorQuery(shape, cursor);
}

bool TGIS_LayerVector::ShapeMatchesCursorQuery(TGIS_Shape *shape, std::int32_t cursor)
{
  T_cursorState &state = CursorState(cursor);
  if (!state.curQuery.isEmpty()) {
    shape->SetCursor(cursor);
    // Field names and values both go through the layer, so a query can use computed fields and
    // joined columns as well as the layer's own.
    const auto bindFun = [this](const QString &field, std::int32_t cur) { return GetFieldBinding(field, cur); };
    const auto valueFun = [this](TGIS_Shape *target, std::int32_t binding, std::int32_t cur) {
      return GetBoundFieldValue(target, binding, cur);
    };
    if (!state.curSqlQuery->ParseAsBoolean(shape, false, cursor, valueFun, bindFun))
      return false;
  }

  // The search shape goes first and the candidate second; swapping them would change the result of
  // any relation that is not symmetric.
  if (state.curRelShape)
    return RelateShapes(state.curRelShape, shape, state.curDE9IM);
  return true;
}

void TGIS_LayerVector::CursorFirst(std::int32_t cursor, bool viewerCS, const TGIS_Extent &extent,
                                   const QString &query, TGIS_Shape *shape, const QString &de9im, bool skipDeleted)
{
  CursorFirstInternal(cursor, viewerCS, extent, query, shape, de9im, skipDeleted);
  T_cursorState &state = CursorState(cursor);
  // Rewinds to before the first item, because the loop advances before it looks.
  state.curPos = -1;
  state.curShape = nullptr;
  for (;;) {
    CursorNextInternal(cursor);
    if (CursorEofInternal(cursor)) {
      state.curShape = nullptr;
      return;
    }
    TGIS_Shape *candidate = CursorShapeInternal(cursor);
    if (state.curSkipDeleted && candidate && candidate->IsDeleted())
      continue;
    if (ShapeMatchesCursor(candidate, cursor))
      return;
  }
}

void TGIS_LayerVector::CursorNext(std::int32_t cursor)
{
  T_cursorState &state = CursorState(cursor);
  std::int32_t visited = 0;
  for (;;) {
    CursorNextInternal(cursor);
    if (CursorEofInternal(cursor)) {
      state.curShape = nullptr;
      return;
    }
    // The count starts anew with each call, so a call that finds its match within 999 items never
    // asks.
    if (++visited % InterruptCheckInterval == 0 && ViewerHourglassShake()) {
      // Moving the position to the end makes CursorEofInternal agree with the interrupted flag.
      state.curPos = std::int32_t(FItems.size());
      state.curShape = nullptr;
      state.curInterrupted = true;
      return;
    }
    TGIS_Shape *candidate = CursorShapeInternal(cursor);
    if (state.curSkipDeleted && candidate && candidate->IsDeleted())
      continue;
    if (ShapeMatchesCursor(candidate, cursor))
      return;
  }
}

bool TGIS_LayerVector::CursorEof(std::int32_t cursor)
{
  // The flag is needed besides the position: after a failed query the position may still be on an
  // item.
  return CursorState(cursor).curInterrupted || CursorEofInternal(cursor);
}

TGIS_Shape *TGIS_LayerVector::CursorShape(std::int32_t cursor)
{
  return CursorState(cursor).curInterrupted ? nullptr : CursorShapeInternal(cursor);
}

TGIS_Shape *TGIS_LayerVector::CursorShapeMarked(std::int32_t cursor)
{
  TGIS_Shape *shape = CursorShape(cursor);
  if (shape)
    shape->SetCursor(cursor);
  return shape;
}

// Binary search by UID. On failure the index is where the UID would be inserted: among 2, 5 and 9,
// looking for 6 gives 2. A reverted item counts as absent and is removed on the way, so positions
// taken before the call may no longer fit.
bool TGIS_LayerVector::FindItemByUid(std::int32_t uid, std::int32_t &index)
{
  for (;;) {
    std::int32_t low = 0;
    std::int32_t high = std::int32_t(FItems.size()) - 1;
    bool dropped = false;
    while (low <= high) {
      const std::int32_t middle = low + (high - low) / 2;
      const std::int32_t found = FItems[std::size_t(middle)]->Uid();
      if (found < uid)
        low = middle + 1;
      else if (found > uid)
        high = middle - 1;
      else if (FItems[std::size_t(middle)]->IsReverted()) {
        // Must run before the erase, while the list still holds the item.
        forgetItem(FItems[std::size_t(middle)].get());
        FItems.erase(FItems.begin() + middle);
        dropped = true;
        break;
      } else {
        index = middle;
        return true;
      }
    }
    // After a removal the bounds no longer fit the shorter list, so the search starts over.
    if (!dropped) {
      index = low;
      return false;
    }
  }
}

// --- edited shapes of stored layers ---------------------------------------------------------------

void TGIS_LayerVector::CursorCopyEditedShapes(std::int32_t cursor)
{
  // The copies are plain pointers in the list's UID order, which CursorDropEditedShape needs for
  // its search.
  std::vector<TGIS_Shape *> &candidates = CursorState(cursor).curCandidates;
  candidates.clear();
  for (const auto &item : FItems)
    candidates.push_back(item.get());
}

void TGIS_LayerVector::CursorDropEditedShape(std::int32_t cursor, std::int32_t uid)
{
  std::vector<TGIS_Shape *> &candidates = CursorState(cursor).curCandidates;
  const auto found = std::lower_bound(candidates.begin(), candidates.end(), uid,
                                      [](const TGIS_Shape *shape, std::int32_t key) { return shape->Uid() < key; });
  // The search yields the first UID not below the key, so equality must be checked: among 4, 7 and
  // 9, key 8 lands on 9, which has to stay.
  if (found != candidates.end() && (*found)->Uid() == uid)
    candidates.erase(found);
}

TGIS_Shape *TGIS_LayerVector::CursorPopEditedShape(std::int32_t cursor)
{
  std::vector<TGIS_Shape *> &candidates = CursorState(cursor).curCandidates;
  if (candidates.empty())
    return nullptr;
  // Taking from the front hands the shapes out in ascending UID order.
  TGIS_Shape *first = candidates.front();
  candidates.erase(candidates.begin());
  return first;
}

TGIS_Shape *TGIS_LayerVector::GetEditedShape(TGIS_Shape *shape)
{
  if (!shape)
    return nullptr;
  // The layer's own item with the same UID wins over the shape passed in. If that item was
  // reverted, the lookup removes it and the passed shape is returned.
  std::int32_t index = 0;
  if (FindItemByUid(shape->Uid(), index))
    return FItems[std::size_t(index)].get();
  return shape;
}
