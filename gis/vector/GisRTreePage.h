#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisLists.h"
#include "gis/core/GisTypes.h"

#include <array>
#include <cstdint>

// Bytes of one page of an index file; page n starts at byte n * 512.
constexpr int32_t GIS_RTREE_PAGE_SIZE = 512;
// Entries a page has room for. A page that reaches this count is split at once, so pages at rest hold
// fewer.
constexpr int32_t GIS_RTREE_PAGE_ENTRIES = 14;
// Page types of the stored pages.
constexpr int32_t GIS_RTREE_PAGE_INNER = 1;
constexpr int32_t GIS_RTREE_PAGE_LEAF = 2;

// One entry: in a leaf a shape's box and uid, in an inner page a child's box and page number.
// Stored as four doubles and a 32-bit integer (36 bytes).
struct TGIS_RTreeItem
{
  TGIS_Extent Extent;
  int32_t Uid;
};

// A page as stored after its number: page type (in a free page the next free page), entry count and
// the entries.
struct TGIS_RTreePageData
{
  int32_t PageType = GIS_RTREE_PAGE_LEAF;
  int32_t Count = 0;
  std::array<TGIS_RTreeItem, GIS_RTREE_PAGE_ENTRIES> Entries{};
};

// A page of an index in memory: its data, its number and the page numbers of its ancestors (the
// parent on top) as the descent to it found them.
class TGIS_RTreePage : public TGIS_Object
{
public:
  TGIS_RTreePageData Data;
  int32_t PageNo = 0;
  TGIS_StackInteger Stack;

  int32_t Count() const { return Data.Count; }
  bool IsLeaf() const { return Data.PageType == GIS_RTREE_PAGE_LEAF; }
  bool IsRoot() const { return Stack.IsEmpty(); }
  bool IsFull() const { return Data.Count >= GIS_RTREE_PAGE_ENTRIES; }
  bool IsHalfFull() const { return Data.Count < GIS_RTREE_PAGE_ENTRIES / 2; }

  // Inserts the item where FindInsertPoint puts it. The page must not be full.
  void Insert(const TGIS_RTreeItem &_item);
  // Inserts the item at the position; the entries from there on move up by one. The page must not be
  // full and the position lies within 0 .. Count.
  void Insert(int32_t _pos, const TGIS_RTreeItem &_item);
  void DeleteOnPos(int32_t _pos);
  // Removes the first entry with the item's uid and exactly its extent; false when there is none.
  bool Delete(const TGIS_RTreeItem &_item);
  // The first entry whose extent meets the extent (borders touching count), or -1.
  int32_t Find(const TGIS_Extent &_ext) const;
  // Where a new entry goes so that spatially close entries stay next to each other: after the last
  // entry that contains it unless that is none or the first, otherwise at the entry whose centre is
  // nearest (the later one of equals).
  int32_t FindInsertPoint(const TGIS_RTreeItem &_item) const;
  // The first entry with the item's uid, or -1.
  int32_t FindUid(const TGIS_RTreeItem &_item) const;
  int32_t FindUid(int32_t _uid) const;
  // The union of the entries' extents; XMin = YMin = 1 and XMax = YMax = -1 for an empty page.
  TGIS_Extent MaxExtent() const;
  // Moves the upper half of the entries (from Count / 2 on, in order) to the right page, which takes
  // this page's type.
  void Split(TGIS_RTreePage &_right);

  // The stored 512 bytes of the page (little-endian), and back. Decoding takes the count as stored;
  // the caller checks it before using the entries.
  void Encode(char *_bytes) const;
  void Decode(const char *_bytes);
};

// Whether two extents meet, borders touching included.
inline bool GisRTreeOverlaps(const TGIS_Extent &_a, const TGIS_Extent &_b)
{
  return _a.XMin <= _b.XMax && _b.XMin <= _a.XMax && _a.YMin <= _b.YMax && _b.YMin <= _a.YMax;
}
