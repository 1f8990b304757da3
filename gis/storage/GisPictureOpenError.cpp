#include "gis/storage/GisPictureOpenError.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/viewer/GisLayerAbstract.h"

#include <QDateTime>
#include <QFileInfo>

void GisRaisePictureReadError(const TGIS_LayerAbstract &_layer, int32_t _code)
{
  const QString where = _layer.Path().isEmpty() ? _layer.Name() : GisPathForDisplay(_layer.Path());
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), where, _code);
}

void GisStampPictureAge(const QString &_path, QDateTime &_age)
{
  if (!_path.isEmpty() && GisFileExists(_path))
    _age = QFileInfo(_path).lastModified();
}
