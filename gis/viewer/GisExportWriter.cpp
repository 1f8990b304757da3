#include "gis/viewer/GisExportWriter.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFileNames.h"

#include <algorithm>
#include <vector>

namespace {

struct TExportWriterRegistry
{
  std::vector<TGIS_ExportWriterClass> Classes;
  bool BuiltinRegistered = false;
};

TExportWriterRegistry &exportWriterRegistry()
{
  static TExportWriterRegistry registry;
  return registry;
}

void ensureBuiltinExportWriters()
{
  TExportWriterRegistry &registry = exportWriterRegistry();
  if (registry.BuiltinRegistered)
    return;
  registry.BuiltinRegistered = true;
  RegisterBuiltinExportWritersList();
}

const TGIS_ExportWriterClass &requireExportWriterClass(const QString &_path, TGIS_ExportTargetKind _kind)
{
  const TGIS_ExportWriterClass *found = GisFindExportWriterClass(_path, _kind);
  if (!found)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEEXTENSION), GisPathForDisplay(_path), 0);
  return *found;
}

} // namespace

void RegisterExportWriterClass(const TGIS_ExportWriterClass &_class)
{
  std::vector<TGIS_ExportWriterClass> &classes = exportWriterRegistry().Classes;
  const auto same = std::find_if(classes.begin(), classes.end(),
                                 [&](const TGIS_ExportWriterClass &c) { return c.Name == _class.Name; });
  if (same != classes.end())
    *same = _class;
  else
    classes.push_back(_class);
}

const TGIS_ExportWriterClass *GisFindExportWriterClass(const QString &_path, TGIS_ExportTargetKind _kind)
{
  ensureBuiltinExportWriters();
  for (const TGIS_ExportWriterClass &c : exportWriterRegistry().Classes)
    if (c.Recognize && c.Recognize(_path, _kind))
      return &c;
  return nullptr;
}

std::unique_ptr<IGIS_ExportWriter> GisCreateExportWriter(const TGIS_ExportWriterParams &_params,
                                                         TGIS_ExportTargetKind _kind)
{
  return requireExportWriterClass(_params.Path, _kind).Create(_params, _kind);
}

TGIS_PixelCapabilitiesList GisExportWriterCapabilities(const QString &_path, TGIS_ExportTargetKind _kind)
{
  return requireExportWriterClass(_path, _kind).Capabilities(_kind);
}

bool GisPathHasExtension(const QString &_path, const QString &_extension)
{
  return GisExtractFileExt(_path).compare(_extension, Qt::CaseInsensitive) == 0;
}
