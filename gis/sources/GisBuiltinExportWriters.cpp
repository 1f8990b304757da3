#include "gis/raster/GisRasterExportWriters.h"
#include "gis/viewer/GisExportWriter.h"

void RegisterBuiltinExportWritersList()
{
  // Each export target of the system adds its registration here; the look-up asks them in this
  // order. Paths of other image and grid formats end with GIS_RS_ERR_FILEEXTENSION.
  RegisterRasterExportWriters();
}
