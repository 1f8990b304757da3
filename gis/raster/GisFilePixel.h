#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisEvents.h"
#include "gis/core/GisGridTypes.h"
#include "gis/core/GisPixelCapabilities.h"
#include "gis/core/GisTypes.h"
#include "gis/viewer/GisExportWriter.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TBitmap;
class TGIS_CSCoordinateSystem;
class TGIS_FileReplacement;
class TFileStream;

// The base of every raster writer: the target, its size, extent, compression, resolution and
// pixel format, the pixel formats the writer accepts, and the side files that place the written
// raster (a ".prj" beside the path, a world file and a raster table). The viewer's export paints
// into it tile by tile (IGIS_PaintTileTarget), each tile at most WriteTileWidth x WriteTileHeight.
//
// Existing files are never written into: the raster and its side files are written beside them
// under temporary names (WritePath) and switched in together when the kind's FinalizeWrite ends
// (CommitWrite). Until then a failure, a cancel or a writer freed unfinished leaves the old files
// exactly as they were.
//
// A writer kind hands its capabilities to the protected constructor (a virtual call cannot reach
// the kind while the base is being built) and overrides WriteLine, WriteGrid and FinalizeWrite.
class TGIS_FilePixel : public TGIS_ObjectDisposable, public IGIS_ExportWriter
{
public:
  // Adds a kind's accepted formats to the list the base made.
  using TCapabilitiesFiller = std::function<void(TGIS_PixelCapabilitiesList &)>;

  // No target; zero tile sizes.
  TGIS_FilePixel();
  // The full form with compression 90, sub-format 0, 300 dpi and no coordinate system.
  TGIS_FilePixel(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height);
  // Compression limited to 0..100, dpi at least 10, 24 bits a pixel; write tiles of the width
  // limited to 1024, square. A sub-format no capability has raises EGIS_Exception 0120 before
  // anything is written; with a coordinate system other than the unknown one, its WKT goes to
  // "<path>.prj" unless the path is a connector text, and to "<name>.prj" (the extension replaced,
  // the name GDAL and ESRI tools read) where there is none or the one there came with the
  // "<path>.prj" being replaced. All of them are switched in with the raster. Without a system
  // (or with the unknown one), such files of an earlier export go with the switch.
  // A switch of the path that a stopped process left half done is put back first.
  TGIS_FilePixel(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                 int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs);
  ~TGIS_FilePixel() override;

  // --- Virtual operations, in slot order ------------------------------------------------------
  // Stores _bytes bytes of row _row from byte _offset; the base stores nothing and returns 0.
  virtual int32_t WriteLine(const uint8_t *_buffer, int32_t _row, int32_t _offset, int32_t _bytes);
  // The rows of a bitmap (made 24-bit) whose top-left pixel lands at (_x, _y), cut to the raster.
  void Write(int32_t _x, int32_t _y, TBitmap &_bitmap) override;
  // A block of grid values at (_x, _y); nothing in the base.
  void WriteGrid(int32_t, int32_t, const TGIS_GridArray &) override {}
  // Completes the file; the base switches in what was written through WritePath (CommitWrite).
  void FinalizeWrite() override;
  void SetBusyEvent(const TGIS_BusyEvent &_event) override { OnBusy = _event; }
  // Gives up the write: before CommitWrite the new files are removed and the old ones stay; after
  // it the old files are put back. Kinds that hold a file open close it first.
  void DiscardWrite() override;

  // --- IGIS_PaintTileTarget ------------------------------------------------------------------
  int32_t Width() const override { return FWidth; }
  int32_t Height() const override { return FHeight; }
  int32_t TileWidth() const override { return FWriteTileWidth; }
  int32_t TileHeight() const override { return FWriteTileHeight; }

  // --- Properties -------------------------------------------------------------------------------
  const QString &Path() const { return FPath; }
  int32_t WriteTileWidth() const { return FWriteTileWidth; }
  int32_t WriteTileHeight() const { return FWriteTileHeight; }
  const TGIS_Extent &Extent() const { return FExtent; }
  int32_t Compression() const { return FCompression; }
  int32_t Dpi() const { return FDpi; }
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  const TGIS_PixelCapabilitiesList &Capabilities() const { return FCapabilities; }
  TGIS_CSCoordinateSystem *CS() const { return FCS; }
  // The capability the sub-format chose; nil after the plain constructor.
  const TGIS_PixelCapabilities *Capability() const { return FCapability; }
  TGIS_BusyEvent OnBusy;

  // The world file (the path without its extension plus _worldExt: six lines, px, 0, 0, -py and
  // the centre of the upper-left pixel) and the raster table (the path without its extension plus
  // ".tab", three control points at pixel centres, and the CoordSys of _cs), both Windows-1252
  // text with CR LF, written to replace existing files at CommitWrite. Errors of the file system
  // pass to the caller.
  void WriteGeoreferenceFiles(const TGIS_Extent &_extent, const QString &_worldExt, TGIS_CSCoordinateSystem *_cs);

protected:
  // No target, with a kind's formats: the form that answers capability queries.
  explicit TGIS_FilePixel(const TCapabilitiesFiller &_capabilities);
  TGIS_FilePixel(const TCapabilitiesFiller &_capabilities, const QString &_path, const TGIS_Extent &_extent,
                 int32_t _width, int32_t _height, int32_t _compression, int32_t _subformat, int32_t _dpi,
                 TGIS_CSCoordinateSystem *_cs);
  // A compression a reader takes from its source (callers keep it within 0 to 100).
  void SetCompression(int32_t _value) { FCompression = _value; }
  // A writer that takes tiles of one size only (square) announces it to the exporter.
  void SetWriteTileSize(int32_t _value) { FWriteTileWidth = FWriteTileHeight = _value; }
  // The pixel format of the chosen capability, for writers whose formats are not all 24 bits.
  void SetPixelFormat(TPixelFormat _value) { FPixelFormat = _value; }
  // The name under which the new content of _target (the raster or a side file) is written; it
  // replaces _target at CommitWrite. GIS_RS_ERR_FILEWRITE naming _target when a folder or a
  // read-only file stands there (GisReadOnlyFile.h), before anything is written for it.
  QString WritePath(const QString &_target);
  // The old file at _target goes at the switch, nothing in its place; refused as WritePath for a
  // read-only file.
  void RemoveAtSwitch(const QString &_target);
  // A stream created at WritePath(_target) whose errors name _target, the file the user asked for.
  // Writers end it with Finish before CommitWrite, so that a write only the close reports fails.
  std::unique_ptr<TFileStream> CreateWriteStream(const QString &_target);
  // The whole new content of _target, written, synced and closed with every failure raised.
  void WriteWholeFile(const QString &_target, const QByteArray &_bytes);
  // Switches every file written through WritePath in at once (kinds call it last in FinalizeWrite,
  // with their files closed); a failure leaves the old files and raises GIS_RS_ERR_FILEWRITE
  // naming the file.
  void CommitWrite();

private:
  void construct(const TCapabilitiesFiller &_capabilities, const QString &_path, const TGIS_Extent &_extent,
                 int32_t _width, int32_t _height, int32_t _compression, int32_t _subformat, int32_t _dpi,
                 TGIS_CSCoordinateSystem *_cs);
  // "<path>.prj", and "<name>.prj" where it is free or ours; without a system, those of an
  // earlier export set to go at the switch.
  void writeCoordinateSystemFiles();
  // A text side file in the code page every reader of it assumes.
  void writeSideFile(const QString &_target, const QString &_text);

  QString FPath;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FWriteTileWidth = 0;
  int32_t FWriteTileHeight = 0;
  TGIS_Extent FExtent{0, 0, 0, 0};
  int32_t FCompression = 0;
  int32_t FDpi = 0;
  TPixelFormat FPixelFormat = pfDevice;
  TGIS_PixelCapabilitiesList FCapabilities;
  TGIS_CSCoordinateSystem *FCS = nullptr;
  const TGIS_PixelCapabilities *FCapability = nullptr;
  std::unique_ptr<TGIS_FileReplacement> FReplacement;
};

// Raises GIS_RS_ERR_BADPARAM naming the width or height when either is negative, or when the
// size is more than a format holds: a side above _maxSide, or _bytesPerPixel x width x height
// above _maxBytes (0: no such limit). Writers check before they write anything.
void GisCheckWriterSize(int32_t _width, int32_t _height, int64_t _maxSide, int64_t _maxBytes,
                        int64_t _bytesPerPixel = 1);
// GIS_RS_ERR_BADPARAM naming what is out of range.
[[noreturn]] void GisRaiseBadWriterParam(const QString &_what);

// The three control points of a raster table for an extent and a raster size: the map corners
// top-left, top-right and bottom-right paired with the pixel positions (0, 0), (width, 0) and
// (width, height). A raster table counts pixel positions from the picture's top-left corner (pixel
// (0, 0) is that corner, not the first pixel's centre), as MapInfo and GDAL read it. One function
// for every writer.
struct TGIS_RasterTablePoint
{
  TGIS_Point Map;
  int32_t Column = 0;
  int32_t Row = 0;
};
std::vector<TGIS_RasterTablePoint> GisRasterTablePoints(const TGIS_Extent &_extent, int32_t _width, int32_t _height);
