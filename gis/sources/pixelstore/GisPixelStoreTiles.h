#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

class TGIS_GridClass;

// The encodings of a pixel store's tiles, as its master table stores them (IMAGETYPE).
enum TGIS_PixelStoreType2 : std::uint8_t {
  gisPixelStoreTypeBMP = 0,
  gisPixelStoreTypeJPEG24 = 1,
  gisPixelStoreTypeJPEG8 = 2,
  gisPixelStoreTypePNG24 = 3,
  gisPixelStoreTypePNG8 = 4,
  gisPixelStoreTypePNG1 = 5,
  gisPixelStoreTypeGRID = 6,
};

// The encoding of a stored IMAGETYPE value; false for a value outside 0 to 6.
bool GisPixelStoreTypeFromValue(int64_t value, TGIS_PixelStoreType2 &type);

// Tiles come from the database unchecked, so each decoder first reads the size its header
// declares and refuses a tile larger than this on either side before decoding anything.
inline constexpr int32_t GIS_PIXELSTORE_MAX_TILE_SIDE = 4096;

// The picture of an image tile (BMP, JPEG or PNG by the type) as a 24-bit image; a null image,
// with the reason in why, for a damaged tile.
QImage GisPixelStoreDecodeImageTile(TGIS_PixelStoreType2 type, const QByteArray &blob, QString &why);

// The grid record of a grid tile (a zlib stream) read into grid; false, with the reason in why and
// the grid unchanged, for a damaged tile. The counts must lie between 1 and 4096 and the stream
// must inflate to exactly the record they declare: inflation never goes further.
bool GisPixelStoreInflateGridTile(const QByteArray &blob, TGIS_GridClass &grid, QString &why);
