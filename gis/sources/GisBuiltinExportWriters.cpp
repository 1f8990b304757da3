#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/raster/GisRasterExportWriters.h"
#include "gis/sources/pixelstore/GisFilePixelStore2.h"
#include "gis/sources/pixelstore/GisPixelStoreWriters.h"
#include "gis/viewer/GisExportWriter.h"

#include <algorithm>

namespace {

// Whether a store format keeps cell values (the grid type) rather than pictures.
bool IsPixelStoreGridFormat(const TGIS_PixelCapabilities &_capability)
{
  return _capability.PixelFormat() == pfCustom;
}

// The store's formats that take what the export hands over: the grid type for values, the picture
// types for rendered images.
TGIS_PixelCapabilitiesList PixelStoreFormatsFor(TGIS_ExportTargetKind _kind)
{
  TGIS_PixelCapabilitiesList all;
  TGIS_FilePixelStoreAbstract2::PrepareCapabilities(all);
  const bool grid = _kind == TGIS_ExportTargetKind::Grid;
  std::erase_if(all, [grid](const auto &_capability) { return IsPixelStoreGridFormat(*_capability) != grid; });
  return all;
}

// The sub-format the new store is written in. Values always go into the grid type, whatever the
// grid export asked for (its sub-formats name the file writers' variants). A picture never goes
// into the grid type: its tiles would be stored as empty grids. Other unknown sub-formats are
// refused by the writer base.
int32_t PixelStoreSubformatFor(TGIS_ExportTargetKind _kind, int32_t _asked)
{
  if (_kind == TGIS_ExportTargetKind::Grid)
    return PixelStoreFormatsFor(_kind).front()->Subformat();
  const TGIS_PixelCapabilitiesList grids = PixelStoreFormatsFor(TGIS_ExportTargetKind::Grid);
  if (std::any_of(grids.begin(), grids.end(), [_asked](const auto &_grid) { return _grid->Subformat() == _asked; }))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPIXELFORMAT), QString(), 0);
  return _asked;
}

// A new pixel store where the path names one (a ".dudiz" connector): the rendered picture, or the
// raster layers' values as grid tiles, is written as its level 1 and FinalizeWrite builds the
// coarser levels.
TGIS_ExportWriterClass PixelStoreExportWriterClass()
{
  TGIS_ExportWriterClass c;
  c.Name = QStringLiteral("PixelStore");
  c.Recognize = [](const QString &_path, TGIS_ExportTargetKind) { return GisIsPixelStoreTarget(_path); };
  c.Create = [](const TGIS_ExportWriterParams &_p,
                TGIS_ExportTargetKind _kind) -> std::unique_ptr<IGIS_ExportWriter> {
    return GisCreatePixelStoreWriter(_p.Path, _p.Extent, _p.Width, _p.Height, _p.Compression,
                                     PixelStoreSubformatFor(_kind, _p.Subformat), _p.Dpi, _p.CS);
  };
  c.Capabilities = PixelStoreFormatsFor;
  return c;
}

} // namespace

void RegisterBuiltinExportWritersList()
{
  // Each export target of the system adds its registration here; the look-up asks them in this
  // order. Paths of other image and grid formats end with GIS_RS_ERR_FILEEXTENSION.
  RegisterRasterExportWriters();
  RegisterExportWriterClass(PixelStoreExportWriterClass());
}
