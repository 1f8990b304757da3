#pragma once

#include "gis/core/GisTypes.h"
#include "gis/core/GisTypesUI.h"
#include "platform/rtl/Types.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

class TGIS_GDI;
class TGIS_Viewer;

// One placed label: its rectangle in map units, the layer that placed it (the layer object's
// serial) and the uid of the shape it names.
struct TGIS_ExtentUid
{
  double XMin = 0;
  double YMin = 0;
  double XMax = 0;
  double YMax = 0;
  std::uint64_t Layer = 0;
  std::int32_t Uid = -1;
};

// The register of one viewer's drawing pass: the label rectangles placed and the label texts
// shown, so that labels do not overlap and a text is not repeated. A full redraw and every zoom
// change start it anew (Reset). A register without a viewer skips the tests that need one (the
// visible extent and the half-pixel match of a label redrawn in an incremental paint).
//
// Labels are kept in placing order; a uniform grid of buckets in map units (cells of 1/30 of the
// visible width, or sized after the first rectangle without a viewer) narrows the candidates, and
// the earliest placed candidate that overlaps decides, so every answer is the one a scan in
// placing order would give. Rectangles spanning very many cells are kept apart and always checked.
// The cells over the visible extent (or around the first rectangle) are a plain array, where
// nearly every label falls; cells beyond it are hashed.
class TGIS_LabelsArea
{
public:
  explicit TGIS_LabelsArea(TGIS_Viewer *viewer = nullptr);
  ~TGIS_LabelsArea();
  TGIS_LabelsArea(const TGIS_LabelsArea &) = delete;
  TGIS_LabelsArea &operator=(const TGIS_LabelsArea &) = delete;

  TGIS_Viewer *Viewer() const { return viewerObj; }

  // Forgets every text and every rectangle.
  void Reset();
  // Whether the text was shown already in this pass, letter case ignored (also beyond ASCII).
  bool IsDuplicated(const QString &label) const;
  void AddDuplicated(const QString &label);

  // True when a label may be drawn in the extent; a newly placed rectangle is recorded. Touching
  // rectangles overlap; a rectangle with a coordinate that is not finite is refused.
  bool Allocate(const TGIS_Extent &extent, std::uint64_t layer, std::int32_t uid);
  // A rotated label by its four corners: their bounding rectangle is allocated.
  bool AllocateEx(const TGIS_Point &a, const TGIS_Point &b, const TGIS_Point &c, const TGIS_Point &d,
                  std::uint64_t layer, std::int32_t uid);
  // The uid of the first placed label of the layer whose rectangle holds the point (borders
  // included); -1 and False when there is none.
  bool FindShape(const TGIS_Point &ptg, std::uint64_t layer, std::int32_t &uid) const;

  // The size of the text as the canvas lays it out within limit (pixels), measured only.
  static TSize TextExtent(TGIS_GDI &canvas, const QString &text, TSize limit, TGIS_LabelAlignment alignment);
  // Draws the text in rect, turned by angle about origin; the rectangle the canvas reports.
  static TRect TextOut(TGIS_GDI &canvas, const QString &text, const TRect &rect, bool shadow,
                       TGIS_LabelAlignment alignment, double angle, TPoint origin);
  // The canvas's alignment code of a label alignment.
  static int CanvasAlignment(TGIS_LabelAlignment alignment);

  // The placed labels in placing order.
  const std::vector<TGIS_ExtentUid> &Items() const { return lstItems; }

private:
  struct CellRange
  {
    std::int64_t X0, Y0, X1, Y1;
  };
  // A placed label as a bucket lists it: its rectangle kept at hand (a scan of a bucket then
  // reads one run of memory) and its place in lstItems.
  struct BucketEntry
  {
    double XMin, YMin, XMax, YMax;
    std::int32_t Index;
  };
  using BucketList = std::vector<BucketEntry>;
  void ChooseCellSize(const TGIS_Extent &first);
  bool CellsOf(const TGIS_Extent &extent, CellRange &range) const;
  // The earliest placed label overlapping the extent, or with anyWill any overlapping one; -1
  // for none.
  std::int64_t FirstOverlapping(const TGIS_Extent &extent, bool anyWill) const;
  void Record(const TGIS_Extent &extent, std::uint64_t layer, std::int32_t uid);
  std::int64_t CellX(double x) const;
  std::int64_t CellY(double y) const;
  // The bucket of a cell, nil when it holds nothing.
  const BucketList *Bucket(std::int64_t x, std::int64_t y) const;
  BucketList &BucketToFill(std::int64_t x, std::int64_t y);

  TGIS_Viewer *viewerObj;
  QSet<QString> lstDuplicates;
  std::vector<TGIS_ExtentUid> lstItems;
  // Buckets, each with its labels in placing order: the array's cells, row by row from
  // (denseX0, denseY0), then the others by packed cell coordinates.
  std::vector<BucketList> dense;
  std::int64_t denseX0 = 0;
  std::int64_t denseY0 = 0;
  std::int64_t denseColumns = 0;
  std::int64_t denseRows = 0;
  std::unordered_map<std::uint64_t, BucketList> cells;
  // Labels spanning too many cells to be bucketed, in placing order.
  BucketList oversized;
  double cellSize = 0;
  double inverseCellSize = 0;
  double originX = 0;
  double originY = 0;
};
