#include "gis/sources/pixelstore/GisFilePixelStore2.h"

#include "gis/sources/pixelstore/GisPixelStoreCache.h"
#include "platform/rtl/Exception.h"

#include <algorithm>

// The write session: the tiles of one export and the levels FinalizeWrite builds from them go
// into the database as one transaction when the connector asks for none per tile. While it is open
// the tile cache keeps far more tiles than a screen needs: the pyramid reads every tile of the
// session back as a child, and a tile still cached is neither queried nor decoded again. A failure
// or a cancel rolls the whole session back; the session that replaces a store of the same name
// holds the dropping of the old tables too, so that the old store is never lost half way.

namespace {

// The memory the cache may hold while a session is open: every tile of a 4096 x 4096 store and
// its levels, and the last rows written of a larger one.
constexpr int64_t kWriteSessionCacheBytes = int64_t(128) << 20;

int32_t WriteSessionCachedTiles(bool grid)
{
  const int64_t tileBytes = int64_t(TGIS_FilePixelStoreAbstract2::CellSize) *
                            TGIS_FilePixelStoreAbstract2::CellSize * (grid ? int64_t(sizeof(float)) : 3);
  return int32_t(kWriteSessionCacheBytes / tileBytes);
}

} // namespace

void TGIS_FilePixelStoreAbstract2::BeginWriteSession()
{
  if (writeSession || isReadOnly || !oGisDB || oGisDB->EngineOptions().UpdateTransact)
    return;
  writeSessionLevel = FLevel;
  try {
    writeSession = oGisDB->sqlTransactBulkStart();
  } catch (const Exception &) {
    // Each tile then commits on its own, and its write reports what stands in the way.
    writeSession = false;
  }
  if (writeSession) {
    writeSessionCacheSize = lruList->MaxSize();
    lruList->SetMaxSize(std::max(writeSessionCacheSize, WriteSessionCachedTiles(FIsGrid)));
  }
}

void TGIS_FilePixelStoreAbstract2::EndWriteSession()
{
  if (!writeSession)
    return;
  try {
    oGisDB->sqlTransactBulkCommit();
  } catch (...) {
    // The lock is given back; what the session wrote is gone, and so are its cached tiles and level.
    AbortWriteSession();
    throw;
  }
  writeSession = false;
  writeSessionReplaces = false;
  // Back to the reader's size, the least recently used tiles dropped.
  lruList->SetMaxSize(writeSessionCacheSize);
}

void TGIS_FilePixelStoreAbstract2::AbortWriteSession() noexcept
{
  if (!writeSession)
    return;
  writeSession = false;
  lruList->SetMaxSize(writeSessionCacheSize);
  try {
    oGisDB->sqlTransactRollback();
  } catch (const Exception &) {
    // The engine ends a failed transaction itself.
  }
  lruList->Clear();
  FLevel = writeSessionLevel;
  if (!writeSessionReplaces)
    return;
  // The store this writer was to replace is back: the writer describes it and writes no more.
  writeSessionReplaces = false;
  isReadOnly = true;
  try {
    ReadMaster();
  } catch (const Exception &) {
    // The next read reports what stands in the way.
  }
}

void TGIS_FilePixelStoreAbstract2::CommitStore()
{
  // The side files first: while the session is open, either failure can still undo the other.
  try {
    CommitWrite();
  } catch (...) {
    AbortWriteSession();
    throw;
  }
  try {
    EndWriteSession();
  } catch (...) {
    TGIS_FilePixel::DiscardWrite();
    throw;
  }
}

void TGIS_FilePixelStoreAbstract2::DiscardWrite()
{
  AbortWriteSession();
  TGIS_FilePixel::DiscardWrite();
}

void TGIS_FilePixelStoreAbstract2::EndWriteSessionQuietly() noexcept
{
  try {
    EndWriteSession();
  } catch (...) {
  }
}
