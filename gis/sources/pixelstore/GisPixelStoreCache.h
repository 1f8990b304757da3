#pragma once

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <list>
#include <memory>

class TGIS_FilePixelStoreAbstract2;
class TGIS_MemoryStream;

// One decoded tile of the cache: its level factor, its position (column, row) and the tile as
// 24-bit pixels (shared with the store's tile bitmap until either changes) or a grid record.
struct T_lruItem
{
  T_lruItem();
  ~T_lruItem();

  int32_t ScopeFactor = 0;
  QPoint ScopePos;
  QImage objImage;
  std::unique_ptr<TGIS_MemoryStream> objStream;
};

// The cache of a store's decoded tiles, most recently used first, so that drawing the same part
// of a store again runs no query. It reads and fills the store's current tile.
class T_lruList
{
public:
  // MaxSize from the primary screen (1920 x 1080 without one): room for about two screens of tiles.
  explicit T_lruList(TGIS_FilePixelStoreAbstract2 *_store);
  ~T_lruList();
  T_lruList(const T_lruList &) = delete;
  T_lruList &operator=(const T_lruList &) = delete;

  // The cached tile into the store's current tile, the item moved to the front; false on a miss.
  bool Fetch(int32_t _factor, const QPoint &_pos);
  // The store's current tile cached under the key, replacing an item of that key (true) or as a
  // new item at the front (false), the least recently used item evicted when the list is full.
  bool Update(int32_t _factor, const QPoint &_pos);

  // Forgets every tile (tiles the database did not keep).
  void Clear() { FItems.clear(); }

  int32_t MaxSize() const { return FMaxSize; }
  // Negative values are stored as 0; the least recently used tiles beyond the size are dropped.
  void SetMaxSize(int32_t _value);
  int32_t Count() const { return int32_t(FItems.size()); }

  // max(15, 2 * (ceil(W / 512) + 1) * (ceil(H / 512) + 1)) for a screen of W x H pixels.
  static int32_t MaxSizeForScreen(int32_t _width, int32_t _height);

private:
  std::list<std::unique_ptr<T_lruItem>>::iterator Find(int32_t _factor, const QPoint &_pos);
  void StoreCurrentTile(T_lruItem &_item) const;

  std::list<std::unique_ptr<T_lruItem>> FItems;
  int32_t FMaxSize = 0;
  TGIS_FilePixelStoreAbstract2 *FPixelStore = nullptr;
};
