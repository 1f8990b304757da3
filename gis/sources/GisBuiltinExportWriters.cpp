#include "gis/raster/GisRasterExportWriters.h"
#include "gis/sources/GisFilePixelStore2.h"
#include "gis/sources/GisPixelStoreWriters.h"
#include "gis/viewer/GisExportWriter.h"

namespace {

// A new pixel store where the path names one (a ".dudiz" connector): the rendered picture is
// written as its level 1 and FinalizeWrite builds the coarser levels.
TGIS_ExportWriterClass PixelStoreExportWriterClass()
{
  TGIS_ExportWriterClass c;
  c.Name = QStringLiteral("PixelStore");
  c.Recognize = [](const QString &_path, TGIS_ExportTargetKind _kind) {
    return _kind == TGIS_ExportTargetKind::Image && GisIsPixelStoreTarget(_path);
  };
  c.Create = [](const TGIS_ExportWriterParams &_p, TGIS_ExportTargetKind) -> std::unique_ptr<IGIS_ExportWriter> {
    return GisCreatePixelStoreWriter(_p.Path, _p.Extent, _p.Width, _p.Height, _p.Compression, _p.Subformat, _p.Dpi,
                                     _p.CS);
  };
  c.Capabilities = [](TGIS_ExportTargetKind) { return TGIS_PixelCapabilitiesList(); };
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
