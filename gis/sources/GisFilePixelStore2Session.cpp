#include "gis/sources/GisFilePixelStore2.h"

#include "gis/sources/GisPixelStoreCache.h"
#include "platform/rtl/Exception.h"

// The write session: the tiles of one export and the levels FinalizeWrite builds from them go
// into the database as one transaction when the connector asks for none per tile.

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
}

void TGIS_FilePixelStoreAbstract2::EndWriteSession()
{
  if (!writeSession)
    return;
  writeSession = false;
  try {
    oGisDB->sqlTransactBulkCommit();
  } catch (...) {
    // The lock is given back; what the session wrote is gone, and so are its cached tiles and level.
    try {
      oGisDB->sqlTransactRollback();
    } catch (const Exception &) {
    }
    lruList->Clear();
    FLevel = writeSessionLevel;
    throw;
  }
}

void TGIS_FilePixelStoreAbstract2::EndWriteSessionQuietly() noexcept
{
  try {
    EndWriteSession();
  } catch (...) {
  }
}
