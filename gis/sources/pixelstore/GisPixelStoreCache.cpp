/*
 * Keeps decoded tiles in a list ordered by last use, with a limit taken from the screen size.
 * Fetch copies a hit into the store's current tile, and Update copies that current tile into the
 * list; FIsGrid decides whether objGrid or objBmp is meant. The store must therefore already hold
 * the tile of the given key when Update is called. Both move their item to the front, so eviction
 * takes from the back.
 */
#include "gis/sources/pixelstore/GisPixelStoreCache.h"

#include "gis/core/GisMemoryStream.h"
#include "gis/sources/pixelstore/GisFilePixelStore2.h"
#include "gis/sources/pixelstore/GisPixelStoreGrid.h"
#include "platform/vcl/Bitmap.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

T_lruItem::T_lruItem() : objStream(std::make_unique<TGIS_MemoryStream>()) {}

T_lruItem::~T_lruItem() = default;

// Rounds each side up to whole tiles and adds one, as a view can start inside a tile. For 1920 x
// 1080 that is 4 + 1 and 3 + 1, so 2 * 5 * 4 = 40 tiles.
int32_t T_lruList::MaxSizeForScreen(int32_t _width, int32_t _height)
{
  const auto tiles = [](int32_t pixels) {
    return (std::max(pixels, 0) + TGIS_FilePixelStoreAbstract2::CellSize - 1) / TGIS_FilePixelStoreAbstract2::CellSize;
  };
  return std::max(15, 2 * (tiles(_width) + 1) * (tiles(_height) + 1));
}

T_lruList::T_lruList(TGIS_FilePixelStoreAbstract2 *_store) : FPixelStore(_store)
{
  QSize screen(1920, 1080);
  // Screens exist only under a GUI application; with a plain core application, or none, the
  // default size stays.
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    if (const QScreen *primary = QGuiApplication::primaryScreen())
      screen = primary->size();
  FMaxSize = MaxSizeForScreen(screen.width(), screen.height());
}

T_lruList::~T_lruList() = default;

void T_lruList::SetMaxSize(int32_t _value)
{
  FMaxSize = std::max(_value, 0);
  while (int32_t(FItems.size()) > FMaxSize)
    FItems.pop_back();
}

std::list<std::unique_ptr<T_lruItem>>::iterator T_lruList::Find(int32_t _factor, const QPoint &_pos)
{
  return std::find_if(FItems.begin(), FItems.end(), [&](const std::unique_ptr<T_lruItem> &item) {
    return item->ScopeFactor == _factor && item->ScopePos == _pos;
  });
}

void T_lruList::StoreCurrentTile(T_lruItem &_item) const
{
  if (FPixelStore->FIsGrid) {
    TGIS_MemoryStream &stream = *_item.objStream;
    stream.Clear();
    FPixelStore->objGrid->SaveToStream(stream);
  } else {
    // The pixels a 24-bit bitmap file would keep; no copy when the tile is 24-bit already.
    _item.objImage = FPixelStore->objBmp->Image().convertToFormat(QImage::Format_BGR888);
  }
}

bool T_lruList::Fetch(int32_t _factor, const QPoint &_pos)
{
  const auto found = Find(_factor, _pos);
  if (found == FItems.end())
    return false;
  bool read = false;
  if (FPixelStore->FIsGrid) {
    TGIS_MemoryStream &stream = *(*found)->objStream;
    // Writing or an earlier fetch leaves the position at the end of the record, so each read
    // rewinds first.
    stream.SetPosition(0);
    read = FPixelStore->objGrid->LoadFromStream(stream);
  } else {
    const QImage &image = (*found)->objImage;
    read = !image.isNull();
    if (read)
      FPixelStore->objBmp->Assign(image);
  }
  if (!read) {
    // The cache holds only what it wrote itself; should that fail, the tile is read again.
    FItems.erase(found);
    return false;
  }
  FItems.splice(FItems.begin(), FItems, found);
  return true;
}

bool T_lruList::Update(int32_t _factor, const QPoint &_pos)
{
  const auto found = Find(_factor, _pos);
  if (found != FItems.end()) {
    StoreCurrentTile(**found);
    FItems.splice(FItems.begin(), FItems, found);
    return true;
  }
  // Room is made before the insertion. The empty check keeps pop_back off an empty list when the
  // limit is 0; the new tile is stored even then.
  if (!FItems.empty() && int32_t(FItems.size()) >= FMaxSize)
    FItems.pop_back();
  auto item = std::make_unique<T_lruItem>();
  item->ScopeFactor = _factor;
  item->ScopePos = _pos;
  StoreCurrentTile(*item);
  FItems.push_front(std::move(item));
  return false;
}
