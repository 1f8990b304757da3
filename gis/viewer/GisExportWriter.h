#pragma once

#include "gis/core/GisEvents.h"
#include "gis/core/GisGridTypes.h"
#include "gis/core/GisPixelCapabilities.h"
#include "gis/core/GisTypes.h"
#include "gis/viewer/GisPaintTileTarget.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TGIS_CSCoordinateSystem;

// What the viewer's export writes into: a picture painted tile by tile (Write) or cell values
// stored block by block (WriteGrid), then completed by FinalizeWrite, which may raise. A target is
// replaced only when FinalizeWrite succeeds; a writer freed without it leaves the old target.
class IGIS_ExportWriter : public IGIS_PaintTileTarget
{
public:
  // A block of values whose top-left cell is (_x, _y): cell (_x + j, _y + i) takes _rows[i][j].
  virtual void WriteGrid(int32_t _x, int32_t _y, const TGIS_GridArray &_rows) = 0;
  virtual void FinalizeWrite() = 0;
  // Gives up the write: closes what the writer holds and removes what it made, so that no partly
  // written file is left looking like data and the old target stays as it was. Never raises.
  virtual void DiscardWrite() = 0;
  // The progress report of a long FinalizeWrite.
  virtual void SetBusyEvent(const TGIS_BusyEvent &_event) = 0;
};

// Whether a target takes the rendered picture or the raster layers' values.
enum class TGIS_ExportTargetKind { Image, Grid };

// What a writer is made for.
struct TGIS_ExportWriterParams
{
  QString Path;
  TGIS_Extent Extent{0, 0, 0, 0};
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Compression = 90;
  int32_t Subformat = 0;
  int32_t Dpi = 300;
  TGIS_CSCoordinateSystem *CS = nullptr;
};

// One kind of export target: whether it writes a path (by its extension, or by what the path
// names, as a store's connector does), the writer, and the formats it accepts.
struct TGIS_ExportWriterClass
{
  QString Name;
  std::function<bool(const QString &_path, TGIS_ExportTargetKind _kind)> Recognize;
  std::function<std::unique_ptr<IGIS_ExportWriter>(const TGIS_ExportWriterParams &_params,
                                                   TGIS_ExportTargetKind _kind)>
      Create;
  std::function<TGIS_PixelCapabilitiesList(TGIS_ExportTargetKind _kind)> Capabilities;
};

// Adds a kind after those registered before it (they are asked first); a kind of the same name
// is replaced in its place.
void RegisterExportWriterClass(const TGIS_ExportWriterClass &_class);
// The first kind that writes the path; nil when none does. The system's own kinds are registered
// on first use.
const TGIS_ExportWriterClass *GisFindExportWriterClass(const QString &_path, TGIS_ExportTargetKind _kind);
// The writer for the path; GIS_RS_ERR_FILEEXTENSION (with the path as messages show it) when no
// kind writes it. The writer's own failures pass to the caller.
std::unique_ptr<IGIS_ExportWriter> GisCreateExportWriter(const TGIS_ExportWriterParams &_params,
                                                         TGIS_ExportTargetKind _kind);
// Copies of the formats the path's writer accepts; GIS_RS_ERR_FILEEXTENSION as above.
TGIS_PixelCapabilitiesList GisExportWriterCapabilities(const QString &_path, TGIS_ExportTargetKind _kind);
// Whether the path's extension is _extension (".bmp"), letter case ignored.
bool GisPathHasExtension(const QString &_path, const QString &_extension);

// The system's own writers, one registration each, in one place: defined beside the pixel stores,
// above this folder, and run once on first use of the look-up.
void RegisterBuiltinExportWritersList();
