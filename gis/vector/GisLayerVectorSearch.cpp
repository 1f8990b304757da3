/*
 * Runs searches over the layer's shapes, using the spatial index where the searched area is small
 * and an ordinary cursor scan elsewhere. CursorFirstRTree prepares a cursor and picks the way;
 * searchStep then makes the first step and all later ones from what the cursor's state holds.
 * FindFirst and FindNext share cursor 0, while a loop goes from factory to enumerator, which opens
 * a cursor of its own and closes it when destroyed.
 */
#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLogging.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisSpatialIndex.h"
#include "gis/viewer/GisViewer.h"

#include <cmath>

// Searches through the spatial index, FindFirst/FindNext on cursor 0, and loops on cursors of
// their own.

namespace {

// Counted in search steps, so the viewer is asked about an interruption only at every 1000th.
constexpr std::int32_t IndexInterruptInterval = 1000;

double ExtentDiagonal(const TGIS_Extent &extent)
{
  return std::hypot(extent.XMax - extent.XMin, extent.YMax - extent.YMin);
}

} // namespace

// CursorFirstInternal has to run first, because the size factor and the choice of the index both
// read the extent it leaves in the cursor's state.
TGIS_Shape *TGIS_LayerVector::CursorFirstRTree(std::int32_t cursor, bool viewerCS, const TGIS_Extent &extent,
                                               const QString &query, TGIS_Shape *shape, const QString &de9im,
                                               bool skipDeleted)
{
  CursorFirstInternal(cursor, viewerCS, extent, query, shape, de9im, skipDeleted);
  T_cursorState &state = CursorState(cursor);

  // Ratio of the given extent's diagonal to that of the cursor's extent: 500 against 5 gives 100.
  // It stays 1 unless the layer is transformed or both coordinate systems have a known, different
  // EPSG code. The field belongs to the layer, not the cursor, so the latest search start sets it.
  findSmartSizeFactor = 1;
  TGIS_Viewer *viewer = Viewer();
  if (viewerCS && viewer && !GisIsSameExtent(extent, GisNoExtent()) &&
      ((viewer->CS()->EPSG() != CS()->EPSG() && viewer->CS()->EPSG() != 0 && CS()->EPSG() != 0) || Transform())) {
    // The whole-world extent is no measure of size, so the layer's projected extent stands in for
    // it.
    const TGIS_Extent given = GisIsWholeWorldExtent(extent) ? ProjectedExtent() : extent;
    double inner = ExtentDiagonal(state.curExtent);
    // A point-sized extent has no diagonal; 1 avoids dividing by zero.
    if (inner == 0)
      inner = 1;
    findSmartSizeFactor = ExtentDiagonal(given) / inner;
  }

  // The index is used only when the search covers less than an eighth of the layer's area: for a
  // layer of 800 square units, below 100. Larger searches would visit much of the layer anyway. A
  // layer whose extent has no area is scanned as well.
  state.curFindMode = !GisIsWholeWorldExtent(extent) && !GisIsSameExtent(extent, GisNoExtent()) &&
                      GetRTreeFile() != nullptr &&
                      GisExtentArea(state.curExtent) < GisExtentArea(Extent()) / 8;
  return searchStep(cursor, true, viewerCS, extent, query, shape, de9im, skipDeleted);
}

TGIS_Shape *TGIS_LayerVector::CursorNextRTree(std::int32_t cursor)
{
  if (!IsCursorValid(cursor))
    return nullptr;
  // The extent, query and shape passed here are fillers, since searchStep reads them only on a
  // first step; the filters in force are those stored in the cursor.
  return searchStep(cursor, false, false, GisNoExtent(), QString(), nullptr, QString(), true);
}

// Collects every uid before the first shape is handed out; a negative uid ends the list. False
// tells searchStep to scan the shapes in the same call.
bool TGIS_LayerVector::readIndexHits(std::int32_t cursor)
{
  T_cursorState &state = CursorState(cursor);
  state.curIndexHits.clear();
  state.curIndexHitAt = 0;
  TGIS_SpatialIndex *index = GetRTreeFile();
  if (!index)
    return false;
  try {
    for (std::int32_t uid = index->FindFirst(cursor, state.curExtent, -1); uid >= 0; uid = index->FindNext(cursor))
      state.curIndexHits.push_back(uid);
  } catch (const EGIS_Exception &failure) {
    // A damaged index is dropped and the search reads the shapes themselves, as without one.
    qCWarning(GisLog).noquote() << failure.Message();
    // Hits read before the failure are thrown away so that the scan does not mix with a partial
    // list. SetUseRTree(false) destroys the index, so the local pointer must not be used after it.
    state.curIndexHits.clear();
    SetUseRTree(false);
    return false;
  }
  return true;
}

TGIS_Shape *TGIS_LayerVector::searchStep(std::int32_t cursor, bool first, bool viewerCS, const TGIS_Extent &extent,
                                         const QString &query, TGIS_Shape *shape, const QString &de9im,
                                         bool skipDeleted)
{
  T_cursorState &state = CursorState(cursor);
  ++state.curProgress;
  if (state.curProgress % IndexInterruptInterval == 0 && ViewerHourglassShake()) {
    state.curShape = nullptr;
    // Moves the position past the last item, and the flag lets an interrupted search be told from
    // one that ran out of shapes.
    state.curPos = std::int32_t(FItems.size());
    state.curInterrupted = true;
    return nullptr;
  }

  if (state.curFindMode && first)
    state.curFindMode = readIndexHits(cursor);
  if (state.curFindMode) {
    // The position moves on before the candidate is tested, so the next call resumes behind it.
    // The index only narrows the choice by extent: a uid may have no shape any more, and the full
    // cursor conditions still have to be checked.
    while (state.curIndexHitAt < state.curIndexHits.size()) {
      const std::int32_t uid = state.curIndexHits[state.curIndexHitAt++];
      TGIS_Shape *candidate = GetShape(uid, cursor);
      if (!candidate || (state.curSkipDeleted && candidate->IsDeleted()) || !ShapeMatchesCursor(candidate, cursor))
        continue;
      candidate->SetCursor(cursor);
      state.curShape = candidate;
      return candidate;
    }
    state.curShape = nullptr;
    return nullptr;
  }

  if (first) {
    // CursorFirst prepares the cursor again; the progress of this search stays counted.
    const std::int32_t progress = state.curProgress;
    CursorFirst(cursor, viewerCS, extent, query, shape, de9im, skipDeleted);
    CursorState(cursor).curProgress = progress;
  } else {
    CursorNext(cursor);
  }
  T_cursorState &after = CursorState(cursor);
  if (CursorEof(cursor)) {
    after.curShape = nullptr;
    return nullptr;
  }
  TGIS_Shape *found = CursorShapeMarked(cursor);
  after.curShape = found;
  return found;
}

// --- cursor 0 ---------------------------------------------------------------------------------------

TGIS_Shape *TGIS_LayerVector::FindFirst()
{
  return FindFirst(GisWholeWorldExtent(), QString(), nullptr, QString(), true);
}

TGIS_Shape *TGIS_LayerVector::FindFirst(const TGIS_Extent &extent)
{
  return FindFirst(extent, QString(), nullptr, QString(), true);
}

TGIS_Shape *TGIS_LayerVector::FindFirst(const TGIS_Extent &extent, const QString &query)
{
  return FindFirst(extent, query, nullptr, QString(), true);
}

TGIS_Shape *TGIS_LayerVector::FindFirst(const TGIS_Extent &extent, const QString &query, TGIS_Shape *shape,
                                        const QString &de9im)
{
  return FindFirst(extent, query, shape, de9im, true);
}

// The other overloads end here. The extent is given in the viewer's coordinate system, and because
// cursor 0 is shared, a FindFirst inside a FindNext sequence restarts that sequence; nested
// searches need Loop.
TGIS_Shape *TGIS_LayerVector::FindFirst(const TGIS_Extent &extent, const QString &query, TGIS_Shape *shape,
                                        const QString &de9im, bool skipDeleted)
{
  return CursorFirstRTree(0, true, extent, query, shape, de9im, skipDeleted);
}

TGIS_Shape *TGIS_LayerVector::FindNext() { return CursorNextRTree(0); }

// --- loops ------------------------------------------------------------------------------------------

TGIS_LayerVectorEnumeratorFactory TGIS_LayerVector::Loop()
{
  // Takes the layer's extent at the moment of the call, in layer coordinates.
  return Loop(Extent(), QString(), nullptr, QString(), true);
}

TGIS_LayerVectorEnumeratorFactory TGIS_LayerVector::Loop(const TGIS_Extent &extent)
{
  return Loop(extent, QString(), nullptr, QString(), true);
}

TGIS_LayerVectorEnumeratorFactory TGIS_LayerVector::Loop(const TGIS_Extent &extent, const QString &query)
{
  return Loop(extent, query, nullptr, QString(), true);
}

TGIS_LayerVectorEnumeratorFactory TGIS_LayerVector::Loop(const TGIS_Extent &extent, const QString &query,
                                                         TGIS_Shape *shape, const QString &de9im)
{
  return Loop(extent, query, shape, de9im, true);
}

TGIS_LayerVectorEnumeratorFactory TGIS_LayerVector::Loop(const TGIS_Extent &extent, const QString &query,
                                                         TGIS_Shape *shape, const QString &de9im, bool skipDeleted)
{
  // Nothing is searched yet: the factory only notes the conditions, and the search starts with
  // begin(). The layer and the shape are kept as pointers, so both must outlive the loop.
  TGIS_LayerVectorEnumeratorFactory factory;
  factory.SetUp(this, extent, query, shape, de9im, skipDeleted);
  return factory;
}

TGIS_LayerVectorEnumeratorFactory::TGIS_LayerVectorEnumeratorFactory(TGIS_LayerVectorEnumeratorFactory &&) noexcept =
    default;
TGIS_LayerVectorEnumeratorFactory &
TGIS_LayerVectorEnumeratorFactory::operator=(TGIS_LayerVectorEnumeratorFactory &&) noexcept = default;
TGIS_LayerVectorEnumeratorFactory::~TGIS_LayerVectorEnumeratorFactory() = default;

void TGIS_LayerVectorEnumeratorFactory::SetUp(TGIS_LayerVector *layer, const TGIS_Extent &extent,
                                              const QString &query, TGIS_Shape *shape, const QString &de9im,
                                              bool skipDeleted)
{
  stateLayer = layer;
  stateExtent = extent;
  statequery = query;
  stateShape = shape;
  stateDe9im = de9im;
  stateSkipDeleted = skipDeleted;
}

std::unique_ptr<TGIS_LayerVectorEnumerator> TGIS_LayerVectorEnumeratorFactory::GetEnumerator() const
{
  return std::make_unique<TGIS_LayerVectorEnumerator>(stateLayer, stateExtent, statequery, stateShape, stateDe9im,
                                                      stateSkipDeleted);
}

TGIS_LayerVectorEnumeratorFactory::Iterator TGIS_LayerVectorEnumeratorFactory::begin()
{
  // Releases an earlier enumerator first, so its cursor is closed before the new one is opened.
  // Iterators from a previous begin() are no longer usable after this.
  running.reset();
  running = GetEnumerator();
  if (!running->MoveNext())
    return end();
  return Iterator(running.get());
}

TGIS_Shape *TGIS_LayerVectorEnumeratorFactory::Iterator::operator*() const { return FEnumerator->Current(); }

TGIS_LayerVectorEnumeratorFactory::Iterator &TGIS_LayerVectorEnumeratorFactory::Iterator::operator++()
{
  // A null enumerator marks the end of the iteration.
  if (!FEnumerator->MoveNext())
    FEnumerator = nullptr;
  return *this;
}

TGIS_LayerVectorEnumerator::TGIS_LayerVectorEnumerator(TGIS_LayerVector *layer, const TGIS_Extent &extent,
                                                       const QString &query, TGIS_Shape *shape,
                                                       const QString &de9im, bool skipDeleted)
  : paramLayer(layer), paramExtent(extent), paramQuery(query), paramShape(shape), paramDe9im(de9im),
    paramSkipDeleted(skipDeleted)
{
  Reset();
}

TGIS_LayerVectorEnumerator::~TGIS_LayerVectorEnumerator()
{
  // The layer has to be alive still, as the cursor slot is handed back to it.
  if (currCursor >= 0 && paramLayer)
    paramLayer->CursorClose(currCursor);
}

// Starts the search over on a newly opened cursor and already fetches the first shape. Unlike
// FindFirst, it passes false for viewerCS.
void TGIS_LayerVectorEnumerator::Reset()
{
  if (!paramLayer)
    return;
  if (currCursor >= 0)
    paramLayer->CursorClose(currCursor);
  currCursor = paramLayer->CursorOpen();
  try {
    currShape = paramLayer->CursorFirstRTree(currCursor, false, paramExtent, paramQuery, paramShape, paramDe9im,
                                             paramSkipDeleted);
  } catch (...) {
    // A failing search start must not keep its slot: the enumerator may never be destroyed.
    paramLayer->CursorClose(currCursor);
    // Keeps the destructor or a later Reset from closing the same slot twice.
    currCursor = -1;
    currShape = nullptr;
    throw;
  }
  currBof = true;
}

bool TGIS_LayerVectorEnumerator::MoveNext()
{
  if (!paramLayer)
    return false;
  // Reset has the first shape ready, so the first call only drops the flag; stepping here would
  // skip that shape.
  if (currBof)
    currBof = false;
  else
    currShape = paramLayer->CursorNextRTree(currCursor);
  return currShape != nullptr;
}
