/*
 * Walks the tiles of a map extent and loads each into the store's one bitmap or grid. SetScope
 * turns an extent and a zoom into a level factor and a tile rectangle and stops one column before
 * the first tile, so MoveNext has to run before the current cell means anything. MoveNext goes row
 * by row and calls ReadCurrentCell, which takes the tile from the cache, else from its table row,
 * else leaves it blank. The cell given to readers points at the store's own tile objects, so a
 * move changes what an earlier cell pointer shows.
 */
#include "gis/sources/pixelstore/GisFilePixelStore2.h"

#include "gis/core/GisLogging.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/core/GisPasswordList.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/raster/GisBitmapFile.h"
#include "gis/sources/pixelstore/GisPixelStoreCache.h"
#include "gis/sources/pixelstore/GisPixelStoreGrid.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Bitmap.h"

#include <QColor>

#include <algorithm>
#include <cmath>

// The store object, the walk over the tiles of an extent and the loading of one tile.

namespace {

// Tile positions are kept well inside 32 bits, so that a walk's arithmetic never overflows.
constexpr int64_t kPixelStoreTileLimit = int64_t(1) << 30;

// The limit leaves room for the Left - 1 of SetScope and the x + 1 of MoveNext in 32 bits:
// 5000000000 comes back as 1073741824.
int32_t PixelStoreClampTile(int64_t value)
{
  return int32_t(std::clamp(value, -kPixelStoreTileLimit, kPixelStoreTileLimit));
}

// Closes query cursor 0 when a tile's loading ends, also after a failure.
class TPixelStoreQueryCloser
{
public:
  explicit TPixelStoreQueryCloser(TGIS_DbAbstract &db) : FDb(db) {}
  ~TPixelStoreQueryCloser() { FDb.sqlQueryClose(0); }
  TPixelStoreQueryCloser(const TPixelStoreQueryCloser &) = delete;
  TPixelStoreQueryCloser &operator=(const TPixelStoreQueryCloser &) = delete;

private:
  TGIS_DbAbstract &FDb;
};

} // namespace

int64_t GisPixelStoreFloorTile(double _value)
{
  int64_t result = Round(_value);
  if (double(result) - _value > 1e-7)
    --result;
  return result;
}

// Trunc cuts towards zero, which is already the ceiling of a negative value, so -1.5 gives -1. A
// positive one steps up only past the tolerance: 3.2 gives 4, 3.00000005 gives 3.
int64_t GisPixelStoreCeilTile(double _value)
{
  int64_t result = Trunc(_value);
  if (_value - double(result) > 1e-7)
    ++result;
  return result;
}

TGIS_PixelStoreCell2::TGIS_PixelStoreCell2() : FStream(std::make_unique<TGIS_MemoryStream>()) {}

TGIS_PixelStoreCell2::~TGIS_PixelStoreCell2() = default;

// The pending flag is mutable because a const reader triggers the encoding. Later calls return the
// same stream, at the position its last user left, until ReadCurrentCell sets the flag again.
TGIS_MemoryStream &TGIS_PixelStoreCell2::Stream() const
{
  if (!FStreamPending)
    return *FStream;
  FStreamPending = false;
  TGIS_MemoryStream &stream = *FStream;
  stream.Clear();
  if (FIsGrid) {
    FGrid->SaveToStream(stream);
  } else {
    const QByteArray image = GisEncodeBitmapFile(FBitmap->Image());
    stream.WriteBuffer(image.constData(), image.size());
  }
  // Writing leaves the position at the end, so without this a reader would get no bytes.
  stream.SetPosition(0);
  return stream;
}

TGIS_FilePixelStoreAbstract2::TGIS_FilePixelStoreAbstract2(std::unique_ptr<TGIS_DbAbstract> _engine,
                                                           int32_t _connectionKind)
    : oGisDB(std::move(_engine)), FConnectionKind(_connectionKind)
{
  PrepareObjects();
}

TGIS_FilePixelStoreAbstract2::TGIS_FilePixelStoreAbstract2(std::unique_ptr<TGIS_DbAbstract> _engine,
                                                           int32_t _connectionKind, const QString &_path,
                                                           const TGIS_Extent &_extent, int32_t _width,
                                                           int32_t _height, int32_t _compression, int32_t _subformat,
                                                           int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
    : TGIS_FilePixel(PrepareCapabilities, _path, _extent, _width, _height, _compression, _subformat, _dpi, _cs),
      oGisDB(std::move(_engine)), FConnectionKind(_connectionKind)
{
  strName.clear();
  strSchema.clear();
  strCatalog.clear();
  PrepareObjects();
}

void TGIS_FilePixelStoreAbstract2::PrepareObjects()
{
  // Until SetScope finds tiles the walk counts as ended, and MoveNext returns without touching the
  // database.
  scopeEof = true;
  objBmp = std::make_unique<TBitmap>(CellSize, CellSize, pf24bit);
  objGrid = std::make_unique<TGIS_GridClass>(CellSize, CellSize);
  FColor = clBlack;
  objCell = std::make_unique<TGIS_PixelStoreCell2>();
  lruList = std::make_unique<T_lruList>(this);
  tmpPasswords = std::make_unique<TGIS_PasswordList>();
  FRelativePath.clear();
}

TGIS_FilePixelStoreAbstract2::~TGIS_FilePixelStoreAbstract2()
{
  // A writer given up before FinalizeWrite keeps the tiles it wrote, as it would tile by tile.
  EndWriteSessionQuietly();
}

// Rows count downwards from YMax. With a pixel size of 2 and factor 1 a tile is 1024 units wide;
// in a store with XMin 0 and YMax 4096, column 1 of row 0 covers X 1024 to 2048 and Y 3072 to
// 4096.
TGIS_Extent TGIS_FilePixelStoreAbstract2::CellExtent(int32_t _factor, int32_t _column, int32_t _row) const
{
  const double tile = CellSize * FPixelSize * _factor;
  return TGIS_Extent{FExtent.XMin + _column * tile, FExtent.YMax - (_row + 1.0) * tile,
                     FExtent.XMin + (_column + 1.0) * tile, FExtent.YMax - _row * tile};
}

void TGIS_FilePixelStoreAbstract2::SetScope(const TGIS_Extent &_extent, double _zoom)
{
  scopeEof = true;
  // A store without a pixel size has no tiles (a missing or damaged master row).
  if (GisIsEmptyExtent(_extent) || !(FPixelSize > 0) || !std::isfinite(_zoom))
    return;

  // Factors halve from the start value until one tile pixel is no larger than a screen pixel. With
  // FLevel 8, pixel size 2 and zoom 0.125, screen is 0.25 and the factor goes from 8 to 4. A
  // negative zoom starts at twice FLevel, so that it can name the level just above the highest one
  // stored.
  int64_t factor = _zoom > 0 ? FLevel : 2 * int64_t(FLevel);
  const double screen = _zoom > 0 ? _zoom * FPixelSize : std::fabs(_zoom);
  while (factor > 1 && double(factor) > 1 / screen)
    factor /= 2;

  const double tile = double(CellSize) * FPixelSize * double(factor);
  TGIS_PixelStoreCellRect rect;
  // The rectangle is not cut to the store's extent. Positions outside it, negative ones included,
  // find no row and load as blank tiles.
  rect.Left = PixelStoreClampTile(GisPixelStoreFloorTile((_extent.XMin - FExtent.XMin) / tile));
  rect.Top = PixelStoreClampTile(GisPixelStoreFloorTile((FExtent.YMax - _extent.YMax) / tile));
  rect.Right = PixelStoreClampTile(GisPixelStoreCeilTile((_extent.XMax - FExtent.XMin) / tile));
  rect.Bottom = PixelStoreClampTile(GisPixelStoreCeilTile((FExtent.YMax - _extent.YMin) / tile));
  // A rectangle without columns or rows has no tiles: walking it would step outside it.
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
    return;

  scopeFactor = int32_t(factor);
  scopeRect = rect;
  scopePos = QPoint(rect.Left - 1, rect.Top);
  scopeEof = false;
}

// A rectangle of columns 2 to 4 and rows 1 to 3, ends exclusive, gives (2,1), (3,1), (2,2), (3,2)
// and then the end.
void TGIS_FilePixelStoreAbstract2::MoveNext()
{
  if (scopeEof)
    return;
  scopePos.rx() += 1;
  if (scopePos.x() >= scopeRect.Right) {
    scopePos.rx() = scopeRect.Left;
    scopePos.ry() += 1;
  }
  if (scopePos.y() >= scopeRect.Bottom) {
    scopeEof = true;
    return;
  }
  ReadCurrentCell();
}

// The extent is worked out here and not by MoveNext, so call this again after each move.
TGIS_PixelStoreCell2 *TGIS_FilePixelStoreAbstract2::CurrentCell()
{
  objCell->FBitmap = objBmp.get();
  objCell->FGrid = objGrid.get();
  objCell->FExtent = CellExtent(scopeFactor, scopePos.x(), scopePos.y());
  return objCell.get();
}

void TGIS_FilePixelStoreAbstract2::BlankCurrentTile()
{
  if (FIsGrid) {
    objGrid->Resize(CellSize, CellSize);
    objGrid->Clear();
    return;
  }
  // The bitmap may still have the size of the last image assigned to it.
  if (objBmp->Width() != CellSize || objBmp->Height() != CellSize)
    objBmp->SetSize(CellSize, CellSize);
  // The colour keeps red in its lowest byte: 0xFF8000 fills with red 0, green 128 and blue 255.
  objBmp->ImageForWriting().fill(QColor(FColor & 0xFF, (FColor >> 8) & 0xFF, (FColor >> 16) & 0xFF));
}

void TGIS_FilePixelStoreAbstract2::LogDamagedTile(const QString &_why)
{
  const QString key = QStringLiteral("%1/%2/%3").arg(scopeFactor).arg(scopePos.x()).arg(scopePos.y());
  if (FDamagedLogged.contains(key))
    return;
  FDamagedLogged.insert(key);
  const QString store = FName.isEmpty() ? GetTable() : FName;
  qCWarning(GisLog).noquote() << QStringLiteral("Pixel store \"%1\": the tile of level %2, row %3, column %4 is "
                                                "damaged (%5) and shows blank.")
                                     .arg(store)
                                     .arg(scopeFactor)
                                     .arg(scopePos.y())
                                     .arg(scopePos.x())
                                     .arg(_why);
}

void TGIS_FilePixelStoreAbstract2::ReadCurrentCell()
{
  if (!lruList->Fetch(scopeFactor, scopePos)) {
    // Made before the query opens, so that cursor 0 is also closed when the open itself raises.
    TPixelStoreQueryCloser closer(*oGisDB);
    oGisDB->sqlQueryOpen(BuildSqlText(GetTable(), BuildSqlTextForLevel(scopeFactor, scopePos.x(), scopePos.y())), 0,
                         {});
    if (oGisDB->sqlQueryEof(0)) {
      // An absent tile is blank; it is not cached, since a writer may add it.
      BlankCurrentTile();
    } else {
      const std::unique_ptr<TGIS_MemoryStream> blob = QueryGetBlob(GetSqlTemplate(39));
      // fromRawData does not copy, so bytes may be used only while blob lives. A null blob becomes
      // an empty array and takes the blank branch below.
      const QByteArray bytes =
          blob ? QByteArray::fromRawData(blob->Memory(), qsizetype(blob->Size())) : QByteArray();
      QString why;
      bool decoded = true;
      // A row with an empty blob counts as decoded: its blank tile goes into the cache, unlike
      // that of an absent row.
      if (bytes.isEmpty()) {
        BlankCurrentTile();
      } else if (FIsGrid) {
        decoded = GisPixelStoreInflateGridTile(bytes, *objGrid, why);
      } else {
        const QImage image = GisPixelStoreDecodeImageTile(FImageType, bytes, why);
        decoded = !image.isNull();
        if (decoded)
          objBmp->Assign(image);
      }
      if (decoded) {
        lruList->Update(scopeFactor, scopePos);
      } else {
        // One bad blob never hides the rest of the raster, and is read again next time.
        BlankCurrentTile();
        LogDamagedTile(why);
      }
      objBmp->SetModified(true);
    }
  }

  // The stream is made from the tile when a reader asks for it.
  objCell->FBitmap = objBmp.get();
  objCell->FGrid = objGrid.get();
  // Copied at each load, because the cell is made in the constructor, before the store's kind is
  // known there.
  objCell->FIsGrid = FIsGrid;
  objCell->FStreamPending = true;
}
