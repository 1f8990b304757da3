#pragma once

#include "gis/sources/pixelstore/GisPixelStoreTiles.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

class TGIS_GridClass;

// The encodings a store writes its tiles in, and the reductions its level pyramid makes.

// The JPEG quality of a compression setting: the setting limited to 10..100.
int32_t GisPixelStoreJpegQuality(int32_t compression);
// The zlib level of a PNG tile: min(max(100 - compression, 0), 90) div 10.
int32_t GisPixelStorePngLevel(int32_t compression);

// The image in the fixed 256-colour palette of 8-bit tiles (the 6 x 6 x 6 colour cube, then 40
// grey levels between black and white), each pixel the nearest colour (lowest index on a tie),
// without dithering, so that the same image always gives the same pixels.
QImage GisPixelStorePaletteImage(const QImage &image);
// The image as black and white: black where the luminance (0.299 R + 0.587 G + 0.114 B) is
// below 128, else white.
QImage GisPixelStoreMonoImage(const QImage &image);

// An image tile encoded by the store's type: a bitmap file image (BMP), JPEG at the quality of
// the compression (greyscale for JPEG8), PNG unfiltered at the level of the compression as
// 24-bit colour, 8-bit palette or 1-bit (PNG24, PNG8, PNG1). Empty, with the reason in why, when
// the encoder fails or the type is the grid type.
QByteArray GisPixelStoreEncodeImageTile(TGIS_PixelStoreType2 type, const QImage &tile, int32_t compression,
                                        QString &why);
// A grid tile: its grid record as a zlib stream at zlib's default level.
QByteArray GisPixelStoreDeflateGridTile(const TGIS_GridClass &grid);

// The 24-bit image halved: each pixel the average of a 2 x 2 block of the source, each channel
// rounded half up. The source's width and height are even.
QImage GisPixelStoreHalveImage(const QImage &image);
