// The drawing passes of a vector layer: which shapes, with which style section (the cached
// sections tried from the last, a matching query moving its section to the end), through the
// thematic substitution, in the shape, label and chart passes; their scoped forms, the styled
// iteration and the scoped invalidation.

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <exception>

namespace {

// The reference codes of the wrapped failures.
constexpr std::int32_t RefForEachWithViewer = 101;
constexpr std::int32_t RefForEachAlone = 102;
constexpr std::int32_t RefDraw = 103;
constexpr std::int32_t RefDrawEditingPoints = 104;
constexpr std::int32_t RefDrawLabel = 105;
constexpr std::int32_t RefDrawChart = 106;

// A missing viewer counts as not drawable, so a pass may dereference the viewer once this has
// returned true.
bool ZoomAllowsDrawing(const TGIS_Viewer *viewer) { return viewer && viewer->Zoom() > 0; }

// A section with no query object or with empty query text takes any shape. ChooseSection tests
// this before it dereferences QueryObj, so the query path below it cannot meet a null object.
bool Unconditional(const TGIS_ParamsSectionVector &section)
{
  return !section.QueryObj() || section.Query().isEmpty();
}

} // namespace

// --- section choice ----------------------------------------------------------------------------

TGIS_ParamsSectionVector *TGIS_LayerVector::ChooseSection(TGIS_Shape *shape, std::int32_t cursor,
                                                          bool checkIncremental, bool &stop)
{
  // Set on entry so that a null result has two distinct meanings: with stop true the whole pass
  // must end, with stop false merely no section fits this shape.
  stop = false;
  TGIS_Viewer *viewer = Viewer();
  const std::vector<TGIS_ParamsSection *> &cache = ParamsCache();
  for (std::int32_t index = std::int32_t(cache.size()) - 1; index >= 0; --index) {
    // Tested at each step rather than once per pass, so an incremental paint that this layer takes
    // no part in ends the walk promptly. Draw is the caller that asks for this check.
    if (checkIncremental && viewer && viewer->InIncrementalPaint() && !IncrementalPaint()) {
      stop = true;
      return nullptr;
    }
    auto *section = static_cast<TGIS_ParamsSectionVector *>(cache[std::size_t(index)]);
    if (Unconditional(*section)) {
      // The flag is false here because an unconditional section must keep its place. At the end of
      // the cache it would match every shape before the sections with queries got their turn.
      SelectCachedParamsEx(index, false);
      return section;
    }
    // The query evaluator asks bindFun to turn a field name into a binding number and valueFun to
    // read the value behind that number, both for the cursor whose record is being tested.
    const auto bindFun = [this](const QString &field, std::int32_t cur) { return GetFieldBinding(field, cur); };
    const auto valueFun = [this](TGIS_Shape *target, std::int32_t binding, std::int32_t cur) {
      return GetBoundFieldValue(target, binding, cur);
    };
    if (section->QueryObj()->ParseAsBoolean(shape, false, cursor, valueFun, bindFun)) {
      // With cached sections A (no query), B and C, a shape that fails C but meets B selects index
      // 1. The move to the end then lets the next shape try B first, which pays off when
      // neighbouring shapes share a style.
      SelectCachedParamsEx(index, true);
      return section;
    }
  }
  return nullptr;
}

// Tells whether a hidden section rules out the rest of the walk. That holds only if it has no
// query and is alone in the cache; with a second section present, a later shape could still match
// something visible, so the caller may skip just the current shape.
bool TGIS_LayerVector::EndsPass(const TGIS_ParamsSectionVector &section) const
{
  return !section.Visible() && Unconditional(section) && ParamsCache().size() == 1;
}

// Must run before ChooseSection, which reads the cache filled here. The style name is empty unless
// one of the scoped forms has set it. A false result means that no section is visible, so callers
// can leave without scanning any shapes.
bool TGIS_LayerVector::PrepareDrawing()
{
  PrepareParamsCache(namedStyle);
  for (TGIS_ParamsSection *section : ParamsCache())
    if (section->Visible())
      return true;
  return false;
}

// Ends a pass. The passes call it on the normal way out and before raising a failure, and ForEach
// calls it from its guard, so the draw flags and canvas handles do not outlive the walk.
void TGIS_LayerVector::ResetDrawState()
{
  inDraw = false;
  bIgnoreShapeParams = false;
  if (TGIS_Viewer *viewer = Viewer())
    if (TGIS_GDI *canvas = viewer->Canvas())
      canvas->ReleaseHandles();
}

// Does not return: the layer name and the original message are joined into one text, and the
// reference code tells which pass failed. Callers reset their draw state first, since nothing
// after this call runs.
void TGIS_LayerVector::RaiseDrawFailure(std::int32_t reference, const QString &message)
{
  const QString text = Format(GisLocalizedText(GIS_RS_ERR_LAYERBADFORMAT), {Name()}) + QStringLiteral("; ") + message;
  throw EGIS_Exception(text, Name(), reference);
}

// --- the shape pass ------------------------------------------------------------------------------

void TGIS_LayerVector::Paint()
{
  if (!Viewer() || Viewer()->Zoom() == 0)
    return;
  // The handler replaces the standard drawing altogether; Draw is not called after it.
  if (OnPaintLayer)
    OnPaintLayer(Viewer(), this);
  else
    Draw();
}

void TGIS_LayerVector::DrawOneShape(TGIS_Shape *shape)
{
  TGIS_Viewer *viewer = Viewer();
  // One shape with chart values is enough to raise the hint, and it then stays raised for the
  // following shapes and for the separate chart pass.
  if (!chartHint)
    chartHint = !shape->Params()->Chart()->Values().isEmpty();
  // A selection-only walk comes before the handler, so OnPaintShape is not called for it.
  if (selectionOnlyWalk)
    shape->DrawSelectionOnly();
  else if (OnPaintShape)
    OnPaintShape(viewer, shape);
  else
    shape->Draw();
  // Labels kept on top go into the viewer's label and chart caches within the same scan.
  if (viewer->InIncrementalPaint() || !LabelsOnTop() || viewer->ChartLabelCache() == 0)
    return;
  const auto intoCache = [&](bool labels) {
    const TGIS_Device previous = labels ? viewer->LockCacheLabel() : viewer->LockCacheChart();
    // The guard hands the device returned by the lock call back to the viewer, also when a handler
    // or a shape's drawing throws. Otherwise later drawing would go on with the cache still
    // locked.
    struct Unlock
    {
      TGIS_Viewer *viewer;
      TGIS_Device previous;
      ~Unlock() { viewer->UnlockCache(previous); }
    } unlock{viewer, previous};
    const TGIS_ShapePaintEvent &event = labels ? OnPaintShapeLabel : OnPaintShapeChart;
    if (event)
      event(viewer, shape);
    else if (labels)
      shape->DrawLabel();
    else
      shape->DrawChart();
  };
  // Both hints are read after the shape is drawn. Draw raises labelHint before calling this
  // method, so the first shape with a visible label already gets into the cache.
  if (chartHint)
    intoCache(false);
  if (labelHint)
    intoCache(true);
}

// Returns true if at least one shape was passed on for drawing. Besides drawing, the scan finds
// out whether the label and chart passes have work to do, so it has to come before them.
bool TGIS_LayerVector::Draw()
{
  leftOutBelowSmartSize.clear();
  TGIS_Viewer *viewer = Viewer();
  if (!ZoomAllowsDrawing(viewer))
    return false;
  // A per-shape handler makes its pass necessary even if no shape has a label or chart of its own.
  // Without a handler the hints start false and are raised by what the scan meets.
  labelHint = bool(OnPaintShapeLabel);
  chartHint = bool(OnPaintShapeChart);
  if (!PrepareDrawing())
    return false;
  inDraw = true;
  bIgnoreShapeParams = IgnoreShapeParams();
  oldMarkerPointX = oldMarkerPointY = oldLabelPointX = oldLabelPointY = -1000;
  bool drawn = false;
  try {
    const QString query = CursorState(0).curDrawQuery;
    for (TGIS_Shape *shape = FindFirst(ViewerDrawExtent(), query); shape; shape = FindNext()) {
      // A shape may belong to another layer than the one being drawn. The flag is therefore set on
      // the shape's own layer just for the time it is drawn, and cleared before the next shape.
      TGIS_LayerVector *owner = shape->Layer() ? shape->Layer() : this;
      owner->bIgnoreShapeParams = owner->IgnoreShapeParams();
      bool stop = false;
      TGIS_ParamsSectionVector *section = ChooseSection(shape, 0, true, stop);
      if (stop)
        break;
      if (section && section->Visible()) {
        TGIS_ParamsLabel &label = *shape->Params()->Labels();
        // A visible label counts only if it has a field or a fixed value to show.
        if (!labelHint && label.Visible() && (!label.Field().isEmpty() || !label.Value().isEmpty()))
          labelHint = true;
        TGIS_ParamsRender &render = *section->Render();
        // A section with neither a render expression nor a render chart is drawn as it stands.
        // Otherwise ApplyRender substitutes the thematic parameters first; if it returns false,
        // the shape is left out and there is nothing to restore.
        if (render.Expression().isEmpty() && render.Chart().isEmpty()) {
          DrawOneShape(shape);
          drawn = true;
        } else if (ApplyRender(shape, 0, 0)) {
          try {
            DrawOneShape(shape);
          } catch (...) {
            // The substitution has to be undone before the exception leaves, or it would stay in
            // force for later drawing.
            RestoreRender();
            throw;
          }
          RestoreRender();
          drawn = true;
        }
      } else if (section && EndsPass(*section)) {
        owner->bIgnoreShapeParams = false;
        break;
      }
      owner->bIgnoreShapeParams = false;
    }
  } catch (const EAbort &) {
    // A zoom that went away under the pass: what was drawn stays, nothing is reported.
  } catch (const Exception &e) {
    ResetDrawState();
    RaiseDrawFailure(RefDraw, e.Message());
  } catch (const std::exception &e) {
    ResetDrawState();
    RaiseDrawFailure(RefDraw, QString::fromLocal8Bit(e.what()));
  }
  ResetDrawState();
  return drawn;
}

// Draw takes no arguments, so the query travels through cursor 0 and the style through namedStyle,
// where Draw and PrepareDrawing read them. The guard puts the old query back and empties the style
// on return and on an exception alike.
bool TGIS_LayerVector::DrawScope(const QString &query, const QString &style)
{
  const QString previous = CursorState(0).curDrawQuery;
  CursorState(0).curDrawQuery = query;
  namedStyle = style;
  struct Restore
  {
    TGIS_LayerVector &layer;
    QString previous;
    ~Restore()
    {
      layer.CursorState(0).curDrawQuery = previous;
      layer.namedStyle.clear();
    }
  } restore{*this, previous};
  return Draw();
}

void TGIS_LayerVector::PaintScope(const QString &query, const QString &style)
{
  if (!Viewer() || Viewer()->Zoom() == 0)
    return;
  if (OnPaintLayer)
    OnPaintLayer(Viewer(), this);
  else
    DrawScope(query, style);
}

void TGIS_LayerVector::DrawEditingPoints()
{
  // The editor never has a current shape here: the system does not edit geometry on the map.
  TGIS_Viewer *viewer = Viewer();
  if (!ZoomAllowsDrawing(viewer) || !viewer->Editor().CurrentShape())
    return;
  try {
    viewer->Editor().CurrentShape()->DrawEditingPoints();
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    RaiseDrawFailure(RefDrawEditingPoints, e.Message());
  }
}

// --- the label and chart passes -------------------------------------------------------------------

bool TGIS_LayerVector::RunLabelOrChartPass(bool labels)
{
  TGIS_Viewer *viewer = Viewer();
  if (!ZoomAllowsDrawing(viewer))
    return false;
  // On these two devices the label pass runs whatever the preceding scan found.
  if (labels && (viewer->DeviceOld() == gisDeviceDC || viewer->DeviceOld() == gisDeviceBigImage))
    labelHint = true;
  // Bound by reference so that clearing it below changes the layer's own member.
  bool &hint = labels ? labelHint : chartHint;
  if (!hint)
    return false;
  if (!PrepareDrawing()) {
    hint = false;
    return false;
  }
  inDraw = true;
  bIgnoreShapeParams = IgnoreShapeParams();
  if (labels)
    oldLabelPointX = oldLabelPointY = -1000;
  bool drawn = false;
  const TGIS_ShapePaintEvent &event = labels ? OnPaintShapeLabel : OnPaintShapeChart;
  const auto drawItem = [&](TGIS_Shape *shape) {
    if (event) {
      event(viewer, shape);
      drawn = true;
    } else {
      // The drawing call stands to the left of the "or" on purpose. With drawn first,
      // short-circuiting would skip every shape after the first success.
      drawn = (labels ? shape->DrawLabel() : shape->DrawChart()) || drawn;
    }
  };
  try {
    const QString query = CursorState(0).curDrawQuery;
    for (TGIS_Shape *shape = FindFirst(ViewerDrawExtent(), query); shape; shape = FindNext()) {
      // The shape held by the editor gets no label or chart from this pass.
      if (shape == viewer->Editor().CurrentShape())
        continue;
      bool stop = false;
      TGIS_ParamsSectionVector *section = ChooseSection(shape, 0, false, stop);
      if (!section)
        continue;
      if (!section->Visible()) {
        if (EndsPass(*section))
          break;
        continue;
      }
      TGIS_ParamsSectionVector &params = *shape->Params();
      if (labels) {
        TGIS_ParamsLabel &label = *params.Labels();
        if (!label.Visible())
          continue;
        // An empty label is still passed on if a handler may paint it or the shape has a chart of
        // non-zero size.
        if (label.Field().isEmpty() && label.Value().isEmpty() && !event && params.Chart()->Size() == 0)
          continue;
      } else if (params.Chart()->Size() == 0 && !event) {
        continue;
      }
      TGIS_ParamsRender &render = *section->Render();
      if (render.Expression().isEmpty() && render.Chart().isEmpty()) {
        drawItem(shape);
      } else if (ApplyRender(shape, 0, 0)) {
        try {
          drawItem(shape);
        } catch (...) {
          RestoreRender();
          throw;
        }
        RestoreRender();
      }
    }
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    ResetDrawState();
    hint = false;
    RaiseDrawFailure(labels ? RefDrawLabel : RefDrawChart, e.Message());
  } catch (const std::exception &e) {
    ResetDrawState();
    hint = false;
    RaiseDrawFailure(labels ? RefDrawLabel : RefDrawChart, QString::fromLocal8Bit(e.what()));
  }
  ResetDrawState();
  hint = false;
  return drawn;
}

bool TGIS_LayerVector::DrawLabel() { return RunLabelOrChartPass(true); }
bool TGIS_LayerVector::DrawChart() { return RunLabelOrChartPass(false); }

void TGIS_LayerVector::PaintLabel()
{
  if (!Viewer() || Viewer()->Zoom() == 0)
    return;
  if (OnPaintLabel)
    OnPaintLabel(Viewer(), this);
  else
    DrawLabel();
}

void TGIS_LayerVector::PaintChart()
{
  if (!Viewer() || Viewer()->Zoom() == 0)
    return;
  if (OnPaintChart)
    OnPaintChart(Viewer(), this);
  else
    DrawChart();
}

namespace {

// Runs a pass with cursor 0's draw query and the style name set, and the hint raised first.
template <class Pass>
bool WithScope(TGIS_LayerVector &layer, QString &drawQuery, QString &namedStyle, bool &hint, const QString &query,
               const QString &style, Pass pass)
{
  const QString previous = drawQuery;
  drawQuery = query;
  namedStyle = style;
  // The pass returns at once while its hint is false, and no Draw need have come before, so the
  // scoped form raises it itself.
  hint = true;
  struct Restore
  {
    QString &drawQuery;
    QString &namedStyle;
    QString previous;
    ~Restore()
    {
      drawQuery = previous;
      namedStyle.clear();
    }
  } restore{drawQuery, namedStyle, previous};
  return pass(layer);
}

} // namespace

bool TGIS_LayerVector::DrawLabelScope(const QString &query, const QString &style)
{
  return WithScope(*this, CursorState(0).curDrawQuery, namedStyle, labelHint, query, style,
                   [](TGIS_LayerVector &layer) { return layer.DrawLabel(); });
}

bool TGIS_LayerVector::DrawChartScope(const QString &query, const QString &style)
{
  return WithScope(*this, CursorState(0).curDrawQuery, namedStyle, chartHint, query, style,
                   [](TGIS_LayerVector &layer) { return layer.DrawChart(); });
}

void TGIS_LayerVector::PaintLabelScope(const QString &query, const QString &style)
{
  if (!Viewer() || Viewer()->Zoom() == 0)
    return;
  if (OnPaintLabel)
    OnPaintLabel(Viewer(), this);
  else
    DrawLabelScope(query, style);
}

void TGIS_LayerVector::PaintChartScope(const QString &query, const QString &style)
{
  if (!Viewer() || Viewer()->Zoom() == 0)
    return;
  if (OnPaintChart)
    OnPaintChart(Viewer(), this);
  else
    DrawChartScope(query, style);
}

// --- scoped invalidation, centroid and the styled iteration ------------------------------------

void TGIS_LayerVector::InvalidateScope(const QString &query, const QString &style, bool full)
{
  PrepareParamsCache(style);
  for (TGIS_Shape *shape = FindFirst(ViewerScreenExtent(), query); shape; shape = FindNext())
    shape->Invalidate(full);
}

// Only the first match in the whole world is used; the given centroid comes back if nothing
// matches.
TGIS_Point TGIS_LayerVector::CentroidScope(const QString &query, const TGIS_Point &centroid)
{
  TGIS_Shape *shape = FindFirst(GisWholeWorldExtent(), query);
  return shape ? shape->Centroid() : centroid;
}

// Returns false only if the callback asked to abort. True also covers the cases where nothing was
// visited, such as a zoom that forbids drawing. Without a viewer each found shape goes to the
// callback with no section chosen; with one, hidden and unmatched shapes are skipped and the
// callback runs while the shape's style is in force.
bool TGIS_LayerVector::ForEach(const TGIS_Extent &extent, const QString &query, TGIS_Shape *shape,
                               const QString &de9im, bool skipDeleted, double scale,
                               const std::function<void(TGIS_Shape *shape, bool &abort)> &callback)
{
  TGIS_Viewer *viewer = Viewer();
  TGIS_LayerVectorEnumerator search(this, extent, query, shape, de9im, skipDeleted);
  if (!viewer) {
    try {
      search.Reset();
      while (search.MoveNext()) {
        bool abort = false;
        callback(search.Current(), abort);
        if (abort)
          return false;
      }
      return true;
    } catch (const Exception &e) {
      // This throws, so the code below is not reached with a null viewer.
      RaiseDrawFailure(RefForEachAlone, e.Message());
    }
  }

  const double oldScale = viewer->ScaleAsFloat();
  viewer->Lock();
  // Created before the scale is changed, so each later exit undoes the change. The old scale is
  // put back while the viewer is still locked, and the unlock comes last, without a repaint. A
  // scale of 0 or less leaves the viewer's own scale alone.
  struct Restore
  {
    TGIS_LayerVector &layer;
    TGIS_Viewer &viewer;
    double scale;
    bool changed;
    ~Restore()
    {
      layer.ResetDrawState();
      if (changed)
        viewer.SetScale(scale);
      viewer.UnlockNoInvalidate();
    }
  } restore{*this, *viewer, oldScale, scale > 0};
  if (scale > 0)
    viewer->SetScale(scale);
  if (!ZoomAllowsDrawing(viewer) || !PrepareDrawing())
    return true;
  inDraw = true;
  bIgnoreShapeParams = IgnoreShapeParams();
  try {
    search.Reset();
    while (search.MoveNext()) {
      TGIS_Shape *item = search.Current();
      bool stop = false;
      // Unlike the drawing passes, which use cursor 0, this walk has a cursor of its own, and
      // field values must be read through that one.
      TGIS_ParamsSectionVector *section = ChooseSection(item, search.Cursor(), false, stop);
      if (!section)
        continue;
      if (!section->Visible()) {
        if (EndsPass(*section))
          break;
        continue;
      }
      bool abort = false;
      TGIS_ParamsRender &render = *section->Render();
      if (render.Expression().isEmpty() && render.Chart().isEmpty()) {
        callback(item, abort);
      } else if (ApplyRender(item, 0, search.Cursor())) {
        try {
          callback(item, abort);
        } catch (...) {
          RestoreRender();
          throw;
        }
        RestoreRender();
      }
      // Looked at only after RestoreRender, so an aborted walk leaves no substitution behind.
      if (abort)
        return false;
    }
  } catch (const Exception &e) {
    RaiseDrawFailure(RefForEachWithViewer, e.Message());
  }
  return true;
}
