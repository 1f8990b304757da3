#include "gis/render/GisLabelsArea.h"

#include "gis/render/GisGdi.h"
#include "gis/viewer/GisViewer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Cells across the visible width; a label spans a few of them.
constexpr double CellsAcrossView = 30;
// The plain array of cells holds at most this many; a view far taller than wide hashes the rest.
constexpr std::int64_t MaxDenseCells = 4096;
// Without a viewer the array spans this many cells each way around the first rectangle.
constexpr std::int64_t DenseCellsAroundFirst = 32;
// A label over more cells than this is checked apart from the buckets (a huge rectangle would
// otherwise fill thousands of them).
constexpr std::int64_t MaxCellsPerLabel = 256;

bool IsFiniteExtent(const TGIS_Extent &e)
{
  return std::isfinite(e.XMin) && std::isfinite(e.YMin) && std::isfinite(e.XMax) && std::isfinite(e.YMax);
}

// Of a placed label or a bucket's entry.
template <typename Rect>
bool Overlaps(const TGIS_Extent &e, const Rect &r)
{
  return e.XMax >= r.XMin && e.XMin <= r.XMax && e.YMax >= r.YMin && e.YMin <= r.YMax;
}

template <typename Rect>
bool Contains(const Rect &r, const TGIS_Point &p)
{
  return p.X >= r.XMin && p.X <= r.XMax && p.Y >= r.YMin && p.Y <= r.YMax;
}

// A cell coordinate; clamping keeps the order of coordinates, so overlapping rectangles still
// share a cell. Any mapping that keeps the order would do: the buckets only narrow the candidates.
std::int64_t CellIndex(double value, double origin, double inverseSize)
{
  constexpr double limit = double(std::numeric_limits<std::int32_t>::max());
  const double cell = std::clamp((value - origin) * inverseSize, -limit, limit);
  // Rounding toward minus infinity without a call: truncation, one less below zero.
  const auto truncated = std::int64_t(cell);
  return truncated - std::int64_t(double(truncated) > cell);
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
  dense.clear();
  denseColumns = denseRows = 0;
  cells.clear();
  oversized.clear();
  cellSize = 0;
}

bool TGIS_LabelsArea::IsDuplicated(const QString &label) const { return lstDuplicates.contains(label.toCaseFolded()); }

void TGIS_LabelsArea::AddDuplicated(const QString &label) { lstDuplicates.insert(label.toCaseFolded()); }

void TGIS_LabelsArea::ChooseCellSize(const TGIS_Extent &first)
{
  double size = 0;
  double height = 0;
  if (viewerObj) {
    const TGIS_Extent visible = viewerObj->VisibleExtent();
    size = (visible.XMax - visible.XMin) / CellsAcrossView;
    height = visible.YMax - visible.YMin;
    originX = visible.XMin;
    originY = visible.YMin;
  }
  const bool overView = size > 0 && std::isfinite(size) && height >= 0 && std::isfinite(height);
  if (!overView) {
    size = std::max(first.XMax - first.XMin, first.YMax - first.YMin);
    originX = first.XMin;
    originY = first.YMin;
  }
  if (!(size > 0) || !std::isfinite(size))
    size = 1;
  cellSize = size;
  inverseCellSize = 1 / size;
  if (overView) {
    // The visible extent's cells, its far edges included.
    denseX0 = denseY0 = 0;
    denseColumns = std::int64_t(CellsAcrossView) + 1;
    denseRows = std::min<std::int64_t>(CellIndex(originY + height, originY, inverseCellSize) + 1,
                                       MaxDenseCells / denseColumns);
  } else {
    denseX0 = denseY0 = -DenseCellsAroundFirst;
    denseColumns = denseRows = 2 * DenseCellsAroundFirst;
  }
  dense.assign(std::size_t(denseColumns * denseRows), {});
}

std::int64_t TGIS_LabelsArea::CellX(double x) const { return CellIndex(x, originX, inverseCellSize); }

std::int64_t TGIS_LabelsArea::CellY(double y) const { return CellIndex(y, originY, inverseCellSize); }

const TGIS_LabelsArea::BucketList *TGIS_LabelsArea::Bucket(std::int64_t x, std::int64_t y) const
{
  const std::int64_t column = x - denseX0, row = y - denseY0;
  if (column >= 0 && column < denseColumns && row >= 0 && row < denseRows)
    return &dense[std::size_t(row * denseColumns + column)];
  if (cells.empty())
    return nullptr;
  const auto found = cells.find(CellKey(x, y));
  return found == cells.end() ? nullptr : &found->second;
}

TGIS_LabelsArea::BucketList &TGIS_LabelsArea::BucketToFill(std::int64_t x, std::int64_t y)
{
  const std::int64_t column = x - denseX0, row = y - denseY0;
  if (column >= 0 && column < denseColumns && row >= 0 && row < denseRows)
    return dense[std::size_t(row * denseColumns + column)];
  return cells[CellKey(x, y)];
}

bool TGIS_LabelsArea::CellsOf(const TGIS_Extent &extent, CellRange &range) const
{
  range = {CellX(extent.XMin), CellY(extent.YMin), CellX(extent.XMax), CellY(extent.YMax)};
  const std::int64_t across = range.X1 - range.X0 + 1;
  const std::int64_t down = range.Y1 - range.Y0 + 1;
  return across <= MaxCellsPerLabel && down <= MaxCellsPerLabel && across * down <= MaxCellsPerLabel;
}

std::int64_t TGIS_LabelsArea::FirstOverlapping(const TGIS_Extent &extent, bool anyWill) const
{
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  const auto visit = [&](const BucketList &entries) {
    // Each list is in placing order: its first overlapping label is its earliest. When any
    // overlap gives the same answer, the first one met ends the search.
    for (const BucketEntry &entry : entries) {
      if (entry.Index >= best)
        return;
      if (Overlaps(extent, entry)) {
        best = anyWill ? -std::int64_t(entry.Index) - 2 : entry.Index;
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
        if (const BucketList *bucket = Bucket(x, y))
          visit(*bucket);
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
  const BucketEntry entry{extent.XMin, extent.YMin, extent.XMax, extent.YMax, index};
  CellRange range{};
  if (!CellsOf(extent, range)) {
    oversized.push_back(entry);
    return;
  }
  for (std::int64_t x = range.X0; x <= range.X1; ++x)
    for (std::int64_t y = range.Y0; y <= range.Y1; ++y)
      BucketToFill(x, y).push_back(entry);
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
  const auto visit = [&](const BucketList &entries) {
    for (const BucketEntry &entry : entries) {
      if (entry.Index >= best)
        return;
      if (Contains(entry, ptg) && lstItems[std::size_t(entry.Index)].Layer == layer) {
        best = entry.Index;
        return;
      }
    }
  };
  visit(oversized);
  if (const BucketList *bucket = Bucket(CellX(ptg.X), CellY(ptg.Y)))
    visit(*bucket);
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
