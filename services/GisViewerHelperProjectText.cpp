// The viewer's open project written out as project text, the form a map's GIS project takes in
// the project document.

#include "services/GisViewerHelper.h"

#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/viewer/GisViewer.h"
#include "services/GisIniHelper.h"

namespace TGIS_ViewerHelper {

QString voxProjectAsString(TGIS_Viewer &AViewer, bool ARelativePath)
{
  if (!voxActive(AViewer))
    return QString();
  // Named after the project's folder, so that relative paths are taken from there; the text
  // starts empty.
  TGIS_IniProject text(nullptr, GisExtractFilePath(AViewer.ProjectName()));
  text.IniObj()->Clear();
  text.SetUseRelativePath(ARelativePath);
  TGIS_IniProject *own = AViewer.ProjectFile();
  const bool ownWasMarked = own && own->MustSave();
  try {
    AViewer.SaveProjectAsEx(text, QString(), ARelativePath);
  } catch (...) {
    if (own && !ownWasMarked)
      own->ClearSave();
    throw;
  }
  if (own && !ownWasMarked)
    own->ClearSave();
  return TGIS_IniHelper::voxAsString(text);
}

} // namespace TGIS_ViewerHelper
