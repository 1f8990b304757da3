#include "gis/render/GisLabelsArea.h"

#include "gis/render/GisGdi.h"
#include "gis/viewer/GisViewer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Cells across the visible width; a label spans a few of them.
constexpr double CellsAcrossView = 30;
// A label over more cells than this is checked apart from the buckets (a huge rectangle would
// otherwise fill thousands of them).
constexpr std::int64_t MaxCellsPerLabel = 256;

bool IsFiniteExtent(const TGIS_Extent &e)
{
  return std::isfinite(e.XMin) && std::isfinite(e.YMin) && std::isfinite(e.XMax) && std::isfinite(e.YMax);
}

bool Overlaps(const TGIS_Extent &e, const TGIS_ExtentUid &r)
{
  return e.XMax >= r.XMin && e.XMin <= r.XMax && e.YMax >= r.YMin && e.YMin <= r.YMax;
}

bool Contains(const TGIS_ExtentUid &r, const TGIS_Point &p)
{
  return p.X >= r.XMin && p.X <= r.XMax && p.Y >= r.YMin && p.Y <= r.YMax;
}

// A cell coordinate; clamping keeps the order of coordinates, so overlapping rectangles still
// share a cell.
std::int64_t CellIndex(double value, double origin, double size)
{
  const double cell = std::floor((value - origin) / size);
  constexpr double limit = double(std::numeric_limits<std::int32_t>::max());
  return std::int64_t(std::clamp(cell, -limit, limit));
}

std::uint64_t CellKey(std::int64_t x, std::int64_t y)
{
  return (std::uint64_t(std::uint32_t(std::int32_t(x))) << 32) | std::uint32_t(std::int32_t(y));
}

} // namespace

TGIS_LabelsArea::TGIS_LabelsArea(TGIS_Viewer *viewer) : viewerObj(viewer) {}

TGIS_LabelsArea::~TGIS_LabelsArea() = default;

void TGIS_LabelsArea::Reset()
{
  lstDuplicates.clear();
  lstItems.clear();
  cells.clear();
  oversized.clear();
  cellSize = 0;
}

bool TGIS_LabelsArea::IsDuplicated(const QString &label) const { return lstDuplicates.contains(label.toCaseFolded()); }

void TGIS_LabelsArea::AddDuplicated(const QString &label) { lstDuplicates.insert(label.toCaseFolded()); }

void TGIS_LabelsArea::ChooseCellSize(const TGIS_Extent &first)
{
  double size = 0;
  if (viewerObj) {
    const TGIS_Extent visible = viewerObj->VisibleExtent();
    size = (visible.XMax - visible.XMin) / CellsAcrossView;
    originX = visible.XMin;
    originY = visible.YMin;
  }
  if (!(size > 0) || !std::isfinite(size)) {
    size = std::max(first.XMax - first.XMin, first.YMax - first.YMin);
    originX = first.XMin;
    originY = first.YMin;
  }
  if (!(size > 0) || !std::isfinite(size))
    size = 1;
  cellSize = size;
}

bool TGIS_LabelsArea::CellsOf(const TGIS_Extent &extent, CellRange &range) const
{
  range = {CellIndex(extent.XMin, originX, cellSize), CellIndex(extent.YMin, originY, cellSize),
           CellIndex(extent.XMax, originX, cellSize), CellIndex(extent.YMax, originY, cellSize)};
  const std::int64_t across = range.X1 - range.X0 + 1;
  const std::int64_t down = range.Y1 - range.Y0 + 1;
  return across <= MaxCellsPerLabel && down <= MaxCellsPerLabel && across * down <= MaxCellsPerLabel;
}

std::int64_t TGIS_LabelsArea::FirstOverlapping(const TGIS_Extent &extent, bool anyWill) const
{
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  const auto visit = [&](const std::vector<std::int32_t> &indexes) {
    // Each list is in placing order: its first overlapping label is its earliest. When any
    // overlap gives the same answer, the first one met ends the search.
    for (const std::int32_t index : indexes) {
      if (index >= best)
        return;
      if (Overlaps(extent, lstItems[std::size_t(index)])) {
        best = anyWill ? -index - 2 : index;
        return;
      }
    }
  };
  visit(oversized);
  if (best < 0)
    return -best - 2;
  CellRange range{};
  if (CellsOf(extent, range)) {
    for (std::int64_t x = range.X0; x <= range.X1 && best >= 0; ++x)
      for (std::int64_t y = range.Y0; y <= range.Y1 && best >= 0; ++y)
        if (const auto found = cells.find(CellKey(x, y)); found != cells.end())
          visit(found->second);
    if (best < 0)
      return -best - 2;
  } else {
    // A query over very many cells: the placed labels themselves are fewer to look at.
    for (std::size_t index = 0; index < lstItems.size() && std::int64_t(index) < best; ++index)
      if (Overlaps(extent, lstItems[index]))
        best = std::int64_t(index);
  }
  return best == std::numeric_limits<std::int64_t>::max() ? -1 : best;
}

void TGIS_LabelsArea::Record(const TGIS_Extent &extent, std::uint64_t layer, std::int32_t uid)
{
  const auto index = std::int32_t(lstItems.size());
  lstItems.push_back({extent.XMin, extent.YMin, extent.XMax, extent.YMax, layer, uid});
  CellRange range{};
  if (!CellsOf(extent, range)) {
    oversized.push_back(index);
    return;
  }
  for (std::int64_t x = range.X0; x <= range.X1; ++x)
    for (std::int64_t y = range.Y0; y <= range.Y1; ++y)
      cells[CellKey(x, y)].push_back(index);
}

bool TGIS_LabelsArea::Allocate(const TGIS_Extent &extent, std::uint64_t layer, std::int32_t uid)
{
  // A coordinate that is not finite compares false with everything and would be placed over
  // every other label.
  if (!IsFiniteExtent(extent))
    return false;
  if (viewerObj && viewerObj->FullPaint() && !viewerObj->InIncrementalPaint()) {
    const TGIS_Extent visible = viewerObj->VisibleExtent();
    if (!(extent.XMin >= visible.XMin && extent.XMax <= visible.XMax && extent.YMin >= visible.YMin &&
          extent.YMax <= visible.YMax))
      return false;
  }
  if (cellSize == 0)
    ChooseCellSize(extent);
  // Only a partial repaint with a viewer asks which label overlaps first (the half-pixel match).
  const bool anyRefuses = !viewerObj || viewerObj->FullPaint() || !(viewerObj->Zoom() > 0);
  const std::int64_t first = FirstOverlapping(extent, anyRefuses);
  if (first >= 0) {
    if (!viewerObj || viewerObj->FullPaint() || !(viewerObj->Zoom() > 0))
      return false;
    // A label drawn again in a partial repaint finds itself.
    const TGIS_ExtentUid &r = lstItems[std::size_t(first)];
    const double tolerance = 0.5 / viewerObj->Zoom();
    return std::abs(extent.XMin - r.XMin) <= tolerance && std::abs(extent.XMax - r.XMax) <= tolerance &&
           std::abs(extent.YMin - r.YMin) <= tolerance && std::abs(extent.YMax - r.YMax) <= tolerance;
  }
  Record(extent, layer, uid);
  return true;
}

bool TGIS_LabelsArea::AllocateEx(const TGIS_Point &a, const TGIS_Point &b, const TGIS_Point &c,
                                 const TGIS_Point &d, std::uint64_t layer, std::int32_t uid)
{
  // min and max would pass over a NaN corner and place the other three.
  for (const TGIS_Point &corner : {a, b, c, d})
    if (!std::isfinite(corner.X) || !std::isfinite(corner.Y))
      return false;
  const TGIS_Extent box{std::min({a.X, b.X, c.X, d.X}), std::min({a.Y, b.Y, c.Y, d.Y}),
                        std::max({a.X, b.X, c.X, d.X}), std::max({a.Y, b.Y, c.Y, d.Y})};
  return Allocate(box, layer, uid);
}

bool TGIS_LabelsArea::FindShape(const TGIS_Point &ptg, std::uint64_t layer, std::int32_t &uid) const
{
  uid = -1;
  if (lstItems.empty() || !std::isfinite(ptg.X) || !std::isfinite(ptg.Y))
    return false;
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  const auto visit = [&](const std::vector<std::int32_t> &indexes) {
    for (const std::int32_t index : indexes) {
      if (index >= best)
        return;
      const TGIS_ExtentUid &item = lstItems[std::size_t(index)];
      if (item.Layer == layer && Contains(item, ptg)) {
        best = index;
        return;
      }
    }
  };
  visit(oversized);
  const auto found =
      cells.find(CellKey(CellIndex(ptg.X, originX, cellSize), CellIndex(ptg.Y, originY, cellSize)));
  if (found != cells.end())
    visit(found->second);
  if (best == std::numeric_limits<std::int64_t>::max())
    return false;
  uid = lstItems[std::size_t(best)].Uid;
  return true;
}

int TGIS_LabelsArea::CanvasAlignment(TGIS_LabelAlignment alignment)
{
  switch (alignment) {
  case gisLabelAlignmentLeftJustify:
    return 1;
  case gisLabelAlignmentCenter:
    return 2;
  case gisLabelAlignmentRightJustify:
    return 3;
  default:
    return 0;
  }
}

TSize TGIS_LabelsArea::TextExtent(TGIS_GDI &canvas, const QString &text, TSize limit, TGIS_LabelAlignment alignment)
{
  TRect rect{0, 0, limit.cx, limit.cy};
  canvas.DrawText(text, rect, CanvasAlignment(alignment), 0, TPoint{0, 0}, false, false);
  return TSize{rect.Right - rect.Left + 1, rect.Bottom - rect.Top + 1};
}

TRect TGIS_LabelsArea::TextOut(TGIS_GDI &canvas, const QString &text, const TRect &rect, bool shadow,
                               TGIS_LabelAlignment alignment, double angle, TPoint origin)
{
  TRect drawn = rect;
  canvas.DrawText(text, drawn, CanvasAlignment(alignment), angle, origin, shadow, true);
  return drawn;
}
