// The pixel store layer: opening the store and describing the raster, the grid's value range,
// presenting a tile to the pixel layer, and the choice of the row reader.

#include "gis/sources/pixelstore/GisLayerPixelStore2.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"
#include "gis/sources/pixelstore/GisFilePixelStore2.h"
#include "gis/sources/pixelstore/GisPixelStoreGrid.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kStoreBmpFileHeader = 14;
constexpr int32_t kStoreBmpInfoHeader = 40;
constexpr int32_t kStoreBmpHeaders = kStoreBmpFileHeader + kStoreBmpInfoHeader;
constexpr int32_t kStorePaletteBytes = 1024;

// Built byte by byte, so the result depends on neither the alignment of the data nor the byte
// order of the machine: 36 00 00 00 (hex) gives 54.
uint32_t StoreLe32(const uint8_t *_p) { return uint32_t(_p[0]) | uint32_t(_p[1]) << 8 | uint32_t(_p[2]) << 16 | uint32_t(_p[3]) << 24; }
uint16_t StoreLe16(const uint8_t *_p) { return uint16_t(_p[0] | _p[1] << 8); }

// Why a tile's bitmap file image cannot be presented; empty when it can.
QString StoreBitmapStreamFault(const uint8_t *_data, int64_t _size)
{
  if (_size < kStoreBmpHeaders)
    return QStringLiteral("%1 bytes are too few for the bitmap headers").arg(_size);
  const int64_t offset = StoreLe32(_data + 10);
  // Offsets from 54 to 1078 pass, which leaves at most 1024 bytes between headers and pixels.
  // PrepareCell copies exactly that gap into the palette and relies on this limit.
  if (offset < kStoreBmpHeaders || offset > kStoreBmpHeaders + kStorePaletteBytes || offset > _size)
    return QStringLiteral("pixel data offset %1 out of range").arg(offset);
  const int64_t width = int32_t(StoreLe32(_data + 18));
  // A bitmap stored top-down has a negative height. Widening to 64 bits before taking the absolute
  // value keeps the lowest 32-bit number from overflowing.
  const int64_t height = std::abs(int64_t(int32_t(StoreLe32(_data + 22))));
  const int32_t bits = StoreLe16(_data + 28);
  const uint32_t compression = StoreLe32(_data + 30);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
    return QStringLiteral("%1 bits a pixel").arg(bits);
  if (compression != 0)
    return QStringLiteral("compression %1").arg(compression);
  if (width < 1 || height < 1 || width > TGIS_GridClass::MaxRecordCount || height > TGIS_GridClass::MaxRecordCount)
    return QStringLiteral("size %1 x %2").arg(width).arg(height);
  // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
  // = 4 groups, so 16 bytes for 15 bytes of pixels.
  const int64_t stride = (width * bits + 31) / 32 * 4;
  if (offset + stride * height > _size)
    return QStringLiteral("%1 x %2 pixels do not fit in %3 bytes").arg(width).arg(height).arg(_size);
  return QString();
}

} // namespace

TGIS_LayerPixelStoreAbstract2::TGIS_LayerPixelStoreAbstract2()
{
  FSubType |= gisLayerSubTypePersistent;
}

TGIS_LayerPixelStoreAbstract2::~TGIS_LayerPixelStoreAbstract2()
{
  gridCol.clear();
  freeScaledBitmaps();
  if (FStore)
    FStore->OnPassword = nullptr;
}

TGIS_DbAbstract *TGIS_LayerPixelStoreAbstract2::Engine() const { return FStore ? FStore->Engine() : nullptr; }

void TGIS_LayerPixelStoreAbstract2::freeScaledBitmaps()
{
  scaledBmpList.clear();
  scaledBmp.reset();
  scaledScopeSize = -1;
}

void TGIS_LayerPixelStoreAbstract2::StampAndReadConfig()
{
  try {
    FStore->SetPath(Path());
    FStore->SetName(Name());
    if (Viewer() && Viewer()->ProjectFile())
      FStore->SetRelativePath(Viewer()->ProjectName());
    // Reduced tiles and the presented tile belong to the previous opening, so they are dropped
    // before the store is opened again.
    freeScaledBitmaps();
    hasPresentedCell = false;
    FStore->OnPassword = OnPassword;
    FStore->Open();

    const double p = FStore->PixelSize();
    const TGIS_Extent ext = FStore->Extent();
    scaleX = p;
    // Negative because rows run downwards from YMax while Y grows upwards.
    scaleY = -p;
    // A store without a usable pixel size (no master row) is a raster of 0 x 0 pixels.
    if (p > 0 && std::isfinite(p)) {
      // Only whole pixels count: a width of 1000 units at 0.3 units a pixel gives 3333. The clamp
      // keeps a huge quotient within the range of int32_t, outside which the conversion would be
      // undefined.
      FBitWidth = int32_t(std::clamp(std::trunc((ext.XMax - ext.XMin) / p), 0.0, 2147483647.0));
      FBitHeight = int32_t(std::clamp(std::trunc((ext.YMax - ext.YMin) / p), 0.0, 2147483647.0));
      FCellWidth = FCellHeight = TGIS_FilePixelStoreAbstract2::CellSize;
    } else {
      scaleX = scaleY = 0;
      FBitWidth = FBitHeight = FCellWidth = FCellHeight = 0;
    }
    baseCellWidth = FCellWidth;
    baseCellHeight = FCellHeight;
    realBitCount = 24;
    SetIsGridImage(FStore->IsGrid());
    FIsNativeGridImage = FStore->IsGrid();
    if (FStore->IsGrid()) {
      infoHeader = BITMAPINFOHEADER{};
      infoHeader.biSize = kStoreBmpInfoHeader;
      infoHeader.biPlanes = 1;
      infoHeader.biBitCount = 24;
      realLineWidth = int32_t((int64_t(FBitWidth) * 24 + 7) / 8);
      intLineWidth = FBitWidth * 3;
      if (FFileInfo.isEmpty())
        FFileInfo = QStringLiteral("PixelStore2 Grid Layer\r\n%1 x %2").arg(FBitWidth).arg(FBitHeight);
      FBandsCount = 1;
    } else if (FFileInfo.isEmpty()) {
      FFileInfo = QStringLiteral("PixelStore2 Image Layer\r\n%1 x %2").arg(FBitWidth).arg(FBitHeight);
    }

    TGIS_LayerPixel::StampAndReadConfig();

    SetCSByWKT(FStore->WKT());
    // Has to come before ComputeGridMinMax, which takes the area it scans from Extent().
    SetExtent(ext);
    if (FStore->IsGrid())
      ComputeGridMinMax();
    else
      SetAntialias(true);
  } catch (const Exception &e) {
    // With an empty path the message names the table instead, so it still tells which store
    // failed.
    const QString where = Path().isEmpty() ? FStore->Table() : GisPathForDisplay(Path());
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERSQLERROR), QStringLiteral("%1; %2").arg(where, e.Message()),
                         0);
  }
}

void TGIS_LayerPixelStoreAbstract2::ComputeGridMinMax()
{
  // The limits start reversed, so the first valid value replaces both. A grid without a valid
  // value keeps FMinZ above FMaxZ.
  FMaxZ = -3.4e38f;
  FMinZ = 3.4e38f;
  const TGIS_Extent ext = Extent();
  const double width = ext.XMax - ext.XMin;
  if (!(width > 0))
    return;
  // The zoom asks for the whole width in one cell of 512 pixels: an extent 10240 units wide gives
  // 0.05 pixels a unit. The range therefore comes from a reduced level, and extremes present only
  // in finer levels may be missed, in exchange for reading few tiles.
  FStore->SetScope(ext, TGIS_FilePixelStoreAbstract2::CellSize / width);
  for (FStore->MoveFirst(); !FStore->Eof(); FStore->MoveNext()) {
    PrepareCell();
    if (!arGrid)
      continue;
    // The loops stop at the shorter of the cell size and the actual array, so a short tile is not
    // read past its end.
    const int32_t rows = std::min<int32_t>(baseCellHeight, int32_t(arGrid->size()));
    for (int32_t r = 0; r < rows; ++r) {
      const TGIS_SingleArray &row = (*arGrid)[std::size_t(r)];
      const int32_t columns = std::min<int32_t>(baseCellWidth, int32_t(row.size()));
      for (int32_t c = 0; c < columns; ++c) {
        const float v = row[std::size_t(c)];
        // No-data cells and infinities would otherwise stretch the range that real values span.
        if (v == FNoDataValue || !std::isfinite(v))
          continue;
        FMinZ = std::min(FMinZ, v);
        FMaxZ = std::max(FMaxZ, v);
      }
    }
  }
}

// Must run after each move of the store, before anything reads pixels: it refreshes the presented
// extent, the grid pointer or bitmap description, and the line widths the row readers use. Grid
// tiles leave early, as they need no bitmap header.
void TGIS_LayerPixelStoreAbstract2::PrepareCell()
{
  TGIS_PixelStoreCell2 *cell = FStore->CurrentCell();
  presentedExtent = cell->Extent();
  hasPresentedCell = true;
  if (FStore->IsGrid()) {
    // Points into the store's cell and copies nothing. It is not set for image tiles, and
    // ReadPixelValue uses the null pointer to tell the two kinds apart.
    arGrid = &cell->Grid()->Grid();
    // Made once, with a pair of values per row, and kept from tile to tile so that shading can
    // carry over; ResetShadowColumn clears it.
    if (gridCol.empty())
      gridCol.assign(std::size_t(std::max(FCellHeight, 0)), TGIS_SingleArray(2, FNoDataValue));
    return;
  }

  if (!cell->StreamMade()) {
    // Nobody put a bitmap file image into the cell: the tile is the store's decoded 24-bit bitmap,
    // presented as the image the store would make of it, without making it.
    const TBitmap *tile = cell->Bitmap();
    blankCell = false;
    infoHeader = {};
    infoHeader.biSize = kStoreBmpInfoHeader;
    infoHeader.biWidth = tile ? tile->Width() : 0;
    infoHeader.biHeight = tile ? tile->Height() : 0;
    infoHeader.biPlanes = 1;
    // A full tile of 512 x 512 has rows of 1536 bytes, so 786432 bytes in all.
    infoHeader.biSizeImage = uint32_t((int64_t(infoHeader.biWidth) * 24 + 31) / 32 * 4 * infoHeader.biHeight);
    bitPalette = {};
    colorsNo = 0;
  } else {
    TGIS_MemoryStream &stream = cell->Stream();
    const auto *data = reinterpret_cast<const uint8_t *>(stream.Memory());
    const int64_t size = stream.Size();
    const QString fault = StoreBitmapStreamFault(data, size);
    // A damaged tile is logged and marked blank instead of raising an exception, so one bad tile
    // does not stop the walk over the others.
    blankCell = !fault.isEmpty();
    if (blankCell)
      FStore->LogDamagedTile(fault);
  }
  if (cell->StreamMade() && !blankCell) {
    const auto *data = reinterpret_cast<const uint8_t *>(cell->Stream().Memory());
    const int32_t offset = int32_t(StoreLe32(data + 10));
    std::memcpy(&infoHeader, data + kStoreBmpFileHeader, kStoreBmpInfoHeader);
    bitPalette = {};
    // Copies nothing when the pixels follow the headers directly at offset 54.
    std::memcpy(bitPalette.data(), data + kStoreBmpHeaders, std::size_t(offset - kStoreBmpHeaders));
    const int32_t bits = infoHeader.biBitCount;
    // Zero used colours means the full palette of the depth: 16 entries for 4 bits, 256 for 8 and
    // none for 24. A larger count in the header is cut to 256.
    colorsNo = infoHeader.biClrUsed != 0 ? int32_t(std::min<uint32_t>(infoHeader.biClrUsed, 256))
                                         : (bits <= 8 ? 1 << bits : 0);
  }
  // The pixels come from the decoded tile bitmap, which is 24-bit whatever the stream's depth.
  realBitCount = 24;
  realLineWidth = TGIS_FilePixelStoreAbstract2::CellSize * 3;
  intLineWidth = realLineWidth;
  // Replaces the depth copied from the stream, so it has to follow the colour count, which needs
  // the original depth.
  infoHeader.biBitCount = 24;
  InitLineReading();
}

void TGIS_LayerPixelStoreAbstract2::ResetShadowColumn()
{
  prevShadow = {FNoDataValue, FNoDataValue};
  for (TGIS_SingleArray &row : gridCol)
    row.assign(2, FNoDataValue);
}

std::unique_ptr<TStringList> TGIS_LayerPixelStoreAbstract2::GetAvailableLayers()
{
  // Path and name are handed over here as well, so the list does not depend on StampAndReadConfig
  // having run.
  FStore->SetPath(Path());
  FStore->SetName(Name());
  return FStore->GetAvailableLayers();
}

void TGIS_LayerPixelStoreAbstract2::SetAntialias(bool _value)
{
  if (FIsGridImage || FIsNativeGridImage || _value == FAntialias)
    return;
  FAntialias = _value;
  // The old reader is bound to the previous setting, so it is dropped and chosen again from
  // FAntialias, which must already hold the new value.
  getLineFunc = nullptr;
  SetupLineReader(getLineFunc);
}

void TGIS_LayerPixelStoreAbstract2::SetupLineReader(T_GetLineFunc &_func)
{
  using namespace std::placeholders;
  // Both readers are bound to a plain pointer to this layer, so the function must not be called
  // after the layer is gone.
  if (FAntialias)
    _func = std::bind(&TGIS_LayerPixelStoreAbstract2::ReadScaledLine, this, _1, _2, _3, _4);
  else
    _func = std::bind(&TGIS_LayerPixelStoreAbstract2::ReadBitmapLine, this, _1, _2, _3, _4);
}
