/*
 * Describes each raster file writer to the export as a class with three callbacks and registers
 * it. One template builds them from the writer's type: the first matches a path and target kind,
 * the second creates the writer for an export, and the third lists its pixel capabilities.
 */
#include "gis/raster/GisRasterExportWriters.h"

#include "gis/raster/GisFileBMP.h"
#include "gis/raster/GisFileFLT.h"
#include "gis/raster/GisFileGRD.h"
#include "gis/raster/GisFileJPEGWriter.h"
#include "gis/raster/GisFilePNG.h"
#include "gis/viewer/GisExportWriter.h"

namespace {

// A writer class taking the paths of one extension for one kind of target.
template <typename TWriter>
TGIS_ExportWriterClass RasterExportWriterClass(const QString &_name, const QString &_extension,
                                               TGIS_ExportTargetKind _kind)
{
  TGIS_ExportWriterClass c;
  c.Name = _name;
  // Captured by value, since the callback outlives this call. Both tests must hold: a ".flt" path
  // asked for as an Image is not taken.
  c.Recognize = [_extension, _kind](const QString &_path, TGIS_ExportTargetKind _asked) {
    return _asked == _kind && GisPathHasExtension(_path, _extension);
  };
  c.Create = [](const TGIS_ExportWriterParams &_p, TGIS_ExportTargetKind) -> std::unique_ptr<IGIS_ExportWriter> {
    // TWriter needs a constructor taking these eight arguments in this order, and a default one
    // for the query below.
    return std::make_unique<TWriter>(_p.Path, _p.Extent, _p.Width, _p.Height, _p.Compression, _p.Subformat, _p.Dpi,
                                     _p.CS);
  };
  c.Capabilities = [](TGIS_ExportTargetKind) {
    TGIS_PixelCapabilitiesList copies;
    // This writer lives only for the query, so the list is filled with copies of its capabilities.
    const TWriter queried;
    for (const auto &capability : queried.Capabilities())
      copies.push_back(capability->CreateCopy());
    return copies;
  };
  return c;
}

} // namespace

void RegisterRasterExportWriters()
{
  using enum TGIS_ExportTargetKind;
  RegisterExportWriterClass(RasterExportWriterClass<TGIS_FileBMP>(QStringLiteral("BMP"), QStringLiteral(".bmp"), Image));
  RegisterExportWriterClass(RasterExportWriterClass<TGIS_FilePNG>(QStringLiteral("PNG"), QStringLiteral(".png"), Image));
  RegisterExportWriterClass(
      RasterExportWriterClass<TGIS_FileJPEG>(QStringLiteral("JPEG"), QStringLiteral(".jpg"), Image));
  RegisterExportWriterClass(RasterExportWriterClass<TGIS_FileFLT>(QStringLiteral("FLT"), QStringLiteral(".flt"), Grid));
  RegisterExportWriterClass(RasterExportWriterClass<TGIS_FileGRD>(QStringLiteral("GRD"), QStringLiteral(".grd"), Grid));
}
