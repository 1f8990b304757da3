/*
 * Runs the searches of a vector layer kept in SQL tables and hands out the matching shapes one at
 * a time. CursorFirst turns a search into a statement and opens it; CursorNext then steps through
 * the rows, has ReadCursorShape build the shapes and mixes in those edited in memory. GetShape
 * looks up single uids over the same two calls. The state of a search is kept per cursor in
 * cursorSql, beside the base class's own cursor state. An Exception raised while searching ends
 * that cursor's rows, and Draw raises it again if it came up during painting.
 */
#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"

#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/sources/sql/GisSqlFilters.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"

#include <algorithm>

// The cursors of the native SQL layer: a search becomes one statement (box, R-tree, attribute
// filter, size filter), whose rows refill each cursor's reusable shapes.

namespace {

// Names a filter may use that only the layer can evaluate.
const QString &SqlLocalFilterNames()
{
  static const QString names = QStringLiteral("GIS_UID\nGIS_SELECTED\nGIS_AREA\nGIS_LENGTH\nGIS_COORD_Z\nGIS_COORD_M\nGIS_NOW");
  return names;
}

// The box SQL may compare: the search extent cut to the range the engines store.
TGIS_Extent SqlSearchBox(const TGIS_Extent &extent)
{
  // A side beyond the range is moved to its limit: an XMin of -1e38 is sent as -1e37.
  return GisExtentIntersection(extent, TGIS_Extent{-1e37, -1e37, 1e37, 1e37});
}

} // namespace

TGIS_LayerSqlAbstract::T_cursorSql::T_cursorSql() = default;
TGIS_LayerSqlAbstract::T_cursorSql::~T_cursorSql() = default;
TGIS_LayerSqlAbstract::T_cursorSql::T_cursorSql(T_cursorSql &&) noexcept = default;
TGIS_LayerSqlAbstract::T_cursorSql &TGIS_LayerSqlAbstract::T_cursorSql::operator=(T_cursorSql &&) noexcept = default;

// Creates the slot on first use, so cursor numbers need no registration. Growing the list may move
// its slots: fetch the state again after a call that could open or close another cursor.
TGIS_LayerSqlAbstract::T_cursorSql &TGIS_LayerSqlAbstract::SqlCursor(std::int32_t cursor)
{
  if (std::size_t(cursor) >= cursorSql.size())
    cursorSql.resize(std::size_t(cursor) + 1);
  return cursorSql[std::size_t(cursor)];
}

QString TGIS_LayerSqlAbstract::QualifiedUidName() const
{
  // The table prefix keeps the uid column unambiguous in statements that read the view and the
  // geometry table together.
  return GetSqlCommand(69) + QLatin1Char('.') + GetSqlCommand(62);
}

// The cursor state keeps ownership of the shape returned, so callers must not delete it. All five
// kinds are made together, which is why shpArc alone tells whether they exist.
TGIS_Shape *TGIS_LayerSqlAbstract::ReusableShape(std::int32_t cursor, TGIS_ShapeType type)
{
  T_cursorSql &state = SqlCursor(cursor);
  // Cursor 0 is never opened: its shapes come with its first row.
  if (!state.shpArc) {
    state.shpPoint = std::make_unique<TGIS_ShapePoint>();
    state.shpArc = std::make_unique<TGIS_ShapeArc>();
    state.shpPolygon = std::make_unique<TGIS_ShapePolygon>();
    state.shpMultiPoint = std::make_unique<TGIS_ShapeMultiPoint>();
    state.shpMultiPatch = std::make_unique<TGIS_ShapeMultiPatch>();
  }
  switch (type) {
  case gisShapeTypePoint: return state.shpPoint.get();
  case gisShapeTypeMultiPoint: return state.shpMultiPoint.get();
  case gisShapeTypeArc: return state.shpArc.get();
  case gisShapeTypePolygon: return state.shpPolygon.get();
  case gisShapeTypeMultiPatch: return state.shpMultiPatch.get();
  // A type without a reusable shape gives null, which callers have to expect.
  default: return nullptr;
  }
}

std::int32_t TGIS_LayerSqlAbstract::CursorOpen()
{
  const std::int32_t cursor = TGIS_LayerVectorSqlAbstract::CursorOpen();
  T_cursorSql &state = SqlCursor(cursor);
  state.inUse = true;
  // An opened cursor counts as ended until CursorFirst has a statement running for it.
  state.eof = true;
  state.currShape = nullptr;
  state.uidOrder = false;
  // Called only for its side effect: whatever type is passed, all five shapes get made.
  ReusableShape(cursor, gisShapeTypeArc);
  if (cursor > 0 && oGisDb)
    oGisDb->cursorOpen(cursor);
  return cursor;
}

void TGIS_LayerSqlAbstract::CursorClose(std::int32_t cursor)
{
  if (std::size_t(cursor) < cursorSql.size()) {
    T_cursorSql &state = cursorSql[std::size_t(cursor)];
    // Assigning a fresh state frees the cursor's shapes, so pointers obtained from it end here.
    state = T_cursorSql();
    // Only the unused tail is cut, because a cursor's number is its index. With 1 and 2 open,
    // closing 1 leaves its slot in place; closing 2 then removes both.
    while (!cursorSql.empty() && !cursorSql.back().inUse)
      cursorSql.pop_back();
  }
  if (cursor > 0 && oGisDb)
    oGisDb->cursorClose(cursor);
  TGIS_LayerVectorSqlAbstract::CursorClose(cursor);
}

// Ends the search so that loops over the cursor simply stop. A failure during painting is also
// left in paintError, from where Draw picks it up.
void TGIS_LayerSqlAbstract::FailCursor(std::int32_t cursor, const QString &message)
{
  SqlCursor(cursor).eof = true;
  SqlCursor(cursor).currShape = nullptr;
  // One line for a failure, not one for every paint that repeats it.
  if (message != lastCursorError)
    qCWarning(GisLog).noquote() << GisPathForDisplay(Path()) << message;
  lastCursorError = message;
  if (TGIS_Viewer *viewer = Viewer(); viewer && viewer->InPaint())
    paintError = message;
}

// Cursor failures do not interrupt the base drawing; they are collected in paintError and raised
// once it has returned. Clearing first keeps a failure of an earlier paint out of this one.
bool TGIS_LayerSqlAbstract::Draw()
{
  paintError.clear();
  const bool drawn = TGIS_LayerVectorSqlAbstract::Draw();
  if (!paintError.isEmpty()) {
    // As a query that does not compile stops a file layer's drawing: the viewer hears it once.
    const QString failure = paintError;
    paintError.clear();
    throw Exception(QStringLiteral("%1; %2").arg(GisPathForDisplay(Path()), failure));
  }
  return drawn;
}

QString TGIS_LayerSqlAbstract::SizeFilter() const
{
  TGIS_Viewer *viewer = Viewer();
  // Points have boxes of zero width and height, so the size test would remove every one of them; a
  // layer of unknown type may contain points.
  if (!viewer || !viewer->InPaint() || layerstp == gisShapeTypePoint || layerstp == gisShapeTypeUnknown)
    return QString();
  // One statement fetches lines and areas alike, so the smaller limit has to serve both: with 3
  // and 5 pixels, 3 is used.
  const std::int32_t pixels = std::min(viewer->TwipsToPixels(Params()->Line()->SmartSize()),
                                       viewer->TwipsToPixels(Params()->Area()->SmartSize()));
  const double scale = viewer->Zoom() * SmartSizeFactor();
  // Written as a negated comparison so that a NaN scale is refused along with zero and negative
  // ones, before the division below.
  if (pixels <= 0 || !(scale > 0))
    return QString();
  // Drawing skips a shape whose width plus height is at most the smart size (in map units); SQL
  // leaves out exactly those. A test of each side alone against the size would also leave out
  // shapes that are drawn: long thin ones no wider and no taller than the size, such as small
  // islands, which then went missing from the map. The limit is lowered by a hair so that the
  // rounding of its text never drops a shape that drawing keeps.
  const QString limit = GisFloatToStrDot(pixels / scale * (1 - 1e-9));
  // With 2 pixels at a scale of 0.5 the size is 4 map units and the limit just under 4. A box 3
  // wide and 1 high sums to 4 and is still fetched.
  return QStringLiteral("((%1-%2)+(%3-%4))>%5")
      .arg(GetSqlCommand(57), GetSqlCommand(56), GetSqlCommand(59), GetSqlCommand(58), limit);
}

void TGIS_LayerSqlAbstract::CursorFirst(std::int32_t cursor, bool viewerCS, const TGIS_Extent &extent,
                                        const QString &query, TGIS_Shape *shape, const QString &de9im,
                                        bool skipDeleted)
{
  T_cursorSql &state = SqlCursor(cursor);
  // Set before anything can return or fail, so that every early exit leaves a cursor that reads as
  // ended.
  state.currShape = nullptr;
  state.eof = true;
  iCodePage = CodePage();
  iOutCodePage = OutCodePage();
  iJoinCodePage = JoinCodePage();
  if (!oGisDb || FSQLCommands.IsEmpty() || !hasLayerRow)
    return;
  try {
    // Has to come first: the filter and box below are taken from curQuery and curExtent of the
    // cursor's search state.
    CursorFirstInternal(cursor, viewerCS, extent, query, shape, de9im, skipDeleted);
    // Queues the shapes edited in memory; CursorNext takes from this queue when a row yields no
    // shape.
    CursorCopyEditedShapes(cursor);
    const T_cursorState &search = CursorState(cursor);

    QString filter = GisSqlExpandMacros(search.curQuery, FSQLDialectList);
    // Replaced before the test for local names, so a filter such as GIS_UID > 5 can still run in
    // SQL. One on GIS_AREA cannot: SQL then returns rows without it and CursorNext tests each
    // shape.
    filter = GisSqlReplaceIdentifier(filter, QStringLiteral("GIS_UID"), QualifiedUidName());
    state.localFilter = GisSqlUsesIdentifiers(filter, SqlLocalFilterNames()) || filter.contains(QLatin1String("db."));
    const bool sqlFilter = !filter.isEmpty() && !state.localFilter;

    TGIS_Viewer *viewer = Viewer();
    const bool painting = viewer && viewer->InPaint();
    QString order;
    const QString join = JoinPrimary();
    // Painting without a join needs no order and is spared the sort. Otherwise rows come by uid,
    // or by the join's primary column if that is another column; uidOrder overrides the join
    // because GetShape depends on ascending uids.
    if (!painting || !join.isEmpty() || state.uidOrder) {
      order = QStringLiteral(" ORDER BY ") + QualifiedUidName();
      if (!state.uidOrder && !join.isEmpty() && join.compare(QLatin1String("GIS_UID"), Qt::CaseInsensitive) != 0 &&
          join.compare(GetSqlCommand(62), Qt::CaseInsensitive) != 0 &&
          join.compare(QualifiedUidName(), Qt::CaseInsensitive) != 0)
        order = QStringLiteral(" ORDER BY ") + join;
    }

    const QString size = SizeFilter();
    const QString andSize = size.isEmpty() ? QString() : QStringLiteral(" AND ") + size;

    // The box goes into SQL only if it covers less than a quarter of the layer's area. For a layer
    // of 100 by 100 the bound is 2500: a 40 by 40 search (1600) uses the box, a 60 by 60 one
    // (3600) does not. A layer extent without area never does.
    const bool spatial = !GisIsWholeWorldExtent(extent) && !GisIsNoExtent(extent) &&
                         GisExtentArea(Extent()) / 4 > GisExtentArea(search.curExtent);
    const QString geo = TableGeometry();
    TGIS_DbValues values;
    QString sql;
    // Command 23 has no condition ahead of the size test, so the test is passed with a trailing
    // AND; the other commands take it with a leading one.
    if (!spatial) {
      sql = sqlFilter ? FormatSql(GetSqlCommand(24), {ViewArg(), TableArg(geo),
                                                      TGIS_SqlArg::AsText(filter), TGIS_SqlArg::AsText(andSize)},
                                  &values)
                      : FormatSql(GetSqlCommand(23), {ViewArg(), TableArg(geo),
                                                      TGIS_SqlArg::AsText(size.isEmpty() ? QString()
                                                                                         : size + QStringLiteral(" AND "))},
                                  &values);
    } else {
      const TGIS_Extent box = SqlSearchBox(search.curExtent);
      const auto num = [](double v) { return TGIS_SqlArg::AsFloat(v); };
      if (hasRtree)
        sql = sqlFilter ? FormatSql(GetSqlCommand(77),
                                    {ViewArg(), TableArg(geo), TGIS_SqlArg::AsText(filter),
                                     TableArg(TableIndex()), num(box.XMin), num(box.XMax), num(box.YMin),
                                     num(box.YMax), TGIS_SqlArg::AsText(andSize)},
                                    &values)
                        : FormatSql(GetSqlCommand(76),
                                    {ViewArg(), TableArg(geo),
                                     TableArg(TableIndex()), num(box.XMin), num(box.XMax), num(box.YMin),
                                     num(box.YMax), TGIS_SqlArg::AsText(andSize)},
                                    &values);
      else
        sql = sqlFilter ? FormatSql(GetSqlCommand(22),
                                    {ViewArg(), TableArg(geo), TGIS_SqlArg::AsText(filter),
                                     num(box.XMin), num(box.XMax), num(box.YMin), num(box.YMax),
                                     TGIS_SqlArg::AsText(andSize)},
                                    &values)
                        : FormatSql(GetSqlCommand(21),
                                    {ViewArg(), TableArg(geo), num(box.XMin),
                                     num(box.XMax), num(box.YMin), num(box.YMax), TGIS_SqlArg::AsText(andSize)},
                                    &values);
    }
    oGisDb->sqlQueryOpen(sql + order, cursor, values);
    // A statement opened again is rewound: a failure then ends its rows instead of raising.
    if (const QString stepError = oGisDb->sqlQueryStepError(cursor); !stepError.isEmpty()) {
      FailCursor(cursor, stepError);
      return;
    }
    // After a statement has opened properly, a failure seen before is worth logging again.
    lastCursorError.clear();
    state.eof = false;
    // The opened statement already stands on its first row; without this flag CursorNext would
    // step past it unread.
    state.firstRow = true;
    state.passes = 0;
  } catch (const Exception &e) {
    FailCursor(cursor, e.Message());
    return;
  }
  // Moves to the first shape that passes. It stands outside the try because CursorNext handles its
  // own failures.
  CursorNext(cursor);
}

// Leaves currShape on the next matching shape, or sets eof. Each pass takes one row, or one edited
// shape when the row gave none, and goes round again if that shape is rejected.
void TGIS_LayerSqlAbstract::CursorNext(std::int32_t cursor)
{
  T_cursorSql &state = SqlCursor(cursor);
  T_cursorState &search = CursorState(cursor);
  TGIS_Viewer *viewer = Viewer();
  const bool painting = viewer && viewer->InPaint();
  try {
    while (!state.eof) {
      // Counts passes, not shapes returned, so a search that rejects row after row can still be
      // interrupted. An interrupted cursor has no current shape, yet eof stays false and
      // curInterrupted tells the difference.
      if (++state.passes % 1000 == 0 && ViewerHourglassShake()) {
        state.currShape = nullptr;
        search.curInterrupted = true;
        return;
      }
      state.currShape = nullptr;
      if (!oGisDb->sqlQueryEof(cursor) && !state.firstRow)
        oGisDb->sqlQueryMoveNext(cursor);
      state.firstRow = false;
      const bool queryOver = oGisDb->sqlQueryEof(cursor);
      if (queryOver) {
        // A read that failed ends the search as a statement that failed does.
        if (const QString stepError = oGisDb->sqlQueryStepError(cursor); !stepError.isEmpty()) {
          FailCursor(cursor, stepError);
          return;
        }
      } else {
        ReadCursorShape(cursor);
      }
      // No shape means the rows are over or this row could not be built. Edited shapes fill the
      // gap, and the search ends only when both sources are exhausted.
      if (!state.currShape) {
        state.currShape = CursorPopEditedShape(cursor);
        if (!state.currShape) {
          if (queryOver)
            state.eof = true;
          continue;
        }
      }
      // Takes the shape off the queue of edited ones, or it would come a second time after the
      // rows. This precedes the deleted test so that a shape skipped there does not return either.
      CursorDropEditedShape(cursor, state.currShape->Uid());
      if (search.curSkipDeleted && state.currShape->IsDeleted())
        continue;
      // A shape with a smart size may still be too small to draw: the full test decides.
      if (!state.currShape->IsEditable() && !state.localFilter && !search.curRelShape &&
          !(painting && state.currShape->GetSmartSize() != 0))
        return;
      // Reached where SQL could not settle the match: an edited shape may differ from its row, and
      // local filters and relations to another shape are tested here.
      if (ShapeMatchesCursor(state.currShape, cursor))
        return;
    }
  } catch (const Exception &e) {
    FailCursor(cursor, e.Message());
  }
}

bool TGIS_LayerSqlAbstract::CursorEofInternal(std::int32_t cursor)
{
  // A negative cursor turns into a huge index here and so counts as ended, like one beyond the
  // list.
  return std::size_t(cursor) >= cursorSql.size() || cursorSql[std::size_t(cursor)].eof;
}

TGIS_Shape *TGIS_LayerSqlAbstract::CursorShapeInternal(std::int32_t cursor)
{
  return std::size_t(cursor) < cursorSql.size() ? cursorSql[std::size_t(cursor)].currShape : nullptr;
}

void TGIS_LayerSqlAbstract::ReadCursorShape(std::int32_t cursor)
{
  T_cursorSql &state = SqlCursor(cursor);
  const std::int32_t uid = QueryGetGeoUid(cursor).AsInteger();
  TGIS_ShapeType type = gisShapeTypeUnknown;
  TGIS_DimensionType dim = gisDimensionXY;
  DecodeShapeTypeCode(oGisDb->sqlQueryGetSHAPETYPE(GetSqlCommand(60), cursor).AsInteger(), type, dim);
  try {
    if (type == gisShapeTypePoint && DefaultDimension() == gisDimensionXY) {
      // A 2D point is its box's corner: the geometry column is not read.
      const double x = oGisDb->sqlQueryGetXMIN(GetSqlCommand(56), cursor).AsDouble();
      const double y = oGisDb->sqlQueryGetYMIN(GetSqlCommand(58), cursor).AsDouble();
      // The point is made anew for every row, so a pointer to the previous row's point is no
      // longer valid.
      state.shpPoint = std::make_unique<TGIS_ShapePoint>(dim);
      state.shpPoint->Recreate(nullptr, TGIS_GeometryBlock{}, false, uid, this, dim);
      state.shpPoint->AddPart();
      state.shpPoint->AddPoint(TGIS_Point{x, y});
      state.currShape = state.shpPoint.get();
    } else {
      QueryGetGeometry(uid, type, cursor, dim);
    }
  } catch (const Exception &e) {
    // A damaged geometry skips its row; the first one is reported.
    state.currShape = nullptr;
    if (lastCursorError != e.Message())
      qCWarning(GisLog).noquote() << GisPathForDisplay(Path()) << "uid" << uid << e.Message();
    lastCursorError = e.Message();
    return;
  }
  if (state.currShape) {
    state.currShape->SetCursor(cursor);
    // An edited version in memory takes the place of the stored one, so callers see the edits.
    state.currShape = GetEditedShape(state.currShape);
  }
}

// Looks in memory, then at the current shape, then steps the cursor on to its end before opening a
// new window of uids. Asking for 1000 opens a window from 1000 towards 1500, and 1001 is then
// usually just one step away. A lower uid, such as 900, first runs through the remaining rows.
TGIS_Shape *TGIS_LayerSqlAbstract::GetShape(std::int32_t uid, std::int32_t cursor)
{
  if (TGIS_Shape *inMemory = TGIS_LayerVector::GetShape(uid, cursor))
    return inMemory;
  T_cursorSql &state = SqlCursor(cursor);
  if (state.currShape && state.currShape->Uid() == uid)
    return state.currShape;
  for (;;) {
    if (CursorEofInternal(cursor)) {
      // Must be set before CursorFirst, which reads it when choosing the order, and is cleared
      // afterwards so that later searches choose their own.
      state.uidOrder = true;
      // GIS_UID becomes the qualified uid column in SQL and stays readable to the in-memory test.
      const QString uidName = QStringLiteral("GIS_UID");
      const QString window =
          FormatSql(GetSqlCommand(50), {TGIS_SqlArg::AsText(uidName), TGIS_SqlArg::AsNumber(uid),
                                        TGIS_SqlArg::AsText(uidName), TGIS_SqlArg::AsNumber(uid + 500)});
      CursorFirst(cursor, false, GisWholeWorldExtent(), window, nullptr, QString(), true);
      SqlCursor(cursor).uidOrder = false;
      TGIS_Shape *current = SqlCursor(cursor).currShape;
      // If the uid does not exist, the window starts at a higher one and the answer is null; that
      // row stays current for a later call.
      return current && current->Uid() == uid ? current : nullptr;
    }
    CursorNext(cursor);
    TGIS_Shape *current = SqlCursor(cursor).currShape;
    if (current && current->Uid() == uid)
      return current;
  }
}

// Returns whether the statement was opened again, not whether the row exists: callers test for the
// end of the query. Reopening replaces the statement the cursor was stepping through.
bool TGIS_LayerSqlAbstract::QueryShapeByUid(std::int32_t uid, std::int32_t cursor)
{
  if (!oGisDb->sqlQueryEof(cursor) && QueryGetGeoUid(cursor).AsInteger() == uid)
    return false;
  oGisDb->sqlQueryClose(cursor);
  TGIS_DbValues values;
  const QString sql = FormatSql(GetSqlCommand(20), {ViewArg(), TableArg(TableGeometry()), TGIS_SqlArg::AsNumber(uid)},
                                &values);
  oGisDb->sqlQueryOpen(sql, cursor, values);
  return true;
}

// A missing row and a failed read both give an empty Variant, so callers cannot tell them apart.
Variant TGIS_LayerSqlAbstract::ReadFieldValue(std::int32_t uid, const QString &name, std::int32_t cursor)
{
  try {
    QueryShapeByUid(uid, cursor);
    if (oGisDb->sqlQueryEof(cursor))
      return Variant();
    if (name.compare(GetSqlCommand(62), Qt::CaseInsensitive) == 0)
      return oGisDb->sqlQueryGetField(QueryNameGeoUid(cursor), cursor);
    return oGisDb->sqlQueryGetField(name, cursor);
  } catch (const Exception &) {
    return Variant();
  }
}
