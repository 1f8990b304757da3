/*
 * Works on the entries of a single index page in memory: placing, finding and removing them,
 * halving a full page, and converting the page to and from its 512 stored bytes. Nothing here
 * touches the stream; TGIS_RTree reads a page, changes it with these methods and writes it back.
 * The order of entries matters, because Split cuts by position and a search resumes by it.
 */
#include "gis/vector/GisRTreePage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

static_assert(std::endian::native == std::endian::little, "index pages are stored as the machine holds them");

namespace {

// An entry is four 8-byte borders and a 4-byte uid, 32 + 4 = 36 bytes, and 8 + 14 * 36 = 512. The
// fields are copied one by one because the struct in memory may be padded.
constexpr int32_t itemBytes = 36;
constexpr int32_t entriesOffset = 8;
static_assert(entriesOffset + GIS_RTREE_PAGE_ENTRIES * itemBytes == GIS_RTREE_PAGE_SIZE);

bool Contains(const TGIS_Extent &outer, const TGIS_Extent &inner)
{
  return outer.XMin <= inner.XMin && outer.YMin <= inner.YMin && outer.XMax >= inner.XMax && outer.YMax >= inner.YMax;
}

double CentreDistanceSquared(const TGIS_Extent &a, const TGIS_Extent &b)
{
  const double dx = (a.XMin + a.XMax) / 2 - (b.XMin + b.XMax) / 2;
  const double dy = (a.YMin + a.YMax) / 2 - (b.YMin + b.YMax) / 2;
  // The square root is left out, since the distances are just compared with each other.
  return dx * dx + dy * dy;
}

}  // namespace

void TGIS_RTreePage::Insert(const TGIS_RTreeItem &_item)
{
  Insert(FindInsertPoint(_item), _item);
}

void TGIS_RTreePage::Insert(int32_t _pos, const TGIS_RTreeItem &_item)
{
  auto &entries = Data.Entries;
  // Needs _pos from 0 to Count and a free slot. With three entries and _pos 1, entries 1 and 2
  // move to 2 and 3; copying from the back keeps them from overwriting each other.
  std::copy_backward(entries.begin() + _pos, entries.begin() + Data.Count, entries.begin() + Data.Count + 1);
  entries[std::size_t(_pos)] = _item;
  ++Data.Count;
}

void TGIS_RTreePage::DeleteOnPos(int32_t _pos)
{
  auto &entries = Data.Entries;
  std::copy(entries.begin() + _pos + 1, entries.begin() + Data.Count, entries.begin() + _pos);
  --Data.Count;
  // The vacated slot is blanked because Encode stores unused slots as well.
  entries[std::size_t(Data.Count)] = TGIS_RTreeItem{};
}

bool TGIS_RTreePage::Delete(const TGIS_RTreeItem &_item)
{
  for (int32_t i = 0; i < Data.Count; ++i) {
    const TGIS_RTreeItem &entry = Data.Entries[std::size_t(i)];
    // The borders must match exactly, so for a stored index the box has to be the widened one that
    // TGIS_RTree::Insert made.
    if (entry.Uid == _item.Uid && entry.Extent.XMin == _item.Extent.XMin && entry.Extent.YMin == _item.Extent.YMin &&
        entry.Extent.XMax == _item.Extent.XMax && entry.Extent.YMax == _item.Extent.YMax) {
      DeleteOnPos(i);
      return true;
    }
  }
  return false;
}

int32_t TGIS_RTreePage::Find(const TGIS_Extent &_ext) const
{
  for (int32_t i = 0; i < Data.Count; ++i)
    if (GisRTreeOverlaps(Data.Entries[std::size_t(i)].Extent, _ext))
      return i;
  return -1;
}

int32_t TGIS_RTreePage::FindInsertPoint(const TGIS_RTreeItem &_item) const
{
  int32_t container = -1;
  for (int32_t i = Data.Count - 1; i >= 0; --i)
    if (Contains(Data.Entries[std::size_t(i)].Extent, _item.Extent)) {
      container = i;
      break;
    }
  // The new entry goes directly before the last one that contains it. A container at position 0
  // goes through the distance search instead.
  if (container > 0)
    return container;

  int32_t nearest = 0;
  double nearestDistance = std::numeric_limits<double>::infinity();
  for (int32_t i = 0; i < Data.Count; ++i) {
    const double distance = CentreDistanceSquared(Data.Entries[std::size_t(i)].Extent, _item.Extent);
    // The last of equally near entries wins. With centres at x = 1, 5 and 9 on one line and an
    // item at 6, the squares are 25, 1 and 9, so the item goes to position 1; an empty page gives
    // 0.
    if (distance <= nearestDistance) {
      nearestDistance = distance;
      nearest = i;
    }
  }
  return nearest;
}

int32_t TGIS_RTreePage::FindUid(const TGIS_RTreeItem &_item) const
{
  return FindUid(_item.Uid);
}

int32_t TGIS_RTreePage::FindUid(int32_t _uid) const
{
  for (int32_t i = 0; i < Data.Count; ++i)
    if (Data.Entries[std::size_t(i)].Uid == _uid)
      return i;
  return -1;
}

TGIS_Extent TGIS_RTreePage::MaxExtent() const
{
  if (Data.Count <= 0)
    return TGIS_Extent{1, 1, -1, -1};
  TGIS_Extent result = Data.Entries[0].Extent;
  for (int32_t i = 1; i < Data.Count; ++i) {
    const TGIS_Extent &e = Data.Entries[std::size_t(i)].Extent;
    result.XMin = std::min(result.XMin, e.XMin);
    result.YMin = std::min(result.YMin, e.YMin);
    result.XMax = std::max(result.XMax, e.XMax);
    result.YMax = std::max(result.YMax, e.YMax);
  }
  return result;
}

void TGIS_RTreePage::Split(TGIS_RTreePage &_right)
{
  // The cut is by position, not by area: 14 entries give 7 and 7, 5 give 2 and 3. Count is lowered
  // last, since the copy still needs the old value.
  const int32_t keep = Data.Count / 2;
  _right.Data = TGIS_RTreePageData{};
  _right.Data.PageType = Data.PageType;
  _right.Data.Count = Data.Count - keep;
  std::copy(Data.Entries.begin() + keep, Data.Entries.begin() + Data.Count, _right.Data.Entries.begin());
  std::fill(Data.Entries.begin() + keep, Data.Entries.end(), TGIS_RTreeItem{});
  Data.Count = keep;
}

void TGIS_RTreePage::Encode(char *_bytes) const
{
  std::memcpy(_bytes, &Data.PageType, 4);
  std::memcpy(_bytes + 4, &Data.Count, 4);
  char *p = _bytes + entriesOffset;
  for (const TGIS_RTreeItem &entry : Data.Entries) {
    std::memcpy(p, &entry.Extent, sizeof(TGIS_Extent));
    std::memcpy(p + sizeof(TGIS_Extent), &entry.Uid, 4);
    p += itemBytes;
  }
}

void TGIS_RTreePage::Decode(const char *_bytes)
{
  std::memcpy(&Data.PageType, _bytes, 4);
  // The count is taken as stored, so it has to be checked before entries are indexed by it, as
  // readPage does.
  std::memcpy(&Data.Count, _bytes + 4, 4);
  const char *p = _bytes + entriesOffset;
  for (TGIS_RTreeItem &entry : Data.Entries) {
    std::memcpy(&entry.Extent, p, sizeof(TGIS_Extent));
    std::memcpy(&entry.Uid, p + sizeof(TGIS_Extent), 4);
    p += itemBytes;
  }
}
