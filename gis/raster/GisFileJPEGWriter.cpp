/*
 * Collects painted tiles in one in-memory picture and turns it into a JPEG file only when the
 * writer is finalized. The constructor checks the size, lets the base choose the capability,
 * allocates the picture and writes the side files under temporary names. Write then fills the
 * picture, and FinalizeWrite encodes it and switches the whole set in, so until then the old files
 * stay.
 */
#include "gis/raster/GisFileJPEGWriter.h"

#include "gis/core/GisException.h"
#include "gis/core/GisFileWriteError.h"
#include "gis/core/GisResource.h"
#include "gis/raster/GisJpegEncoder.h"


#include <algorithm>

namespace {

// Called inside the base constructor's argument list, so an oversized picture is refused before
// that constructor writes its coordinate-system files.
const QString &jpegCheckedPath(const QString &_path, int32_t _width, int32_t _height)
{
  GisCheckWriterSize(_width, _height, TGIS_FileJPEG::MaxSide, 0);
  return _path;
}

} // namespace

void TGIS_FileJPEG::PrepareCapabilities(TGIS_PixelCapabilitiesList &_capabilities)
{
  _capabilities.push_back(std::make_unique<TGIS_PixelCapabilities>(pf24bit, false, 0, gisCompressionTypeJPEG));
  _capabilities.push_back(std::make_unique<TGIS_PixelCapabilities>(pf8bit, true, 1, gisCompressionTypeJPEG));
}

TGIS_FileJPEG::TGIS_FileJPEG() : TGIS_FilePixel(&TGIS_FileJPEG::PrepareCapabilities) {}

TGIS_FileJPEG::TGIS_FileJPEG(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                             int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
    : TGIS_FilePixel(&TGIS_FileJPEG::PrepareCapabilities, jpegCheckedPath(_path, _width, _height), _extent, _width,
                     _height, _compression, _subformat, _dpi, _cs)
{
  writeMode = true;
  const TPixelFormat format = Capability()->PixelFormat();
  if (format != pf8bit && format != pf24bit)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPIXELFORMAT), QString(), 0);
  SetPixelFormat(format);
  picture.Allocate(_width, _height);
  WriteGeoreferenceFiles(Extent(), QStringLiteral(".JGW"), _cs);
  // The base has already limited the compression to 0..100, so the quality is 1..100: 0 becomes 1,
  // 75 stays 75.
  quality = std::max(Compression(), 1);
  grayScale = Capability()->GrayScale();
}

TGIS_FileJPEG::~TGIS_FileJPEG() = default;

void TGIS_FileJPEG::Write(int32_t _x, int32_t _y, TBitmap &_bitmap) { picture.Put(_x, _y, _bitmap); }

void TGIS_FileJPEG::FinalizeWrite()
{
  if (!writeMode || finalized)
    return;
  // Set before encoding, so a call after a failed one returns at once instead of encoding the
  // released picture.
  finalized = true;
  QString why;
  // The export's resolution, as the bitmap writer records it too.
  const QByteArray bytes = GisEncodeJpeg(picture.Image(), {quality, grayScale, Dpi()}, &why);
  picture.Release();
  if (bytes.isEmpty())
    GisRaiseFileWriteError(Path(), why, 0);
  WriteWholeFile(Path(), bytes);
  CommitWrite();
}
